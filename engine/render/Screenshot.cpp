/*
 * Reads the screen target back into an RGBA texture and can write it as a PNG; Save takes a fresh
 * capture on each call.
 */
#include "engine/render/Screenshot.h"

#include <cstring>
#include <filesystem>

#include "engine/render/GlDevice.h"
#include "engine/render/Texture.h"

namespace engine {

std::unique_ptr<Texture> Screenshot::Capture() {
    if (!GlDevice::Available()) return nullptr;
    int w = GlDevice::screenWidth(), h = GlDevice::screenHeight();
    if (w <= 0 || h <= 0) return nullptr;
    std::vector<uint8_t> rgba;
    // A null target means the screen, as it does when binding.
    if (!GlDevice::ReadPixels(nullptr, 0, 0, w, h, rgba)) return nullptr;
    auto t = std::make_unique<Texture>(w, h, TextureFormat::RGBA32, false);
    // The texture is made with the same size and four-byte format as the pixels read, so the copy
    // fills it exactly.
    std::memcpy(t->mutableData().data(), rgba.data(), rgba.size());
    // A screenshot is opaque whatever the blending left in the alpha channel.
    for (size_t i = 3; i < t->mutableData().size(); i += 4) t->mutableData()[i] = 255;
    t->SetName("Screenshot");
    return t;
}

bool Screenshot::Save(const std::string& file, std::string* error) {
    auto t = Capture();
    if (!t) {
        if (error) *error = "no frame has been drawn (no GL context)";
        return false;
    }
    std::error_code ec;
    // A bare file name has no parent folder to create. A failure to create one isn't reported by
    // itself; the PNG write decides the result.
    auto dir = std::filesystem::path(file).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (!t->SavePNG(file)) {
        if (error) *error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace engine

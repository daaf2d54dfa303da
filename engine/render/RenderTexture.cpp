/*
 * Loads render textures from content, lends out pooled temporary ones and keeps a CPU copy that
 * can be cleared without a GL context. GetTemporary marks a texture as in use and ReleaseTemporary
 * only unmarks it, so the object stays in the pool for the next matching request.
 */
#include "engine/render/RenderTexture.h"

#include <nlohmann/json.hpp>

#include "engine/content/FieldTraits.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/render/GlDevice.h"
#include "engine/render/Texture.h"

namespace engine {

Ref<RenderTexture> RenderTexture::active;

namespace {
// Pooled render textures of the current engine; Refs fall empty when the engine goes.
std::vector<Ref<RenderTexture>>& Pool() {
    static std::vector<Ref<RenderTexture>> pool;
    return pool;
}

// The type is tested before the value is read, so a string or a fraction gets the field error with
// its path, as in "/width: missing".
int Dimension(const Json& j, const char* key) {
    if (!j.contains(key)) throw ContentFieldError(std::string("/") + key + ": missing");
    const Json& v = j[key];
    if (!v.is_number_integer() || v.get<int>() <= 0 || v.get<int>() > 8192)
        throw ContentFieldError(std::string("/") + key + ": expected a whole number of pixels from 1 to 8192, got " + JsonExcerpt(v));
    return v.get<int>();
}

AssetKindRegistration renderTextureKind("renderTexture", [](const std::string&, const Json* json, LoadContext&) -> std::unique_ptr<Asset> {
    int w = Dimension(*json, "width"), h = Dimension(*json, "height");
    int depth = 24;
    if (json->contains("depth")) {
        const Json& d = (*json)["depth"];
        if (!d.is_number_integer() || (d.get<int>() != 0 && d.get<int>() != 16 && d.get<int>() != 24 && d.get<int>() != 32))
            throw ContentFieldError("/depth: expected 0, 16, 24 or 32, got " + JsonExcerpt(d));
        depth = d.get<int>();
    }
    return std::make_unique<RenderTexture>(w, h, depth);
});
}  // namespace

// Both are static and would otherwise carry references from one engine to the next.
ENGINE_ON_RESET({
    RenderTexture::active.Reset();
    Pool().clear();
});

RenderTexture::~RenderTexture() { GlDevice::ReleaseRenderTexture(*this); }

RenderTexture* RenderTexture::GetTemporary(int w, int h, int depthBits) {
    auto& pool = Pool();
    // Drops entries whose texture is gone, so the loop below can dereference each one.
    std::erase_if(pool, [](const Ref<RenderTexture>& r) { return !r; });
    // Size must match exactly, but more depth bits than asked for will do: a request for 0 accepts
    // a free 24-bit texture, not the reverse. A reused texture keeps its old contents.
    for (auto& r : pool)
        if (!r->temporaryInUse && r->width == w && r->height == h && r->depth >= depthBits) {
            r->temporaryInUse = true;
            return r.get();
        }
    auto* rt = AssetDatabase::Current().Adopt(std::make_unique<RenderTexture>(w, h, depthBits));
    rt->isTemporary = true;
    rt->temporaryInUse = true;
    rt->SetName("TempBuffer " + std::to_string(w) + "x" + std::to_string(h));
    pool.emplace_back(rt);
    return rt;
}

// Null and textures that didn't come from the pool are ignored.
void RenderTexture::ReleaseTemporary(RenderTexture* rt) {
    if (!rt || !rt->isTemporary) return;
    rt->temporaryInUse = false;
}

void RenderTexture::ClearCpu(Color c) {
    // Four bytes per pixel, widened to size_t before multiplying: 256x256 takes 262144 bytes.
    cpuPixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < cpuPixels.size(); i += 4)
        for (int k = 0; k < 4; ++k) cpuPixels[i + static_cast<size_t>(k)] = px[k];
}

}  // namespace engine

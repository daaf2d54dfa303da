/*
 * Keeps a picture's pixels on the CPU, tightly packed with rows bottom-up, and moves them in from
 * image files, render targets and colours, and out as PNG. FromFile checks the file and hands its
 * bytes to LoadImage; SavePNG writes what EncodeToPNG returns. SetPixel, Fill and ReadPixels
 * change only the CPU bytes, and Apply then raises version_, which Resize and LoadImage do
 * themselves. Apply can also give up CPU access, after which the methods that call CheckReadable
 * throw.
 */
#include "engine/render/Texture.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <fmt/format.h>
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentFile.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"

namespace engine {

namespace {
// Turns FromFile's null and reason into an exception for the content loader. The asset is named
// after the file without folder or extension: "ui/icon.png" becomes "icon".
AssetKindRegistration pngKind(".png", [](const std::string& path, const Json*, LoadContext&) -> std::unique_ptr<Asset> {
    std::string error;
    auto t = Texture::FromFile((AssetDatabase::Root() / path).string(), &error);
    if (!t) throw ContentFieldError("/: " + error);
    t->SetName(std::filesystem::path(path).stem().string());
    return t;
});
}  // namespace

// A negative side counts as 0 and gives an empty buffer. Texels start with all bytes 0.
Texture::Texture(int width, int height, TextureFormat format, bool mipmaps)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format), mipmaps_(mipmaps) {
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(bytesPerPixel()), 0);
}

Texture::~Texture() { GlDevice::ReleaseTexture(gpuTexture, gpuGeneration); }

// Access is lost through Apply and comes back with Resize or LoadImage, which both supply new
// pixels.
void Texture::CheckReadable(const char* what) const {
    if (!readable_)
        throw std::runtime_error(std::string("Texture '") + name() + "' is not readable: " + what + " needs its pixels on the CPU");
}

Color Texture::GetPixel(int x, int y) const {
    CheckReadable("GetPixel");
    // Must come before the clamps, whose upper bound would be -1 for an empty texture.
    if (width_ == 0 || height_ == 0) return Color::Clear();
    // Coordinates outside the texture read the nearest edge texel: x = -3 gives column 0.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * static_cast<size_t>(bytesPerPixel())];
    // A coverage texel reads as white with that alpha, and RGB24 below reads as opaque.
    if (format_ == TextureFormat::Alpha8) return {1, 1, 1, FromByte(p[0])};
    return {FromByte(p[0]), FromByte(p[1]), FromByte(p[2]), format_ == TextureFormat::RGBA32 ? FromByte(p[3]) : 1.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
    CheckReadable("SetPixel");
    // Unlike GetPixel, a position outside is ignored, so drawing over the border can't smear the
    // edge texels.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * static_cast<size_t>(bytesPerPixel())];
    if (format_ == TextureFormat::Alpha8) {
        p[0] = ToByte(c.a);
        return;
    }
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    if (format_ == TextureFormat::RGBA32) p[3] = ToByte(c.a);
}

// Row by row from the bottom, so (x, y) is at y * width + x, the order SetPixels takes.
std::vector<Color> Texture::GetPixels() const {
    CheckReadable("GetPixels");
    std::vector<Color> out;
    out.reserve(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.push_back(GetPixel(x, y));
    return out;
}

void Texture::SetPixels(const std::vector<Color>& pixels) {
    CheckReadable("SetPixels");
    // Checked before the first write, so a list of the wrong length leaves the texture as it was.
    if (pixels.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_))
        throw std::invalid_argument("SetPixels: " + std::to_string(pixels.size()) + " colours for a " + std::to_string(width_) + "x" +
                                    std::to_string(height_) + " texture");
    size_t i = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, pixels[i++]);
}

void Texture::Fill(Color c) {
    CheckReadable("Fill");
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, c);
}

// The old picture is dropped, not scaled. Fresh pixels exist afterwards, so the texture is
// readable again even if Apply had freed them.
void Texture::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(bytesPerPixel()), 0);
    readable_ = true;
    ++version_;
}

void Texture::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
    // Raised before the upload below, so the device is handed the texture with its new version.
    ++version_;
    if (makeNoLongerReadable) {
        // Upload now while the pixels still exist; without GL they stay for the headless path.
        if (GlDevice::Available()) {
            GlDevice::TextureName(*this);
            pixels_.clear();
            pixels_.shrink_to_fit();
        }
        // Also set when the pixels were kept for want of GL, so callers meet the same exception
        // with and without a context.
        readable_ = false;
    }
}

// Copies a rectangle of the active render target, or of the screen, to (destX, destY). With source
// (10, 20, 4, 2) and destination (0, 0), pixel (12, 21) lands at (2, 1). Either path fills an RGBA
// block of w x h first, which is then converted to this texture's format.
void Texture::ReadPixels(Rect source, int destX, int destY) {
    CheckReadable("ReadPixels");
    RenderTexture* rt = RenderTexture::active.get();
    int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    if (w <= 0 || h <= 0) return;
    std::vector<uint8_t> rgba;
    bool ok = false;
    if (GlDevice::Available() && !GlDevice::suspended()) ok = GlDevice::ReadPixels(rt, sx, sy, w, h, rgba);
    if (!ok) {
        // No GL: a render texture's CPU copy (blits land there); the screen reads as black.
        rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
        if (rt && !rt->cpuPixels.empty()) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int px = sx + x, py = sy + y;
                    // Pixels outside the render texture keep the zeros from above and so read as
                    // transparent black.
                    if (px < 0 || py < 0 || px >= rt->width || py >= rt->height) continue;
                    std::memcpy(&rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4],
                                &rt->cpuPixels[(static_cast<size_t>(py) * static_cast<size_t>(rt->width) + static_cast<size_t>(px)) * 4],
                                4);
                }
        } else {
            // Alpha is every fourth byte from index 3; setting it makes the black opaque.
            for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        }
    }
    int bpp = bytesPerPixel();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int dx = destX + x, dy = destY + y;
            // Whatever falls outside this texture is clipped, so a destination partly off the edge
            // is allowed.
            if (dx < 0 || dy < 0 || dx >= width_ || dy >= height_) continue;
            const uint8_t* s = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            uint8_t* d =
                &pixels_[(static_cast<size_t>(dy) * static_cast<size_t>(width_) + static_cast<size_t>(dx)) * static_cast<size_t>(bpp)];
            // Coverage takes the source's alpha; the other formats copy their leading bytes, so
            // RGB24 drops alpha.
            if (format_ == TextureFormat::Alpha8) d[0] = s[3];
            else std::memcpy(d, s, static_cast<size_t>(bpp));
        }
}

namespace {
// Callback for stb's PNG writer. It appends, so output arriving in several pieces is joined in
// order.
void AppendBytes(void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx);
    auto* b = static_cast<uint8_t*>(data);
    out->insert(out->end(), b, b + size);
}
}  // namespace

std::vector<uint8_t> Texture::EncodeToPNG() const {
    std::vector<uint8_t> out;
    // An empty result stands for failure, and SavePNG relies on that.
    if (!readable_ || width_ == 0 || height_ == 0) return out;
    // Coverage is written as white with that alpha, as it is drawn.
    std::vector<uint8_t> expanded;
    if (format_ == TextureFormat::Alpha8) {
        // Filled with 255 first, so only alpha is left to set: coverage 40 becomes 255, 255, 255,
        // 40.
        expanded.resize(pixels_.size() * 4, 255);
        for (size_t i = 0; i < pixels_.size(); ++i) expanded[i * 4 + 3] = pixels_[i];
    }
    const std::vector<uint8_t>& px = format_ == TextureFormat::Alpha8 ? expanded : pixels_;
    const int channels = format_ == TextureFormat::Alpha8 ? 4 : bytesPerPixel();
    int stride = width_ * channels;
    // PNG rows run top-down; ours bottom-up.
    std::vector<uint8_t> flipped(px.size());
    // In a texture 3 rows high, row 0 goes to row 2 and row 1 stays in place.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&flipped[static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(stride)],
                    &px[static_cast<size_t>(y) * static_cast<size_t>(stride)], static_cast<size_t>(stride));
    stbi_write_png_to_func(AppendBytes, &out, width_, height_, channels, flipped.data(), stride);
    return out;
}

bool Texture::SavePNG(const std::string& file) const {
    // Encoding comes before the file is opened, so a texture that can't be encoded doesn't
    // truncate an existing file.
    std::vector<uint8_t> png = EncodeToPNG();
    if (png.empty()) return false;
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(f);
}

// Replaces size and pixels but keeps the format, to which the image is converted. The members
// change only once decoding has succeeded, so a failed load leaves the old picture.
bool Texture::LoadImage(const std::vector<uint8_t>& bytes) {
    int w = 0, h = 0, channels = 0;
    if (bytes.empty()) return false;
    // Image rows come top-down; the flip makes them bottom-up like the rest of the class.
    stbi_set_flip_vertically_on_load_thread(1);
    // Coverage textures decode to four channels too, and keep only the alpha below. An image
    // without alpha decodes with 255 there.
    int want = format_ == TextureFormat::RGB24 ? 3 : 4;
    // The size comes from the header, before memory is taken for the pixels. The product is
    // widened to long long so that it can't overflow an int.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) || w > ContentFile::kMaxImageSide ||
        h > ContentFile::kMaxImageSide || static_cast<long long>(w) * h > ContentFile::kMaxImagePixels)
        return false;
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, want);
    if (!data) return false;
    width_ = w;
    height_ = h;
    if (format_ == TextureFormat::Alpha8) {
        pixels_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = data[i * 4 + 3];
    } else {
        pixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(want));
    }
    stbi_image_free(data);
    readable_ = true;
    ++version_;
    return true;
}

std::unique_ptr<Texture> Texture::FromFile(const std::string& file, std::string* error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        if (error) *error = "file not found or unreadable";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, channels = 0;
    // LoadImage checks the header again, but here it yields the channel count and lets each
    // refusal have its own message.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
        if (error) *error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    // The header tells the size: a huge image is refused before any pixel is decoded.
    if (w > ContentFile::kMaxImageSide || h > ContentFile::kMaxImageSide ||
        static_cast<long long>(w) * h > ContentFile::kMaxImagePixels) {
        if (error)
            *error = fmt::format("the image is {} x {} pixels, over the limit of {} pixels a side and {} pixels in all", w, h,
                                 ContentFile::kMaxImageSide, ContentFile::kMaxImagePixels);
        return nullptr;
    }
    // Three channels give RGB24; grey, grey with alpha and RGBA images give RGBA32. The 0 x 0 size
    // is a placeholder that LoadImage replaces.
    auto t = std::make_unique<Texture>(0, 0, channels == 3 ? TextureFormat::RGB24 : TextureFormat::RGBA32, false);
    if (!t->LoadImage(bytes)) {
        if (error) *error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    return t;
}

// Made on the first call and held by the texture, so later calls return the same sprite. It has a
// centred pivot and the default 100 pixels per unit: a 256 x 128 texture gives 2.56 x 1.28 units.
Sprite* Texture::fullSprite() {
    if (!fullSprite_)
        fullSprite_ = Ref<Sprite>(Sprite::Create(this, Rect{0, 0, static_cast<float>(width_), static_cast<float>(height_)}, Vec2(0.5f)));
    return fullSprite_.get();
}

}  // namespace engine

#pragma once
// A 2D texture with CPU-side pixels. Rows run bottom-up: GetPixel(0, 0) is the bottom-left
// pixel, as in screen coordinates. Apply() hands the pixels to the GPU on the next draw.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

// Alpha8: one byte of coverage per pixel, read and drawn as white with that alpha (glyphs).
enum class TextureFormat { RGBA32, RGB24, Alpha8 };
enum class FilterMode { Point, Bilinear };

class Sprite;

class Texture : public Asset {
public:
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipmaps = false);
    ~Texture() override;
    const char* AssetKind() const override { return "texture"; }

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    bool mipmaps() const { return mipmaps_; }
    int bytesPerPixel() const { return format_ == TextureFormat::RGBA32 ? 4 : format_ == TextureFormat::RGB24 ? 3 : 1; }

    // False once Apply(…, makeNoLongerReadable) dropped the CPU copy; pixel access then throws.
    bool readable() const { return readable_; }
    FilterMode filterMode = FilterMode::Bilinear;

    // Out-of-range coordinates clamp to the edge (reads) or are ignored (writes).
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Row by row from the bottom-left corner.
    std::vector<Color> GetPixels() const;
    void SetPixels(const std::vector<Color>& pixels);
    void Fill(Color c);
    // Raw bytes, bottom row first, bytesPerPixel() per pixel.
    const std::vector<uint8_t>& data() const { return pixels_; }
    std::vector<uint8_t>& mutableData() { return pixels_; }
    void Resize(int width, int height);

    // Marks the pixels changed so the GPU copy is refreshed before the next draw.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    // Copies a rectangle of the active render target (RenderTexture::active, else the screen)
    // into this texture at (destX, destY). Call Apply() afterwards to see it on the GPU.
    void ReadPixels(Rect source, int destX, int destY);

    // PNG bytes of the pixels; empty when not readable.
    std::vector<uint8_t> EncodeToPNG() const;
    bool SavePNG(const std::string& file) const;
    // Replaces size and pixels from PNG (or JPEG...) bytes; false when they don't decode.
    bool LoadImage(const std::vector<uint8_t>& bytes);
    static std::unique_ptr<Texture> FromFile(const std::string& file, std::string* error = nullptr);

    // A sprite covering the whole texture with its pivot at the centre (made once, adopted).
    Sprite* fullSprite();

    // GPU side, managed by GlDevice.
    uint64_t version() const { return version_; }
    unsigned gpuTexture = 0;
    uint64_t gpuVersion = 0, gpuGeneration = 0;

private:
    void CheckReadable(const char* what) const;
    int width_, height_;
    TextureFormat format_;
    bool mipmaps_;
    bool readable_ = true;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    Ref<Sprite> fullSprite_;
};

// 0..1 float <-> byte, rounding to nearest.
inline uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); }
inline float FromByte(uint8_t b) { return static_cast<float>(b) / 255.0f; }

}  // namespace engine

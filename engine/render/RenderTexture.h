#pragma once
// A texture a camera can render into. The renderer owns its GPU side; pixels read back
// into a Texture. Content: {"kind": "renderTexture", "width": 256, "height": 256, "depth": 24}.
#include <cstdint>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class RenderTexture : public Asset {
public:
    RenderTexture(int w, int h, int depthBits = 24) : width(w), height(h), depth(depthBits) {}
    ~RenderTexture() override;
    const char* AssetKind() const override { return "renderTexture"; }
    int width, height, depth;
    // Renderer-side handle; 0 until first used as a target.
    unsigned gpuFramebuffer = 0, gpuColor = 0, gpuDepth = 0;
    uint64_t gpuGeneration = 0;
    int gpuWidth = 0, gpuHeight = 0;

    // The target Texture::ReadPixels reads from; empty means the screen.
    static Ref<RenderTexture> active;

    // A pooled render texture of that size, adopted by the asset database; hand it back with
    // ReleaseTemporary so the next request of the same size reuses it.
    static RenderTexture* GetTemporary(int width, int height, int depthBits = 0);
    static void ReleaseTemporary(RenderTexture* rt);

    // Without a GL context, blits and clears land in this CPU copy (RGBA8, rows bottom-up),
    // so pixel round trips through render textures still work headless.
    std::vector<uint8_t> cpuPixels;
    void ClearCpu(Color c);
    bool temporaryInUse = false;
    bool isTemporary = false;
};

inline int RenderTextureWidth(const RenderTexture& rt) { return rt.width; }
inline int RenderTextureHeight(const RenderTexture& rt) { return rt.height; }

}  // namespace engine

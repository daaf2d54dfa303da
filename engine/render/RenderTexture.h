#pragma once
// A texture a camera can render into. The renderer owns its GPU side; pixels read back
// into a Texture.
#include "engine/content/Asset.h"

namespace engine {

class RenderTexture : public Asset {
public:
    RenderTexture(int w, int h, int depthBits = 24) : width(w), height(h), depth(depthBits) {}
    const char* AssetKind() const override { return "renderTexture"; }
    int width, height, depth;
    // Renderer-side handle; 0 until first used as a target.
    unsigned gpuFramebuffer = 0, gpuColor = 0, gpuDepth = 0;
};

inline int RenderTextureWidth(const RenderTexture& rt) { return rt.width; }
inline int RenderTextureHeight(const RenderTexture& rt) { return rt.height; }

}  // namespace engine

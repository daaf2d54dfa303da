#pragma once
// Whole-target copies. Without a GL context the copies land in the render texture's CPU copy,
// so reading it back still gives the pixels.
namespace engine {

class Texture;
class RenderTexture;

class Graphics {
public:
    // Draws the source over the whole destination, scaled to fit. RenderTexture::active is left as it was.
    static void Blit(Texture* source, RenderTexture* dest);
    static void Blit(RenderTexture* source, RenderTexture* dest);
};

}  // namespace engine

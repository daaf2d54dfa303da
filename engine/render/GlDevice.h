#pragma once
// The process's GL context as the renderer sees it. The window or the headless driver makes
// a context current and attaches it here; with none attached every render entry point returns
// at once, so code and tests without GL pay nothing. GL objects made for assets carry the
// generation of the context that made them, so a new context rebuilds them instead of using
// dead names.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Shader.h"

namespace engine {

class Texture;
class RenderTexture;
class Mesh;

struct GlProgram {
    unsigned id = 0;
    int uMvp = -1, uNormalMat = -1, uColor = -1, uMainTex = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1, uOverrideWhite = -1;
};

class GlDevice {
public:
    // A context was made current. Returns its generation; pass that back when the same
    // context is made current again later (0: a new context).
    static uint64_t Attach(const std::string& label, uint64_t sameContextGeneration = 0);
    // Nothing is drawn after this until the next Attach.
    static void Detach();
    static bool Available() { return attached_; }
    static uint64_t generation() { return generation_; }
    static const std::string& label() { return label_; }

    // The "screen": an offscreen colour+depth+stencil target at the engine's screen size. The
    // window presents it; the headless driver reads it for screenshots.
    static void EnsureScreen(int width, int height);
    static unsigned screenFramebuffer() { return screenFbo_; }
    static int screenWidth() { return screenW_; }
    static int screenHeight() { return screenH_; }
    // While suspended (a minimised window) the renderer draws nothing.
    static void SetSuspended(bool on) { suspended_ = on; }
    static bool suspended() { return suspended_; }

    // Binds a camera target (null: the screen) and sets the viewport; false when it can't.
    static bool BindTarget(RenderTexture* rt);
    // RGBA8 rows bottom-up from the target (null: the screen).
    static bool ReadPixels(RenderTexture* rt, int x, int y, int w, int h, std::vector<uint8_t>& rgba);
    // Copies the screen into the window's default framebuffer (w x h pixels).
    static void PresentScreen(int windowWidth, int windowHeight);

    static const GlProgram& Program(ShaderPass pass);
    // Uploads when the texture changed since the last upload; returns the GL name.
    static unsigned TextureName(Texture& t);
    static unsigned WhiteTexture();
    // Binds the mesh's vertex array (uploading when changed); returns the index count.
    static int BindMesh(Mesh& m);
    static unsigned RenderTextureColor(RenderTexture& rt);

    // Called from asset destructors; frees the names when their context is still attached.
    static void ReleaseTexture(unsigned& name, uint64_t generation);
    static void ReleaseMesh(Mesh& m);
    static void ReleaseRenderTexture(RenderTexture& rt);

    static std::string lastError() { return lastError_; }

private:
    static bool EnsureRenderTexture(RenderTexture& rt);
    static inline bool attached_ = false;
    static inline bool suspended_ = false;
    static inline uint64_t generation_ = 0;
    static inline std::string label_;
    static inline std::string lastError_;
    static inline unsigned screenFbo_ = 0, screenColor_ = 0, screenDepth_ = 0;
    static inline int screenW_ = 0, screenH_ = 0;
};

}  // namespace engine

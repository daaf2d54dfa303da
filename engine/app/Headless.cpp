/*
 * Gives the renderer an OpenGL 3.3 core context without a window and hooks it into the shell. A
 * static initialiser registers two callbacks: one starts offscreen GL when the command line asks
 * for pictures, the other saves a screenshot. Start makes the EGL display and context on its first
 * call, keeps the outcome for the rest of the process, then makes the context current and attaches
 * the render device; Stop undoes only those last two steps.
 */
#include "engine/app/Headless.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "engine/app/App.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/GlDevice.h"
#include "engine/render/Screenshot.h"

namespace engine {

namespace {
struct EglState {
    // Set before the first attempt: a failure is kept with its reason, and later Starts repeat it
    // without asking EGL again.
    bool tried = false;
    bool ok = false;
    std::string why;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // Handed to GlDevice::Attach and replaced by what it returns, so the next Start passes on the
    // value from the one before.
    uint64_t generation = 0;
};
EglState& Egl() {
    static EglState s;
    return s;
}
bool g_running = false;

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    std::string s = std::string(" ") + list + " ";
    // The added spaces match whole names: "EGL_foo" is not found inside "EGL_foo_bar".
    return s.find(std::string(" ") + name + " ") != std::string::npos;
}

bool Create(EglState& s) {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(client, "EGL_MESA_platform_surfaceless")) {
        s.why = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return false;
    }
    // The extension is tested first because eglGetProcAddress may return a pointer even for a
    // function the driver does not support.
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) {
        s.why = "eglGetPlatformDisplayEXT is missing";
        return false;
    }
    s.display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, &major, &minor)) {
        s.why = "eglInitialize failed on the surfaceless platform";
        return false;
    }
    // EGL creates OpenGL ES contexts unless told otherwise, so this has to come before
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        s.why = "EGL cannot bind desktop OpenGL";
        return false;
    }
    const EGLint cfgAttr[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint n = 0;
    eglChooseConfig(s.display, cfgAttr, &cfg, 1, &n);
    const EGLint ctxAttr[] = {EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                              EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // If no config matched, n is still 0 and the context is made without one.
    s.context = eglCreateContext(s.display, n > 0 ? cfg : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttr);
    if (s.context == EGL_NO_CONTEXT) {
        s.why = "no OpenGL 3.3 core context (EGL error " + std::to_string(eglGetError()) + ")";
        return false;
    }
    return true;
}

// The shell's headless path: pictures only when a screenshot was asked for, since nothing
// else looks at them and software rendering costs a few milliseconds a frame.
[[maybe_unused]] const bool registered = [] {
    auto& hooks = AppHooks::Get();
    hooks.headlessRenderer = [](Engine&, const CommandLine& cl) {
        if (cl.screenshot.empty() && cl.screenshotsDir.empty()) return false;
        std::string why;
        if (!Headless::Start(&why)) {
            // The shell says in one line that no screenshot will come; the reason is for debugging.
            Log::Debug("headless: no offscreen GL: " + why);
            return false;
        }
        return true;
    };
    hooks.screenshot = [](const std::string& file) {
        std::string error;
        if (Screenshot::Save(file, &error)) return true;
        Log::Error("screenshot: " + error);
        return false;
    };
    return true;
}();
}  // namespace

bool Headless::Start(std::string* why) {
    EglState& s = Egl();
    if (!s.tried) {
        s.tried = true;
        s.ok = Create(s);
    }
    if (!s.ok) {
        if (why) *why = s.why;
        return false;
    }
    // No surfaces are bound, so there is no default framebuffer to draw into; drawing needs a
    // framebuffer object.
    if (!eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
        if (why) *why = "eglMakeCurrent failed (EGL error " + std::to_string(eglGetError()) + ")";
        return false;
    }
    s.generation = GlDevice::Attach("headless", s.generation);
    g_running = true;
    return true;
}

void Headless::Stop() {
    if (!g_running) return;
    // GL calls need the context current, so finishing and detaching come before it is released.
    glFinish();
    GlDevice::Detach();
    eglMakeCurrent(Egl().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    g_running = false;
}

bool Headless::running() { return g_running; }

}  // namespace engine

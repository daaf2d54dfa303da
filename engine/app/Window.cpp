/*
 * Runs the game in an SDL window with an OpenGL 3.3 context, or headless when no window can be
 * had. Prepare can open the window ahead of time, Run takes it over or opens one itself, and
 * Discard closes one that was prepared but not taken; g_prepared carries it between them. Each
 * pass of Run's loop turns SDL events into engine input, runs one engine frame, and then presents
 * the picture or, when PictureWatch found nothing new, waits for input or the next frame's time.
 * All of it works on the one GL context that Open made current, which has to outlive everything
 * that draws with it.
 */
#include "engine/app/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/App.h"
#include "engine/app/FramePacer.h"
#include "engine/app/Headless.h"
#include "engine/app/ImGuiLayer.h"
#include "engine/app/Inspector.h"
#include "engine/app/PictureWatch.h"
#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"
#include "engine/input/Input.h"
#include "engine/core/DebugSwitches.h"
#include "engine/platform/audio/Audio.h"
#include "engine/platform/haptics/Haptics.h"
#include "engine/platform/audio/MixerAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/render/FrameTimeOverlay.h"
#include "engine/render/GlDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"

namespace engine {

namespace {

// `--debug Window`: how long the start took, from the program's load to the first frame on screen.
bool g_debug = false;
DebugSwitchRegistration g_debugSwitch("Window", &g_debug);
ENGINE_ON_RESET({ g_debug = false; });
const auto g_loaded = std::chrono::steady_clock::now();  // static initialisation: just before main

double MsSinceLoad() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_loaded).count(); }

// The lambda runs during static initialisation, so the hooks are filled before main starts. The
// bool exists only to make that happen.
[[maybe_unused]] const bool registered = [] {
    AppHooks::Get().windowRunner = &Window::Run;
    AppHooks::Get().windowPreparer = &Window::Prepare;
    AppHooks::Get().windowDiscarder = &Window::Discard;
    return true;
}();

// The display, window and GL context, or why there are none (then SDL is shut again).
struct Opened {
    // Tells "not attempted yet" from "attempted and failed". After a failure this is true and
    // failure holds the reason, so Run goes headless without a second attempt.
    bool tried = false;
    SDL_Window* win = nullptr;
    SDL_GLContext gl = nullptr;
    std::string failure;
    double readyMs = 0;  // since the program's load
};
// Holds plain handles, so copying it does not duplicate the window. Whoever takes the handles has
// to clear this, or two places would own them.
Opened g_prepared;

// On success failure is empty and both handles are set; on any failure both handles are null. Run
// tells the two apart by failure alone.
Opened Open(const CommandLine& cl) {
    Opened o;
    o.tried = true;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        o.failure = std::string("no display (") + SDL_GetError() + ")";
        return o;
    }
    // The result is not checked: controllers and joysticks serve only for rumble here, and the
    // window can do without them.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are handled as touches, not twice
    // These attributes have to be set before SDL_CreateWindow, because SDL chooses the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene is drawn offscreen, then copied in
    // Hidden until the game is there to show: a start that fails on its content shows nothing.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (cl.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    o.win = SDL_CreateWindow("Tapstory", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cl.width, cl.height, flags);
    if (!o.win) {
        // The error text is read before the cleanup calls, which could replace it.
        o.failure = std::string("cannot open a window (") + SDL_GetError() + ")";
        SDL_Quit();
        return o;
    }
    o.gl = SDL_GL_CreateContext(o.win);
    if (!o.gl) {
        o.failure = std::string("no OpenGL 3.3 context in a window (") + SDL_GetError() + ")";
        SDL_DestroyWindow(o.win);
        o.win = nullptr;
        SDL_Quit();
        return o;
    }
    SDL_GL_MakeCurrent(o.win, o.gl);
    // Asks for a swap that waits for the display. If the driver refuses, the swap returns at once
    // and the FramePacer in Run holds the frame rate.
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    o.readyMs = MsSinceLoad();
    return o;
}

// The headless loop for when no window can be had: one line says why and whether pictures
// (the screenshot) still come. Ends after 10 s of game time when nothing else says when to
// stop, like a build without a window.
int RunHeadlessInstead(Engine& engine, const CommandLine& cl, const std::function<bool()>& shouldStop, const std::string& reason) {
    auto& hooks = AppHooks::Get();
    // There is no display to set the pace here, so unless the command line fixes the step each
    // frame counts as 1/60 s. The 10 s limit below is then about 600 frames, however quickly they
    // run.
    if (!cl.fixedDt) engine.SetFixedFrameTime(1.0 / 60.0);
    bool pictures = false;
    std::string why;
    if (!cl.screenshot.empty() || !cl.screenshotsDir.empty()) pictures = Headless::Start(&why);
    if (!cl.screenshot.empty() && !pictures)
        Log::Warning("window: " + reason + "; running headless without pictures (no offscreen GL: " + why +
                     "): no screenshot will be written");
    else Log::Warning("window: " + reason + "; running headless");
    // True when the command line sets no frame count, no length in seconds and no autoplay. With
    // any of these, shouldStop alone ends the loop.
    bool open = !cl.frames && !cl.seconds && !cl.autoplay;
    while (!shouldStop() && !(open && engine.time().time >= 10)) {
        engine.RunFrame();
        for (auto& f : hooks.afterFrame) f(engine, cl);
    }
    if (pictures && hooks.screenshot && !hooks.screenshot(cl.screenshot)) Log::Error("could not write the screenshot " + cl.screenshot);
    return 0;
}

// Owns at most one rumbling device, a controller or a plain joystick. The haptics backend captures
// this object's address, so it must stay in place until Close has removed the backend.
struct Rumble {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    void Open() {
        // Open is called again whenever a device is added; one already held is kept.
        if (controller || joystick) return;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_IsGameController(i)) {
                controller = SDL_GameControllerOpen(i);
                if (controller && SDL_GameControllerHasRumble(controller)) break;
                // A device that cannot rumble is closed and the search goes on, so after the loop
                // a set handle means a device that can.
                if (controller) SDL_GameControllerClose(controller);
                controller = nullptr;
            } else {
                joystick = SDL_JoystickOpen(i);
                if (joystick && SDL_JoystickHasRumble(joystick)) break;
                if (joystick) SDL_JoystickClose(joystick);
                joystick = nullptr;
            }
        }
        if (!controller && !joystick) return;
        Haptics::SetBackend([this](HapticType t) {
            // SDL takes strengths from 0 to 0xFFFF: a light tap runs both motors at about a
            // quarter for 40 ms, the others at about 56 percent for 90 ms.
            Uint16 strength = t == HapticType::Light ? 0x4000 : 0x9000;
            Uint32 ms = t == HapticType::Light ? 40 : 90;
            if (controller) SDL_GameControllerRumble(controller, strength, strength, ms);
            else if (joystick) SDL_JoystickRumble(joystick, strength, strength, ms);
        });
        Log::Info("haptics: rumble through " + std::string(controller ? SDL_GameControllerName(controller) : SDL_JoystickName(joystick)));
    }
    void Close() {
        // The backend goes first, since it would otherwise rumble through a closed handle. It is
        // removed only if Open had installed one.
        if (controller || joystick) Haptics::SetBackend(nullptr);
        if (controller) SDL_GameControllerClose(controller);
        if (joystick) SDL_JoystickClose(joystick);
        controller = nullptr;
        joystick = nullptr;
    }
};

// Names the file by local time to the second, then adds the milliseconds so that two shots within
// one second differ. They are not padded: 42 ms ends the name in "-42.png".
std::string ScreenshotName() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "screenshot-%Y%m%d-%H%M%S", &tm);
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return std::string(buf) + "-" + std::to_string(ms) + ".png";
}
}  // namespace

void Window::Prepare(const CommandLine& cl) {
    // A second call does nothing, even when the first attempt failed.
    if (!g_prepared.tried) g_prepared = Open(cl);
}

// Does nothing when no window was prepared or Run has already taken it. The context is deleted
// before the window it belongs to, and SDL is shut only if there is a window, because a failed
// Open leaves none behind.
void Window::Discard() {
    if (g_prepared.gl) SDL_GL_DeleteContext(g_prepared.gl);
    if (g_prepared.win) {
        SDL_DestroyWindow(g_prepared.win);
        SDL_Quit();
    }
    g_prepared = {};
}

int Window::Run(Engine& engine, const CommandLine& cl, const std::function<bool()>& shouldStop) {
    const Opened opened = g_prepared.tried ? g_prepared : Open(cl);
    // Run owns the handles from here on; clearing this keeps a later Discard from destroying them
    // a second time.
    g_prepared = {};
    if (!opened.failure.empty()) return RunHeadlessInstead(engine, cl, shouldStop, opened.failure);
    SDL_Window* win = opened.win;
    SDL_GLContext gl = opened.gl;
    SDL_ShowWindow(win);
    // Needs a current context. Open made it current on its own thread, so Prepare and Run have to
    // be called on the same one.
    GlDevice::Attach("window");
    const double contextMs = opened.readyMs;
    bool firstShown = false;

    Rumble rumble;
    rumble.Open();
    // Sound only with a window: headless runs and tests keep the silent recording backend.
    // Opened once the first frame is up: finding the sound device can take longer than the
    // frame, and music that started meanwhile moves over to it.
    auto openAudio = [] {
        std::string noAudio;
        if (auto mixer = MixerAudioBackend::Open(&noAudio)) Audio::SetBackend(std::move(mixer));
        else Log::Warning("audio: " + noAudio + "; the game plays silently");
    };

    // Window size in points (ww, wh) and drawable size in pixels (dw, dh), which differ on
    // high-density displays. refreshSize alone writes them; the input conversion and the drawing
    // below read them.
    int ww = 0, wh = 0, dw = 0, dh = 0;
    auto refreshSize = [&] {
        SDL_GetWindowSize(win, &ww, &wh);
        SDL_GL_GetDrawableSize(win, &dw, &dh);
        // A drawable without area counts as minimised too. The engine then keeps its last screen
        // size instead of being given a zero one.
        bool minimised = (SDL_GetWindowFlags(win) & SDL_WINDOW_MINIMIZED) != 0 || dw <= 0 || dh <= 0;
        GlDevice::SetSuspended(minimised);
        if (!minimised) engine.SetScreenSize(dw, dh);
    };
    refreshSize();
    // Window points -> drawable pixels, origin bottom-left.
    auto toEngine = [&](float x, float y) {
        // With an 800x600 window on a 1600x1200 drawable both scales are 2, so the point (100, 50)
        // becomes (200, 1100). A window size of zero falls back to a scale of 1 rather than
        // dividing by it.
        float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1,
              sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1;
        return Vec2(x * sx, static_cast<float>(dh) - y * sy);
    };

    // The display's refresh rate paces the loop when the swap does not wait for it.
    SDL_DisplayMode mode{};
    const int refreshHz = SDL_GetWindowDisplayMode(win, &mode) == 0 ? mode.refresh_rate : 0;
    FramePacer pacer(refreshHz);
    if (g_debug)
        Log::InfoF("Window: display refresh {} Hz; frames at most every {:.2f} ms", refreshHz,
                   std::chrono::duration<double, std::milli>(pacer.period()).count());

    // Starts true, so a focus event at the start does not post a resume that no pause came before.
    // Pause and resume are posted only when this flag changes.
    bool focused = true;
    bool saveShot = false;
    // The one touch that drives the pointer; further fingers are ignored until it lifts.
    bool fingerDown = false;
    SDL_FingerID finger = 0;
    FrameTimeOverlay overlay;
    Inspector inspector;
    ImGuiLayer imgui;
    // Keeps a failed start from being tried, and logged, again on every frame.
    bool imguiFailed = false;
    auto last = std::chrono::steady_clock::now();
    float lastDt = 1.0f / 60.0f;
    // At rest (nothing moved, no input, no routine running each frame) the renderer draws
    // nothing new: the game goes on at the frame rate, the picture on screen stays.
    PictureWatch watch;
    bool busy = true;
    int framesRun = 0, framesDrawn = 0;  // `--debug Window`: counted over 5 s
    auto countFrom = std::chrono::steady_clock::now();
    RenderSystem* renderer = RenderSystem::Current();
    // The filter is asked during the frame's render step and reads busy by reference, so busy has
    // to be settled before RunFrame. It also refers to watch, which is local to this function.
    if (renderer) renderer->drawFilter = [&] { return watch.ShouldDraw(engine, busy, std::chrono::steady_clock::now()); };
    while (!shouldStop()) {
        SDL_Event ev;
        // Worked out afresh on each pass; any event below sets it as well. saveShot can still be
        // set here from an earlier pass if the window was suspended when the shot was asked for.
        busy = !firstShown || overlay.visible || inspector.open() || saveShot || Input::GetMouseButton(0);
        while (SDL_PollEvent(&ev)) {
            busy = true;
            // Handled before ImGui sees the event, so F1 can close the inspector whatever has the
            // keyboard there.
            if (ev.type == SDL_KEYDOWN && !ev.key.repeat && ev.key.keysym.sym == SDLK_F1) {
                inspector.Toggle();
                continue;
            }
            // While the inspector is open, what lands on it is not the game's.
            if (inspector.open() && imgui.ProcessEvent(ev)) continue;
            switch (ev.type) {
                case SDL_QUIT:
                    engine.PostQuit();
                    break;
                case SDL_WINDOWEVENT:
                    switch (ev.window.event) {
                        case SDL_WINDOWEVENT_CLOSE:
                            engine.PostQuit();
                            break;
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            if (focused) engine.PostPause(true);
                            focused = false;
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            if (!focused) engine.PostPause(false);
                            focused = true;
                            break;
                        default:
                            // Any other window event, such as a resize, a minimise or a restore,
                            // just has the sizes read again.
                            refreshSize();
                            break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // SDL marks mouse events it makes from touches with this id. Skipping them
                    // keeps one tap from arriving both as a finger and as a mouse.
                    if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                        Input::InjectPointerDown(toEngine(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                        Input::InjectPointerUp(toEngine(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
                    break;
                case SDL_MOUSEMOTION:
                    if (ev.motion.which != SDL_TOUCH_MOUSEID)
                        Input::InjectPointerMove(toEngine(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
                    break;
                case SDL_FINGERDOWN:
                    if (!fingerDown) {
                        fingerDown = true;
                        finger = ev.tfinger.fingerId;
                        // SDL gives finger positions as fractions of the window with y pointing
                        // down, so they are scaled straight to pixels without toEngine. On a
                        // 1600x1200 drawable (0.25, 0.1) becomes (400, 1080).
                        Input::InjectPointerDown({ev.tfinger.x * static_cast<float>(dw), (1 - ev.tfinger.y) * static_cast<float>(dh)});
                    }
                    break;
                case SDL_FINGERMOTION:
                    if (fingerDown && finger == ev.tfinger.fingerId)
                        Input::InjectPointerMove({ev.tfinger.x * static_cast<float>(dw), (1 - ev.tfinger.y) * static_cast<float>(dh)});
                    break;
                case SDL_FINGERUP:
                    if (fingerDown && finger == ev.tfinger.fingerId) {
                        Input::InjectPointerUp({ev.tfinger.x * static_cast<float>(dw), (1 - ev.tfinger.y) * static_cast<float>(dh)});
                        fingerDown = false;
                    }
                    break;
                case SDL_KEYDOWN:
                    // Key repeats are dropped, or holding F3 would make the overlay flicker.
                    if (ev.key.repeat) break;
                    if (ev.key.keysym.sym == SDLK_F3) overlay.visible = !overlay.visible;
                    if (ev.key.keysym.sym == SDLK_F12) saveShot = true;
                    break;
                case SDL_CONTROLLERDEVICEADDED:
                case SDL_JOYDEVICEADDED:
                    // One controller can raise both events; the second call finds the device
                    // already open and returns.
                    rumble.Open();
                    break;
                default:
                    break;
            }
        }
        engine.RunFrame();
        for (auto& f : AppHooks::Get().afterFrame) f(engine, cl);
        auto now = std::chrono::steady_clock::now();
        if (g_debug) {
            ++framesRun;
            if (renderer && renderer->drewLastFrame()) ++framesDrawn;
            if (now - countFrom >= std::chrono::seconds(5)) {
                Log::InfoF("Window: {} frames run, {} drawn in {:.1f} s", framesRun, framesDrawn,
                           std::chrono::duration<double>(now - countFrom).count());
                framesRun = framesDrawn = 0;
                countFrom = now;
            }
        }
        // Measured from this point of one pass to the same point of the next, so it includes the
        // previous pass's swap and sleep and not just the work of RunFrame.
        overlay.Add(std::chrono::duration<double, std::milli>(now - last).count());
        lastDt = std::chrono::duration<float>(now - last).count();
        last = now;
        inspector.CollectLog();
        if (GlDevice::suspended()) {
            SDL_Delay(16);  // nothing to show; don't spin
            continue;
        }
        // A wanted screenshot goes on to the code below even if nothing was drawn. Without a
        // renderer there is no telling, so every pass presents.
        if (renderer && !renderer->drewLastFrame() && !saveShot) {
            // Nothing new to show: wait for input or the next frame's time, on a timer.
            auto wait = pacer.Wait(std::chrono::steady_clock::now());
            // Rounded up: 3.2 ms left becomes 4. Rounding down would turn the last fraction of a
            // millisecond into 0 and spin until it had passed.
            const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
            // With a null event SDL leaves what woke it in the queue, so the next pass's
            // SDL_PollEvent still gets it, and input ends the wait early.
            if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
            continue;
        }
        if (saveShot) {
            // Cleared before the attempt, so a save that fails is logged once and not repeated on
            // each frame.
            saveShot = false;
            SaveDirResult dir = SaveDir::Get();
            std::string error;
            if (!dir.ok()) Log::Error("screenshot: no save directory: " + dir.error);
            else if (std::string file = (dir.path / ScreenshotName()).string(); Screenshot::Save(file, &error))
                Log::Info("screenshot saved to " + file);
            else Log::Error("screenshot: " + error);
        }
        // The order is the stacking order: the scene, then the frame-time overlay, then the
        // inspector on top, and only then the swap.
        GlDevice::PresentScreen(dw, dh);
        overlay.Draw(dw, dh);
        // ImGui is started the first time the inspector wants to draw, so a run that never opens
        // it doesn't pay for it.
        if (inspector.wantsDrawing() && !imgui.started() && !imguiFailed) {
            std::string why;
            if (!imgui.Start(win, gl, &why)) {
                imguiFailed = true;
                Log::Warning("inspector: " + why);
            }
        }
        if (imgui.started() && (inspector.wantsDrawing() || imgui.wantsMouse())) {
            imgui.BeginFrame(dw, dh, lastDt);
            inspector.Draw(engine);
            imgui.EndFrame();
        }
        SDL_GL_SwapWindow(win);
        if (auto sleep = pacer.Wait(std::chrono::steady_clock::now()); sleep > std::chrono::steady_clock::duration::zero())
            std::this_thread::sleep_for(sleep);
        if (!firstShown) {
            if (g_debug)
                Log::InfoF("Window: first frame shown {:.0f} ms after start (window and GL context ready at {:.0f} ms)", MsSinceLoad(),
                           contextMs);
            openAudio();
        }
        // Reached only by a pass that got as far as the swap. Suspended passes go back to the top
        // before this, so the first real picture is still forced once the window can show it.
        firstShown = true;
    }
    // The filter refers to local variables of this function, so it must not outlive them in the
    // renderer.
    if (renderer) renderer->drawFilter = nullptr;
    if (!cl.screenshot.empty()) {
        std::string error;
        // Taken while the GL context is still alive, before the teardown below.
        if (!Screenshot::Save(cl.screenshot, &error)) Log::Error("could not write the screenshot " + cl.screenshot + ": " + error);
    }
    // The order matters from here on. The rumble device and the sound go before SDL is shut, ImGui
    // and the device let go of GL while its context exists, and then the context, the window and
    // SDL itself follow.
    rumble.Close();
    Audio::SetBackend(nullptr);
    imgui.Stop();
    GlDevice::Detach();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}

}  // namespace engine

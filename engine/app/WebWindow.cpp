// The browser's window: the page's canvas with a WebGL 2 context, frames from the browser's
// animation callback (emscripten_set_main_loop: the page never blocks), touch and mouse into
// the engine's pointer, page visibility into pause and resume, and the settings store's file
// system written to IndexedDB after each commit. The page reads the run's state from
// window.tapstory, which the shell made before the program loaded.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/app/WebPage.h"
#include "engine/app/WebWindow.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/audio/Audio.h"
#include "engine/platform/audio/WebAudioBackend.h"
#include "engine/platform/events/EventLog.h"
#include "engine/platform/haptics/Haptics.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/store/SettingsStore.h"
#include "engine/render/GlApi.h"
#include "engine/render/GlDevice.h"

// clang-format off
EM_JS(void, tapstory_page_vibrate, (int ms), {
    if (typeof navigator != "undefined" && navigator.vibrate) navigator.vibrate(ms);
});
// IDBFS: the in-memory file system under /save goes to IndexedDB; the result comes back in
// tapstory_sync_done. Quota and private-mode refusals arrive here as an error.
EM_JS(void, tapstory_page_sync, (), {
    try {
        FS.syncfs(false, function(err) {
            if (err) console.warn("tapstory: saving to IndexedDB failed: " + err);
            Module._tapstory_sync_done(err ? 0 : 1);
        });
    } catch (e) {
        console.warn("tapstory: saving to IndexedDB failed: " + e);
        setTimeout(function() { Module._tapstory_sync_done(0); }, 0);
    }
});
EM_JS(void, tapstory_page_save_now, (), {
    if (typeof tapstory != "undefined" && tapstory.saveNow) tapstory.saveNow();
});
EM_JS(int, tapstory_page_storage_failed, (), {
    return (typeof tapstory != "undefined" && tapstory.storageError) ? 1 : 0;
});
EM_JS(int, tapstory_page_fast, (), {
    return (typeof tapstory != "undefined" && tapstory.fast) ? 1 : 0;
});
EM_JS(double, tapstory_page_dpr, (), {
    return Math.min(window.devicePixelRatio || 1, 3);
});
EM_JS(void, tapstory_page_frame, (int frames, double gameTime, int drawn, int width, int height), {
    var t = window.tapstory;
    t.frames = frames;
    t.simTime = gameTime;
    t.width = width;
    t.height = height;
    if (drawn && t.firstFrame === null) {
        t.firstFrame = performance.now();
        if (t.onFirstFrame) t.onFirstFrame();
    }
});
// The canvas's place in the window, for events reported in window coordinates.
EM_JS(double, tapstory_page_canvas_left, (), {
    var c = document.getElementById("canvas");
    return c ? c.getBoundingClientRect().left : 0;
});
EM_JS(double, tapstory_page_canvas_top, (), {
    var c = document.getElementById("canvas");
    return c ? c.getBoundingClientRect().top : 0;
});
EM_JS(void, tapstory_page_done, (int code), {
    var t = window.tapstory;
    t.done = true;
    t.exitCode = code;
    t.state = "done";
    t.wallTime = (performance.now() - t.runStarted) / 1000;
    if (t.onDone) t.onDone(code);
});
EM_JS(void, tapstory_page_running, (), {
    window.tapstory.state = "running";
    window.tapstory.runStarted = performance.now();
});
// clang-format on

namespace engine {

namespace {

struct WebRun {
    Engine* engine = nullptr;
    const CommandLine* cl = nullptr;
    std::function<bool()> shouldStop;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = 0;
    bool fast = false;  // no drawing: frames as fast as the page allows (the bot's speed)
    int width = 0, height = 0;
    double cssW = 1, cssH = 1;
    bool mouseDown = false;
    bool touching = false;
    int touchId = -1;
    bool hidden = false;
    bool drawnOnce = false;
    bool finished = false;
    // IndexedDB: one write at a time; a commit made meanwhile is written after it.
    int64_t syncedTransactions = -1;
    uint64_t syncedEvents = 0, syncedMark = 0;  // the event log's last seq and sent mark
    bool syncing = false;
    bool syncAgain = false;
    bool storageFails = false;
    int notSavingTold = -1;  // what the page was last told of the save line
    std::chrono::steady_clock::time_point retryAt{};
};
WebRun* g_run = nullptr;

[[maybe_unused]] const bool registered = [] {
    AppHooks::Get().windowRunner = &WebWindow::Run;
    return true;
}();

Vec2 ToEngine(double x, double y) {
    const WebRun& r = *g_run;
    const float sx = static_cast<float>(r.width / r.cssW), sy = static_cast<float>(r.height / r.cssH);
    return Vec2(static_cast<float>(x) * sx, static_cast<float>(r.height) - static_cast<float>(y) * sy);
}

void RefreshSize() {
    WebRun& r = *g_run;
    double w = 0, h = 0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w <= 0 || h <= 0) return;
    const double dpr = tapstory_page_dpr();
    const int pw = static_cast<int>(w * dpr + 0.5), ph = static_cast<int>(h * dpr + 0.5);
    r.cssW = w;
    r.cssH = h;
    if (pw == r.width && ph == r.height) return;
    r.width = pw;
    r.height = ph;
    emscripten_set_canvas_element_size("#canvas", pw, ph);
    r.engine->SetScreenSize(pw, ph);
}

void StartSync() {
    WebRun& r = *g_run;
    if (r.syncing) {
        r.syncAgain = true;
        return;
    }
    r.syncing = true;
    r.syncAgain = false;
    tapstory_page_sync();
}

// After a frame: a commit that reached the in-memory file, or events the log wrote (its file and
// its sent mark live in the same folder), go on to IndexedDB. While the browser
// refuses, the store's commits fail as on a full disk (the on-screen line, values kept in memory)
// and the write is tried again every few seconds.
void SyncStore() {
    WebRun& r = *g_run;
    SettingsStore& store = SettingsStore::Current();
    if (!store.IsPersistent()) return;
    const int64_t t = store.GetStats().transactions;
    if (r.storageFails) {
        if (!r.syncing && std::chrono::steady_clock::now() >= r.retryAt) StartSync();
        return;
    }
    const uint64_t events = EventLog::LastSeq();
    const uint64_t mark = EventLog::Collector() ? EventLog::Collector()->SentUpTo() : 0;
    if (t != r.syncedTransactions || events != r.syncedEvents || mark != r.syncedMark) {
        r.syncedTransactions = t;
        r.syncedEvents = events;
        r.syncedMark = mark;
        StartSync();
    }
}

void Finish(int code) {
    WebRun& r = *g_run;
    if (r.finished) return;
    r.finished = true;
    emscripten_cancel_main_loop();
    r.engine->DeliverQuit();
    SettingsStore& store = SettingsStore::Current();
    store.Commit();
    if (store.IsPersistent()) StartSync();
    if (code == 0 && store.SavingFails()) code = 1;
    tapstory_page_done(code);
}

void Frame() {
    WebRun& r = *g_run;
    if (r.finished) return;
    try {
        if (r.shouldStop()) return Finish(0);
        if (r.fast) {
            // A batch of frames per tick, then back to the browser so that fetches complete.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            do {
                r.engine->RunFrame();
                for (auto& f : AppHooks::Get().afterFrame) f(*r.engine, *r.cl);
                if (r.shouldStop()) return Finish(0);
            } while (std::chrono::steady_clock::now() < until);
        } else {
            RefreshSize();
            r.engine->RunFrame();
            for (auto& f : AppHooks::Get().afterFrame) f(*r.engine, *r.cl);
            if (!GlDevice::suspended() && r.width > 0) {
                GlDevice::PresentScreen(r.width, r.height);
                r.drawnOnce = true;
            }
        }
        SyncStore();
        if (const int notSaving = SettingsStore::Current().SavingFails() ? 1 : 0; notSaving != r.notSavingTold)
            WebPage::SetNumber("notSaving", r.notSavingTold = notSaving);
        tapstory_page_frame(static_cast<int>(r.engine->time().frameCount), r.engine->time().time, r.drawnOnce ? 1 : 0, r.width,
                            r.height);
    } catch (const std::exception& e) {
        Log::Error(std::string("the frame failed: ") + e.what());
        Finish(1);
    }
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    WebRun& r = *g_run;
    if (r.touching || e->button != 0) return EM_FALSE;
    // The release is heard on the whole window (a drag may end outside the canvas): positions
    // are taken from the window's corner for every event alike.
    const Vec2 p = ToEngine(e->clientX - tapstory_page_canvas_left(), e->clientY - tapstory_page_canvas_top());
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        r.mouseDown = true;
        WebAudioBackend::Unlock();
        Input::InjectPointerDown(p);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (!r.mouseDown) return EM_FALSE;
        r.mouseDown = false;
        Input::InjectPointerUp(p);
    } else {
        Input::InjectPointerMove(p);
    }
    return EM_TRUE;
}

// The first finger down is the pointer until it lifts; other fingers are ignored.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    WebRun& r = *g_run;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vec2 p = ToEngine(t.targetX, t.targetY);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (r.touching) continue;
            r.touching = true;
            r.touchId = t.identifier;
            WebAudioBackend::Unlock();
            Input::InjectPointerDown(p);
        } else if (r.touching && t.identifier == r.touchId) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                Input::InjectPointerMove(p);
            } else {
                Input::InjectPointerUp(p);
                r.touching = false;
                r.touchId = -1;
            }
        }
    }
    return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

// A hidden page gets no animation frames: the pause is delivered by one frame run here, so the
// game saves what it saves on pause (the bonus state) and the event log sends its last batch.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    WebRun& r = *g_run;
    const bool hidden = e->hidden != 0;
    if (hidden == r.hidden || r.finished) return EM_FALSE;
    r.hidden = hidden;
    r.engine->PostPause(hidden);
    if (hidden) {
        try {
            r.engine->RunFrame();
            for (auto& f : AppHooks::Get().afterFrame) f(*r.engine, *r.cl);
        } catch (const std::exception& ex) {
            Log::Error(std::string("the frame failed: ") + ex.what());
        }
        SettingsStore::Current().Commit();
        SyncStore();
        if (SettingsStore::Current().IsPersistent()) tapstory_page_save_now();
    }
    return EM_FALSE;
}

bool MakeContext(std::string& why) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    // The scene is drawn into the device's own target and copied in: the canvas needs no depth,
    // and a multisampled canvas could not take the copy.
    a.alpha = EM_FALSE;
    a.depth = EM_FALSE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE;
    a.preserveDrawingBuffer = EM_TRUE;  // screenshots of the page show the last frame
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#canvas", &a);
    if (gl <= 0) {
        why = "this browser has no WebGL 2";
        return false;
    }
    emscripten_webgl_make_context_current(gl);
    g_run->gl = gl;
    GlDevice::Attach("webgl2");
    return true;
}

}  // namespace

int WebWindow::Run(Engine& engine, const CommandLine& cl, const std::function<bool()>& shouldStop) {
    // Lives as long as the page: the browser calls back into it after this function is gone.
    g_run = new WebRun;
    WebRun& r = *g_run;
    r.engine = &engine;
    r.cl = &cl;
    r.shouldStop = shouldStop;
    r.fast = tapstory_page_fast() != 0;
    r.storageFails = tapstory_page_storage_failed() != 0;
    if (r.storageFails) {
        Log::Warning("storage: the browser refuses to keep data for this page; progress stays in memory");
        SettingsStore::Current().SetFailCommits(true);
    }
    if (r.fast) {
        if (!cl.fixedDt) engine.SetFixedFrameTime(1.0 / 60.0);
    } else {
        std::string why;
        if (!MakeContext(why)) {
            WebPage::ShowError("The game cannot start: " + why + ".");
            return 1;
        }
        RefreshSize();
        Haptics::SetBackend([](HapticType t) { tapstory_page_vibrate(t == HapticType::Light ? 10 : 20); });
        Audio::SetBackend(std::make_unique<WebAudioBackend>());
        emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, OnMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
        emscripten_set_mousemove_callback("#canvas", nullptr, EM_TRUE, OnMouse);
        emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, OnTouch);
        emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, OnTouch);
        emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, OnTouch);
        emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, OnTouch);
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    if (SaveDirResult dir = SaveDir::Get(); dir.ok()) WebPage::SetText("saveDir", dir.path.string());
    tapstory_page_running();
    emscripten_set_main_loop(Frame, 0, 0);
    // Without drawing, frames need not wait for the display: the next batch starts at once.
    if (r.fast) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    // Never returns: the stack is left as it is and the browser runs Frame from now on.
    emscripten_unwind_to_js_event_loop();
    return 0;
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void tapstory_sync_done(int ok) {
    using namespace engine;
    if (!g_run) return;
    WebRun& r = *g_run;
    r.syncing = false;
    SettingsStore& store = SettingsStore::Current();
    if (!ok) {
        if (!r.storageFails) Log::Warning("storage: the browser refused to save the progress; it is kept in memory and saved when possible");
        r.storageFails = true;
        // What the last commits wrote is only in memory now: it counts as unsaved (the line on
        // screen) until a write to IndexedDB succeeds again.
        store.SetFailCommits(true);
        store.MarkAllUnsaved();
        r.retryAt = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        return;
    }
    if (r.storageFails) {
        r.storageFails = false;
        store.SetFailCommits(false);
        Log::Info("storage: the browser saves the progress again");
    }
    if (r.syncAgain) StartSync();
}

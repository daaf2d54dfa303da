/*
 * Runs a private Xvfb server as a child process and drives it as an X client. Start loads the X
 * libraries, forks the server, reads the display number from a pipe and connects; on success
 * WaitForWindow can look for a window, and the WindowInfo it returns is what the input calls aim
 * at. The input calls use the open connection without checking it, so they need a successful
 * Start. Stop undoes everything, both on a failed Start and from the destructor.
 */
#include "app/VirtualDisplay.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

// Types only: every call goes through the pointers opened below.
#include <X11/Xlib.h>

namespace testing_support {

namespace {

// Xlib's default handler ends the process on a protocol error. With this one the failing call just
// reports failure through its own result.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }  // a window may go away between two calls

// RTLD_LOCAL keeps the library's symbols out of the global scope, so they are reached through
// dlsym alone.
void* Open(const char* lib) { return dlopen(lib, RTLD_NOW | RTLD_LOCAL); }

// F is deduced from the pointer member passed in, so the cast always matches the declared
// prototype. A missing symbol leaves the pointer null and returns false.
template <typename F>
bool Bind(void* lib, const char* name, F*& out) {
    out = reinterpret_cast<F*>(dlsym(lib, name));
    return out != nullptr;
}

}  // namespace

// The few libX11 and libXtst entry points the tests use (XTest.h is a development header we
// don't need: its four prototypes are spelled out here).
struct VirtualDisplay::Xlib {
    void* x11 = nullptr;
    void* xtst = nullptr;
    Display* dpy = nullptr;

    // decltype does not evaluate its operand, so naming the functions here takes their types from
    // the header without creating a link-time reference.
    decltype(&XOpenDisplay) OpenDisplay = nullptr;
    decltype(&XCloseDisplay) CloseDisplay = nullptr;
    decltype(&XSetErrorHandler) SetErrorHandler = nullptr;
    decltype(&XDefaultRootWindow) RootOf = nullptr;
    decltype(&XQueryTree) QueryTree = nullptr;
    decltype(&XFetchName) FetchName = nullptr;
    decltype(&XFree) Free = nullptr;
    decltype(&XGetWindowAttributes) GetWindowAttributes = nullptr;
    decltype(&XTranslateCoordinates) TranslateCoordinates = nullptr;
    decltype(&XSync) Sync = nullptr;
    decltype(&XKeysymToKeycode) KeysymToKeycode = nullptr;
    decltype(&XInternAtom) InternAtom = nullptr;
    decltype(&XSendEvent) SendEvent = nullptr;
    decltype(&XSetInputFocus) SetInputFocus = nullptr;
    Bool (*TestQueryExtension)(Display*, int*, int*, int*, int*) = nullptr;
    int (*TestFakeMotionEvent)(Display*, int, int, int, unsigned long) = nullptr;
    int (*TestFakeButtonEvent)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*TestFakeKeyEvent)(Display*, unsigned int, Bool, unsigned long) = nullptr;

    bool Load(std::string* why) {
        x11 = Open("libX11.so.6");
        xtst = Open("libXtst.so.6");
        if (!x11 || !xtst) {
            *why = std::string("cannot open libX11/libXtst: ") + dlerror();
            return false;
        }
        // The chain stops at the first missing symbol and leaves the later pointers null, so
        // nothing here may be called after Load returns false.
        bool ok = Bind(x11, "XOpenDisplay", OpenDisplay) && Bind(x11, "XCloseDisplay", CloseDisplay) &&
                  Bind(x11, "XSetErrorHandler", SetErrorHandler) && Bind(x11, "XDefaultRootWindow", RootOf) &&
                  Bind(x11, "XQueryTree", QueryTree) && Bind(x11, "XFetchName", FetchName) && Bind(x11, "XFree", Free) &&
                  Bind(x11, "XGetWindowAttributes", GetWindowAttributes) && Bind(x11, "XTranslateCoordinates", TranslateCoordinates) &&
                  Bind(x11, "XSync", Sync) && Bind(x11, "XKeysymToKeycode", KeysymToKeycode) && Bind(x11, "XInternAtom", InternAtom) &&
                  Bind(x11, "XSendEvent", SendEvent) && Bind(x11, "XSetInputFocus", SetInputFocus) &&
                  Bind(xtst, "XTestQueryExtension", TestQueryExtension) && Bind(xtst, "XTestFakeMotionEvent", TestFakeMotionEvent) &&
                  Bind(xtst, "XTestFakeButtonEvent", TestFakeButtonEvent) && Bind(xtst, "XTestFakeKeyEvent", TestFakeKeyEvent);
        if (!ok) *why = "libX11/libXtst lack an entry point";
        return ok;
    }

    ~Xlib() {
        // dpy is set only after a complete Load, so CloseDisplay is bound whenever this is true.
        if (dpy) CloseDisplay(dpy);
        // The libraries stay loaded: Xlib keeps process-wide state that outlives the display.
    }
};

VirtualDisplay::VirtualDisplay() = default;

// The destructor is defined here, not in the header, because destroying unique_ptr<Xlib> needs the
// complete type.
VirtualDisplay::~VirtualDisplay() { Stop(); }

std::string VirtualDisplay::XvfbPath() {
    if (const char* path = std::getenv("PATH")) {
        std::string p = path;
        size_t start = 0;
        // Walks the entries between colons. For "/a:/b" start goes 0, 3, 6, and 6 exceeds the
        // length 5, which ends the loop. Empty entries are skipped by the end > start test.
        while (start <= p.size()) {
            size_t end = p.find(':', start);
            if (end == std::string::npos) end = p.size();
            std::filesystem::path candidate = std::filesystem::path(p.substr(start, end - start)) / "Xvfb";
            if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
            start = end + 1;
        }
    }
    return access("/usr/bin/Xvfb", X_OK) == 0 ? "/usr/bin/Xvfb" : "";
}

bool VirtualDisplay::Start(int width, int height, std::string* why) {
    std::string xvfb = XvfbPath();
    if (xvfb.empty()) {
        *why = "no Xvfb binary";
        return false;
    }
    x_ = std::make_unique<Xlib>();
    if (!x_->Load(why)) return false;

    // -displayfd: the server takes the first free display number and writes it to the pipe, so
    // parallel test processes never race for a number.
    int fds[2];
    if (pipe(fds) != 0) {
        *why = "pipe failed";
        return false;
    }
    // Only the read end is closed on exec; the write end has to survive it, because the server
    // writes its display number there.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string fd = std::to_string(fds[1]);
    // Taken before the fork so the child can tell whether its parent is still the same process.
    pid_t parent = getpid();
    server_ = fork();
    if (server_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // a crashed test leaves no server behind
        // If the parent died before prctl took effect, no death signal would ever come; a changed
        // parent id reveals that.
        if (getppid() != parent) _exit(1);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // -noreset keeps the server from resetting when its last client disconnects, so programs
        // can come and go on one display.
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and the stdio buffers
        // copied from the test process.
        _exit(127);
    }
    // With the parent's copy closed, a server that exits produces end of file on the pipe. Left
    // open, it would keep the loop below waiting until the deadline.
    close(fds[1]);
    if (server_ < 0) {
        close(fds[0]);
        *why = "fork failed";
        return false;
    }
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The number may arrive in pieces, so reading goes on until the newline: "99\n" becomes ":99".
    // The 200 ms poll lets the deadline be checked even when nothing arrives.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;  // the server exited without a display
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        *why = "Xvfb did not report a display number";
        Stop();
        return false;
    }
    name_ = ":" + number.substr(0, number.find('\n'));

    x_->SetErrorHandler(&IgnoreXError);
    // Up to 50 attempts with 100 ms pauses, so about five seconds of waiting.
    for (int i = 0; i < 50 && !x_->dpy; ++i) {
        x_->dpy = x_->OpenDisplay(name_.c_str());
        if (!x_->dpy) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!x_->dpy) {
        *why = "cannot connect to Xvfb on " + name_;
        Stop();
        return false;
    }
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!x_->TestQueryExtension(x_->dpy, &ev, &err, &major, &minor)) {
        *why = "the X server on " + name_ + " has no XTEST extension";
        Stop();
        return false;
    }
    return true;
}

// Can be called again without effect, as dpy and server_ are reset. The connection is closed
// before the server is ended, because Xlib treats a lost connection as fatal to the process.
void VirtualDisplay::Stop() {
    if (x_ && x_->dpy) {
        x_->CloseDisplay(x_->dpy);
        x_->dpy = nullptr;
    }
    // The guard matters: kill with a pid of -1 would signal every process the user may signal.
    if (server_ > 0) {
        kill(server_, SIGTERM);
        int status = 0;
        // waitpid returns 0 while the server still runs, which allows it about five seconds to
        // end. Once it has been reaped here, the next waitpid returns -1, not 0, so SIGKILL is
        // sent only to a server that is still running.
        for (int i = 0; i < 50 && waitpid(server_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (waitpid(server_, &status, WNOHANG) == 0) {
            kill(server_, SIGKILL);
            waitpid(server_, &status, 0);
        }
        server_ = -1;
    }
}

VirtualDisplay::WindowInfo VirtualDisplay::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    Display* d = x_->dpy;
    // The body runs before the time is checked, so even a zero timeout looks once.
    do {
        Window root = x_->RootOf(d), rootOut = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        WindowInfo found;
        if (x_->QueryTree(d, root, &rootOut, &parent, &children, &count)) {
            // Only direct children of the root are examined, which is where top-level windows sit
            // when no window manager reparents them.
            for (unsigned int i = 0; i < count && !found.id; ++i) {
                char* name = nullptr;
                if (!x_->FetchName(d, children[i], &name) || !name) continue;
                bool match = title == name;
                // Freed straight after the comparison, so none of the later exits from this
                // iteration can leak it.
                x_->Free(name);
                XWindowAttributes a{};
                if (!match || !x_->GetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
                Window child = 0;
                int x = 0, y = 0;
                // Translating the window's own (0, 0) to the root gives the screen position of its
                // inside, without the border.
                if (!x_->TranslateCoordinates(d, children[i], root, 0, 0, &x, &y, &child)) continue;
                found = {children[i], x, y, a.width, a.height};
            }
            if (children) x_->Free(children);
        }
        if (found.id) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

void VirtualDisplay::Focus(const WindowInfo& w) {
    // If the window goes away, the focus falls back to whatever is under the pointer.
    x_->SetInputFocus(x_->dpy, w.id, RevertToPointerRoot, CurrentTime);
    x_->Sync(x_->dpy, False);
}

void VirtualDisplay::MovePointer(const WindowInfo& w, int x, int y) {
    // Window coordinates become screen coordinates: a window at (100, 50) and a point (10, 20)
    // give (110, 70). The position is the one found by WaitForWindow, so a window that moved since
    // must be looked up again. The last argument is a delay, and CurrentTime is 0.
    x_->TestFakeMotionEvent(x_->dpy, -1, w.x + x, w.y + y, CurrentTime);
    x_->Sync(x_->dpy, False);
}

void VirtualDisplay::Click(const WindowInfo& w, int x, int y) {
    MovePointer(w, x, y);
    // The pauses separate move, press and release, so a program that reads input once per frame
    // can see each of them.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    x_->TestFakeButtonEvent(x_->dpy, 1, True, CurrentTime);
    x_->Sync(x_->dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    x_->TestFakeButtonEvent(x_->dpy, 1, False, CurrentTime);
    x_->Sync(x_->dpy, False);
}

void VirtualDisplay::PressKey(unsigned long keysym) {
    // XTest takes keycodes, which depend on the server's keyboard map. No modifier is pressed, so
    // a keysym that needs Shift yields the key's unshifted symbol.
    unsigned int code = x_->KeysymToKeycode(x_->dpy, keysym);
    x_->TestFakeKeyEvent(x_->dpy, code, True, CurrentTime);
    x_->Sync(x_->dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    x_->TestFakeKeyEvent(x_->dpy, code, False, CurrentTime);
    x_->Sync(x_->dpy, False);
}

void VirtualDisplay::RequestClose(const WindowInfo& w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w.id;
    ev.xclient.message_type = x_->InternAtom(x_->dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(x_->InternAtom(x_->dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. Closing is
    // left to that program, and this call does not wait for it.
    x_->SendEvent(x_->dpy, w.id, False, NoEventMask, &ev);
    x_->Sync(x_->dpy, False);
}

}  // namespace testing_support

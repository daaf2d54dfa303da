#pragma once
// A private X server (Xvfb) for tests that run the real program in a window, and a client on it
// that finds a top-level window and sends it input through the server's XTest extension: the
// program receives ordinary X pointer and key events, as from a person at the machine.
//
// libX11 and libXtst are opened at run time, so the test binary needs neither at link time.
#include <chrono>
#include <memory>
#include <string>

#include <sys/types.h>

namespace testing_support {

class VirtualDisplay {
public:
    struct WindowInfo {
        unsigned long id = 0;  // 0: none found
        int x = 0, y = 0;      // top-left of the inside of the window, in screen pixels
        int width = 0, height = 0;
    };

    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The Xvfb binary on PATH (or in /usr/bin), empty when there is none.
    static std::string XvfbPath();

    // Starts the server on a display number it picks itself (free, race-free) and connects.
    // false with the reason in *why.
    bool Start(int width, int height, std::string* why);
    const std::string& name() const { return name_; }  // ":N"

    // A mapped (viewable) top-level window with this title; waits for it up to `timeout`.
    WindowInfo WaitForWindow(const std::string& title, std::chrono::milliseconds timeout);
    // Gives the window the keyboard, as a window manager does when one is clicked.
    void Focus(const WindowInfo& w);
    // Pointer moves to (x, y) inside the window (pixels from its top-left), then left press and release.
    void Click(const WindowInfo& w, int x, int y);
    void MovePointer(const WindowInfo& w, int x, int y);
    // Press and release of one key, by X keysym (e.g. 0xffc9 for F12).
    void PressKey(unsigned long keysym);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void RequestClose(const WindowInfo& w);

private:
    struct Xlib;
    void Stop();

    std::unique_ptr<Xlib> x_;
    std::string name_;
    pid_t server_ = -1;
};

}  // namespace testing_support

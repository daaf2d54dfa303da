#pragma once
// One tab of a Chromium (see Chromium.h) set up as a portrait phone: 390 x 844 CSS pixels at
// scale 1, touch on. Opens pages, evaluates script, waits on a script condition, taps and holds
// with touch events, and takes screenshots; the console lines and page errors are kept.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <stb/stb_image.h>

#include "support/Chromium.h"

namespace testing_support {

class BrowserPage {
public:
    using json = nlohmann::json;
    struct Size {
        int width, height;
    };

    explicit BrowserPage(Chromium& browser, Size size = {390, 844}) : browser_(browser), size_(size) {
        target_ = browser_.Call("Target.createTarget", {{"url", "about:blank"}})["targetId"];
        session_ = browser_.Call("Target.attachToTarget", {{"targetId", target_}, {"flatten", true}})["sessionId"];
        Call("Page.enable");
        Call("Runtime.enable");
        Call("Emulation.setDeviceMetricsOverride",
             {{"width", size.width}, {"height", size.height}, {"deviceScaleFactor", 1}, {"mobile", true}});
        Call("Emulation.setTouchEmulationEnabled", {{"enabled", true}, {"maxTouchPoints", 5}});
    }
    ~BrowserPage() {
        try {
            browser_.Call("Target.closeTarget", {{"targetId", target_}}, "", std::chrono::seconds(5));
        } catch (...) {
        }
    }
    BrowserPage(const BrowserPage&) = delete;
    BrowserPage& operator=(const BrowserPage&) = delete;

    json Call(const std::string& method, json params = json::object(), std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return browser_.Call(method, std::move(params), session_, timeout);
    }

    // Runs before any script of every page opened from now on (wrappers the test reads later).
    void AddInitScript(const std::string& source) { Call("Page.addScriptToEvaluateOnNewDocument", {{"source", source}}); }

    // Opens url and waits for its load event.
    void Open(const std::string& url, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const size_t from = browser_.EventCount();
        json r = Call("Page.navigate", {{"url", url}});
        if (r.contains("errorText")) throw std::runtime_error("cannot open " + url + ": " + r["errorText"].get<std::string>());
        WaitLoad(from, timeout);
    }
    void Reload(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const size_t from = browser_.EventCount();
        Call("Page.reload");
        WaitLoad(from, timeout);
    }

    // The value of a script expression (promises awaited); throws on a script error.
    json Eval(const std::string& expression) {
        json r = Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
        if (r.contains("exceptionDetails")) throw std::runtime_error("script error in `" + expression + "`: " + r["exceptionDetails"].dump());
        return r["result"].value("value", json());
    }
    // Polls `expression` until it is truthy; false after timeout.
    bool WaitFor(const std::string& expression, std::chrono::milliseconds timeout, std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            json v = Eval("!!(" + expression + ")");
            if (v.is_boolean() && v.get<bool>()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(every);
        }
    }

    // Another viewport size (a tablet, a turned phone); the page sees a resize.
    void Resize(int width, int height) {
        size_ = {width, height};
        Call("Emulation.setDeviceMetricsOverride", {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", true}});
    }

    // Touch at CSS pixel (x, y) of the viewport; one finger, id 0.
    void TouchDown(double x, double y) { Touch("touchStart", {{{"x", x}, {"y", y}, {"id", 0}}}); }
    void TouchMove(double x, double y) { Touch("touchMove", {{{"x", x}, {"y", y}, {"id", 0}}}); }
    void TouchUp() { Touch("touchEnd", json::array()); }
    void Tap(double x, double y, std::chrono::milliseconds hold = std::chrono::milliseconds(60)) {
        TouchDown(x, y);
        std::this_thread::sleep_for(hold);
        TouchUp();
    }

    // A PNG of the viewport as the compositor shows it (the WebGL canvas included).
    std::string ScreenshotPng() {
        json r = Call("Page.captureScreenshot", {{"format", "png"}});
        return DecodeBase64(r["data"].get<std::string>());
    }
    struct Image {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    };
    Image Screenshot(const std::filesystem::path& saveAs = {}) {
        const std::string png = ScreenshotPng();
        if (!saveAs.empty()) {
            std::filesystem::create_directories(saveAs.parent_path());
            std::ofstream(saveAs, std::ios::binary) << png;
        }
        Image img;
        int n = 0;
        unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()), static_cast<int>(png.size()), &img.width,
                                                  &img.height, &n, 4);
        if (!px) throw std::runtime_error("the screenshot is not a PNG");
        img.rgba.assign(px, px + static_cast<size_t>(img.width) * img.height * 4);
        stbi_image_free(px);
        return img;
    }

    // Console lines ("log: text", "error: text") and uncaught exceptions ("exception: text") of
    // this tab since it opened, in order.
    std::vector<std::string> Console() const {
        std::vector<std::string> lines;
        for (auto& e : browser_.Events()) {
            if (e.session != session_) continue;
            if (e.method == "Runtime.consoleAPICalled") {
                std::string text;
                for (auto& a : e.params["args"]) {
                    if (!text.empty()) text += " ";
                    text += a.contains("value") ? (a["value"].is_string() ? a["value"].get<std::string>() : a["value"].dump())
                                                : a.value("description", "");
                }
                lines.push_back(e.params.value("type", "log") + ": " + text);
            } else if (e.method == "Runtime.exceptionThrown") {
                auto& d = e.params["exceptionDetails"];
                lines.push_back("exception: " + (d.contains("exception") ? d["exception"].value("description", "") : d.value("text", "")));
            }
        }
        return lines;
    }

    Size size() const { return size_; }
    const std::string& session() const { return session_; }

    static std::string DecodeBase64(const std::string& in) {
        static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        out.reserve(in.size() * 3 / 4);
        uint32_t acc = 0;
        int bits = 0;
        for (char c : in) {
            const size_t v = kAlphabet.find(c);
            if (v == std::string::npos) continue;  // '=' padding and line breaks
            acc = (acc << 6) | static_cast<uint32_t>(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out.push_back(static_cast<char>((acc >> bits) & 0xff));
            }
        }
        return out;
    }

private:
    void Touch(const char* type, json points) {
        Call("Input.dispatchTouchEvent", {{"type", type}, {"touchPoints", std::move(points)}});
    }
    void WaitLoad(size_t from, std::chrono::milliseconds timeout) {
        auto e = browser_.WaitEvent([&](const Chromium::Event& ev) { return ev.session == session_ && ev.method == "Page.loadEventFired"; }, from,
                                    timeout);
        if (!e) throw std::runtime_error("the page did not load within " + std::to_string(timeout.count()) + " ms");
    }

    Chromium& browser_;
    Size size_;
    std::string target_, session_;
};

}  // namespace testing_support

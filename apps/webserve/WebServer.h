#pragma once
// Serves one built folder (the web build) over plain HTTP: GET and HEAD of the files under it and
// nothing outside it (no "..", no symbolic link that leads out), with the MIME types browsers
// insist on (application/wasm for the module). Everything else is refused with 405.
//
// For tests and local play it can also stand in for the game's collector (POSTs of NDJSON event
// batches at one path, same origin as the page, so no CORS is needed) and send a fixed Date header
// instead of the clock's, since the page takes its network time from its own origin's Date.
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace webserve {

class WebServer {
public:
    struct Settings {
        std::filesystem::path root;
        std::string host = "127.0.0.1";
        int port = 8080;  // 0: any free port
        // Sent as the Date header of every answer when set (verbatim, even if it does not parse).
        std::optional<std::string> date;
        // POSTs at this path go to onEvents (thread-safe; returns the status) when both are set.
        std::string eventsPath;
        std::function<int(const httplib::Request&)> onEvents;
    };

    explicit WebServer(Settings settings);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and serves on a thread of its own; false with `error` filled when it cannot.
    bool Start(std::string& error);
    // Serves on the calling thread until Stop (from another thread or a signal).
    bool Run(std::string& error);
    void Stop();
    int port() const { return port_; }
    std::string Url(const std::string& path = "/") const;

    void SetDate(std::optional<std::string> date);

    // The file a request path names under root, or none when it names nothing servable there.
    // Directories stand for their index.html. Exposed for the tests of the path rules.
    static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& canonicalRoot, const std::string& requestPath);
    static const char* MimeType(const std::filesystem::path& file);
    // RFC 7231 form: "Mon, 04 Jan 2027 10:00:00 GMT".
    static std::string HttpDate(std::chrono::system_clock::time_point t);

private:
    bool Bind(std::string& error);
    void Configure();
    void ServeFile(const httplib::Request& req, httplib::Response& res);
    void StampDate(httplib::Response& res);

    Settings settings_;
    std::filesystem::path root_;  // canonical
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex dateMutex_;
};

}  // namespace webserve

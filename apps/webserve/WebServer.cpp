/*
 * Answers GET and HEAD with files from one folder and can pass POSTs at one path to a callback.
 * Bind settles the canonical root, registers the handlers and takes the port; Start then listens
 * on a thread of its own and Run on the caller's, until Stop. A request passes the method gate,
 * then ServeFile, which leaves the choice of file to Resolve. Handlers run on httplib's worker
 * threads, so the date, which SetDate may change meanwhile, is kept under a mutex.
 */
#include "apps/webserve/WebServer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace webserve {
namespace {

// True when `inner` is `root` or lies under it (both canonical): compared by components, so that
// /srv/web2 is not taken for a file under /srv/web.
bool IsUnder(const fs::path& root, const fs::path& inner) {
    // For root /srv/web the components are "/", "srv" and "web": /srv/web2/a differs at the third
    // and /srv ends before it, so both are refused.
    auto r = root.begin(), i = inner.begin();
    for (; r != root.end(); ++r, ++i) {
        if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
        if (i == inner.end() || *r != *i) return false;
    }
    return true;
}

}  // namespace

WebServer::WebServer(Settings settings) : settings_(std::move(settings)), server_(std::make_unique<httplib::Server>()) {}

WebServer::~WebServer() { Stop(); }

// gmtime_r fills a local tm, so request threads can format at the same time. The names come from
// fixed tables because the header needs English ones whatever the locale. With a four-digit year
// the text takes 29 characters and a terminator, within buf's 40.
std::string WebServer::HttpDate(std::chrono::system_clock::time_point t) {
    const std::time_t s = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&s, &tm);
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

const char* WebServer::MimeType(const fs::path& file) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".map", "application/json"},
    };
    // extension() gives only the last suffix, so game.js.map is looked up as .map. The match is
    // case-sensitive: .PNG falls through to the generic binary type.
    const std::string ext = file.extension().string();
    for (auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

std::optional<fs::path> WebServer::Resolve(const fs::path& canonicalRoot, const std::string& requestPath) {
    // httplib hands over the path already percent-decoded: "%2e%2e" arrives here as "..".
    if (requestPath.empty() || requestPath[0] != '/') return std::nullopt;
    if (requestPath.find('\0') != std::string::npos || requestPath.find('\\') != std::string::npos) return std::nullopt;
    // Rebuilt from its parts, /a//b/./c becomes a/b/c without a leading slash; an absolute
    // right-hand side would make operator/ drop the root.
    fs::path rel;
    std::istringstream parts(requestPath);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        rel /= part;
    }
    std::error_code ec;
    // canonical fails on a path that does not exist, so missing files end here. It also follows
    // symbolic links, which the IsUnder check below depends on.
    fs::path file = fs::canonical(canonicalRoot / rel, ec);
    if (ec) return std::nullopt;
    if (fs::is_directory(file, ec)) {
        file = fs::canonical(file / "index.html", ec);
        if (ec) return std::nullopt;
    }
    // A symbolic link inside the folder may point anywhere: what counts is where it ends.
    if (!IsUnder(canonicalRoot, file) || !fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

void WebServer::SetDate(std::optional<std::string> date) {
    std::lock_guard lock(dateMutex_);
    settings_.date = std::move(date);
}

void WebServer::StampDate(httplib::Response& res) {
    std::lock_guard lock(dateMutex_);
    res.set_header("Date", settings_.date ? *settings_.date : HttpDate(std::chrono::system_clock::now()));
}

void WebServer::ServeFile(const httplib::Request& req, httplib::Response& res) {
    const std::optional<fs::path> file = Resolve(root_, req.path);
    if (!file) {
        res.status = 404;
        res.set_content("not found\n", "text/plain; charset=utf-8");
        return;
    }
    // A directory asked without its slash: its page's relative addresses need the slash.
    if (!req.path.ends_with('/') && file->filename() == "index.html" && fs::is_directory(root_ / fs::path(req.path).relative_path())) {
        // /docs resolves to docs/index.html, whose app.js would be sought at /app.js; after the
        // redirect to /docs/ it is sought at /docs/app.js. A request for /docs/index.html does not
        // come here, as that path is no directory.
        res.status = 301;
        res.set_header("Location", req.path + "/");
        return;
    }
    std::ifstream in(*file, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        res.status = 500;
        res.set_content("cannot read the file\n", "text/plain; charset=utf-8");
        return;
    }
    // The browser asks again each time, so a rebuilt page is seen at the next load.
    res.set_header("Cache-Control", "no-cache");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(std::move(body), MimeType(*file));
}

void WebServer::Configure() {
    const bool collecting = !settings_.eventsPath.empty() && settings_.onEvents;
    // Unhandled lets httplib go on to the routes below; Handled ends the request here, so a
    // refused method reaches neither ServeFile nor onEvents.
    server_->set_pre_routing_handler([this, collecting](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "GET" || req.method == "HEAD") return httplib::Server::HandlerResponse::Unhandled;
        if (collecting && req.method == "POST" && req.path == settings_.eventsPath) return httplib::Server::HandlerResponse::Unhandled;
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        StampDate(res);
        return httplib::Server::HandlerResponse::Handled;
    });
    server_->set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) { StampDate(res); });
    server_->set_error_handler([this](const httplib::Request&, httplib::Response& res) { StampDate(res); });
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { ServeFile(req, res); });
    if (collecting) {
        // 16u << 20 is 16,777,216 bytes, or 16 MiB; httplib refuses a larger body without calling
        // the handler.
        server_->set_payload_max_length(16u << 20);
        server_->Post(settings_.eventsPath, [this](const httplib::Request& req, httplib::Response& res) {
            res.status = settings_.onEvents(req);
            res.set_content("", "text/plain");
        });
    }
}

bool WebServer::Bind(std::string& error) {
    std::error_code ec;
    root_ = fs::canonical(settings_.root, ec);
    if (ec || !fs::is_directory(root_)) {
        error = "cannot serve " + settings_.root.string() + ": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    Configure();
    // Cleared so that a stale value is not reported as the reason; a bind that fails without
    // setting errno gets the fallback text.
    errno = 0;
    if (settings_.port == 0) {
        port_ = server_->bind_to_any_port(settings_.host.c_str());
    } else {
        port_ = server_->bind_to_port(settings_.host.c_str(), settings_.port) ? settings_.port : -1;
    }
    if (port_ <= 0) {
        error = "cannot listen on " + settings_.host + ":" + std::to_string(settings_.port) +
                (errno ? std::string(": ") + std::strerror(errno) : std::string(": not an address of this machine, or the port is taken"));
        return false;
    }
    return true;
}

bool WebServer::Start(std::string& error) {
    // Binding happens on the calling thread, so a bad folder or a taken port comes back as an
    // error and port() is settled before the new thread starts.
    if (!Bind(error)) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing until the listening loop runs.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

bool WebServer::Run(std::string& error) {
    if (!Bind(error)) return false;
    server_->listen_after_bind();
    return true;
}

void WebServer::Stop() {
    server_->stop();
    // Destroying a std::thread that is still joinable terminates the program. After Run, or on a
    // second Stop, there is nothing to join, so the destructor can call this again.
    if (thread_.joinable()) thread_.join();
}

std::string WebServer::Url(const std::string& path) const {
    // An IPv6 address needs brackets to set its colons apart from the port's: ::1 on 8080 becomes
    // [::1]:8080. The port is the one Bind obtained, so this is useful only after it has
    // succeeded.
    const bool v6 = settings_.host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + settings_.host + "]" : settings_.host) + ":" + std::to_string(port_) + path;
}

}  // namespace webserve

#pragma once
// Real servers on 127.0.0.1 for the HTTP tests: a cpp-httplib server on a free port (plain or
// TLS with a certificate made at run time), and a silent server that accepts connections and
// never answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class HttpTestServer {
public:
    HttpTestServer() : server_(std::make_unique<httplib::Server>()) { Configure(); }
    // TLS with the given PEM files.
    HttpTestServer(const std::string& certFile, const std::string& keyFile)
        : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
        Configure();
    }
    ~HttpTestServer() { Stop(); }

    httplib::Server& operator*() { return *server_; }
    httplib::Server* operator->() { return server_.get(); }

    // Binds (connections queue from here on) and serves on a thread; returns the port.
    // port 0: any free port.
    int Start(int port = 0) {
        if (port == 0) port_ = server_->bind_to_any_port("127.0.0.1");
        else port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() does nothing until the listen thread runs; a Stop before that would never end.
        for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }
    void Stop() {
        if (!thread_.joinable()) return;
        server_->stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string Url(const std::string& path = "/", const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    // One request per connection: a connection the client keeps open would hold Stop for the
    // server's 5 s read time-out.
    void Configure() { server_->set_keep_alive_max_count(1); }

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// Accepts every connection and never sends a byte; connections stay open until Stop.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 64);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) break;
                if (stop_) {
                    ::close(c);
                    break;
                }
                held_.push_back(c);
            }
        });
    }
    ~SilentServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
        for (int c : held_) ::close(c);
    }
    int port() const { return port_; }
    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> held_;
    std::thread thread_;
};

// A port on 127.0.0.1 with nothing listening: connections are refused.
inline int RefusingPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A self-signed certificate for 127.0.0.1, made with the openssl tool; false when it failed.
inline bool MakeSelfSignedCert(const std::filesystem::path& dir, std::string& cert, std::string& key) {
    cert = (dir / "cert.pem").string();
    key = (dir / "key.pem").string();
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0 && std::filesystem::exists(cert);
}

}  // namespace testing_support

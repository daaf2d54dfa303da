// The web build's local server on 127.0.0.1: what it serves from its folder and what it refuses
// (paths out of the folder, links that lead out, methods other than GET and HEAD), the MIME types,
// the Date header a test sets, and the event batches it collects. Requests are sent as raw bytes
// so that no client tidies a path up before the server sees it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "apps/webserve/WebServer.h"
#include "support/HttpTestServer.h"
#include "support/ProgramRun.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;

namespace {

// Drives the web server through real loopback sockets, both as an object inside the test and as
// the separate program. The fixture builds a small site with files and links around it, and Serve
// starts a server on it. Raw then writes one request, reads until the connection closes and splits
// the reply into an Answer, whose status stays 0 when no reply came. The tests compare those
// answers with expected values, and the program test also uses status 0 to tell that the child
// isn't listening yet.
struct Answer {
    int status = 0;
    std::string head;  // status line and headers
    std::string body;
    // Looks for the name between a line break and a colon, so the match is case-sensitive and
    // can't start inside another header's name. The last header has no line break after it,
    // because head stops before the blank line; find then gives npos and substr runs to the end. A
    // missing header gives an empty string.
    std::string Header(const std::string& name) const {
        const std::string key = "\r\n" + name + ": ";
        const size_t at = head.find(key);
        if (at == std::string::npos) return "";
        const size_t start = at + key.size();
        return head.substr(start, head.find("\r\n", start) - start);
    }
};

// One request written as given; the answer read to the end (the request asks to close).
Answer Raw(int port, const std::string& requestLine, const std::string& extra = "") {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Answer r;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        // Status 0 here means that nothing accepted the connection.
        return r;
    }
    // The closing blank line comes after extra, so extra must hold whole header lines, each ending
    // in a line break. To send a body, extra brings its own blank line and then the body; the line
    // break added here then falls beyond Content-Length.
    const std::string req = requestLine + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra + "\r\n";
    (void)!::write(fd, req.data(), req.size());
    std::string all;
    char buf[8192];
    // One read may return only part of the answer, so collect until the server closes the
    // connection. Without "Connection: close" above, this loop could wait on a connection kept
    // open.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
    ::close(fd);
    const size_t split = all.find("\r\n\r\n");
    r.head = all.substr(0, split);
    r.body = split == std::string::npos ? "" : all.substr(split + 4);
    // In "HTTP/1.1 200 OK" the code starts at offset 9. A head of 12 characters or fewer leaves
    // the status at 0.
    if (r.head.size() > 12) r.status = std::atoi(r.head.c_str() + 9);
    return r;
}

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class WebServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        root = dir / "site";
        Write(root / "index.html", "<p>start</p>");
        // The length is given because the text starts with a NUL byte; built from the bare
        // literal, the string would be empty.
        Write(root / "tapstory.wasm", std::string("\0asm\1\0\0\0", 8));
        Write(root / "tapstory.js", "var x;");
        Write(root / "tapstory.data", "DATA");
        Write(root / "manifest.webmanifest", "{}");
        Write(root / "icons/icon-192.png", "PNG");
        Write(root / "sub/index.html", "<p>sub</p>");
        // Bait outside the root: a refused request must not return the text "outside".
        Write(dir / "secret.txt", "outside");
        // The folder name site2 begins with the root's own name, so a check that only compares
        // leading characters would take site2/other.txt to be inside site.
        Write(dir / "site2/other.txt", "neighbour");
        fs::create_symlink(dir / "secret.txt", root / "escape.txt");
        // This link points at the parent of the root, which makes /up/secret.txt a path without
        // dots that still leads out.
        fs::create_directory_symlink(dir, root / "up");
        fs::create_symlink(root / "tapstory.js", root / "alias.js");
    }
    // The server goes before the folder it serves. remove_all deletes the links themselves and
    // doesn't follow them, so the link back to dir causes no loop.
    void TearDown() override {
        server.reset();
        fs::remove_all(dir);
    }
    // Root and port are overwritten whatever the caller set; the other settings pass through. Port
    // 0 lets the system pick a free port, so tests must ask server->port() for the real one.
    void Serve(webserve::WebServer::Settings s = {}) {
        s.root = root;
        s.port = 0;
        server = std::make_unique<webserve::WebServer>(std::move(s));
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
    }
    fs::path dir, root;
    std::unique_ptr<webserve::WebServer> server;
};

TEST_F(WebServerTest, ServesTheFolderAndNothingOutsideIt) {
    Serve();
    // A null type or body means that the field isn't compared. The wasm row leaves its body null
    // because a C string would end at the file's first NUL byte.
    struct Case {
        const char* request;
        int status;
        const char* type;  // Content-Type when 200
        const char* body;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1", 200, "text/html; charset=utf-8", "<p>start</p>"},
        {"GET /index.html HTTP/1.1", 200, "text/html; charset=utf-8", "<p>start</p>"},
        {"GET /tapstory.wasm HTTP/1.1", 200, "application/wasm", nullptr},
        {"GET /tapstory.js HTTP/1.1", 200, "text/javascript; charset=utf-8", "var x;"},
        {"GET /tapstory.data HTTP/1.1", 200, "application/octet-stream", "DATA"},
        {"GET /manifest.webmanifest HTTP/1.1", 200, "application/manifest+json", "{}"},
        {"GET /icons/icon-192.png?v=2 HTTP/1.1", 200, "image/png", "PNG"},
        {"GET /sub/ HTTP/1.1", 200, "text/html; charset=utf-8", "<p>sub</p>"},
        {"GET /alias.js HTTP/1.1", 200, "text/javascript; charset=utf-8", "var x;"},  // a link that stays inside
        {"GET /sub HTTP/1.1", 301, nullptr, nullptr},
        {"GET /missing.js HTTP/1.1", 404, nullptr, nullptr},
        {"GET /../secret.txt HTTP/1.1", 404, nullptr, nullptr},
        {"GET /sub/../../secret.txt HTTP/1.1", 404, nullptr, nullptr},
        {"GET /%2e%2e/secret.txt HTTP/1.1", 404, nullptr, nullptr},
        {"GET /..%2fsecret.txt HTTP/1.1", 404, nullptr, nullptr},
        {"GET /..%5csecret.txt HTTP/1.1", 404, nullptr, nullptr},
        {"GET /../site2/other.txt HTTP/1.1", 404, nullptr, nullptr},
        {"GET /escape.txt HTTP/1.1", 404, nullptr, nullptr},  // a link that leads out
        {"GET /up/secret.txt HTTP/1.1", 404, nullptr, nullptr},
        {"GET /tapstory.js%00.png HTTP/1.1", 404, nullptr, nullptr},
        {"POST / HTTP/1.1", 405, nullptr, nullptr},
        {"PUT /index.html HTTP/1.1", 405, nullptr, nullptr},
        {"DELETE /index.html HTTP/1.1", 405, nullptr, nullptr},
        {"OPTIONS / HTTP/1.1", 405, nullptr, nullptr},
        {"POST /events HTTP/1.1", 405, nullptr, nullptr},  // no collector unless asked for
    };
    for (const Case& c : cases) {
        // Requests other than GET declare an empty body, so the server has no body to wait for and
        // can answer on the method alone.
        const std::string extra = std::string(c.request).rfind("GET", 0) == 0 ? "" : "Content-Length: 0\r\n";
        Answer a = Raw(server->port(), c.request, extra);
        EXPECT_EQ(a.status, c.status) << c.request << "\n" << a.head;
        if (c.type) { EXPECT_EQ(a.Header("Content-Type"), c.type) << c.request; }
        if (c.body) { EXPECT_EQ(a.body, c.body) << c.request; }
        if (c.status != 200) { EXPECT_EQ(a.body.find("outside"), std::string::npos) << c.request; }
        if (c.status == 405) { EXPECT_EQ(a.Header("Allow"), "GET, HEAD") << c.request; }
        if (c.status == 301) { EXPECT_EQ(a.Header("Location"), "/sub/") << c.request; }
        // The page takes its network time from its own origin: every answer carries a Date.
        EXPECT_TRUE(a.Header("Date").ends_with(" GMT")) << c.request << "\n" << a.head;
    }
    Answer head = Raw(server->port(), "HEAD /tapstory.wasm HTTP/1.1");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.Header("Content-Type"), "application/wasm");
    EXPECT_EQ(head.body, "") << "HEAD sends no body";
}

TEST_F(WebServerTest, SendsTheDateItIsGivenVerbatimAndCanChangeIt) {
    webserve::WebServer::Settings s;
    s.date = "Tue, 05 Jan 2027 08:00:00 GMT";
    Serve(s);
    EXPECT_EQ(Raw(server->port(), "GET / HTTP/1.1").Header("Date"), "Tue, 05 Jan 2027 08:00:00 GMT");
    EXPECT_EQ(Raw(server->port(), "GET /nothing HTTP/1.1").Header("Date"), "Tue, 05 Jan 2027 08:00:00 GMT");
    // The text is sent as it stands, without being parsed as a date; nullopt below goes back to
    // the clock.
    server->SetDate("not a date");
    EXPECT_EQ(Raw(server->port(), "HEAD / HTTP/1.1").Header("Date"), "not a date");
    server->SetDate(std::nullopt);
    const std::string now = webserve::WebServer::HttpDate(std::chrono::system_clock::now());
    const std::string sent = Raw(server->port(), "GET / HTTP/1.1").Header("Date");
    // The first 16 characters, as in "Tue, 05 Jan 2027", leave out the time of day, which may move
    // on between the two calls.
    EXPECT_EQ(sent.substr(0, 16), now.substr(0, 16)) << "the clock's date, in the HTTP form: " << sent;
    EXPECT_EQ(webserve::WebServer::HttpDate(std::chrono::system_clock::time_point(std::chrono::seconds(1704110400))),
              "Mon, 01 Jan 2024 12:00:00 GMT");
}

TEST_F(WebServerTest, CollectsEventBatchesAtItsPathOnly) {
    std::mutex m;
    std::vector<std::string> bodies;
    webserve::WebServer::Settings s;
    s.eventsPath = "/events";
    s.onEvents = [&](const httplib::Request& req) {
        // The server may call this on a thread of its own, so the list is guarded here and again
        // where the test reads it.
        std::lock_guard lock(m);
        bodies.push_back(req.get_header_value("Content-Type") + "|" + req.body);
        return 200;
    };
    Serve(s);
    const std::string batch = "{\"id\":\"a\"}\n{\"id\":\"b\"}\n";
    // Content-Length counts the batch alone: two lines of 11 bytes, 22 in all.
    Answer a = Raw(server->port(), "POST /events HTTP/1.1",
                   "Content-Type: application/x-ndjson\r\nContent-Length: " + std::to_string(batch.size()) + "\r\n\r\n" + batch);
    EXPECT_EQ(a.status, 200) << a.head;
    EXPECT_EQ(Raw(server->port(), "POST /other HTTP/1.1", "Content-Length: 0\r\n").status, 405);
    EXPECT_EQ(Raw(server->port(), "GET / HTTP/1.1").status, 200) << "still serves the folder";
    std::lock_guard lock(m);
    // Exactly one entry: both lines of the batch arrive in a single call, and the refused POST to
    // /other adds nothing.
    EXPECT_EQ(bodies, std::vector<std::string>{"application/x-ndjson|" + batch});
}

// The program: bad arguments are refused with the usage; a real run serves and ends on TERM.
TEST_F(WebServerTest, ProgramServesUntilStoppedAndRefusesBadArguments) {
    // Four bad command lines: no arguments, port 0, a port with trailing letters and an unknown
    // option. Port 0 is refused here although the class accepts it in Serve.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--root", root.string(), "--port", "0"}, {"--root", root.string(), "--port", "80x"}, {"--bogus"}}) {
        std::string cmd = testing_support::ShellQuoted(TAPSTORY_WEBSERVE_BINARY);
        for (auto& a : args) cmd += " " + testing_support::ShellQuoted(a);
        const int status = std::system((cmd + " >/dev/null 2>&1").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2) << cmd;
    }
    // The port is chosen before the fork because the child gets it as an argument and the parent
    // must know where to connect.
    const int port = testing_support::RefusingPort();
    const std::string events = (dir / "events.ndjson").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int nul = ::open("/dev/null", O_WRONLY);
        dup2(nul, 1);
        dup2(nul, 2);
        execl(TAPSTORY_WEBSERVE_BINARY, TAPSTORY_WEBSERVE_BINARY, "--root", root.c_str(), "--port", std::to_string(port).c_str(), "--date",
              "Mon, 01 Jan 2024 12:00:00 GMT", "--events", events.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit leaves at once, so the child doesn't carry on with
        // the parent's tests.
        _exit(127);
    }
    Answer a;
    // The child needs time to start listening. Up to 200 tries with 25 ms before each give it
    // about 5 seconds, and the first answer with a status ends the wait.
    for (int i = 0; i < 200 && a.status == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        a = Raw(port, "GET /tapstory.wasm HTTP/1.1");
    }
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.Header("Content-Type"), "application/wasm");
    EXPECT_EQ(a.Header("Date"), "Mon, 01 Jan 2024 12:00:00 GMT");
    EXPECT_EQ(Raw(port, "POST /events HTTP/1.1", "Content-Length: 9\r\n\r\n{\"id\":1}\n").status, 200);
    kill(pid, SIGTERM);
    int status = 0;
    // Wait for the program to end before opening its events file, so that what it writes up to its
    // exit is there to read.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(events);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "{\"id\":1}");
}

}  // namespace

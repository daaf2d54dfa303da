// tapstory_webserve: serves the built web folder for a browser or a phone on the same network.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "apps/webserve/WebServer.h"

namespace {

const char* const kUsage =
    "usage: tapstory_webserve --root DIR [--host ADDR] [--port N] [--date TEXT] [--events FILE]\n"
    "  --root DIR     the folder to serve (the web build); nothing outside it is served\n"
    "  --host ADDR    the address to listen on (default 127.0.0.1; 0.0.0.0 for every network)\n"
    "  --port N       the port (default 8080)\n"
    "  --date TEXT    send TEXT as the Date header of every answer instead of the clock's time\n"
    "  --events FILE  accept the game's event batches at /events and append their lines to FILE\n";

// The addresses a phone on the same network can use, when listening on every interface.
std::vector<std::string> NetworkAddresses(bool v6) {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // ifa_addr is null for an interface with no address, so it is tested before its family is
        // read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
        char buf[INET6_ADDRSTRLEN] = {};
        if (a->ifa_addr->sa_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, buf, sizeof buf);
            out.push_back(buf);
        } else if (v6 && a->ifa_addr->sa_family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(a->ifa_addr);
            // A link-local address works only together with a zone that names the interface, which
            // the printed address would not carry.
            if (IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr)) continue;
            inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf);
            out.push_back(std::string("[") + buf + "]");
        }
    }
    freeifaddrs(list);
    return out;
}

// Exit code 2 marks a wrong command line; failing to open the events file or to listen returns 1.
int BadArgument(const std::string& why) {
    std::cerr << "tapstory_webserve: " << why << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    webserve::WebServer::Settings s;
    std::string eventsFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the value it takes, so --port 9000 uses up two arguments. With no argument
        // left it returns false, the option's branch is not taken and the last else reports it.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--root" && value(v)) {
            s.root = v;
        } else if (a == "--host" && value(v) && !v.empty()) {
            s.host = v;
        } else if (a == "--port" && value(v)) {
            char* end = nullptr;
            // *end rejects trailing text such as 80x, and a number too large for long comes back
            // as LONG_MAX and fails the range check. 0 is refused here, though Settings takes it
            // as any free port.
            const long p = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || p < 1 || p > 65535) return BadArgument("--port expects a number from 1 to 65535, got '" + v + "'");
            s.port = static_cast<int>(p);
        } else if (a == "--date" && value(v)) {
            s.date = v;
        } else if (a == "--events" && value(v) && !v.empty()) {
            eventsFile = v;
        } else {
            return BadArgument("unknown or incomplete argument '" + a + "'");
        }
    }
    if (s.root.empty()) return BadArgument("--root is required");

    // The mutex and the stream are declared before the server because onEvents holds references to
    // them: locals are destroyed in reverse order, so the server is stopped and its thread joined
    // first.
    std::mutex eventsMutex;
    std::ofstream events;
    if (!eventsFile.empty()) {
        events.open(eventsFile, std::ios::app);
        if (!events) {
            std::cerr << "tapstory_webserve: cannot write " << eventsFile << "\n";
            return 1;
        }
        s.eventsPath = "/events";
        s.onEvents = [&](const httplib::Request& req) {
            // Batches can arrive on several worker threads at once; the lock keeps the lines of
            // each one together.
            std::lock_guard lock(eventsMutex);
            events << req.body;
            // Without a final newline the next batch's first line would be joined to this one's
            // last.
            if (!req.body.empty() && req.body.back() != '\n') events << '\n';
            // Flushed before the answer, so that a failed write shows in the stream's state and
            // gives 500.
            events.flush();
            return events ? 200 : 500;
        };
    }

    // Ctrl+C and TERM are taken by sigwait below, so every thread started from here blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The server gets a copy of s, so root and host can still be read for the messages below.
    webserve::WebServer server(s);
    std::string error;
    // error is written only when Bind fails, so an empty string afterwards means success.
    server.Start(error);
    if (!error.empty()) {
        std::cerr << "tapstory_webserve: " << error << "\n";
        return 1;
    }
    std::cout << "Serving " << s.root.string() << " on " << server.Url() << std::endl;
    if (s.host == "0.0.0.0" || s.host == "::") {
        for (auto& addr : NetworkAddresses(s.host == "::"))
            std::cout << "  on this network: http://" << addr << ":" << server.port() << "/" << std::endl;
    }
    std::cout << "Press Ctrl+C to stop." << std::endl;
    int signal = 0;
    // Waiting here instead of in a signal handler lets Stop join the server's thread from ordinary
    // code.
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}

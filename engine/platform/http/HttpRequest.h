#pragma once
// One HTTP request as the client sends it. Only GET and POST are offered.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;             // http:// or https://
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                                // sent with POST
    std::chrono::milliseconds connectTimeout{5000};  // DNS, TCP and TLS set-up
    std::chrono::milliseconds timeout{10000};        // the whole transfer, redirects included

    static HttpRequest Get(std::string url) {
        HttpRequest r;
        r.url = std::move(url);
        return r;
    }
    static HttpRequest Post(std::string url, std::string body, std::string contentType) {
        HttpRequest r;
        r.method = "POST";
        r.url = std::move(url);
        r.body = std::move(body);
        r.headers.emplace_back("Content-Type", std::move(contentType));
        return r;
    }
};

}  // namespace engine

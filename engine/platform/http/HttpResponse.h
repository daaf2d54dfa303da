#pragma once
// The outcome of one request: either a network error (no HTTP answer: refused, unresolved,
// TLS rejected, timed out, too many redirects, cancelled) or a completed response with
// whatever status the server sent.
#include <string>

#include "engine/platform/http/HttpHeaders.h"

namespace engine {

struct HttpResponse {
    static constexpr size_t kMaxBody = 1024 * 1024;

    bool networkError = true;
    std::string error;           // the reason, when networkError
    long status = 0;             // 200, 404, 500...
    HttpHeaders headers;         // of the final response, after redirects
    std::string body;            // at most kMaxBody bytes
    bool bodyTruncated = false;  // the server sent more than kMaxBody; the rest was not read
    std::string url;             // where the final response came from

    bool succeeded() const { return !networkError && status >= 200 && status < 300; }
};

}  // namespace engine

#pragma once
// Whether a collector's URL would send a secret in the clear: plain http to a host other than
// this machine, with a user or password before the host or a credential in the query
// (user=, password=, token=, key=, ...). Plain text only, so every build can use it.
#include <string>
#include <string_view>

namespace engine {

class CollectorUrl {
public:
    // Empty when the URL may be used; otherwise why not (the secret itself is never named).
    static std::string CleartextSecret(std::string_view url);
    static bool IsLoopbackHost(std::string_view host);
};

}  // namespace engine

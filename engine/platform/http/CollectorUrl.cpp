/*
 * Judges a URL as plain text, with no parser or network. CleartextSecret splits it into authority
 * and remainder, lets loopback hosts through by way of IsLoopbackHost, then looks for user info
 * and for query names that IsCredentialName recognises.
 */
#include "engine/platform/http/CollectorUrl.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Expects a lower-case name. The listed parts match anywhere, so "access_token" and "apikey" both
// count, while the three names below must match whole.
bool IsCredentialName(const std::string& name) {
    for (const char* part : {"token", "secret", "password", "passwd", "pwd", "auth", "key"})
        if (name.find(part) != std::string::npos) return true;
    return name == "user" || name == "username" || name == "login";
}

}  // namespace

bool CollectorUrl::IsLoopbackHost(std::string_view host) {
    const std::string h = Lower(host);
    if (h == "localhost" || h == "[::1]" || h == "::1") return true;
    // 127.0.0.0/8, as dotted digits only.
    if (h.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : h) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3;
}

std::string CollectorUrl::CleartextSecret(std::string_view url) {
    // substr clips to the length, so a URL shorter than seven characters just fails the
    // comparison.
    const std::string lower = Lower(url.substr(0, 7));
    if (lower != "http://") return {};
    std::string_view rest = url.substr(7);
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view after = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    bool userInfo = false;
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        userInfo = true;
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    // "[::1]:8080" keeps its brackets and becomes "[::1]"; cutting at the first ':' would leave
    // only "[".
    if (!host.empty() && host.front() == '[') host = host.substr(0, host.find(']') + 1);
    else host = host.substr(0, host.find(':'));
    if (IsLoopbackHost(host)) return {};
    if (userInfo) return "it carries a user name or password, which plain http would send in the clear; use https";
    const size_t q = after.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view query = after.substr(q + 1);
    query = query.substr(0, query.find('#'));
    // For "a=1&token=x" the first turn checks "a", the second "token" and reports it. A pair
    // without '=' is checked as a name.
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (IsCredentialName(Lower(pair.substr(0, pair.find('=')))))
            return "its query carries a credential, which plain http would send in the clear; use https";
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return {};
}

}  // namespace engine

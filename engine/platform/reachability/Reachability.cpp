/*
 * Works out whether the machine has a usable network and of which kind. Current asks the provider
 * if one is set and otherwise the system. On Linux, FromSystem gathers the interfaces and the
 * names on the default routes from the kernel's two route tables, and Decide matches the two
 * lists. In the browser build a single online flag takes the place of all this. The parsers and
 * Decide work only on their arguments; the provider is the one piece of shared state.
 */
#include "engine/platform/reachability/Reachability.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/ResetRegistry.h"

namespace engine {
namespace {
std::function<NetworkReachability()> g_provider;

// A file that cannot be opened gives empty text, which the parsers turn into no routes; a system
// without IPv6 needs no special case.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The words are views into the line, so they must not outlive the text they were cut from. Runs of
// blanks and tabs count as one separator.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

template <typename F>
void ForEachLine(std::string_view text, F&& f) {
    while (!text.empty()) {
        size_t nl = text.find('\n');
        f(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

bool IsCarrier(std::string_view name) { return name.starts_with("wwan") || name.starts_with("rmnet"); }
}  // namespace

ENGINE_ON_RESET({ Reachability::SetProvider(nullptr); });

NetworkReachability Reachability::Current() { return g_provider ? g_provider() : FromSystem(); }
void Reachability::SetProvider(std::function<NetworkReachability()> provider) { g_provider = std::move(provider); }

std::vector<std::string> Reachability::DefaultRouteInterfacesV4(std::string_view procNetRoute) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; hex fields; RTF_UP = 0x1.
    std::vector<std::string> out;
    // The IPv4 table starts with a line of column titles; the IPv6 table has none, so its parser
    // reads from the first line.
    bool header = true;
    ForEachLine(procNetRoute, [&](std::string_view line) {
        if (header) {
            header = false;
            return;
        }
        auto w = Words(line);
        if (w.size() < 8) return;
        const unsigned long flags = std::strtoul(std::string(w[3]).c_str(), nullptr, 16);
        // A default route has destination and mask both zero; checking the destination alone is
        // not enough to tell it from a narrower route. With flags "0003" the lowest bit is set, so
        // the interface name in column 0 is taken.
        if (w[1] == "00000000" && w[7] == "00000000" && (flags & 0x1)) out.emplace_back(w[0]);
    });
    return out;
}

std::vector<std::string> Reachability::DefaultRouteInterfacesV6(std::string_view procNetIpv6Route) {
    // dest prefixlen src srcprefixlen nexthop metric refcnt use flags iface; RTF_UP = 0x1,
    // RTF_REJECT = 0x200 (the kernel's unreachable entries).
    std::vector<std::string> out;
    ForEachLine(procNetIpv6Route, [&](std::string_view line) {
        auto w = Words(line);
        if (w.size() < 10) return;
        const unsigned long flags = std::strtoul(std::string(w[8]).c_str(), nullptr, 16);
        // Destination of 32 zeros with prefix length "00" is the IPv6 default route. Flags
        // "00200200" contain 0x200, so such an entry is skipped even if its other fields match.
        if (w[0] == std::string(32, '0') && w[1] == "00" && (flags & 0x1) && !(flags & 0x200) && w[9] != "lo") out.emplace_back(w[9]);
    });
    return out;
}

// A local-area match returns at once, while a carrier match is only remembered, so the order of
// routes does not matter: with wwan0 and eth0 both usable, the answer is local-area. No routes, or
// none on a usable interface, means not reachable.
NetworkReachability Reachability::Decide(const std::vector<Interface>& interfaces, const std::vector<std::string>& defaultRouteInterfaces) {
    NetworkReachability best = NetworkReachability::NotReachable;
    for (const std::string& route : defaultRouteInterfaces)
        for (const Interface& i : interfaces) {
            if (i.name != route || !i.up || i.loopback || !i.hasAddress) continue;
            if (!IsCarrier(i.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
            best = NetworkReachability::ReachableViaCarrierDataNetwork;
        }
    return best;
}

#ifdef __EMSCRIPTEN__
// The browser knows only online or not, and not through which kind of network.
NetworkReachability Reachability::FromSystem() {
    // Only an explicit false counts as offline; a missing navigator or an undefined flag is taken
    // as online.
    const bool online = EM_ASM_INT({ return (typeof navigator == "undefined" || navigator.onLine !== false) ? 1 : 0; }) != 0;
    return online ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}
#else
NetworkReachability Reachability::FromSystem() {
    std::vector<Interface> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    // getifaddrs lists an interface once per address, so entries are merged by name: eth0 with an
    // IPv4 and an IPv6 address becomes one Interface. The entry pointer is used only within one
    // pass, because a later push_back may move the vector's elements.
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        Interface* entry = nullptr;
        for (auto& i : interfaces)
            if (i.name == a->ifa_name) entry = &i;
        if (!entry) {
            interfaces.push_back({.name = a->ifa_name});
            entry = &interfaces.back();
        }
        entry->up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        entry->loopback = a->ifa_flags & IFF_LOOPBACK;
        // Only ever set to true, so a later entry without an IP address, such as a link-layer one,
        // does not undo an earlier match. ifa_addr may be null and is tested first.
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) entry->hasAddress = true;
    }
    freeifaddrs(list);
    std::vector<std::string> routes = DefaultRouteInterfacesV4(ReadFile("/proc/net/route"));
    // Both tables feed one list, so a default route over either protocol is enough. A name that
    // appears twice does no harm in Decide.
    for (auto& r : DefaultRouteInterfacesV6(ReadFile("/proc/net/ipv6_route"))) routes.push_back(std::move(r));
    return Decide(interfaces, routes);
}
#endif

}  // namespace engine

#pragma once
// Whether a network is reachable, answered from the system without sending anything. On Linux:
// reachable when a default route (IPv4 or IPv6) leaves through an interface that is up and
// running, is not the loopback and holds an address. A mobile-broadband interface (wwan*,
// rmnet*) counts as the carrier's data network, any other as a local-area network.
// Tests replace the answer with SetProvider; every new engine restores the system's.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Reachability {
public:
    static NetworkReachability Current();
    static bool IsReachable() { return Current() != NetworkReachability::NotReachable; }
    static void SetProvider(std::function<NetworkReachability()> provider);

    // The system's answer and the pieces it is made of (public so tests can feed them).
    static NetworkReachability FromSystem();
    struct Interface {
        std::string name;
        bool up = false;        // IFF_UP and IFF_RUNNING
        bool loopback = false;  // IFF_LOOPBACK
        bool hasAddress = false;
    };
    // Interface names of the default routes in /proc/net/route and /proc/net/ipv6_route.
    static std::vector<std::string> DefaultRouteInterfacesV4(std::string_view procNetRoute);
    static std::vector<std::string> DefaultRouteInterfacesV6(std::string_view procNetIpv6Route);
    static NetworkReachability Decide(const std::vector<Interface>& interfaces, const std::vector<std::string>& defaultRouteInterfaces);
};

}  // namespace engine

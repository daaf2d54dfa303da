/*
 * Checks how Reachability gets from the kernel's routing tables and a list of interfaces to one
 * answer. The first test parses sample tables into the names of interfaces with a default route,
 * and the second gives such names and made-up interfaces to Decide. Both pass all their input as
 * arguments, so the network of the machine does not matter. The last test replaces the provider
 * behind IsReachable and Current.
 */
#include <gtest/gtest.h>

#include "engine/platform/reachability/Reachability.h"
#include "support/TestEngine.h"

using engine::NetworkReachability;
using engine::Reachability;

namespace {

TEST(Reachability, DefaultRoutesAreReadFromTheKernelTables) {
    // A default route has an all-zero destination and mask. The second row is eth0's own subnet,
    // and the wlan0 row lacks the lowest flag bit, which marks a route as up.
    const char* v4 =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n";  // not up
    EXPECT_EQ(Reachability::DefaultRouteInterfacesV4(v4), std::vector<std::string>{"eth0"});
    // The lo row also has a zero destination of length 00 and must still be left out, so the
    // destination alone does not decide.
    const char* v6 =
        "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 00000100 00000001 00000000 "
        "00000001     eth0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 00000400 00000002 00000000 "
        "00000003    wwan0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 ffffffff 00000001 00000000 "
        "00200200       lo\n";
    EXPECT_EQ(Reachability::DefaultRouteInterfacesV6(v6), std::vector<std::string>{"wwan0"});
    EXPECT_TRUE(Reachability::DefaultRouteInterfacesV4("").empty());
}

TEST(Reachability, ReachableOnlyThroughAnUpInterfaceWithAnAddressAndADefaultRoute) {
    using I = Reachability::Interface;
    // After the name come three flags: up, loopback, has an address. The entries for eth and wwan
    // differ in nothing but the name, so the kind of network can only be told from that.
    const I lo{"lo", true, true, true}, eth{"eth0", true, false, true}, ethDown{"eth0", false, false, true},
        ethBare{"eth0", true, false, false}, wwan{"wwan0", true, false, true};
    struct Case {
        const char* name;
        std::vector<I> interfaces;
        std::vector<std::string> routes;
        NetworkReachability expected;
    };
    // In the last case wwan0 comes first in both lists, so taking the first match would give the
    // wrong answer.
    const Case cases[] = {
        {"cable with a default route", {lo, eth}, {"eth0"}, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"no default route", {lo, eth}, {}, NetworkReachability::NotReachable},
        {"route through loopback only", {lo}, {"lo"}, NetworkReachability::NotReachable},
        {"interface down", {lo, ethDown}, {"eth0"}, NetworkReachability::NotReachable},
        {"interface without address", {lo, ethBare}, {"eth0"}, NetworkReachability::NotReachable},
        {"route names a missing interface", {lo, eth}, {"wlan0"}, NetworkReachability::NotReachable},
        {"mobile broadband", {lo, wwan}, {"wwan0"}, NetworkReachability::ReachableViaCarrierDataNetwork},
        {"local network wins over carrier", {lo, wwan, eth}, {"wwan0", "eth0"}, NetworkReachability::ReachableViaLocalAreaNetwork},
    };
    for (const Case& c : cases) EXPECT_EQ(Reachability::Decide(c.interfaces, c.routes), c.expected) << c.name;
}

TEST(Reachability, ProviderIsInjectableAndEveryEngineRestoresTheSystemAnswer) {
    // Read before a provider is set, as the value to compare with at the end.
    const NetworkReachability system = Reachability::FromSystem();
    Reachability::SetProvider([] { return NetworkReachability::NotReachable; });
    EXPECT_FALSE(Reachability::IsReachable());
    Reachability::SetProvider([] { return NetworkReachability::ReachableViaCarrierDataNetwork; });
    EXPECT_TRUE(Reachability::IsReachable());
    { engine::Engine fresh; }
    EXPECT_EQ(Reachability::Current(), system);
}

}  // namespace

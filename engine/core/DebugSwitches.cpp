/*
 * Maps class names to bool flags owned elsewhere, so that setting a switch by name writes straight
 * through to the flag.
 */
#include "engine/core/DebugSwitches.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, bool*>& Switches() {
    static std::map<std::string, bool*> s;
    return s;
}
}  // namespace

// Only the pointer is stored, so the flag must live as long as the switches are used. Registering
// a name again redirects it to the new flag.
void DebugSwitches::Register(const std::string& className, bool* flag) { Switches()[className] = flag; }

bool DebugSwitches::Enable(const std::string& className) {
    auto it = Switches().find(className);
    if (it == Switches().end()) return false;
    *it->second = true;
    return true;
}

bool DebugSwitches::Set(const std::string& className, bool on) {
    auto it = Switches().find(className);
    if (it == Switches().end()) return false;
    *it->second = on;
    return true;
}

bool DebugSwitches::IsOn(const std::string& className) {
    auto it = Switches().find(className);
    return it != Switches().end() && *it->second;
}

std::vector<std::string> DebugSwitches::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Switches()) out.push_back(k);
    return out;
}

}  // namespace engine

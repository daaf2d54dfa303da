#pragma once
// Per-class debug switches, registered by name so that `--debug CLASS` can turn one on.
#include <string>
#include <vector>

namespace engine {

class DebugSwitches {
public:
    static void Register(const std::string& className, bool* flag);
    // Returns false when no class of that name registered a switch.
    static bool Enable(const std::string& className);
    // Turns a switch on or off (the inspector); false when no class of that name registered one.
    static bool Set(const std::string& className, bool on);
    // False for a name that registered no switch.
    static bool IsOn(const std::string& className);
    static std::vector<std::string> Names();
};

struct DebugSwitchRegistration {
    DebugSwitchRegistration(const char* className, bool* flag) { DebugSwitches::Register(className, flag); }
};

}  // namespace engine

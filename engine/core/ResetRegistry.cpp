/*
 * Collects reset callbacks in a function-local list, so static initialisers in other files can add
 * to it before main, and runs them in insertion order.
 */
#include "engine/core/ResetRegistry.h"

namespace engine {
namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
}  // namespace

void ResetRegistry::Add(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void ResetRegistry::RunAll() {
    for (auto& r : Resets()) r();
}

}  // namespace engine

#pragma once
// Class-level state (singleton instances, caches, debug switches) registers a reset here,
// so that every engine created afterwards starts as a fresh run of the program.
#include <functional>
#include <vector>

namespace engine {

class ResetRegistry {
public:
    static void Add(std::function<void()> reset);
    static void RunAll();
};

struct ResetRegistration {
    explicit ResetRegistration(std::function<void()> reset) { ResetRegistry::Add(std::move(reset)); }
};

}  // namespace engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
// ENGINE_ON_RESET({ MyClass::_instance = nullptr; });
#define ENGINE_ON_RESET(...) static ::engine::ResetRegistration ENGINE_CONCAT(engine_reset_, __LINE__)([] __VA_ARGS__)

#include "engine/core/Random.h"

#include "engine/core/Engine.h"
#include "engine/core/ResetRegistry.h"

namespace engine {

RandomSource& Random::source() {
    static RandomSource s{1};  // function-local: usable from other static initialisers
    return s;
}

namespace {
// Reseeds the stream from the settings of each engine as it is created.
class RandomSeeder : public System {
public:
    explicit RandomSeeder(Engine& e) { Random::InitState(e.settings().seed); }
};
}  // namespace
ENGINE_SYSTEM(RandomSeeder, -2000);

ENGINE_ON_RESET({ Random::InitState(Engine::HasCurrent() ? Engine::Current().settings().seed : 1); });

}  // namespace engine

#pragma once
// The test advert on screen: counts `seconds` of game time down, then reports it watched and
// goes; its close button reports it closed early. Each advert reports exactly once, also when
// its node is destroyed before the end (closed).
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class TestAdvertPanel : public engine::Script {
    ENGINE_SCRIPT(TestAdvertPanel)
public:
    float seconds = 5;  // length of the advert, game seconds
    engine::Ref<engine::Text> countdownText;
    engine::Ref<engine::Text> placementText;
    engine::Ref<engine::Button> closeButton;

    // done(true) when watched to the end, done(false) when closed.
    void Begin(const std::string& placement, std::function<void(bool)> done);
    // What a press on the close button does.
    void Close() { Finish(false); }
    float remaining() const { return remaining_; }

    void OnUpdate() override;
    void OnDestroy() override;
    static void Describe(engine::TypeBuilder<TestAdvertPanel>& t);

private:
    void Finish(bool watched);
    void ShowCountdown();

    float remaining_ = 0;
    bool running_ = false;
    std::function<void(bool)> done_;
};

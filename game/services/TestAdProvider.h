#pragma once
// The development advert network of `--ads test`: rewarded adverts only, ready one second after
// it is attached and one second after each advert. An advert is the full-screen "TEST ADVERT"
// panel (templates/ads/test_advert.json) with a countdown and a close button.
#include <memory>

#include "engine/core/Ref.h"
#include "game/services/AdProvider.h"

class TestAdvertPanel;

class TestAdProvider : public AdProvider, public std::enable_shared_from_this<TestAdProvider> {
public:
    static constexpr const char* kTemplate = "templates/ads/test_advert.json";
    static constexpr float kReadyDelay = 1;  // seconds of game time

    TestAdProvider();
    const char* Name() const override { return "test"; }
    bool IsRewardedReady() const override;
    void ShowRewarded(const std::string& placement, std::function<void(bool watched)> done) override;
    bool IsShowing() const override { return static_cast<bool>(panel_); }

private:
    double readyAt_;
    engine::Ref<TestAdvertPanel> panel_;
};

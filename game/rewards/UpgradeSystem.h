#pragma once
// Sells the three permanent upgrades (Net, Speed, Earning) through the upgrades panel.
//
// The levels live in MainData, which loads them at start; a purchase takes the price from the
// balance, raises the level by one and stores it under the type's key. While the panel is open
// (ShowPanel) each button shows, every frame, the price and the level the next purchase buys,
// and one of three looks of its ButtonOutlook: 0 affordable, 1 not enough money, 2 maxed
// ("MAX {0}" with the cap). The highest level reached is the cap minus one.
//
// Price at level L: (0.1 L + 1)(100 L + 100), in single precision, widened: 100, 220, 360, ...,
// 1900.0001 at level 9.
//
// A refresh writes a text only when the level, the cap or the look changed, so an open panel
// whose numbers stand still allocates nothing per frame.
#include <array>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"
#include "game/rewards/UpgradeType.h"

class ButtonOutlook;

class UpgradeSystem : public Singleton<UpgradeSystem> {
    ENGINE_SCRIPT(UpgradeSystem)
    DLOG_NAME(UpgradeSystem)
public:
    bool isDebug = false;  // per instance, set on the scene node
    engine::Color debugColor{0, 0, 0, 0};

    engine::Ref<engine::Button> netUpgradeButton, speedUpgradeButton, earningUpgradeButton;  // taken at InitUI
    bool isPanelOpened = false;
    UpgradeType lastBuyedUpgrade = UpgradeType::Net;
    bool isButtonOutlooksInitialized = false;
    std::vector<engine::Ref<ButtonOutlook>> buttonOutlooks;  // Net, Speed, Earning

    void Initialize();
    void InitUI();

    void ShowPanel();
    void HidePanel();
    // Raised with true by ShowPanel and false by HidePanel; created on first access.
    engine::UiEvent<bool>& OnSetActiveEvent();

    // Price of the next level of the type at its current level.
    double GetUpgradeCost(UpgradeType type) const;
    static float PriceAtLevel(int level);
    int GetLevel(UpgradeType type) const;
    int GetMaxLevel(UpgradeType type) const;

    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<UpgradeSystem>& t);

private:
    void OnClick_UpgradeButton(UpgradeType upgradeType);
    void TryBuyUpgrade(UpgradeType upgradeType);
    bool IsCanBuy(UpgradeType upgradeType) const;
    bool IsEnoughMoney(UpgradeType upgradeType) const;
    void TakeMoney(UpgradeType upgradeType);
    void AddLevel(UpgradeType upgradeType, int count);
    void Upgrade(UpgradeType upgradeType) { AddLevel(upgradeType, 1); }
    bool IsMaxLevel(UpgradeType upgradeType) const;
    void UpdateButtonOutlooks();
    void UpdateButtonOutlook(UpgradeType upgradeType);
    void TryInitOutlooks();

    // What each button last showed, so that an unchanged refresh writes nothing.
    struct Shown {
        int level = -1, max = -1, look = -1;
        std::string price, caption;
    };
    std::array<Shown, 3> shown_;
    static void WriteTexts(ButtonOutlook& outlook, const Shown& shown, int look);

    bool _isOnSetActiveEventInited = false;
    engine::UiEvent<bool> _onSetActiveEvent;
};

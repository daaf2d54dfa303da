/*
 * Runs the upgrade shop, from a button click to the stored level and the refreshed button. InitUI
 * takes the buttons from the UI manager and attaches the listeners; a click then checks balance
 * and cap, charges, raises the level and tells GameManager. Levels, caps and money are read from
 * MainData on each use, and only the last shown values are cached here. Display is separate from
 * buying: OnUpdate polls while the panel is open, so a purchase or a balance change from elsewhere
 * appears without a notification.
 */
#include "game/rewards/UpgradeSystem.h"

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "game/data/CacheUtil.h"
#include "game/data/MainData.h"
#include "game/data/Utility.h"
#include "game/flow/GameManager.h"
#include "game/ui/ButtonOutlook.h"
#include "game/ui/UIManager.h"

ENGINE_REGISTER_SCRIPT(UpgradeSystem)

namespace {
// The order must match the enum values, because kLevelKeys, buttonOutlooks and shown_ are indexed
// by the type cast to a number.
constexpr UpgradeType kTypes[] = {UpgradeType::Net, UpgradeType::Speed, UpgradeType::Earning};
constexpr const char* kLevelKeys[] = {"netUpgradeLevel", "speedUpgradeLevel", "earningUpgradeLevel"};
enum Look { kAffordable = 0, kTooDear = 1, kMaxed = 2 };
enum Slot { kPriceSlot = 0, kCaptionSlot = 1 };

// Gives a pointer so that reading and raising a level share one mapping. Callers dereference it
// unchecked, so a new UpgradeType needs its own case here.
int* LevelField(MainData& d, UpgradeType t) {
    switch (t) {
        case UpgradeType::Net:
            return &d.netUpgradeLevel;
        case UpgradeType::Speed:
            return &d.speedUpgradeLevel;
        case UpgradeType::Earning:
            return &d.earningUpgradeLevel;
    }
    return nullptr;
}
}  // namespace

void UpgradeSystem::Describe(engine::TypeBuilder<UpgradeSystem>& t) {
    t.Field("isDebug", &UpgradeSystem::isDebug);
    t.Field("debugColor", &UpgradeSystem::debugColor);
    t.Op("ShowPanel", &UpgradeSystem::ShowPanel);
    t.Op("HidePanel", &UpgradeSystem::HidePanel);
}

void UpgradeSystem::Initialize() {
    DLOG_ENABLED();
    InitUI();
    SetEnabled(true);
}

// Meant to run once: each call adds listeners and none is ever removed. Without a UIManager
// nothing is wired and the buttons stay unset.
void UpgradeSystem::InitUI() {
    DLOG("InitUI");
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    auto& panel = ui->upgradesPanel;
    netUpgradeButton = panel.amountUpgradeButton;
    speedUpgradeButton = panel.moveUpgradeButton;
    earningUpgradeButton = panel.earningsUpgradeButton;

    engine::Ref<UIManager> uiRef(ui);
    OnSetActiveEvent().AddListener([uiRef](bool value) {
        if (uiRef) uiRef->upgradesPanel.SetPanelActive(value, false);
    });
    engine::Ref<UpgradeSystem> self(this);
    const engine::Ref<engine::Button>* buttons[] = {&netUpgradeButton, &speedUpgradeButton, &earningUpgradeButton};
    for (int i = 0; i < 3; ++i) {
        // A missing button is skipped without shifting the others, since i also picks the type.
        if (!*buttons[i]) continue;
        UpgradeType type = kTypes[i];
        (*buttons[i])->onClick.AddListener([self, type] {
            if (self) self->OnClick_UpgradeButton(type);
        });
    }
}

engine::UiEvent<bool>& UpgradeSystem::OnSetActiveEvent() {
    // The flag affects only this log line, which appears from the second access on; the event
    // itself is an ordinary member.
    if (_isOnSetActiveEventInited) DLOG("Event OnSetActiveEvent is called");
    _isOnSetActiveEventInited = true;
    return _onSetActiveEvent;
}

void UpgradeSystem::ShowPanel() {
    DLOG("Show panel");
    isPanelOpened = true;
    OnSetActiveEvent().Invoke(true);
}

void UpgradeSystem::HidePanel() {
    DLOG("Hide panel");
    isPanelOpened = false;
    OnSetActiveEvent().Invoke(false);
}

void UpgradeSystem::OnClick_UpgradeButton(UpgradeType upgradeType) {
    DLOG("OnClick_UpgradeButton {0}", UpgradeTypeName(upgradeType));
    TryBuyUpgrade(upgradeType);
}

void UpgradeSystem::TryBuyUpgrade(UpgradeType upgradeType) {
    if (!IsCanBuy(upgradeType)) return;
    // The charge must come before the level is raised, because TakeMoney works out the price from
    // the current level. At level 0 it takes 100; after AddLevel it would take 220.
    TakeMoney(upgradeType);
    AddLevel(upgradeType, 1);
    lastBuyedUpgrade = upgradeType;
    if (GameManager* gm = GameManager::Instance()) gm->OnEvent_UpgradeBuyed();
}

float UpgradeSystem::PriceAtLevel(int level) {
    const float l = static_cast<float>(level);
    return (0.1f * l + 1.0f) * (100.0f * l + 100.0f);
}

// The price is widened only after the float arithmetic, and the button text, the balance test and
// the charge all use this same value.
double UpgradeSystem::GetUpgradeCost(UpgradeType type) const { return static_cast<double>(PriceAtLevel(GetLevel(type))); }

int UpgradeSystem::GetLevel(UpgradeType type) const {
    MainData* d = MainData::Instance();
    return d ? *LevelField(*d, type) : 0;
}

// Without MainData the cap is 0, which makes every type count as maxed.
int UpgradeSystem::GetMaxLevel(UpgradeType type) const {
    MainData* d = MainData::Instance();
    if (!d) return 0;
    switch (type) {
        case UpgradeType::Net:
            return d->maxNetUpgradeLevel;
        case UpgradeType::Speed:
            return d->maxSpeedUpgradeLevel;
        case UpgradeType::Earning:
            return d->maxEarningUpgradeLevel;
    }
    return 0;
}

bool UpgradeSystem::IsEnoughMoney(UpgradeType type) const {
    MainData* d = MainData::Instance();
    return d && GetUpgradeCost(type) <= d->money;
}

// The cap itself is never reached by buying: with a cap of 10, level 8 may still go to 9, but at 9
// the test 10 < 10 fails.
bool UpgradeSystem::IsCanBuy(UpgradeType type) const { return IsEnoughMoney(type) && GetLevel(type) + 1 < GetMaxLevel(type); }

bool UpgradeSystem::IsMaxLevel(UpgradeType type) const { return GetLevel(type) + 1 >= GetMaxLevel(type); }

void UpgradeSystem::TakeMoney(UpgradeType type) {
    if (MainData* d = MainData::Instance()) d->AddMoney(-GetUpgradeCost(type));
}

// Does not check the cap or the balance; TryBuyUpgrade does that first. The new level is written
// to the cache at once, under the key for its type.
void UpgradeSystem::AddLevel(UpgradeType type, int count) {
    MainData* d = MainData::Instance();
    if (!d) return;
    int* level = LevelField(*d, type);
    *level += count;
    CacheUtil::Set(kLevelKeys[static_cast<int>(type)], *level);
}

void UpgradeSystem::OnUpdate() {
    if (isPanelOpened) UpdateButtonOutlooks();
}

// Looks the scripts up once, on the first refresh with the panel open, so InitUI must have set the
// buttons by then. A missing button still gets an empty entry, which keeps the indexes in step
// with the types.
void UpgradeSystem::TryInitOutlooks() {
    if (isButtonOutlooksInitialized) return;
    isButtonOutlooksInitialized = true;
    buttonOutlooks.clear();
    for (const auto* b : {&netUpgradeButton, &speedUpgradeButton, &earningUpgradeButton})
        buttonOutlooks.emplace_back(*b ? (*b)->GetScript<ButtonOutlook>() : nullptr);
}

void UpgradeSystem::UpdateButtonOutlooks() {
    TryInitOutlooks();
    for (UpgradeType t : kTypes) UpdateButtonOutlook(t);
}

void UpgradeSystem::WriteTexts(ButtonOutlook& outlook, const Shown& shown, int look) {
    // The maxed look gets only a caption, as there is no next price to show.
    if (look != kMaxed) outlook.ChangeCurrentOutlookText(kPriceSlot, shown.price);
    outlook.ChangeCurrentOutlookText(kCaptionSlot, shown.caption);
}

void UpgradeSystem::UpdateButtonOutlook(UpgradeType type) {
    const size_t i = static_cast<size_t>(type);
    ButtonOutlook* outlook = i < buttonOutlooks.size() ? buttonOutlooks[i].get() : nullptr;
    if (!outlook) return;
    const int level = GetLevel(type), max = GetMaxLevel(type);
    Shown& shown = shown_[i];
    // Shown starts at -1, so the first refresh always builds the texts. At level 3 with a cap of
    // 10 they are the price 520 and "LEVEL 4".
    const bool numbersChanged = level != shown.level || max != shown.max;
    int look;
    if (level + 1 < max) {
        look = IsEnoughMoney(type) ? kAffordable : kTooDear;
        if (numbersChanged) {
            shown.price = Utility::FormatK(GetUpgradeCost(type), "N0", 1000, 1000, false, true).value_or("");
            shown.caption = fmt::format("LEVEL {0}", level + 1);
        }
    } else {
        look = kMaxed;
        if (numbersChanged) shown.caption = fmt::format("MAX {0}", max);
    }
    // Texts first, then the look; a new look has text slots of its own, so they are filled too.
    if (numbersChanged) WriteTexts(*outlook, shown, look);
    outlook->SetOutlook(look, false);
    // Also covers a change of balance alone: the look flips between affordable and too dear while
    // the cached price and caption are reused.
    if (look != shown.look) WriteTexts(*outlook, shown, look);
    shown.level = level;
    shown.max = max;
    shown.look = look;
}

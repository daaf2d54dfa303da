/*
 * Fills one gift row from its description and the panel's icons and captions, then switches it
 * between closed, current and taken. Init picks the first state by comparing the row's id with
 * TimeGiftPanel::currentGiftId, so that id must be settled before the rows are filled. Later the
 * panel calls SetTaken on the row just used and SetCurrent on the one after it. Widgets may be
 * absent; each is tested before use.
 */
#include "game/rewards/Reward.h"

#include <fmt/format.h>

#include "game/rewards/TimeGiftPanel.h"

void Reward::DescribeStruct(engine::StructBuilder<Reward>& s) {
    s.Field("activeGO", &Reward::activeGO);
    s.Field("icon", &Reward::icon);
    s.Field("effectText", &Reward::effectText);
    s.Field("timer", &Reward::timer);
    s.Field("takenGO", &Reward::takenGO);
    s.Field("iconEnum", &Reward::iconEnum);
    s.Field("bonusDescription", &Reward::bonusDescription);
    s.Field("availableHour", &Reward::availableHour);
    s.Field("availableMin", &Reward::availableMin);
    s.Field("availableSec", &Reward::availableSec);
}

TimeStamp::Duration Reward::Interval() const {
    return std::chrono::hours(availableHour) + std::chrono::minutes(availableMin) + std::chrono::seconds(availableSec);
}

// The panel's captions are indexed by the enum value of the kind; without a panel or an entry the
// amount gets "sec" for the two timed kinds.
std::string Reward::EffectText(const BonusDescription& d) {
    if (TimeGiftPanel* panel = TimeGiftPanel::Instance()) {
        const size_t k = static_cast<size_t>(d.type);
        if (k < panel->captions.size()) return panel->captions[k].Text(fmt::format("{0}", d.EffectInt()));
    }
    const bool seconds = d.type == BonusType::Boost || d.type == BonusType::AutoClick;
    return fmt::format("{0} {1}", d.EffectInt(), seconds ? "sec" : "");
}

// Hours are folded into minutes and seconds are left out: 1 h 30 min 20 s reads "90 min".
std::string Reward::TimerText() const { return fmt::format("{0} min", availableHour * 60 + availableMin); }

void Reward::Init(int id) {
    if (TimeGiftPanel* panel = TimeGiftPanel::Instance(); panel && icon) {
        const size_t k = static_cast<size_t>(iconEnum);
        if (k < panel->icons.size()) icon->sprite = panel->icons[k];
    }
    giftId = id;
    if (effectText) effectText->text = EffectText(bonusDescription);
    // With currentGiftId 2, rows 0 and 1 are taken, row 2 is current and row 3 stays closed with
    // its timer shown.
    if (giftId < TimeGiftPanel::currentGiftId) {
        SetTaken();
        return;
    }
    const bool current = giftId == TimeGiftPanel::currentGiftId;
    state = current ? TimeGiftState::OpenedCausePrevOpened : TimeGiftState::ClosedCausePrevNotOpened;
    if (timer) timer->node().SetActive(true);
    if (activeGO) activeGO->SetActive(current);
    if (takenGO) takenGO->SetActive(false);
    if (timer) timer->text = TimerText();
}

void Reward::SetTaken() {
    state = TimeGiftState::Taken;
    if (takenGO) takenGO->SetActive(true);
    if (timer) timer->node().SetActive(false);
    if (activeGO) activeGO->SetActive(false);
}

void Reward::SetCurrent() {
    if (timer) timer->node().SetActive(true);
    state = TimeGiftState::OpenedCausePrevOpened;
    if (activeGO) activeGO->SetActive(true);
    if (takenGO) takenGO->SetActive(false);
}

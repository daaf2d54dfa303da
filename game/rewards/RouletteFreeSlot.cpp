/*
 * Shows one prize on a wheel slot and copies it to the roulette win panel. SetType stores the
 * description, lights the matching picture, writes the amount and ends by calling Choose;
 * RouletteGame calls Choose again on the slot where the wheel rests. The pictures, amount texts,
 * captions and win panel images share the order given by IndexOf, and a list that is too short is
 * skipped by checking the index.
 */
#include "game/rewards/RouletteFreeSlot.h"

#include <fmt/format.h>

#include "engine/content/ScriptType.h"
#include "game/data/Utility.h"
#include "game/ui/UIManager.h"

ENGINE_REGISTER_SCRIPT(RouletteFreeSlot)

void RouletteFreeSlot::Describe(engine::TypeBuilder<RouletteFreeSlot>& t) {
    t.Field("bonusGOs", &RouletteFreeSlot::bonusGOs);
    t.Field("descriptionText", &RouletteFreeSlot::descriptionText);
    t.Field("bonusDescription", &RouletteFreeSlot::bonusDescription);
    t.Field("captions", &RouletteFreeSlot::captions);
    t.Op("Choose", &RouletteFreeSlot::Choose);
}

// The lists follow this order and not the enum's values, so a new kind needs a case here and an
// entry in each list.
int RouletteFreeSlot::IndexOf(BonusType type) {
    switch (type) {
        case BonusType::Money:
            return 0;
        case BonusType::AutoClick:
            return 1;
        case BonusType::Boost:
            return 2;
        case BonusType::FreeSpin:
            return 3;
        default:
            return -1;
    }
}

std::string RouletteFreeSlot::MoneyText(const BonusDescription& d) {
    return Utility::FormatK(d.GetMoneyRewardValue(), "N0", 1000000, 100000, false, true).value_or("");
}

std::string RouletteFreeSlot::AmountText(const BonusDescription& d) {
    return d.type == BonusType::Money ? MoneyText(d) : fmt::format("{0}", d.EffectInt());
}

void RouletteFreeSlot::SetType(const BonusDescription& d) {
    bonusDescription = d;
    for (auto& go : bonusGOs)
        if (go) go->SetActive(false);
    const int k = IndexOf(d.type);
    // A kind without an index leaves the slot with no picture and the win panel as it was.
    if (k < 0) return;
    if (k < static_cast<int>(bonusGOs.size()) && bonusGOs[k]) bonusGOs[k]->SetActive(true);
    if (k < static_cast<int>(descriptionText.size()) && descriptionText[k]) {
        const std::string amount = AmountText(d);
        descriptionText[k]->text = k < static_cast<int>(captions.size()) ? captions[k].Text(amount) : amount;
    }
    // After a pass over the slots the win panel holds the last one's reward, until the end of a
    // spin chooses the landed slot.
    Choose();
}

void RouletteFreeSlot::Choose() {
    const int k = IndexOf(bonusDescription.type);
    if (k < 0) return;
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    auto& win = ui->rouletteWinPanel;
    engine::Ref<engine::Image>* images[] = {&win.rouletteWinRewardMoney, &win.rouletteWinRewardAutoclick, &win.rouletteWinRewardBoost,
                                            &win.rouletteWinRewardFreeSpin};
    for (int i = 0; i < 4; ++i)
        if (*images[i]) (*images[i])->node().SetActive(i == k);
    std::string value;
    // A caption splits the reward over two texts: amount 2 with prefix "x" and unit "spins" gives
    // "x2" and "spins", while the slot shows "x2 spins".
    if (k < static_cast<int>(captions.size())) {
        const std::string amount = AmountText(bonusDescription);
        if (k < static_cast<int>(descriptionText.size()) && descriptionText[k]) descriptionText[k]->text = captions[k].Text(amount);
        if (win.rouletteRewardValueText) win.rouletteRewardValueText->text = captions[k].Value(amount);
        if (win.rouletteRewardUnitText) win.rouletteRewardUnitText->text = captions[k].UnitFor(amount);
        return;
    }
    if (bonusDescription.type == BonusType::Money) {
        value = MoneyText(bonusDescription);
        if (k < static_cast<int>(descriptionText.size()) && descriptionText[k]) descriptionText[k]->text = value;
    } else if (k < static_cast<int>(descriptionText.size()) && descriptionText[k]) {
        // Without a caption the win panel repeats the slot's own text, which SetType wrote as the
        // bare amount.
        value = descriptionText[k]->text;
    }
    if (win.rouletteRewardValueText) win.rouletteRewardValueText->text = value;
    const bool seconds = bonusDescription.type == BonusType::Boost || bonusDescription.type == BonusType::AutoClick;
    if (win.rouletteRewardUnitText) win.rouletteRewardUnitText->text = seconds ? "sec" : "";
}

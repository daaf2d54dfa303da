#pragma once
// Edits of the twelve-panel scene JSON (tests/fixtures/ui/scenes/main.json) for the reward
// features, shared by the tests and the benchmark: the upgrade buttons' three looks, houses of
// bonuses with their widgets, and manager nodes.
#include <string>

#include "engine/core/TypeInfo.h"

namespace rewards_scene {

inline engine::Json Ref(const std::string& path, const std::string& script = "") {
    engine::Json r = {{"node", path}};
    if (!script.empty()) r["script"] = script;
    return r;
}

// The entry at a slash path of node names from a root, or null.
inline engine::Json* Find(engine::Json& scene, const std::string& path) {
    engine::Json* list = &scene["roots"];
    engine::Json* found = nullptr;
    size_t start = 0;
    while (true) {
        size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        found = nullptr;
        for (auto& n : *list)
            if (n.value("name", std::string()) == part) found = &n;
        if (!found || end == std::string::npos) return found;
        if (!found->contains("children")) return nullptr;
        list = &(*found)["children"];
        start = end + 1;
    }
}

inline constexpr const char* kButtons[] = {"AmountUpgradeButton", "MoveUpgradeButton", "EarningsUpgradeButton"};
inline constexpr const char* kPrefixes[] = {"Amount", "Move", "Earnings"};
inline std::string UpgradeElement(const std::string& node) { return "MainCanvas/UI/UpgradesPanel/Content/" + node; }

// Three looks per upgrade button: green, grey, gold; the texts are the cost and level texts.
inline void AddUpgradeLooks(engine::Json& j) {
    for (int i = 0; i < 3; ++i) {
        std::string p = kPrefixes[i];
        engine::Json texts = {Ref(UpgradeElement(p + "UpgradeCostText"), "Text"), Ref(UpgradeElement(p + "UpgradeLevelText"), "Text")};
        engine::Json looks = engine::Json::array();
        for (const char* color : {"#00FF00", "#808080", "#FFD700"}) looks.push_back({{"color", color}, {"texts", texts}});
        looks[1]["isInteractable"] = false;
        looks[2]["isInteractable"] = false;
        (*Find(j, UpgradeElement(kButtons[i])))["scripts"].push_back({{"type", "ButtonOutlook"}, {"fields", {{"outlooks", looks}}}});
    }
}

inline void AddManager(engine::Json& j, const std::string& type, engine::Json fields = engine::Json::object()) {
    j["roots"].push_back({{"name", type}, {"scripts", {{{"type", type}, {"fields", fields}}}}});
}

// Houses "House0".. under MainCanvas/UI, three bonuses each (boost, auto tap, VIP) with
// "House<h>Bonus<b>" keys, each with an offer button (and its ring) and a timer with its text,
// each with the "isOpen" controller; and the BonusController over them.
inline void AddBonuses(engine::Json& j, int houses) {
    engine::Json* ui = Find(j, "MainCanvas/UI");
    engine::Json controller = {{"type", "Animator"}, {"fields", {{"controller", {{"asset", "controllers/open.json"}}}}}};
    engine::Json houseList = engine::Json::array();
    for (int h = 0; h < houses; ++h) {
        const std::string hn = "House" + std::to_string(h), base = "MainCanvas/UI/" + hn + "/";
        engine::Json house = {{"name", hn}, {"scripts", {{{"type", "RectTransform"}}}}, {"children", engine::Json::array()}};
        engine::Json bonuses = engine::Json::array();
        for (int b = 0; b < 3; ++b) {
            const std::string bn = hn + "Bonus" + std::to_string(b);
            engine::Json ring = {{"name", bn + "Ring"},
                                 {"scripts", {{{"type", "RectTransform"}}, {{"type", "Image"}, {"fields", {{"raycastTarget", false}}}}}}};
            engine::Json offer = {{"name", bn + "Offer"},
                                  {"scripts",
                                   {{{"type", "RectTransform"},
                                     {"fields", {{"anchoredPosition", {-300 + 300 * b, 700 - 300 * h}}, {"sizeDelta", {200, 200}}}}},
                                    {{"type", "Image"}},
                                    {{"type", "Button"}},
                                    controller}},
                                  {"children", {ring}}};
            engine::Json label = {{"name", bn + "Text"}, {"scripts", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}};
            engine::Json timer = {{"name", bn + "Timer"}, {"scripts", {{{"type", "RectTransform"}}, controller}}, {"children", {label}}};
            house["children"].push_back(offer);
            house["children"].push_back(timer);
            bonuses.push_back({{"bonusType", b},
                               {"defaultActiveTime", 120},
                               {"saveString", bn},
                               {"spaceCorePlacement", "bonus_" + std::to_string(b)},
                               {"showAnimator", Ref(base + bn + "Offer", "Animator")},
                               {"button", Ref(base + bn + "Offer", "Button")},
                               {"circleSlider", Ref(base + bn + "Offer/" + bn + "Ring", "Image")},
                               {"timeAnimator", Ref(base + bn + "Timer", "Animator")},
                               {"timeText", Ref(base + bn + "Timer/" + bn + "Text", "Text")}});
        }
        (*ui)["children"].push_back(house);
        houseList.push_back({{"mainGO", Ref("MainCanvas/UI/" + hn)}, {"bonuses", bonuses}});
    }
    AddManager(j, "BonusController", {{"houses", houseList}});
}

}  // namespace rewards_scene

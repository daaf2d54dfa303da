/*
 * Builds scene entries as plain JSON, before any engine object exists. Each Add function finds its
 * parent with Find, pushes a tree of named nodes there, and then adds a root node whose manager
 * script points at those nodes through Ref paths. A path is text made from the same names as the
 * nodes, so renaming a node means changing the paths that lead to it. The parent must already be
 * in the scene, because the pointer from Find is used directly.
 */
#pragma once
// Edits of the twelve-panel scene JSON (tests/fixtures/ui/scenes/main.json) for the reward
// features, shared by the tests and the benchmark: the upgrade buttons' three looks, houses of
// bonuses with their widgets, and manager nodes.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/TypeInfo.h"

namespace rewards_scene {

// A reference with only a path names the node itself; with a script it names that component on the
// node. The "script" key is left out when empty, so the two forms stay distinct.
inline engine::Json Ref(const std::string& path, const std::string& script = "") {
    engine::Json r = {{"node", path}};
    if (!script.empty()) r["script"] = script;
    return r;
}

// The entry at a slash path of node names from a root, or null.
inline engine::Json* Find(engine::Json& scene, const std::string& path) {
    // Walks one path part per round. For "MainCanvas/UI" the first slash is at 10, so the first
    // part is "MainCanvas"; the search goes on from 11, finds no slash, and the entry named "UI"
    // is the result. The pointer aims into the scene's own arrays, so growing the array that holds
    // the entry can invalidate it.
    engine::Json* list = &scene["roots"];
    engine::Json* found = nullptr;
    size_t start = 0;
    while (true) {
        size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        found = nullptr;
        // The loop does not stop at a match, so among siblings of the same name the last one wins.
        for (auto& n : *list)
            if (n.value("name", std::string()) == part) found = &n;
        if (!found || end == std::string::npos) return found;
        if (!found->contains("children")) return nullptr;
        list = &(*found)["children"];
        start = end + 1;
    }
}

// Runs parallel to kPrefixes: AddUpgradeLooks takes the button and the prefix of its texts by the
// same index, so both lists must keep the same order and length.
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
        // Only the green look, at index 0, is left without the field; grey and gold both switch
        // the button off. The order of the colours is therefore part of the fixture.
        looks[1]["isInteractable"] = false;
        looks[2]["isInteractable"] = false;
        (*Find(j, UpgradeElement(kButtons[i])))["scripts"].push_back({{"type", "ButtonOutlook"}, {"fields", {{"outlooks", looks}}}});
    }
}

inline void AddManager(engine::Json& j, const std::string& type, engine::Json fields = engine::Json::object()) {
    // The extra pair of braces around the script makes "scripts" an array holding one object. With
    // one pair fewer, the JSON library would read the pairs as a single object.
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
            // The ring lies on top of the offer button as its child, so it is taken out of pointer
            // hits and a click there is left to the button.
            engine::Json ring = {{"name", bn + "Ring"},
                                 {"scripts", {{{"type", "RectTransform"}}, {{"type", "Image"}, {"fields", {{"raycastTarget", false}}}}}}};
            // Bonuses run to the right and houses run down in steps of 300, which leaves 100
            // between the 200-wide buttons. Bonus 2 of house 0 sits at (300, 700), and bonus 0 of
            // house 1 at (-300, 400).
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
            // The loop index serves as the bonus type, so a bonus's place in its house tells its
            // kind, and tests can pick one by index. The save key equals the node name prefix,
            // such as "House0Bonus1", which keeps the keys of different bonuses apart.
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

// A wheel "RouletteWheel" under MainCanvas/UI: the spinner with six slots (four pictures and
// four texts each), a spin button with its text and a close button; and the RouletteGame over
// them with the six rewards given.
inline void AddRoulette(engine::Json& j, const engine::Json& bonuses, engine::Json extra = engine::Json::object()) {
    engine::Json* ui = Find(j, "MainCanvas/UI");
    const std::string base = "MainCanvas/UI/RouletteWheel/";
    // Puts the RectTransform ahead of the scripts passed in, which must therefore be an array,
    // even for one script or none. Json::array is used around a value that already exists, because
    // plain braces around a single JSON value may just copy it.
    auto widget = [](const std::string& name, engine::Json scripts, engine::Json pos = {0, 0}, engine::Json size = {100, 100}) {
        engine::Json rt = {{"type", "RectTransform"}, {"fields", {{"anchoredPosition", pos}, {"sizeDelta", size}}}};
        scripts.insert(scripts.begin(), rt);
        return engine::Json{{"name", name}, {"scripts", scripts}, {"children", engine::Json::array()}};
    };
    // The wheel's pictures take no pointer: the win panel's buttons lie under them in this layout.
    const engine::Json noRay = {{"type", "Image"}, {"fields", {{"raycastTarget", false}}}};
    engine::Json spinner = widget("Spinner", engine::Json::array({noRay}), {0, 0}, {700, 700});
    engine::Json slots = engine::Json::array();
    for (int i = 0; i < 6; ++i) {
        const std::string sn = "Slot" + std::to_string(i);
        engine::Json slot = widget(sn, engine::Json::array());
        engine::Json gos = engine::Json::array(), texts = engine::Json::array();
        for (int k = 0; k < 4; ++k) {
            const std::string pn = "Pic" + std::to_string(k), tn = "Txt" + std::to_string(k);
            engine::Json pic = widget(pn, engine::Json::array({noRay}));
            // Pushing copies the entry, so the text has to be in the picture before the picture
            // goes into the slot. The same holds for slot, spinner and wheel further down.
            pic["children"].push_back(widget(tn, {{{"type", "Text"}}}));
            slot["children"].push_back(pic);
            // Picture and text of one kind share the index k in the two lists.
            gos.push_back(Ref(base + "Spinner/" + sn + "/" + pn));
            texts.push_back(Ref(base + "Spinner/" + sn + "/" + pn + "/" + tn, "Text"));
        }
        slot["scripts"].push_back({{"type", "RouletteFreeSlot"}, {"fields", {{"bonusGOs", gos}, {"descriptionText", texts}}}});
        spinner["children"].push_back(slot);
        slots.push_back(Ref(base + "Spinner/" + sn, "RouletteFreeSlot"));
    }
    engine::Json spin = widget("SpinButton", {{{"type", "Image"}}, {{"type", "Button"}}}, {-380, 820}, {300, 120});
    spin["children"].push_back(widget("SpinText", {{{"type", "Text"}}}));
    engine::Json wheel = widget("RouletteWheel", engine::Json::array(), {0, 0}, {1080, 1920});
    wheel["children"] = {spinner, spin};
    (*ui)["children"].push_back(wheel);
    engine::Json fields = {{"spinnerTr", Ref(base + "Spinner")},
                           {"bonuses", bonuses},
                           {"slots", slots},
                           {"spinButton", Ref(base + "SpinButton", "Button")},
                           {"spinButtonText", Ref(base + "SpinButton/SpinText", "Text")}};
    // Applied last, so a field in extra replaces a default of the same name as well as adding new
    // ones.
    for (auto& [k, v] : extra.items()) fields[k] = v;
    AddManager(j, "RouletteGame", fields);
}

// A gift panel "GiftPanel" under MainCanvas/UI with one card per gift (highlight "Active",
// "Icon", "Effect", "Timer", "Taken"), take and take-x2 buttons and "NoMore"; and the
// TimeGiftPanel over it. Each gift entry gives bonusDescription and the interval fields.
inline void AddGifts(engine::Json& j, const engine::Json& gifts, engine::Json extra = engine::Json::object()) {
    engine::Json* ui = Find(j, "MainCanvas/UI");
    const std::string base = "MainCanvas/UI/GiftPanel/";
    auto widget = [](const std::string& name, engine::Json scripts, engine::Json pos = {0, 0}, engine::Json size = {100, 100}) {
        engine::Json rt = {{"type", "RectTransform"}, {"fields", {{"anchoredPosition", pos}, {"sizeDelta", size}}}};
        scripts.insert(scripts.begin(), rt);
        return engine::Json{{"name", name}, {"scripts", scripts}, {"children", engine::Json::array()}};
    };
    engine::Json panel = widget("GiftPanel", engine::Json::array(), {0, 0}, {1080, 1920});
    engine::Json rewards = engine::Json::array();
    for (size_t i = 0; i < gifts.size(); ++i) {
        const std::string gn = "Gift" + std::to_string(i), g = base + gn + "/";
        // The cast keeps the sum signed: the fourth card, i = 3, gets 600 - 750 = -150, which
        // would wrap round to a huge value in size_t. Cards are 200 high at steps of 250. Five fit
        // above the take buttons; a sixth, at -650, would overlap them.
        engine::Json card = widget(gn, {{{"type", "Image"}}}, {0, 600 - 250 * static_cast<int>(i)}, {800, 200});
        card["children"] = {widget("Active", {{{"type", "Image"}}}), widget("Icon", {{{"type", "Image"}}}),
                            widget("Effect", {{{"type", "Text"}}}), widget("Timer", {{{"type", "Text"}}}),
                            widget("Taken", {{{"type", "Image"}}})};
        panel["children"].push_back(card);
        // Starts from a copy of the caller's gift, so its description and interval fields stay,
        // and the widget references are written over any of the same name.
        engine::Json r = gifts[i];
        r["activeGO"] = Ref(g + "Active");
        r["icon"] = Ref(g + "Icon", "Image");
        r["effectText"] = Ref(g + "Effect", "Text");
        r["timer"] = Ref(g + "Timer", "Text");
        r["takenGO"] = Ref(g + "Taken");
        rewards.push_back(r);
    }
    panel["children"].push_back(widget("TakeButton", {{{"type", "Image"}}, {{"type", "Button"}}}, {-250, -700}, {400, 150}));
    panel["children"].push_back(widget("TakeX2Button", {{{"type", "Image"}}, {{"type", "Button"}}}, {250, -700}, {400, 150}));
    panel["children"].push_back(widget("NoMore", {{{"type", "Text"}}}));
    (*ui)["children"].push_back(panel);
    engine::Json fields = {{"rewards", rewards},
                           {"takeButton", Ref(base + "TakeButton", "Button")},
                           {"takeX2Button", Ref(base + "TakeX2Button", "Button")},
                           {"noMoreGiftsGO", Ref(base + "NoMore")}};
    // Comes after the defaults, so that extra can replace them, the rewards list included.
    for (auto& [k, v] : extra.items()) fields[k] = v;
    AddManager(j, "TimeGiftPanel", fields);
}

}  // namespace rewards_scene

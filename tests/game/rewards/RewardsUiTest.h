#pragma once
// Fixture for the reward features over the twelve-panel scene of tests/fixtures/ui: the upgrade
// buttons get their three looks, and the managers an UpgradeSystem, a BonusController and a
// ClickBoost, each added to the scene JSON before it loads.
#include <string>

#include "../ui/GameUiTest.h"
#include "RewardsScene.h"
#include "game/data/MainData.h"

class RewardsUiTest : public GameUiTest {
protected:
    static constexpr const auto& kButtons = rewards_scene::kButtons;
    static constexpr const auto& kPrefixes = rewards_scene::kPrefixes;
    static engine::Json Ref(const std::string& path, const std::string& script = "") { return rewards_scene::Ref(path, script); }
    static engine::Json& Scripts(engine::Json& j, const std::string& path) { return (*FindEntry(j, path))["scripts"]; }
    static void AddUpgradeLooks(engine::Json& j) { rewards_scene::AddUpgradeLooks(j); }
    static void AddManager(engine::Json& j, const std::string& type, engine::Json fields = engine::Json::object()) {
        rewards_scene::AddManager(j, type, std::move(fields));
    }
    static void SetMainData(engine::Json& j, const engine::Json& fields) {
        for (auto& s : Scripts(j, "Managers"))
            if (s["type"] == "MainData")
                for (auto& [k, v] : fields.items()) s["fields"][k] = v;
    }

    MainData& data() { return *MainData::Instance(); }
};

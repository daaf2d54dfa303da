// The shipped levels keep their 3D props clear of what a player reads while a mini-game waits:
// while the bot plays every level, at each frame a mini-game's hint panel is at rest, no
// prop's outline on screen may overlap the status bar or the hint's words. A prop's outline
// is the bounding rectangle of its mesh's vertices as the main camera projects them. The floor
// and the back wall are the set, not props, and the hand is the player's own (the hint's hand
// icon sits on it on purpose).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/data/MainData.h"
#include "support/PanelState.h"
#include "support/TestEngine.h"

namespace {

constexpr int W = 540, H = 960;

struct Area {
    std::string name;
    engine::Rect rect;
};

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class PropsClearOfPanelsTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }

    engine::Node* Panel(const std::string& name) const { return testing_support::MainPanel(*eng, name); }
    // Shown and its opening animation played out.
    bool AtRest(const std::string& name) const { return testing_support::PanelAtRest(Panel(name)); }

    // The screen rectangles of a panel's visible graphics (only its texts with `textsOnly`).
    std::vector<Area> Areas(const std::string& panel, bool textsOnly) const {
        std::vector<Area> out;
        Panel(panel)->Walk([&](engine::Node& n) {
            if (!n.activeInHierarchy()) return;
            for (auto* g : n.GetScripts<engine::Graphic>()) {
                if (!g->enabled() || g->renderColor().a < 0.05f) continue;
                auto* text = dynamic_cast<engine::Text*>(g);
                // A hint's words; the hand icon is a glyph drawn on the thing to tap on purpose.
                if (textsOnly && (!text || std::none_of(text->text.begin(), text->text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })))
                    continue;
                auto* rt = n.GetScript<engine::RectTransform>();
                if (!rt || !rt->hasArea()) continue;
                out.push_back({panel + "/" + n.name(), rt->screenRect()});
            }
        });
        return out;
    }

    // Each visible prop of the current level with its outline on screen.
    std::vector<Area> Props() const {
        std::vector<Area> out;
        Level* level = LevelManager::Instance() ? LevelManager::Instance()->currentLevel.get() : nullptr;
        engine::Camera* cam = engine::Camera::main();
        if (!level || !cam) return out;
        std::set<engine::Node*> set;  // the set, and the player's own hand
        for (const char* s : {"Set/Floor", "Set/Wall", "Hand"})
            if (engine::Node* n = level->node().Find(s)) set.insert(n);
        level->node().Walk([&](engine::Node& n) {
            if (!n.activeInHierarchy()) return;
            auto* r = n.GetScript<engine::MeshRenderer>();
            auto* f = n.GetScript<engine::MeshFilter>();
            engine::Mesh* mesh = f ? f->sharedMesh() : nullptr;
            if (!r || !r->enabled() || !mesh || mesh->vertices.empty()) return;
            for (engine::Node* p = &n; p; p = p->parent())
                if (set.count(p)) return;
            const engine::Mat4 toWorld = n.transform.localToWorld();
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (const engine::Vec3& v : mesh->vertices) {
                const engine::Vec3 s = cam->WorldToScreenPoint(engine::Vec3(toWorld * engine::Vec4(v, 1)));
                if (s.z <= 0) continue;  // behind the camera
                x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
            }
            if (x1 < x0) return;
            out.push_back({n.Path(), {x0, y0, x1 - x0, y1 - y0}});
        });
        return out;
    }
};

TEST_F(PropsClearOfPanelsTest, NoPropCoversTheStatusBarOrAHintInAnyLevel) {
    engine::SceneLoader::InstallProject();
    eng->SetScreenSize(W, H);
    eng->LoadScene(0);
    const int levels = 6;
    AutoPlayer* bot = AutoPlayer::Start({.levels = levels, .answer = AutoPlayer::Answer::Right, .levelsOnly = true});
    bot->output = [](const std::string&) {};

    // The hint panels, by their texts. (The question panels are not checked yet: the chooser
    // views put the couple behind the question.)
    const std::vector<std::pair<std::string, bool>> readable = {
        {"CutMinigamePanel", true},
        {"FingersMinigamePanel", true},
        {"PushMinigamePanel", true},
    };
    std::map<std::string, int> checks;  // panel -> frames checked
    std::set<std::string> problems;
    int frame = 0;
    eng->RunUntil(
        [&] {
            if (++frame % 5) return bot->done() || bot->failed();
            std::vector<Area> areas;
            for (const auto& [panel, textsOnly] : readable) {
                if (!AtRest(panel)) continue;
                ++checks[panel];
                auto a = Areas(panel, textsOnly);
                areas.insert(areas.end(), a.begin(), a.end());
            }
            if (areas.empty()) return bot->done() || bot->failed();
            auto bar = Areas("PlayerStatusPanel", false);
            areas.insert(areas.end(), bar.begin(), bar.end());
            const int level = MainData::Instance()->currentLevel + 1;
            for (const Area& prop : Props())
                for (const Area& a : areas)
                    if (Overlap(prop.rect, a.rect)) problems.insert("level " + std::to_string(level) + ": " + prop.name + " covers " + a.name);
            return bot->done() || bot->failed();
        },
        60 * 60 * 30);
    ASSERT_TRUE(bot->done()) << bot->failure();
    for (const auto& [panel, textsOnly] : readable) EXPECT_GT(checks[panel], 0) << panel << " was never seen at rest";
    EXPECT_TRUE(problems.empty()) << [&] {
        std::string all;
        for (const auto& p : problems) all += p + "\n";
        return all;
    }();
}

}  // namespace

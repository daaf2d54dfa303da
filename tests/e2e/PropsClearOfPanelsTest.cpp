// The shipped levels keep their 3D props clear of what a player reads: while the bot plays
// every level (each one first answered wrong, then right), no prop's outline on screen may
// overlap the status bar, a mini-game hint's words or a question panel (card and buttons) at a
// view: a frame where the panel is at rest and the camera has arrived at the mini-game's view.
// The status bar is checked at the endings' views too: all through the happy ending (its pose
// and drift) and at the fail view once the camera got there or the lose panel is up. A prop's outline is the bounding
// rectangle of its mesh's vertices as the main camera projects them. The floor and the back
// wall are the set, not props, and the hand is the player's own (the hint's hand icon sits on
// it on purpose).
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
#include "game/flow/EditorDatabase.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/MiniGamesController.h"
#include "game/data/MainData.h"
#include "game/fx/CameraMover.h"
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
        const engine::Mat4 viewProjection = cam->viewProjection();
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
            // Camera::WorldToScreenPoint with the matrices made once per mesh.
            const engine::Mat4 toClip = viewProjection * n.transform.localToWorld();
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (const engine::Vec3& v : mesh->vertices) {
                const engine::Vec4 c = toClip * engine::Vec4(v, 1);
                if (c.w <= 0) continue;  // behind the camera
                const float x = (c.x / c.w + 1) * 0.5f * W, y = (c.y / c.w + 1) * 0.5f * H;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
            if (x1 < x0) return;
            out.push_back({n.Path(), {x0, y0, x1 - x0, y1 - y0}});
        });
        return out;
    }
};

TEST_F(PropsClearOfPanelsTest, NoPropCoversTheStatusBarAHintOrAQuestionInAnyLevel) {
    engine::SceneLoader::InstallProject();
    eng->SetScreenSize(W, H);
    eng->LoadScene(0);
    // Every level the catalogue lists, so a new level is held to this the moment it is added.
    ASSERT_NE(EditorDatabase::Instance(), nullptr);
    const int levels = static_cast<int>(EditorDatabase::Instance()->levelDatas.size());
    ASSERT_GE(levels, 6);
    // Each level twice: a wrong answer (the fail view), then the right one (the happy ending).
    AutoPlayer* bot = AutoPlayer::Start({.levels = 2 * levels, .answer = AutoPlayer::Answer::Wrong, .levelsOnly = true});
    std::vector<std::string> endings;
    bot->output = [&](const std::string& line) {
        endings.push_back(line);
        bot->settings.answer = line.find(": sad") != std::string::npos ? AutoPlayer::Answer::Right : AutoPlayer::Answer::Wrong;
    };

    // The hint panels by their words; the question panels whole.
    const std::vector<std::pair<std::string, bool>> readable = {
        {"CutMinigamePanel", true},
        {"FingersMinigamePanel", true},
        {"PushMinigamePanel", true},
        {"MarriageChooserMinigamePanel", false},
        {"PregnancyChooserMinigamePanel", false},
    };
    std::map<std::string, int> checks;  // panel or ending -> frames checked
    std::set<std::string> problems;
    std::set<std::string> before;  // what was up in the last frame
    int frame = 0;
    eng->RunUntil(
        [&] {
            ++frame;
            // What is on view now: panels at rest with the camera at their view, and endings.
            std::set<std::string> up;
            Level* level = LevelManager::Instance() ? LevelManager::Instance()->currentLevel.get() : nullptr;
            MiniGamesController* games = level ? level->miniGamesController.get() : nullptr;
            if (games && AutoPlayer::CameraArrived())
                for (const auto& [panel, textsOnly] : readable)
                    if (AtRest(panel)) up.insert(panel);
            // The endings: the fail view once the camera is there (or the lose panel is up, with
            // the glide as good as done); the happy ending's pose and drift all through.
            const bool ending = games && games->currentMinigameIndex >= static_cast<int>(games->minigames.size());
            if (ending && !level->IsHappyEnd() && (AutoPlayer::CameraArrived() || AtRest("LevelLosePanel"))) up.insert("the fail view");
            if (ending && level->IsHappyEnd()) up.insert("the happy ending");
            // Every 5th frame, and the first frame of each view (a question is up only until
            // the bot answers).
            const bool sample = !up.empty() && (frame % 5 == 0 || !std::includes(before.begin(), before.end(), up.begin(), up.end()));
            before = up;
            if (!sample) return bot->done() || bot->failed();
            std::vector<Area> areas = Areas("PlayerStatusPanel", false);
            for (const std::string& what : up) {
                ++checks[what];
                for (const auto& [panel, textsOnly] : readable) {
                    if (panel != what) continue;
                    auto a = Areas(panel, textsOnly);
                    areas.insert(areas.end(), a.begin(), a.end());
                }
            }
            const int number = MainData::Instance()->currentLevel + 1;
            std::string where;
            for (const std::string& what : up) where += (where.empty() ? "" : ", ") + what;
            for (const Area& prop : Props())
                for (const Area& a : areas)
                    if (Overlap(prop.rect, a.rect))
                    {
                        if (getenv("DBG") && problems.insert("level " + std::to_string(number) + " (" + where + "): " + prop.name + " covers " + a.name).second) {
                            auto* m = CameraMover::Instance(); auto p = m->transform().position();
                            fprintf(stderr, "DBG f%d L%d %s %s/%s cam %.3f %.3f %.3f target %s ends %zu\n", frame, number, where.c_str(), prop.name.c_str(), a.name.c_str(), p.x, p.y, p.z, m->currentTarget ? m->currentTarget->Path().c_str() : "-", endings.size());
                        }
                        problems.insert("level " + std::to_string(number) + " (" + where + "): " + prop.name + " covers " + a.name);
                    }
            return bot->done() || bot->failed();
        },
        60 * 60 * 60);
    ASSERT_TRUE(bot->done()) << bot->failure();
    ASSERT_EQ(endings.size(), 2u * levels);
    for (int i = 0; i < 2 * levels; ++i)
        EXPECT_EQ(endings[static_cast<size_t>(i)].substr(0, endings[static_cast<size_t>(i)].find(',')),
                  "level " + std::to_string(i / 2 + 1) + (i % 2 ? ": happy" : ": sad"));
    for (const auto& [panel, textsOnly] : readable) EXPECT_GT(checks[panel], 0) << panel << " was never seen at rest at its view";
    EXPECT_EQ(checks.count("the fail view"), 1u) << "no fail view seen";
    EXPECT_EQ(checks.count("the happy ending"), 1u) << "no happy ending seen";
    EXPECT_TRUE(problems.empty()) << [&] {
        std::string all;
        for (const auto& p : problems) all += p + "\n";
        return all;
    }();
}

}  // namespace

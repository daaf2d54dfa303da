#pragma once
// Fixture for the game's UI tests: content from tests/fixtures/ui, a canvas to put widgets on,
// and the twelve-panel scene (scenes/main.json, written by tests/fixtures/ui/make_panels.py),
// optionally edited as JSON before it loads. Clicks are injected pointer presses and releases.
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/TestEngine.h"

class GameUiTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("tests/fixtures/ui"); }

    static constexpr const char* kPanelScene = "scenes/main.json";

    engine::AnimatorController* Controller(const std::string& path) {
        return engine::AssetDatabase::Current().Load<engine::AnimatorController>(path);
    }

    // The panel scene, loaded as scene 0 the way the program loads it (one tree, then the
    // scripts' creation), after `edit` has changed its JSON.
    void LoadPanels(const std::function<void(engine::Json&)>& edit = {}) {
        engine::Json j = engine::AssetDatabase::ReadJson(kPanelScene);
        if (edit) edit(j);
        eng->sceneCount = 1;
        eng->sceneBuilder = [j](int) {
            auto roots = engine::SceneLoader::LoadRoots(j["roots"], kPanelScene, "/roots");
            auto s = std::make_unique<engine::Scene>(j.value("name", std::string("Panels")), 0);
            for (auto& r : roots) s->AddRoot(std::move(r));
            return s;
        };
        eng->LoadScene(0);
    }

    // The JSON entry of the node at a slash path of names from a root ("MainCanvas/UI/X").
    static engine::Json* FindEntry(engine::Json& scene, const std::string& path) {
        engine::Json* list = &scene["roots"];
        engine::Json* found = nullptr;
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            found = nullptr;
            for (auto& n : *list)
                if (n.value("name", std::string()) == part) found = &n;
            if (!found) return nullptr;
            if (end == std::string::npos) break;
            if (!found->contains("children")) return nullptr;
            list = &(*found)["children"];
            start = end + 1;
        }
        return found;
    }
    static bool RemoveEntry(engine::Json& scene, const std::string& path) {
        size_t slash = path.rfind('/');
        engine::Json* parent = slash == std::string::npos ? nullptr : FindEntry(scene, path.substr(0, slash));
        engine::Json& list = parent ? (*parent)["children"] : scene["roots"];
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].value("name", std::string()) == name) {
                list.erase(i);
                return true;
            }
        return false;
    }
    static std::string PanelPath(const std::string& panel) { return "MainCanvas/UI/" + panel; }
    static std::string ElementPath(const std::string& panel, const std::string& node) { return PanelPath(panel) + "/Content/" + node; }

    // A screen-space canvas (reference 1080 x 1920 on the 1080 x 1920 test screen: scale 1).
    engine::Node* MakeCanvas(const std::string& name = "TestCanvas") {
        engine::Node* n = AddNode(name);
        n->AddScript<engine::Canvas>();
        return n;
    }
    // A widget node of size `size` centred at `pos` (canvas units from the centre).
    engine::Node* AddWidgetNode(engine::Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size = {200, 100}) {
        engine::Node* n = parent->CreateChild(name);
        auto* rt = n->AddScript<engine::RectTransform>();
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        return n;
    }
    engine::Button* AddButton(engine::Node* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size = {200, 100}) {
        engine::Node* n = AddWidgetNode(parent, name, pos, size);
        n->AddScript<engine::Image>();
        return n->AddScript<engine::Button>();
    }

    // Screen centre of a widget's rectangle.
    static engine::Vec2 Center(engine::Node& n) {
        auto* rt = n.GetScript<engine::RectTransform>();
        engine::Rect r = rt->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    static engine::Vec2 Center(engine::Script& s) { return Center(s.node()); }

    // A press in one frame and the release in the next, at the widget's centre.
    void Click(engine::Node& n) { Tap(Center(n)); }
    void Click(engine::Script& s) { Tap(Center(s)); }
};

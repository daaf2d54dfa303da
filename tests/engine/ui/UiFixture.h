/*
 * The helpers build on each other: a button is an image node with one more script, and an image is
 * a rectangle node with one more. A test gets the last script added and reaches the others through
 * its node. The probe turns calls into text in the order they arrive, so a test can compare
 * operation, argument and sequence at once.
 */
#pragma once
// A canvas built by hand in a fresh engine, plus a probe script whose operations content binds.
#include <string>
#include <vector>

#include "engine/content/ScriptType.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/TestEngine.h"

class UiProbe : public engine::Script {
    ENGINE_SCRIPT(UiProbe)
public:
    std::vector<std::string> calls;
    void Tapped() { calls.push_back("Tapped"); }
    void Take(bool x3) { calls.push_back(x3 ? "Take(true)" : "Take(false)"); }
    void Level(int n) { calls.push_back("Level(" + std::to_string(n) + ")"); }
    // Logged as a percentage with the fraction cut off, not rounded: 0.5 gives Volume(50).
    void Volume(float v) { calls.push_back("Volume(" + std::to_string(static_cast<int>(v * 100)) + ")"); }
    void Place(engine::Vec3 p) { calls.push_back(fmt::format("Place({},{},{})", p.x, p.y, p.z)); }
    static void Describe(engine::TypeBuilder<UiProbe>& t) {
        t.Op("Tapped", &UiProbe::Tapped);
        t.Op("Take", &UiProbe::Take);
        t.Op("Level", &UiProbe::Level);
        t.Op("Volume", &UiProbe::Volume);
        t.Op("Place", &UiProbe::Place);
    }
};

class UiTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the canvas node is added to the engine it prepares.
        EngineTest::SetUp();
        canvasNode = AddNode("MainCanvas");
        canvas = canvasNode->AddScript<engine::Canvas>();
    }

    // A rectangle node: anchors at `anchor`, pivot centre, at `pos` with `size` (canvas units).
    engine::RectTransform* AddRect(const std::string& name, engine::Node* parent, engine::Vec2 pos, engine::Vec2 size,
                                   engine::Vec2 anchor = {0.5f, 0.5f}) {
        // A null parent places the node directly under the canvas.
        engine::Node* n = AddNode(name, parent ? parent : canvasNode);
        auto* rt = n->AddScript<engine::RectTransform>();
        // Both anchors sit on the same point, so the size delta is the rectangle's own size and
        // does not stretch with the parent.
        rt->SetAnchorMin(anchor);
        rt->SetAnchorMax(anchor);
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        return rt;
    }
    engine::Image* AddImage(const std::string& name, engine::Node* parent, engine::Vec2 pos, engine::Vec2 size) {
        auto* rt = AddRect(name, parent, pos, size);
        return rt->node().AddScript<engine::Image>();
    }
    engine::Button* AddButton(const std::string& name, engine::Node* parent, engine::Vec2 pos, engine::Vec2 size) {
        auto* img = AddImage(name, parent, pos, size);
        return img->node().AddScript<engine::Button>();
    }
    // Canvas point (reference 1080 x 1920 at scale 1) to screen pixels.
    engine::Vec2 Screen(engine::Vec2 canvasPoint) { return canvasPoint * canvas->scaleFactor(); }
    // Half of the 1080 x 1920 reference, in canvas units; it goes through Screen to become pixels.
    engine::Vec2 Centre() { return {540, 960}; }

    engine::Node* canvasNode = nullptr;
    engine::Canvas* canvas = nullptr;
};

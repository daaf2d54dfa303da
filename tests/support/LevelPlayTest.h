#pragma once
// Base of the fixtures that play a whole level through injected pointer input: access to the
// current level and the main camera, and pointer helpers. A fixture names the scene it loads
// and its free screen point (one no widget covers) with kFreePoint.
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "support/TestEngine.h"

namespace testing_support {

class LevelPlayTest : public EngineTest {
protected:
    Level* level() const {
        LevelManager* lm = LevelManager::Instance();
        return lm ? lm->currentLevel.get() : nullptr;
    }
    // A node of the current level by path below its root.
    engine::Node* L(const std::string& path) const {
        Level* l = level();
        return l ? l->node().Find(path) : nullptr;
    }
    engine::Node* Camera() const { return engine::Camera::main() ? &engine::Camera::main()->node() : nullptr; }
    engine::Vec3 CamPos() const { return Camera()->transform.position(); }

    static engine::Vec2 Center(engine::Script& s) {
        engine::Rect r = s.node().GetScript<engine::RectTransform>()->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void Click(engine::Script& s) { Tap(Center(s)); }
    void PressAt(engine::Vec2 p) {
        engine::Input::InjectPointerDown(p);
        Frames(1);
    }
    void ReleaseAt(engine::Vec2 p) {
        engine::Input::InjectPointerUp(p);
        Frames(1);
    }
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 1200) { return eng->RunUntil(pred, maxFrames); }
};

}  // namespace testing_support

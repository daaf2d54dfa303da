#pragma once
// While the settings store cannot save (a full disk, a folder that went away, a save folder that
// could not be used from the start or is read-only), one line on top of every screen tells the
// player that progress is not being kept; it goes away as soon as a commit succeeds again. The
// store keeps the unsaved values in memory and tries again (each frame, or every few seconds
// when it has no file).
#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace engine {

class Node;

class SaveNotice : public System {
public:
    static constexpr const char* kNodeName = "SaveNotice";
    static constexpr const char* kText = "Progress is not being saved: the save folder cannot be written. Retrying...";

    explicit SaveNotice(Engine& engine) : engine_(engine) {}
    void RunPhase(Phase p) override;

private:
    void Show();
    Engine& engine_;
    Ref<Node> notice_;
};

}  // namespace engine

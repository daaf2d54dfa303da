#pragma once
// A script that clips write to and call: a float the clip drives and a journal of the
// operations its events called.
#include <string>
#include <vector>

#include "engine/content/ScriptType.h"

class AnimTestTarget : public engine::Script {
    ENGINE_SCRIPT(AnimTestTarget)
public:
    float t = 0;
    int count = 0;
    bool flag = false;
    std::string label;
    std::vector<std::string> journal;

    void Complete() { journal.push_back("Complete"); }
    // Record can also throw or switch the node's animator state, to test what handlers may do.
    std::string throwOn, switchOn, switchTo;
    void Record(const std::string& what);
    void HitFinger(int finger) { journal.push_back("HitFinger " + std::to_string(finger)); }

    static void Describe(engine::TypeBuilder<AnimTestTarget>& b) {
        b.Field("t", &AnimTestTarget::t).Field("count", &AnimTestTarget::count).Field("flag", &AnimTestTarget::flag);
        b.Field("label", &AnimTestTarget::label);
        b.Op("Complete", &AnimTestTarget::Complete).Op("Record", &AnimTestTarget::Record).Op("HitFinger", &AnimTestTarget::HitFinger);
    }
};

#pragma once
// A name reference to an animation controller.
#include "engine/anim/Animator.h"
#include "tools/authoring/NameRecordOf.h"

class AnimatorString : public NameRecordOf<engine::Animator> {
public:
    const char* RecordType() const override { return "AnimatorString"; }

    static void DescribeStruct(engine::StructBuilder<AnimatorString>& b) { DescribeRecord(b, "Value"); }
};

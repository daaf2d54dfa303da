#pragma once
// A controller asset (JSON kind "controller"): parameters, states playing clips, and
// transitions between them. Animators share it; their run-time values live in the Animator.
//
//   { "kind": "controller",
//     "parameters": [ { "name": "IsShow", "type": "bool", "default": false },
//                     { "name": "Speed", "type": "float", "default": 1 },
//                     { "name": "Count", "type": "int" },
//                     { "name": "Finger_1", "type": "trigger" } ],
//     "states": [ { "name": "Idle", "clip": "clips/idle.json" },
//                 { "name": "Cut", "clip": "clips/cut.json", "speed": 1, "speedParameter": "Speed", "loop": false } ],
//     "defaultState": "Idle",
//     "transitions": [
//       { "from": "Idle", "to": "Cut", "conditions": [ { "param": "IsShow", "equals": true } ], "duration": 0.25 },
//       { "from": "any", "to": "Idle", "conditions": [ { "param": "Finger_1" } ] },
//       { "from": "Cut", "to": "Idle", "exitTime": 1, "duration": 0 } ] }
//
// Conditions: bool {"equals": true|false}; float {"greater": x} or {"less": x}; int {"equals": n},
// {"notEquals": n}, {"greater": n} or {"less": n}; a trigger names only its parameter.
// "exitTime" is normalised (1 = the clip's end) and turns "hasExitTime" on unless it says false.
// "duration" is the cross-fade in seconds; "offset" the normalised start time of the target.
// Transitions are tried in file order, those from "any" first; a state without a clip lasts 1 s.
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/content/Asset.h"
#include "engine/core/Ref.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEquals, Trigger };

struct AnimatorCondition {
    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;  // ints are compared as ints
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                // normalised
    float duration = 0;                // seconds
    float offset = 0;                  // normalised start time in the target
    bool canTransitionToSelf = false;  // "any" transitions only
};

struct AnimatorState {
    std::string name;
    Ref<AnimationClip> clip;  // may be empty
    float speed = 1;
    int speedParameter = -1;   // a float parameter multiplying the speed
    std::optional<bool> loop;  // overrides the clip's loop flag
    bool Loops() const;
    // Seconds; 1 for a state without a clip.
    float Length() const;
};

class AnimatorController : public Asset {
public:
    const char* AssetKind() const override { return "controller"; }

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // "any" transitions first, then in file order
    int defaultState = 0;

    int FindState(const std::string& name) const;
    int FindParameter(const std::string& name) const;

    // Throws ContentFieldError naming the JSON path ("/transitions/2/conditions/0/param: ...").
    static std::unique_ptr<AnimatorController> FromJson(const Json& j, LoadContext& ctx);
    static const char* TypeName(AnimatorParameterType t);
};

}  // namespace engine

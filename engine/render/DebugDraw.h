#pragma once
// Editor drawing: lines with a colour and a lifetime, drawn over the 3D picture by every camera
// (no depth test), while the inspector is open or the drawing class's debug switch is on.
// Lifetimes are game time: a line of `seconds` added at time t shows in each frame whose time is
// at most t + seconds, so 0 means this frame only. Without a GL context nothing is drawn and
// lines still expire.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct DebugLine {
    Vec3 from, to;
    Color color;
    double until;  // last game time at which it shows
};

class DebugDraw {
public:
    // Whether a class's editor drawing shows now: the inspector is open or `--debug CLASS`
    // (or the inspector's switch) turned its debug switch on. Callers skip the work otherwise.
    static bool Visible(const std::string& className);
    static void SetInspectorOpen(bool open);
    static bool inspectorOpen();

    static void Line(Vec3 from, Vec3 to, Color color, float seconds = 0);
    // The lines that show at game time `now`; expired ones are dropped.
    static const std::vector<DebugLine>& Live(double now);
    static void Clear();
};

}  // namespace engine

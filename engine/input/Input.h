#pragma once
// The pointer as scripts see it in one frame. The window, the headless driver and tests
// all feed it through the same injection calls; the frame loop latches it in step 2.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PointerEventKind { Down, Up, Move };

struct PointerEvent {
    PointerEventKind kind;
    Vec2 position;  // pixels, origin bottom-left
};

class Input {
public:
    // Primary pointer (mouse button 0 or the first touch). Other buttons are never pressed.
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static bool GetMouseButton(int button = 0);
    static Vec2 mousePosition();
    // Where this frame's press happened (the position at the press, even if the pointer moved after).
    static Vec2 pressPosition();
    static Vec2 releasePosition();
    static int touchCount();

    static void InjectPointerDown(Vec2 position);
    static void InjectPointerUp(Vec2 position);
    static void InjectPointerMove(Vec2 position);
    // Press and release in two consecutive frames is what a tap needs; this queues the press only.
    static void Latch();  // called by InputSystem in step 2 of the frame
    static void Reset();

private:
    static std::vector<PointerEvent>& Pending();
};

}  // namespace engine

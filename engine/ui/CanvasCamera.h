#pragma once
// What a camera-mode canvas needs of the camera that draws it: the camera's node and the
// height of its view at a distance. The render layer's Camera is one; the UI layer never
// sees more of it, so ui stays below render.
#include "engine/core/Script.h"

namespace engine {

class CanvasCamera : public Script {
public:
    // World units covered by the view's height at `distance` in front of the camera.
    virtual float ViewHeightAt(float distance) const = 0;
};

}  // namespace engine

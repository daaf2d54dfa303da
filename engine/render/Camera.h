#pragma once
// A camera script: perspective or orthographic projection of its node's view.
// It looks along its node's +Z (see Math.h). Screen points are pixels, origin bottom-left,
// z = distance along the view axis.
#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/core/Script.h"
#include "engine/ui/CanvasCamera.h"

namespace engine {

class RenderTexture;

class Camera : public CanvasCamera {
    ENGINE_SCRIPT(Camera)
public:
    bool orthographic = false;
    float fieldOfView = 60;      // vertical, degrees
    float orthographicSize = 5;  // half the view height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    bool clearColor = true;            // false: keep what is there (depth only)
    int depth = 0;                     // draw order among cameras, lower first
    int cullingMask = -1;              // layers drawn, one bit per layer
    Ref<RenderTexture> targetTexture;  // none: the screen (window or offscreen target)

    // The first enabled camera on an active node tagged "MainCamera"; null when there is none.
    static Camera* main();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;  // OpenGL clip space
    Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    float ViewHeightAt(float distance) const override;

    Ray ScreenPointToRay(Vec2 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;  // screen.z = distance from the camera along its view axis

    static void Describe(TypeBuilder<Camera>& t);
};

}  // namespace engine

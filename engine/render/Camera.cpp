/*
 * Turns a node's pose and the projection fields into matrices, and converts between screen pixels
 * and world positions. Nothing is cached: each call reads the current fields, transform and target
 * size, so a change shows in the next call. The pixel size feeds the aspect ratio, which feeds the
 * projection, and the conversions build on both. The node looks along +Z while the matrices follow
 * OpenGL's -Z, so the sign of z changes in viewMatrix and is turned back where a distance is
 * returned.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/RenderTexture.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Camera)

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("orthographic", &Camera::orthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearColor", &Camera::clearColor)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("targetTexture", &Camera::targetTexture);
}

Camera* Camera::main() {
    for (Node* n : Engine::Current().FindNodesWithTag("MainCamera"))
        for (Camera* c : n->GetScripts<Camera>())
            if (c->enabled() && n->activeInHierarchy()) return c;
    return nullptr;
}

// A target texture takes precedence over the engine's screen size, so screen points for such a
// camera are pixels of the texture.
int Camera::pixelWidth() const {
    if (RenderTexture* rt = targetTexture.get()) return RenderTextureWidth(*rt);
    return Engine::Current().screenWidth();
}
int Camera::pixelHeight() const {
    if (RenderTexture* rt = targetTexture.get()) return RenderTextureHeight(*rt);
    return Engine::Current().screenHeight();
}
float Camera::aspect() const {
    int h = pixelHeight();
    // A target without height gives a square aspect instead of a division by zero.
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    // World to camera space, with the camera looking down -Z as OpenGL expects: flip Z.
    Mat4 rigid = glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    // The inverse brings the point into the node's frame, then z is negated: a point 5 units ahead
    // ends at z = -5. The order matters, as the flip belongs to camera space.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(rigid);
}

float Camera::ViewHeightAt(float distance) const {
    // A 60 degree view at distance 10 is 2 * 10 * tan(30°), about 11.5 units high; an orthographic
    // view ignores the distance.
    return orthographic ? 2 * orthographicSize : 2 * distance * std::tan(glm::radians(fieldOfView) * 0.5f);
}

Mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect();
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(Vec2 s) const {
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    // Pixels to the -1..1 range: x = 480 on a 1920 wide target gives -0.5.
    Vec2 ndc{2.0f * s.x / w - 1.0f, 2.0f * s.y / h - 1.0f};
    Mat4 inv = glm::inverse(viewProjection());
    // The same pixel is taken back to the world on the near (-1) and far (1) planes; the ray
    // starts on the near plane, not at the camera's position.
    Vec4 nearP = inv * Vec4(ndc, -1, 1);
    Vec4 farP = inv * Vec4(ndc, 1, 1);
    Vec3 a = Vec3(nearP) / nearP.w, b = Vec3(farP) / farP.w;
    Ray r;
    r.origin = a;
    r.direction = glm::normalize(b - a);
    return r;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec4 clip = viewProjection() * Vec4(world, 1);
    // In perspective w is 0 for a point level with the camera, so a tiny value stands in to avoid
    // dividing by zero.
    Vec3 ndc = Vec3(clip) / (clip.w == 0 ? 1e-6f : clip.w);
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    Vec3 local = Vec3(viewMatrix() * Vec4(world, 1));
    // View space has negative z ahead of the camera; negating it gives the positive distance that
    // ScreenToWorldPoint takes as z.
    return {(ndc.x + 1) * 0.5f * w, (ndc.y + 1) * 0.5f * h, -local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    Vec2 ndc{2.0f * s.x / w - 1.0f, 2.0f * s.y / h - 1.0f};
    Vec3 camLocal;
    if (orthographic) {
        camLocal = {ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, s.z};
    } else {
        float th = std::tan(glm::radians(fieldOfView) * 0.5f);
        // The visible half extents grow with distance, so x and y scale with s.z; the orthographic
        // branch leaves it out.
        camLocal = {ndc.x * th * aspect() * s.z, ndc.y * th * s.z, s.z};
    }
    // camLocal is in the node's frame (+Z forward).
    Mat4 rigid = glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return Vec3(rigid * Vec4(camLocal, 1));
}

}  // namespace engine

/*
 * Exposes a light's colour and intensity to content, and puts the class-wide ambient colour back
 * to its default when the reset hooks run.
 */
#include "engine/render/Light.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Node.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(Light)

Color Light::ambient{0.4f, 0.4f, 0.45f, 1};
ENGINE_ON_RESET({ Light::ambient = Color(0.4f, 0.4f, 0.45f, 1); });

void Light::Describe(TypeBuilder<Light>& t) { t.Field("color", &Light::color).Field("intensity", &Light::intensity); }

Vec3 Light::direction() const { return glm::normalize(transform().forward()); }

}  // namespace engine

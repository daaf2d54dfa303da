/*
 * Holds the built-in shader table, the lookups into it by name and the GLSL text of the passes. A
 * name leads through Find or Get to an entry, and the entry's pass then picks a vertex and a
 * fragment source. Entries with the same pass share those sources and differ in the transparent
 * flag and the properties they list.
 */
#include "engine/render/Shader.h"
#include "engine/content/ContentFieldError.h"

#include "engine/core/TypeInfo.h"

namespace engine {

const std::vector<Shader>& Shader::All() {
    // Built on the first call and unchanged afterwards, so the pointers and references that Find
    // and Get hand out hold until the program ends.
    static const std::vector<Shader> all = {
        {"Standard", ShaderPass::Lit, false, {"_OverrideWhite"}},
        {"Transparent", ShaderPass::Lit, true, {"_OverrideWhite"}},
        {"Unlit", ShaderPass::Unlit, false, {"_OverrideWhite"}},
        {"Unlit/Transparent", ShaderPass::Unlit, true, {"_OverrideWhite"}},
        {"Sprite", ShaderPass::Quads, true, {"_OverrideWhite"}},
        {"UI", ShaderPass::Quads, true, {"_OverrideWhite", "_StencilComp", "_Stencil"}},
        {"UI/Gradient",
         ShaderPass::Quads,
         true,
         {"_OverrideWhite", "_StencilComp", "_Stencil", "_BottomLeftColor", "_BottomRightColor", "_TopLeftColor", "_TopRightColor"}},
        {"Particles", ShaderPass::Quads, true, {"_OverrideWhite"}},
    };
    return all;
}

const Shader* Shader::Find(const std::string& name) {
    for (auto& s : All())
        if (s.name == name) return &s;
    return nullptr;
}

const Shader& Shader::Get(const std::string& name) {
    if (const Shader* s = Find(name)) return *s;
    // The list of names is put together only after the lookup has failed, as "Standard,
    // Transparent, Unlit" and so on.
    std::string known;
    for (auto& s : All()) known += (known.empty() ? "" : ", ") + s.name;
    throw ContentFieldError("unknown shader '" + name + "' (known: " + known + ")");
}

// The sources carry no #version line: the device puts the version and precision lines of its
// target (desktop GL 3.3 core, WebGL 2) in front.

// Meshes: one directional light and ambient; "_OverrideWhite" pulls the colour to white (hit flashes).
static const char* kMeshVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat3 uNormalMat;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// Interpolation can shorten vNormal, so it is normalized again per pixel. With uLightDir (0, -1,
// 0) an upward normal gives nd = 1; a downward one gives -1, cut to 0, which leaves ambient alone.
static const char* kLitFs = R"(in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uLightDir;     // direction the light travels, world space
uniform vec3 uLightColor;   // colour x intensity
uniform vec3 uAmbient;
uniform float uOverrideWhite;
out vec4 oColor;
void main() {
    vec4 base = uColor * texture(uMainTex, vUv);
    float nd = max(dot(normalize(vNormal), -uLightDir), 0.0);
    vec3 c = base.rgb * (uAmbient + uLightColor * nd);
    oColor = vec4(mix(c, vec3(1.0), uOverrideWhite), base.a);
}
)";

static const char* kUnlitFs = R"(in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform float uOverrideWhite;
out vec4 oColor;
void main() {
    vec4 base = uColor * texture(uMainTex, vUv);
    oColor = vec4(mix(base.rgb, vec3(1.0), uOverrideWhite), base.a);
}
)";

// Locations 1 and 2 carry uv and colour here but normal and uv in kMeshVs, so a vertex layout set
// up for one doesn't fit the other.
static const char* kQuadVs = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// The alpha tested is vertex alpha times texel alpha, so a quad tinted to alpha 0 marks no stencil
// either. The bound lies just above 1/255 (0.0039).
static const char* kQuadFs = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform float uOverrideWhite;
out vec4 oColor;
void main() {
    vec4 c = vColor * texture(uMainTex, vUv);
    // Transparent texels neither colour nor mark the stencil: masks take the sprite's shape.
    if (c.a < 0.004) discard;
    oColor = vec4(mix(c.rgb, vec3(1.0), uOverrideWhite), c.a);
}
)";

const char* Shader::VertexSource(ShaderPass p) { return p == ShaderPass::Quads ? kQuadVs : kMeshVs; }
const char* Shader::FragmentSource(ShaderPass p) {
    switch (p) {
        case ShaderPass::Lit:
            return kLitFs;
        case ShaderPass::Unlit:
            return kUnlitFs;
        case ShaderPass::Quads:
            return kQuadFs;
    }
    // Reached only by a value outside the enumerators.
    return kUnlitFs;
}

}  // namespace engine

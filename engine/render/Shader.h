#pragma once
// A shader by name. The built-in set covers what content asks for; materials name one.
// The GL program behind a shader is built by GlDevice the first time it is drawn.
#include <string>
#include <vector>

namespace engine {

enum class ShaderPass {
    Lit,    // meshes: directional light + ambient
    Unlit,  // meshes: colour x texture
    Quads,  // batched quads with vertex colours (UI, sprites, particles, text)
};

class Shader {
public:
    std::string name;
    ShaderPass pass = ShaderPass::Lit;
    bool transparent = false;             // drawn after the opaque meshes, blended, back to front
    std::vector<std::string> properties;  // what the shader reads besides "_Color" and "_MainTex"

    // Null when no shader has that name.
    static const Shader* Find(const std::string& name);
    // Throws ContentFieldError naming the unknown shader.
    static const Shader& Get(const std::string& name);
    static const Shader& Standard() { return Get("Standard"); }
    static const std::vector<Shader>& All();

    // GLSL sources of a pass (OpenGL 3.3 core).
    static const char* VertexSource(ShaderPass p);
    static const char* FragmentSource(ShaderPass p);
};

}  // namespace engine

#pragma once
// A shader with its values: a colour, a main texture and named float, int and colour
// properties. Shared by every renderer that uses it, so a change shows on all of them
// (Renderer::material() makes a per-renderer copy). Content:
//   {"kind": "material", "shader": "Standard", "color": [1, 0, 0, 1], "mainTexture": {"asset": "t.png"} (or a render texture),
//    "floats": {"_OverrideWhite": 0}, "ints": {"_StencilComp": 8}, "colors": {"_TopLeftColor": "#ff0000"},
//    "renderQueue": 2000}
#include <map>
#include <string>

#include "engine/content/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

class Material : public Asset {
public:
    explicit Material(const Shader& shader = Shader::Standard());
    explicit Material(const std::string& shaderName);  // throws ContentFieldError for an unknown name
    // "new material from material": same shader and values, its own identity.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    const char* AssetKind() const override { return "material"; }

    const Shader& shader() const { return *shader_; }
    void SetShader(const Shader& s) { shader_ = &s; }

    Color color{1, 1, 1, 1};   // "_Color"
    Ref<Texture> mainTexture;  // "_MainTex"; none: renderTexture, else white
    // A camera's live picture as the main texture, drawn while mainTexture is none. Content
    // gives it as "mainTexture" naming a render texture asset.
    Ref<RenderTexture> renderTexture;
    int renderQueue = -1;      // -1: from the shader (2000 opaque, 3000 transparent)
    bool transparent() const { return renderQueue >= 0 ? renderQueue >= 2500 : shader_->transparent; }

    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const;
    void SetInt(const std::string& name, int v) { ints_[name] = v; }
    int GetInt(const std::string& name) const;
    void SetColor(const std::string& name, Color c);
    Color GetColor(const std::string& name) const;
    void SetTexture(const std::string& name, Texture* t);
    Texture* GetTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, int>& ints() const { return ints_; }
    const std::map<std::string, Color>& colors() const { return colors_; }

private:
    const Shader* shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<std::string, Color> colors_;
    std::map<std::string, Ref<Texture>> textures_;
};

}  // namespace engine

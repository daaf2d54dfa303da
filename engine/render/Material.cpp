/*
 * Builds materials from JSON and stores their named values. The loader rejects unknown keys,
 * creates the material from its shader, then fills in the other fields, reporting a bad value
 * under its JSON path. The colour and texture accessors send "_Color" and "_MainTex" to the public
 * members, so their maps hold no second copy that could disagree. Reading a value that was not set
 * gives a neutral default, not an error.
 */
#include "engine/render/Material.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/FieldTraits.h"

namespace engine {

namespace {
// Puts the JSON path in front of a content field error, so a bad entry reads "/floats/_Cutoff:
// ...". Other exception types pass through unchanged.
template <typename F>
void At(const std::string& where, F&& f) {
    try {
        f();
    } catch (const ContentFieldError& e) { throw ContentFieldError(where + ": " + e.what()); }
}

AssetKindRegistration materialKind("material", [](const std::string&, const Json* json, LoadContext& ctx) -> std::unique_ptr<Asset> {
    const Json& j = *json;
    // Runs before anything is built, so a misspelt key fails the load and is not silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it) {
        static const char* known[] = {"kind", "name", "shader", "color", "mainTexture", "floats", "ints", "colors", "renderQueue"};
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) == std::end(known))
            throw ContentFieldError("/" + it.key() + ": unknown material field");
    }
    std::string shader = "Standard";
    if (j.contains("shader"))
        At("/shader", [&] { shader = detail::Expect(j["shader"], j["shader"].is_string(), "a shader name").get<std::string>(); });
    std::unique_ptr<Material> m;
    // The constructor looks the shader up by name, so an unknown one fails here and is reported
    // under "/shader".
    At("/shader", [&] { m = std::make_unique<Material>(shader); });
    if (j.contains("name"))
        At("/name", [&] { m->SetName(detail::Expect(j["name"], j["name"].is_string(), "a string").get<std::string>()); });
    if (j.contains("color")) At("/color", [&] { m->color = ParseColor(j["color"]); });
    if (j.contains("mainTexture"))
        At("/mainTexture", [&] {
            // One key accepts two asset types, so it loads as a plain Asset and the dynamic type
            // picks the member. An empty reference matches neither cast and leaves both members
            // unset.
            Ref<Asset> a;
            FieldTraits<Ref<Asset>>::Load(a, j["mainTexture"], ctx);
            if (auto* rt = dynamic_cast<RenderTexture*>(a.get())) m->renderTexture = Ref<RenderTexture>(rt);
            else if (auto* t = dynamic_cast<Texture*>(a.get())) m->mainTexture = Ref<Texture>(t);
            else if (a) throw ContentFieldError(std::string("expected a texture or a render texture, got a ") + a->AssetKind());
        });
    if (j.contains("renderQueue"))
        At("/renderQueue",
           [&] { m->renderQueue = detail::Expect(j["renderQueue"], j["renderQueue"].is_number_integer(), "an integer").get<int>(); });
    // A missing group is fine, but one that is present must be an object. The entry name joins the
    // path, so the error points at the single bad value.
    auto each = [&](const char* key, auto&& fn) {
        if (!j.contains(key)) return;
        const Json& o = j[key];
        if (!o.is_object()) throw ContentFieldError(std::string("/") + key + ": expected an object of named values");
        for (auto it = o.begin(); it != o.end(); ++it) At(std::string("/") + key + "/" + it.key(), [&] { fn(it.key(), it.value()); });
    };
    each("floats", [&](const std::string& k, const Json& v) { m->SetFloat(k, detail::Num(v)); });
    each("ints",
         [&](const std::string& k, const Json& v) { m->SetInt(k, detail::Expect(v, v.is_number_integer(), "an integer").get<int>()); });
    // "_Color" listed here goes through SetColor and replaces what the "color" field set earlier.
    each("colors", [&](const std::string& k, const Json& v) { m->SetColor(k, ParseColor(v)); });
    return m;
});
}  // namespace

// Keeps only the address, so the shader must outlive the material.
Material::Material(const Shader& shader) : shader_(&shader) {}
Material::Material(const std::string& shaderName) : shader_(&Shader::Get(shaderName)) {}

// The value maps are copied, so later edits stay separate, while texture references still point at
// the same textures. Asset is default-constructed, which is why the name is carried over by hand.
Material::Material(const Material& o)
    : Asset(),
      color(o.color),
      mainTexture(o.mainTexture),
      renderTexture(o.renderTexture),
      renderQueue(o.renderQueue),
      shader_(o.shader_),
      floats_(o.floats_),
      ints_(o.ints_),
      colors_(o.colors_),
      textures_(o.textures_) {
    SetName(o.name());
}

float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}
int Material::GetInt(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}
void Material::SetColor(const std::string& name, Color c) {
    if (name == "_Color") color = c;
    else colors_[name] = c;
}
Color Material::GetColor(const std::string& name) const {
    if (name == "_Color") return color;
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::Clear() : it->second;
}
void Material::SetTexture(const std::string& name, Texture* t) {
    if (name == "_MainTex") mainTexture = Ref<Texture>(t);
    else textures_[name] = Ref<Texture>(t);
}
Texture* Material::GetTexture(const std::string& name) const {
    if (name == "_MainTex") return mainTexture.get();
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}
// True for a name the shader declares even if no value was stored, and for a stored value the
// shader does not declare. A getter may therefore still return its default after this says true.
bool Material::HasProperty(const std::string& name) const {
    if (name == "_Color" || name == "_MainTex") return true;
    for (auto& p : shader_->properties)
        if (p == name) return true;
    return floats_.count(name) || ints_.count(name) || colors_.count(name) || textures_.count(name);
}

}  // namespace engine

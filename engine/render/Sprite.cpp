/*
 * Builds sprites from JSON content or from code, and turns their pixel rectangles into texture
 * coordinates. A sprite reference loads from either a sprite asset or a texture, which supplies
 * its own whole-area sprite; saving reverses this, so such a reference keeps naming the texture.
 */
#include "engine/render/Sprite.h"

#include "engine/content/FieldTraits.h"
#include "engine/content/AssetDatabase.h"

namespace engine {

namespace {
AssetKindRegistration spriteKind("sprite", [](const std::string&, const Json* json, LoadContext& ctx) -> std::unique_ptr<Asset> {
    auto s = std::make_unique<Sprite>();
    const Json& j = *json;
    if (!j.contains("texture")) throw ContentFieldError("/texture: missing");
    try {
        FieldTraits<Ref<Texture>>::Load(s->texture, j["texture"], ctx);
    } catch (const ContentFieldError& e) { throw ContentFieldError(std::string("/texture: ") + e.what()); }
    // A reference that loads as null is rejected here, before its size is read.
    if (!s->texture) throw ContentFieldError("/texture: a sprite needs a texture");
    // The default comes first, and a "rect" field then replaces it whole.
    s->rect = {0, 0, static_cast<float>(s->texture->width()), static_cast<float>(s->texture->height())};
    if (j.contains("rect")) {
        Vec4 r;
        try {
            detail::Floats<4>(j["rect"], &r.x);
        } catch (const ContentFieldError& e) { throw ContentFieldError(std::string("/rect: ") + e.what()); }
        s->rect = {r.x, r.y, r.z, r.w};
    }
    if (j.contains("pivot")) {
        try {
            detail::Floats<2>(j["pivot"], &s->pivot.x);
        } catch (const ContentFieldError& e) { throw ContentFieldError(std::string("/pivot: ") + e.what()); }
    }
    if (j.contains("pixelsPerUnit")) {
        // Zero is refused as well as negatives, since pixel sizes are divided by this value.
        if (!j["pixelsPerUnit"].is_number() || j["pixelsPerUnit"].get<float>() <= 0)
            throw ContentFieldError("/pixelsPerUnit: expected a positive number");
        s->pixelsPerUnit = j["pixelsPerUnit"].get<float>();
    }
    return s;
});
}  // namespace

Sprite* Sprite::Create(Texture* texture, Rect rect, Vec2 pivot, float pixelsPerUnit) {
    auto s = std::make_unique<Sprite>();
    s->texture = Ref<Texture>(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    // A null texture is accepted; the sprite then takes no name from it, and its texture
    // coordinates fall back to 0..1.
    if (texture) s->SetName(texture->name());
    // The database takes ownership; the caller gets a plain pointer it must not delete.
    return AssetDatabase::Current().Adopt(std::move(s));
}

Vec2 Sprite::uvMin() const {
    Texture* t = texture.get();
    // Guards the division; uvMax() gives (1, 1) in the same case. Otherwise a rect at x 32, 64
    // wide, in a texture 128 wide runs from 0.25 to 0.75.
    if (!t || t->width() == 0 || t->height() == 0) return {0, 0};
    return {rect.x / static_cast<float>(t->width()), rect.y / static_cast<float>(t->height())};
}
Vec2 Sprite::uvMax() const {
    Texture* t = texture.get();
    if (!t || t->width() == 0 || t->height() == 0) return {1, 1};
    return {(rect.x + rect.width) / static_cast<float>(t->width()), (rect.y + rect.height) / static_cast<float>(t->height())};
}

void FieldTraits<Ref<Sprite>>::Load(Ref<Sprite>& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v.Reset();
        return;
    }
    if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string())
        throw ContentFieldError("expected {\"asset\": \"path\"} or null, got " + JsonExcerpt(j));
    // The kind is not known until the asset is loaded, so the casts below sort it out.
    Asset* a = ctx.LoadAssetAny(j["asset"].get<std::string>());
    if (auto* s = dynamic_cast<Sprite*>(a)) {
        v = Ref<Sprite>(s);
        return;
    }
    if (auto* t = dynamic_cast<Texture*>(a)) {
        v = Ref<Sprite>(t->fullSprite());
        return;
    }
    throw ContentFieldError("asset '" + j["asset"].get<std::string>() + "' is a " + a->AssetKind() + ", not a sprite or texture");
}

Json FieldTraits<Ref<Sprite>>::Save(const Ref<Sprite>& v, SaveContext&) {
    Sprite* s = v.get();
    // A whole-texture sprite made from a PNG saves as that PNG.
    if (s && s->assetPath.empty() && s->texture && !s->texture->assetPath.empty()) return SaveAssetRef(s->texture.get());
    return SaveAssetRef(s);
}

}  // namespace engine

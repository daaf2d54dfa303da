#pragma once
// A rectangle of a texture with a pivot. Content: {"kind": "sprite", "texture": {"asset": "x.png"},
// "rect": [x, y, w, h] (pixels, default the whole texture), "pivot": [0.5, 0.5], "pixelsPerUnit": 100}.
// A Ref<Sprite> field also takes a PNG directly: the texture's whole-texture sprite.
#include "engine/content/Asset.h"
#include "engine/content/FieldTraits.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite : public Asset {
public:
    const char* AssetKind() const override { return "sprite"; }

    Ref<Texture> texture;
    Rect rect;               // pixels of the texture, origin bottom-left
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of the rect
    float pixelsPerUnit = 100;

    // A sprite adopted by the asset database.
    static Sprite* Create(Texture* texture, Rect rect, Vec2 pivot, float pixelsPerUnit = 100);
    // Texture coordinates of the rect: min and max.
    Vec2 uvMin() const;
    Vec2 uvMax() const;
};

template <>
struct FieldTraits<Ref<Sprite>> {
    static constexpr FieldKind kind = FieldKind::AssetRef;
    static const char* Name() { return "Ref<Asset>"; }
    static void Load(Ref<Sprite>& v, const Json& j, LoadContext& ctx);
    static Json Save(const Ref<Sprite>& v, SaveContext&);
    static void Copy(Ref<Sprite>& d, const Ref<Sprite>& s, const CloneMap&) { d = s; }
};

}  // namespace engine

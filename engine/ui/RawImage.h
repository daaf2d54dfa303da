#pragma once
// A texture drawn over the rectangle with a texture-coordinate window.
// Textures are assets of the render layer, held here as Ref<Asset>.
#include "engine/content/FieldTraits.h"
#include "engine/ui/Graphic.h"

namespace engine {

// uvRect in content: [x, y, width, height].
template <>
struct FieldTraits<Rect> {
    static constexpr FieldKind kind = FieldKind::Vec4;
    static const char* Name() { return "Rect"; }
    static void Load(Rect& v, const Json& j, LoadContext&) { detail::Floats<4>(j, &v.x); }
    static Json Save(const Rect& v, SaveContext&) { return Json::array({v.x, v.y, v.width, v.height}); }
    static void Copy(Rect& d, const Rect& s, const CloneMap&) { d = s; }
};

class RawImage : public Graphic {
    ENGINE_SCRIPT(RawImage)
public:
    Ref<Asset> texture;       // none: a plain rectangle of color
    Rect uvRect{0, 0, 1, 1};  // x, y, width, height in texture coordinates (0..1)

    template <typename T>
    T* textureAs() const {
        return dynamic_cast<T*>(texture.get());
    }

    static void Describe(TypeBuilder<RawImage>& t);
};

}  // namespace engine

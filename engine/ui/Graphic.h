#pragma once
// Base of every drawable widget (Image, RawImage, Text). It needs a RectTransform on its node
// (one is added when missing) and is drawn and hit only while enabled on an active node under
// a canvas.
//
// Drawing data for the renderer: rectTransform()->screenCorners() (pixels, BL TL TR BR),
// renderColor(), GetMaterialForRendering(), drawOrder() in canvas()->graphics(), maskIndex()
// into canvas()->masks(). Materials are assets of the render layer; this layer holds them as
// Ref<Asset> so that it does not depend on their header:
//   auto* m = dynamic_cast<engine::Material*>(graphic.GetMaterialForRendering());
// groupAlpha() is multiplied into the drawn alpha on top of renderColor().
#include <cstdint>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Math.h"
#include "engine/core/Script.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

class Canvas;
class Material;
class RectTransform;

class Graphic : public Script {
    ENGINE_SCRIPT(Graphic)
public:
    Color color = Color::White();
    Ref<Asset> material;        // none: the renderer's default UI material
    bool raycastTarget = true;  // takes pointer hits

    // The material the renderer should use; a subclass may return a modified copy.
    virtual Asset* GetMaterialForRendering() { return material.get(); }
    // Typed access once the caller includes the material's header.
    template <typename M = Material>
    M* materialAs() const {
        return dynamic_cast<M*>(material.get());
    }

    // Multiplied into color when drawn; selectables set it for their pressed/disabled look.
    Color tint = Color::White();
    Color renderColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

    RectTransform* rectTransform();
    // The canvas drawing this graphic (null when none); draw list position, -1 when not listed.
    // These rebuild the draw list only when it is known to be stale; canvas()->graphics()
    // also catches reordered siblings.
    Canvas* canvas();
    int drawOrder();
    // Innermost mask scope enclosing this graphic in canvas()->masks(), -1 when none.
    // A mask's own graphic is enclosed by the masks around the mask, not by itself.
    int maskIndex();
    // The enclosing CanvasGroups (this node and its ancestors up to the canvas): the product of
    // their alphas (1 when none) and whether all of them block ray casts. They use the groups
    // found at the canvas's last rebuild; the renderer and the ray cast validate it first.
    float groupAlpha() const;
    bool groupsBlockRaycasts() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Graphic>& t);

protected:
    Graphic() = default;

private:
    friend class Canvas;
    friend class PointerEventSystem;
    Canvas* canvas_ = nullptr;       // set by the canvas's rebuild
    RectTransform* rect_ = nullptr;  // valid while listed
    int drawIndex_ = -1;
    int maskIndex_ = -1;
    uint64_t visit_ = 0;
    // Enabled groups, innermost first, as found for the draw list built at groupsVisit_.
    const std::vector<Ref<CanvasGroup>>& groups() const;
    mutable std::vector<Ref<CanvasGroup>> groups_;
    mutable uint64_t groupsVisit_ = 0;
};

}  // namespace engine

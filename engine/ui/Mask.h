#pragma once
// Clips everything below its node to the graphic on the same node (stencil in the renderer;
// pointer hits outside the mask's rectangle miss its children). With showMaskGraphic off the
// graphic only shapes the clip and is not drawn itself.
#include "engine/core/TypeInfo.h"
#include "engine/core/Script.h"

namespace engine {

class Graphic;

class Mask : public Script {
    ENGINE_SCRIPT(Mask)
public:
    bool showMaskGraphic = true;

    // The graphic on this node that gives the clip shape; null when there is none.
    Graphic* graphic() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Mask>& t);
};

}  // namespace engine

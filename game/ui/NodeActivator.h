#pragma once
// Lets content switch its own node on and off from a binding (a button's onClick), for panels
// that no manager opens or closes.
#include "engine/core/Node.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

class NodeActivator : public engine::Script {
    ENGINE_SCRIPT(NodeActivator)
public:
    void Show() { node().SetActive(true); }
    void Hide() { node().SetActive(false); }
    void SetActive(bool on) { node().SetActive(on); }

    static void Describe(engine::TypeBuilder<NodeActivator>& t);
};

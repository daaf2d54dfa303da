#pragma once
// A name reference to a scene node.
#include "engine/core/Node.h"
#include "tools/authoring/NameRecordOf.h"

class NodeString : public NameRecordOf<engine::Node> {
public:
    const char* RecordType() const override { return "NodeString"; }
    engine::Node* gameObject() const { return Value.get(); }
    // The node's transform (it lives in the node).
    engine::Transform& transform() const { return Value->transform; }
    void SetActive(bool on) { Value->SetActive(on); }

    static void DescribeStruct(engine::StructBuilder<NodeString>& b) { DescribeRecord(b, "Value"); }
};

#pragma once
// A name reference to a button widget.
#include "engine/ui/Button.h"
#include "tools/authoring/NameRecordOf.h"

class ButtonString : public NameRecordOf<engine::Button> {
public:
    const char* RecordType() const override { return "ButtonString"; }
    // The button's click callbacks.
    engine::UiEvent<>& onClick() { return Value->onClick; }
    // The button's node, looked up once and then kept.
    engine::Node* gameObject();
    void SetActive(bool on);

    static void DescribeStruct(engine::StructBuilder<ButtonString>& b) { DescribeRecord(b, "Value"); }

private:
    engine::Ref<engine::Node> m_gameObject;
};

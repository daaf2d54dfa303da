#pragma once
// A name reference to a text widget.
#include "engine/ui/Text.h"
#include "tools/authoring/NameRecordOf.h"

class TextString : public NameRecordOf<engine::Text> {
public:
    const char* RecordType() const override { return "TextString"; }
    const std::string& text() const { return Value->text; }
    void SetText(const std::string& t) { Value->text = t; }
    // The text's node, looked up once and then kept.
    engine::Node* gameObject();
    void SetActive(bool on);

    static void DescribeStruct(engine::StructBuilder<TextString>& b) { DescribeRecord(b, "Value"); }

private:
    engine::Ref<engine::Node> m_gameObject;
};

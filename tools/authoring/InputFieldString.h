#pragma once
// A name reference to an input field widget.
#include "engine/ui/InputField.h"
#include "tools/authoring/NameRecordOf.h"

class InputFieldString : public NameRecordOf<engine::InputField> {
public:
    const char* RecordType() const override { return "InputFieldString"; }

    static void DescribeStruct(engine::StructBuilder<InputFieldString>& b) { DescribeRecord(b, "Value"); }
};

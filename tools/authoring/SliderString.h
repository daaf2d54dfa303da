/*
 * Adds the slider's value and change event to the shared name lookup. All of these go through
 * Value, which must be set first.
 */
#pragma once
// A name reference to a slider widget.
#include "engine/ui/Slider.h"
#include "tools/authoring/NameRecordOf.h"

class SliderString : public NameRecordOf<engine::Slider> {
public:
    const char* RecordType() const override { return "SliderString"; }
    float value() const { return Value->value; }
    void SetValue(float v) { Value->SetValue(v); }
    engine::UiEvent<float>& onValueChanged() { return Value->onValueChanged; }
    // Assigns over the slider's whole event; it does not add to it.
    void SetOnValueChanged(const engine::UiEvent<float>& e) { Value->onValueChanged = e; }

    static void DescribeStruct(engine::StructBuilder<SliderString>& b) { DescribeRecord(b, "Value"); }
};

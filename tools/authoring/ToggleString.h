/*
 * Adds the toggle's state and change event to the shared name lookup. All of these go through
 * Value, which must be set first.
 */
#pragma once
// A name reference to a toggle widget.
#include "engine/ui/Toggle.h"
#include "tools/authoring/NameRecordOf.h"

class ToggleString : public NameRecordOf<engine::Toggle> {
public:
    const char* RecordType() const override { return "ToggleString"; }
    bool isOn() const { return Value->isOn; }
    void SetIsOn(bool on) { Value->SetIsOn(on); }
    engine::UiEvent<bool>& onValueChanged() { return Value->onValueChanged; }
    // Assigns over the toggle's whole event; it does not add to it.
    void SetOnValueChanged(const engine::UiEvent<bool>& e) { Value->onValueChanged = e; }

    static void DescribeStruct(engine::StructBuilder<ToggleString>& b) { DescribeRecord(b, "Value"); }
};

/*
 * Adds access to the fill amount on top of the shared name lookup. Both methods go straight
 * through Value, so it must be set first.
 */
#pragma once
// A name reference to an image widget.
#include "engine/ui/Image.h"
#include "tools/authoring/NameRecordOf.h"

class ImageString : public NameRecordOf<engine::Image> {
public:
    const char* RecordType() const override { return "ImageString"; }
    float fillAmount() const { return Value->fillAmount; }
    void SetFillAmount(float v) { Value->SetFillAmount(v); }

    static void DescribeStruct(engine::StructBuilder<ImageString>& b) { DescribeRecord(b, "Value"); }
};

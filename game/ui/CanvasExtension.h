#pragma once
// Fits an image (or raw image) inside its parent's rectangle keeping its texture's aspect
// ratio, leaving `padding` (a fraction, 0 fills) free. A quarter-turned image measures its own
// width against the parent's height. Without a parent rectangle nothing happens.
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"

class CanvasExtension {
public:
    static void SizeToParentHeight(engine::Image& image, float padding);
    static void SizeToParentWidth(engine::Image& image, float padding);
    static void SizeToParent(engine::Image& image, float padding);
    static void SizeToParentHeight(engine::RawImage& image, float padding);
    static void SizeToParentWidth(engine::RawImage& image, float padding);
    static void SizeToParent(engine::RawImage& image, float padding);
};

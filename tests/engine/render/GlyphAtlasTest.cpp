#include "engine/render/GlyphAtlas.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

// A glyph larger than the atlas itself (text on a 7000-pixel screen) is skipped with one
// warning; nothing is written outside the atlas and the glyphs already packed stay.
TEST(GlyphAtlasTest, GlyphLargerThanTheAtlasIsSkippedWithOneWarning) {
    engine::GlyphAtlas& atlas = engine::GlyphAtlas::Shared();
    engine::LogCapture log;
    const engine::GlyphAtlas::Glyph small = atlas.Get("", 20, 'A');
    ASSERT_TRUE(small.valid);
    const uint64_t epoch = atlas.epoch();
    const uint64_t skipped = atlas.skippedCount();

    for (uint32_t cp : {'W', 'M', 'g'}) {
        const engine::GlyphAtlas::Glyph& big = atlas.Get("", 1500, cp);
        EXPECT_FALSE(big.valid) << static_cast<char>(cp);
        EXPECT_GT(big.advance, 0) << "the text is still spaced";
    }
    EXPECT_EQ(atlas.skippedCount(), skipped + 3);
    EXPECT_EQ(atlas.epoch(), epoch) << "a glyph that can never fit must not empty the atlas";
    EXPECT_LE(log.Count("does not fit the 1024-pixel glyph atlas"), 1) << log.Dump();
    EXPECT_TRUE(atlas.Get("", 20, 'A').valid);
    EXPECT_EQ(atlas.Get("", 20, 'A').x, small.x);

    // The largest size that fits is still packed.
    EXPECT_TRUE(atlas.Get("", 600, 'i').valid);
}

}  // namespace

// Every sound the game ships is made by content/tools/make_sounds.sh and is fit to play: a
// 16-bit PCM file that the loader accepts, audible, never clipped, and short, except the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/audio/WavFile.h"
#include "support/TestEngine.h"

namespace {

// Checks the shipped sounds as files, without playing them. Each file is read whole, parsed by the
// engine's loader for its format and length, and scanned separately for its loudest sample, while
// its name is looked up in the text of the generator script.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The peak of a 16-bit file's samples, 0..1.
double Peak(const std::vector<uint8_t>& b) {
    // Starts after the 12-byte RIFF header and steps from chunk to chunk, as other chunks may come
    // before the samples.
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | static_cast<uint32_t>(b[at + 7]) << 24;
        if (std::string(b.begin() + at, b.begin() + at + 4) == "data") {
            int peak = 0;
            // Bounded by the file as well as by the chunk, in case the stated size is too large.
            for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < b.size(); i += 2)
                peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(b[i] | b[i + 1] << 8))));
            return peak / 32768.0;
        }
        // Chunks are padded to even length: a size of 5 moves on by 14 bytes.
        at += 8 + size + (size & 1);
    }
    // With no data chunk the peak is 0, which fails the loudness check.
    return 0;
}

TEST(ShippedSoundsTest, EverySoundIsGeneratedAudibleAndUnclipped) {
    std::ifstream gen(testing_support::SourcePath("content/tools/make_sounds.sh"));
    ASSERT_TRUE(gen) << "the generator of the sounds is missing";
    const std::string recipes((std::istreambuf_iterator<char>(gen)), std::istreambuf_iterator<char>());

    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(testing_support::SourcePath("content/sounds"))) {
        const std::string name = e.path().stem().string();
        SCOPED_TRACE(e.path().filename().string());
        ASSERT_EQ(e.path().extension(), ".wav") << "only generated WAV files live here";
        ++count;
        // The newline makes the whole name match, so "cut" is not found in a longer name that
        // begins with it.
        EXPECT_NE(recipes.find("ship " + name + "\n"), std::string::npos) << "no recipe in make_sounds.sh writes it";
        const std::vector<uint8_t> bytes = ReadAll(e.path());
        std::string error;
        auto w = engine::WavFile::Parse(bytes, &error);
        ASSERT_TRUE(w) << error;
        EXPECT_EQ(w->bitsPerSample, 16);
        const double peak = Peak(bytes);
        EXPECT_GT(peak, 0.1) << "close to silent";
        EXPECT_LT(peak, 0.95) << "clipped or at the edge of clipping";
        if (name == "music_loop") {
            EXPECT_GE(w->Seconds(), 4.0);
            EXPECT_LE(w->Seconds(), 30.0);
        } else {
            EXPECT_GE(w->Seconds(), 0.03);
            EXPECT_LE(w->Seconds(), 2.5) << "a sound effect should be short";
        }
    }
    // Catches a deleted sound, which the loop alone would not notice.
    EXPECT_EQ(count, 9) << "click, cut, tap_right, tap_wrong, push, coin, happy_end, sad_end, music_loop";
}

}  // namespace

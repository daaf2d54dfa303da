// The WAV check every sound passes at load, in every backend: a broken file is refused with
// the reason, a good one gives its length.
#include "engine/platform/audio/WavFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Tag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }

struct WavShape {
    uint16_t formatTag = 1, channels = 1, bits = 16;
    uint32_t rate = 22050, dataBytes = 4410;  // 0.1 s of 16-bit mono
    bool listBeforeFormat = false, dataBeforeFormat = false;
    uint32_t claimedDataBytes = 0;  // when set, the data chunk's header says this much
};

Bytes Make(const WavShape& s) {
    Bytes fmt, data, list, body;
    Tag(fmt, "fmt ");
    Put32(fmt, 16);
    Put16(fmt, s.formatTag);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    Put32(fmt, s.rate * s.channels * s.bits / 8);
    Put16(fmt, static_cast<uint16_t>(s.channels * s.bits / 8));
    Put16(fmt, s.bits);
    Tag(data, "data");
    Put32(data, s.claimedDataBytes ? s.claimedDataBytes : s.dataBytes);
    data.resize(data.size() + s.dataBytes, 0);
    Tag(list, "LIST");
    Put32(list, 3);  // odd: padded to 4
    list.insert(list.end(), {'a', 'b', 'c', 0});
    if (s.listBeforeFormat) body.insert(body.end(), list.begin(), list.end());
    if (s.dataBeforeFormat) body.insert(body.end(), data.begin(), data.end());
    body.insert(body.end(), fmt.begin(), fmt.end());
    if (!s.dataBeforeFormat) body.insert(body.end(), data.begin(), data.end());
    Bytes file;
    Tag(file, "RIFF");
    Put32(file, static_cast<uint32_t>(body.size() + 4));
    Tag(file, "WAVE");
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(WavFileTest, GoodFilesGiveTheirFormatAndLength) {
    struct Case {
        const char* name;
        WavShape shape;
        int channels, rate, bits;
        double seconds;
    } cases[] = {
        {"16-bit mono", {}, 1, 22050, 16, 0.1},
        {"stereo 44.1 kHz", {.channels = 2, .rate = 44100, .dataBytes = 44100 * 4}, 2, 44100, 16, 1.0},
        {"float samples", {.formatTag = 3, .bits = 32, .rate = 8000, .dataBytes = 8000 * 4 * 2}, 1, 8000, 32, 2.0},
        {"a chunk of its own before the format", {.listBeforeFormat = true}, 1, 22050, 16, 0.1},
    };
    for (const Case& c : cases) {
        std::string error;
        auto w = engine::WavFile::Parse(Make(c.shape), &error);
        ASSERT_TRUE(w) << c.name << ": " << error;
        EXPECT_EQ(w->channels, c.channels) << c.name;
        EXPECT_EQ(w->sampleRate, c.rate) << c.name;
        EXPECT_EQ(w->bitsPerSample, c.bits) << c.name;
        EXPECT_DOUBLE_EQ(w->Seconds(), c.seconds) << c.name;
    }
}

TEST(WavFileTest, BrokenFilesAreRefusedWithTheReason) {
    Bytes truncated = Make({});
    truncated.resize(truncated.size() - 100);
    Bytes notWave = Make({});
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a RIFF WAVE file"},
        {"another RIFF kind", notWave, "not a RIFF WAVE file"},
        {"cut short", truncated, "runs past the end"},
        {"compressed", Make({.formatTag = 2}), "not PCM"},
        {"no channels", Make({.channels = 0}), "0 channels"},
        {"absurd rate", Make({.rate = 1000}), "sample rate 1000 Hz"},
        {"samples first", Make({.dataBeforeFormat = true}), "before the format"},
        {"no samples", Make({.dataBytes = 0}), "no samples"},
        {"a size past the end", Make({.claimedDataBytes = 0x7fffffff}), "runs past the end"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::WavFile::Parse(c.bytes, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": got \"" << error << "\"";
    }
}

}  // namespace

// The silent backend keeps what was played in order, and a long headless run cannot grow it
// without bound.
#include "engine/platform/audio/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RecordingAudioBackendTest, KeepsThePlaysInOrderAndOnlyTheLatestOnALongRun) {
    engine::RecordingAudioBackend rec;
    const std::vector<uint8_t> wav{0};
    auto sound = [&](const std::string& name) { return engine::SoundSource{1, name, &wav}; };
    rec.Play(sound("click"), 0.5f);
    rec.PlayMusic(sound("music_loop"), 0.4f);
    rec.StopMusic();
    rec.Play(sound("coin"), 1);
    EXPECT_EQ(rec.Effects(), (std::vector<std::string>{"click", "coin"}));
    ASSERT_EQ(rec.entries().size(), 4u);
    EXPECT_EQ(rec.entries()[1].kind, engine::RecordingAudioBackend::Kind::Music);
    EXPECT_EQ(rec.entries()[2].kind, engine::RecordingAudioBackend::Kind::MusicStop);

    for (size_t i = 0; i < engine::RecordingAudioBackend::kMaxEntries * 2; ++i) rec.Play(sound("tick"), 1);
    rec.Play(sound("last"), 1);
    EXPECT_LE(rec.entries().size(), engine::RecordingAudioBackend::kMaxEntries);
    EXPECT_EQ(rec.entries().back().sound, "last");
}

}  // namespace

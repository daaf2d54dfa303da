// The sounds a played level triggers, in order, heard through the silent recording backend
// while the bot plays the shipped game: the buttons' click, the cut, the wrong and the right
// finger, the push, the ending, the coins counting up; and the music from the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/platform/audio/Audio.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/data/CacheUtil.h"
#include "support/TestEngine.h"

namespace {

using Names = std::vector<std::string>;

class LevelSoundsTest : public testing_support::EngineTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }

    // Plays catalogue level `level` (1-based) once and gives the one-shot sounds it triggered,
    // each run of one sound written once ("coin" x 14 -> "coin").
    Names Play(int level, AutoPlayer::Answer answer) {
        CacheUtil::Set("currentLevel", level - 1);
        engine::SceneLoader::InstallProject();
        eng->LoadScene(0);
        // Always one or two wrong fingers first, so both finger sounds are heard.
        AutoPlayer* bot = AutoPlayer::Start({.levels = 1, .answer = answer, .wrongFingerChance = 1, .levelsOnly = true});
        bot->output = [](const std::string&) {};
        EXPECT_TRUE(eng->RunUntil([&] { return bot->done() || bot->failed(); }, 60 * 60 * 5)) << "the level did not end";
        EXPECT_FALSE(bot->failed()) << bot->failure();
        Frames(120);  // the count-up after the reward
        Names out;
        for (const std::string& s : engine::Audio::Recording()->Effects())
            if (out.empty() || out.back() != s) out.push_back(s);
        return out;
    }
};

TEST_F(LevelSoundsTest, EachLevelTriggersItsSoundsInPlayOrder) {
    struct Case {
        const char* name;
        int level;
        AutoPlayer::Answer answer;
        Names sounds;
    } cases[] = {
        {"level 1 (cut, fingers, question), right",
         1,
         AutoPlayer::Answer::Right,
         {"click", "cut", "tap_wrong", "tap_right", "click", "happy_end", "click", "coin"}},
        {"level 1, wrong", 1, AutoPlayer::Answer::Wrong, {"click", "cut", "tap_wrong", "tap_right", "click", "sad_end", "click"}},
        {"level 2 (push, tongue, question), right",
         2,
         AutoPlayer::Answer::Right,
         {"click", "push", "click", "happy_end", "click", "coin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(Play(c.level, c.answer), c.sounds);
        const auto& entries = engine::Audio::Recording()->entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().kind, engine::RecordingAudioBackend::Kind::Music) << "the music starts with the game";
        EXPECT_EQ(entries.front().sound, "music_loop");
    }
}

TEST_F(LevelSoundsTest, AMutedGamePlaysNothing) {
    CacheUtil::Set("isSound", false);
    EXPECT_TRUE(Play(1, AutoPlayer::Answer::Right).empty());
    int playing = 0;  // music started minus stopped
    for (const auto& e : engine::Audio::Recording()->entries())
        playing += e.kind == engine::RecordingAudioBackend::Kind::Music ? 1 : e.kind == engine::RecordingAudioBackend::Kind::MusicStop ? -1 : 0;
    EXPECT_EQ(playing, 0) << "no music out of a muted game";
}

}  // namespace

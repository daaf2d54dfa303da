// Sounds as content plays them, heard through the silent recording backend: one-shots and the
// music loop from SoundPlayer, the mute of the player's setting, the click of every button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL_mixer.h>

#include "../ui/UiFixture.h"
#include "engine/audio/ButtonClickSound.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundPlayer.h"
#include "engine/content/ContentFieldError.h"
#include "engine/platform/audio/Audio.h"
#include "engine/platform/audio/MixerAudioBackend.h"

namespace {

using engine::Audio;
using engine::RecordingAudioBackend;
using Names = std::vector<std::string>;
using Kind = RecordingAudioBackend::Kind;

// Uses the shipped content folder, so the sound names in these tests must exist there as files.
class SoundPlayerTest : public UiTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }

    // Takes the bare name: "coin" loads sounds/coin.wav.
    static engine::Ref<engine::SoundClip> Sound(const std::string& name) {
        return engine::Ref<engine::SoundClip>(engine::AssetDatabase::Current().Load<engine::SoundClip>("sounds/" + name + ".wav"));
    }
    // The order of the names matters, because Play without a name uses the first. The script is
    // added before its sounds and settings, so a test that needs them at enable time must keep the
    // node inactive until they are set.
    engine::SoundPlayer* AddPlayer(const std::string& name, const Names& sounds, engine::Node* parent = nullptr) {
        engine::Node* n = AddNode(name, parent);
        auto* p = n->AddScript<engine::SoundPlayer>();
        for (const std::string& s : sounds) p->sounds.push_back(Sound(s));
        return p;
    }
    static RecordingAudioBackend& Rec() {
        RecordingAudioBackend* r = Audio::Recording();
        // An EXPECT because the ASSERT macros return without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_NE(r, nullptr) << "tests run on the recording backend";
        return *r;
    }
    // The recording as "kind:name" lines.
    static Names Heard() {
        Names out;
        for (const auto& e : Rec().entries())
            out.push_back(e.kind == Kind::Effect ? "play:" + e.sound : e.kind == Kind::Music ? "music:" + e.sound : "music-stop");
        return out;
    }
};

TEST_F(SoundPlayerTest, PlayAndPlaySoundRecordInOrderAndAnUnknownNameIsAnError) {
    engine::SoundPlayer* p = AddPlayer("Fingers", {"tap_right", "tap_wrong"});
    p->volume = 0.5f;
    p->Play();
    p->PlaySound("tap_wrong");
    // A player can only play sounds from its own list, so this records nothing and logs an error
    // that names the node.
    p->PlaySound("tap_left");
    EXPECT_EQ(Heard(), (Names{"play:tap_right", "play:tap_wrong"}));
    EXPECT_FLOAT_EQ(Rec().entries()[0].volume, 0.5f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SoundPlayer on Fingers: no sound named \"tap_left\"")) << log.Dump();

    engine::SoundPlayer* empty = AddPlayer("Empty", {});
    empty->Play();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SoundPlayer on Empty: no sound to play"));
    // Still the two entries from the first player: neither the unknown name nor the empty list
    // added one.
    EXPECT_EQ(Rec().entries().size(), 2u);
}

TEST_F(SoundPlayerTest, MuteDropsOneShotsAndHoldsTheMusicUntilUnmuted) {
    engine::SoundPlayer* music = AddPlayer("Music", {"music_loop"});
    music->loop = true;
    engine::SoundPlayer* coin = AddPlayer("Coin", {"coin"});

    music->Play();
    Audio::SetMuted(true);
    coin->Play();  // dropped
    music->Play();  // remembered, not started
    Audio::SetMuted(false);
    coin->Play();
    // The first Play starts the music, muting stops it, and unmuting starts it again by itself.
    // The coin is heard once, from the Play after unmuting; the one made while muted is not caught
    // up later.
    EXPECT_EQ(Heard(), (Names{"music:music_loop", "music-stop", "music:music_loop", "play:coin"}));
    EXPECT_EQ(Audio::MusicId(), music->sounds[0]->Source().id);

    // The music belongs to its player: hiding the player's node ends it.
    music->node().SetActive(false);
    EXPECT_EQ(Heard().back(), "music-stop");
    EXPECT_EQ(Audio::MusicId(), 0u);
    Audio::SetMuted(true);
    Audio::SetMuted(false);  // nothing to bring back
    // Four entries from before plus the stop caused by hiding the node. The last mute and unmute
    // add nothing, because no music is held any more.
    EXPECT_EQ(Heard().size(), 5u);
}

TEST_F(SoundPlayerTest, PlayOnEnablePlaysEachTimeTheNodeShows) {
    engine::Node* ending = AddNode("CompletePlayer");
    // Hidden before the player is added, so that the sound and playOnEnable are both set by the
    // time the node first shows.
    ending->SetActive(false);
    engine::SoundPlayer* p = AddPlayer("Cheer", {"happy_end"}, ending);
    p->playOnEnable = true;
    Frames(1);
    EXPECT_TRUE(Rec().entries().empty());
    ending->SetActive(true);
    ending->SetActive(false);
    ending->SetActive(true);
    // No frame runs between the switches, so each sound must be played inside the SetActive call
    // itself.
    EXPECT_EQ(Heard(), (Names{"play:happy_end", "play:happy_end"}));
}

TEST_F(SoundPlayerTest, EveryButtonClicksBeforeItsOwnListenersRunWhileTheClickSoundIsOn) {
    engine::Button* b = AddButton("Start", nullptr, {0, 0}, {400, 200});
    // A value the recording cannot reach here, so a listener that never ran is told apart from one
    // that ran before any sound.
    size_t heardWhenClicked = 99;
    // Added before the click sound exists, so the click cannot come first merely because it was
    // registered first.
    b->onClick.AddListener([&] { heardWhenClicked = Rec().entries().size(); });
    auto* click = AddNode("Sounds")->AddScript<engine::ButtonClickSound>();
    click->sound = Sound("click");

    Tap(Centre());
    EXPECT_EQ(heardWhenClicked, 1u) << "the click sounds before what the click starts";
    Tap({10, 10});  // beside the button: no click
    EXPECT_EQ(Heard(), (Names{"play:click"}));

    click->SetEnabled(false);
    Tap(Centre());
    EXPECT_EQ(Heard().size(), 1u);
    // The click sound is switched on again below, so silence can then only come from the button
    // not being interactable.
    b->SetInteractable(false);
    click->SetEnabled(true);
    Tap(Centre());  // a button that does not click makes no sound
    EXPECT_EQ(Heard().size(), 1u);
}

TEST_F(SoundPlayerTest, ABrokenSoundFileIsRefusedWithTheReason) {
    const std::filesystem::path dir = saveDir / "sounds";
    std::filesystem::create_directories(dir);
    const char header[] = "RIFF\x04\x00\x00\x00WAVE";  // a WAVE with no chunks at all
    // The header contains zero bytes, so its length comes from sizeof less the terminator, which
    // is 12; strlen would stop after 5. The temporary stream closes here, before the loop reads
    // the file.
    std::ofstream(dir / "noise.wav", std::ios::binary).write(header, sizeof header - 1);
    struct Case {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {{dir / "noise.wav", "no format chunk"}, {dir / "missing.wav", "cannot read the sound file"}};
    for (const Case& c : cases) {
        try {
            engine::SoundClip::FromFile(c.file.string(), "x");
            // Reached only if nothing was thrown. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << c.file << " loaded";
        } catch (const engine::ContentFieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// The speakers' backend on SDL's dummy driver (no device needed): every shipped sound decodes,
// one-shots and the music play, and forgetting a sound that plays is safe.
TEST_F(SoundPlayerTest, TheMixerDecodesAndPlaysEveryShippedSound) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied, because the pointer from getenv may no longer be valid once the variable is set
    // again.
    const std::string saved = before ? before : "";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    auto mixer = engine::MixerAudioBackend::Open(&why);
    // Restored before the skip below, so that later tests see the old environment whether or not
    // the mixer opened.
    if (before) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
    if (!mixer) GTEST_SKIP() << why;

    std::vector<engine::Ref<engine::SoundClip>> clips;
    for (const auto& e : std::filesystem::directory_iterator(testing_support::SourcePath("content/sounds")))
        if (e.path().extension() == ".wav") clips.push_back(Sound(e.path().stem().string()));
    ASSERT_GE(clips.size(), 9u);
    for (const auto& c : clips) mixer->Play(c->Source(), 0.5f);
    mixer->PlayMusic(Sound("music_loop")->Source(), 0.3f);
    // With -1 SDL_mixer returns the number of channels that are playing.
    EXPECT_GT(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_Playing(0), 1) << "the music has its own channel";
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "cannot decode")) << log.Dump();
    // The clip was started a moment ago and may still be playing, which is the case this call has
    // to survive.
    mixer->Forget(clips[0]->Source().id);
    mixer->StopMusic();
    EXPECT_EQ(Mix_Playing(0), 0);
    // Closes the mixer while the clips are still held. Locals are destroyed in reverse order, so
    // without this line the clips' references would go first.
    mixer.reset();
}

}  // namespace

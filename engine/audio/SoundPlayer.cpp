/*
 * Lets content start and stop sounds: Play and PlaySound pick a clip and pass it to Start, where
 * loop chooses between the music track and a one-shot. Stop and OnDisable act only on music, and
 * one-shots are left alone.
 */
#include "engine/audio/SoundPlayer.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/audio/Audio.h"

namespace engine {

ENGINE_REGISTER_SCRIPT(SoundPlayer)

void SoundPlayer::Describe(TypeBuilder<SoundPlayer>& t) {
    t.Field("sounds", &SoundPlayer::sounds);
    t.Field("volume", &SoundPlayer::volume).Range(0, 1);
    t.Field("loop", &SoundPlayer::loop);
    t.Field("playOnEnable", &SoundPlayer::playOnEnable);
    t.Op("Play", &SoundPlayer::Play);
    t.Op("PlaySound", &SoundPlayer::PlaySound);
    t.Op("Stop", &SoundPlayer::Stop);
}

void SoundPlayer::OnEnable() {
    if (playOnEnable) Play();
}

void SoundPlayer::OnDisable() {
    if (loop) Stop();
}

void SoundPlayer::Play() {
    // Empty entries are skipped, so the first one that is set plays.
    for (const Ref<SoundClip>& s : sounds)
        if (s) return Start(*s);
    Log::Error("SoundPlayer on " + node().Path() + ": no sound to play");
}

void SoundPlayer::PlaySound(const std::string& soundName) {
    for (const Ref<SoundClip>& s : sounds)
        if (s && s->name() == soundName) return Start(*s);
    Log::Error("SoundPlayer on " + node().Path() + ": no sound named \"" + soundName + "\"");
}

void SoundPlayer::Start(const SoundClip& clip) {
    if (loop) Audio::PlayMusic(clip.Source(), volume);
    else Audio::Play(clip.Source(), volume);
}

void SoundPlayer::Stop() {
    if (!loop) return;
    // Another player may have started its own music since, so the current music id must match one
    // of this player's sounds.
    for (const Ref<SoundClip>& s : sounds)
        if (s && Audio::MusicId() == s->Source().id) return Audio::StopMusic();
}

}  // namespace engine

#pragma once
// The game's one sound output. One-shot sounds and the one music loop go to the backend: the
// window opens the speakers (MixerAudioBackend); everything else, headless runs and tests
// among them, has the silent RecordingAudioBackend. Whether the player wants sound is decided by
// the game, which mutes this: a muted output drops one-shots and holds the music until unmuted.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/audio/AudioBackend.h"
#include "engine/platform/audio/RecordingAudioBackend.h"

namespace engine {

class Audio {
public:
    static void Play(const SoundSource& sound, float volume);
    // Starts the music loop (replacing any); remembered while muted and started on unmute.
    static void PlayMusic(const SoundSource& sound, float volume);
    static void StopMusic();
    // The id of the music that is set (playing, or held by the mute); 0 for none.
    static uint64_t MusicId();
    static void SetMuted(bool muted);
    static bool Muted();
    // A sound's bytes are going away: the backend drops its copy and a music of it stops.
    static void Forget(uint64_t id);
    // A fresh id for a sound; ids are never reused within a run.
    static uint64_t NewSoundId();

    // Null puts back the recording backend. The music that is set moves to the new backend.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& Backend();
    // The backend when it is the recording one, else null.
    static RecordingAudioBackend* Recording();

    // A fresh run: unmuted, no music, an empty recording (the window's backend stays).
    static void Reset();

private:
    static std::unique_ptr<AudioBackend> backend_;
    static bool muted_;
    static SoundSource music_;
    static float musicVolume_;
    static uint64_t nextId_;
};

}  // namespace engine

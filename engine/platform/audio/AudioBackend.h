#pragma once
// Where the sounds of the game go: the speakers (MixerAudioBackend) or, in headless runs and
// tests, a silent list of what was played (RecordingAudioBackend). Audio sits in front of it.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A sound as a backend sees it: an id never reused within a run (backends cache decoded data by
// it), a name for logs and recordings, and the WAV file's bytes, alive until Forget(id).
struct SoundSource {
    uint64_t id = 0;
    std::string name;
    const std::vector<uint8_t>* wav = nullptr;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // One shot, volume 0..1; overlapping shots mix.
    virtual void Play(const SoundSource& sound, float volume) = 0;
    // The one music loop: replaces the one playing, loops until StopMusic.
    virtual void PlayMusic(const SoundSource& sound, float volume) = 0;
    virtual void StopMusic() = 0;
    // The sound's bytes are about to go; drop anything made from them.
    virtual void Forget(uint64_t id) = 0;
};

}  // namespace engine

#pragma once
// Sound through SDL2_mixer: each sound is decoded from its WAV bytes once, on first play, and
// kept by id; one-shots share the free channels (a shot that finds none is dropped, as a busy
// mixer should), and channel 0 is kept for the music loop.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/platform/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

class MixerAudioBackend : public AudioBackend {
public:
    // Opens the default output device, or gives null and the reason (no device, no driver).
    static std::unique_ptr<MixerAudioBackend> Open(std::string* why);
    ~MixerAudioBackend() override;

    const char* Name() const override { return "SDL2_mixer"; }
    void Play(const SoundSource& sound, float volume) override;
    void PlayMusic(const SoundSource& sound, float volume) override;
    void StopMusic() override;
    void Forget(uint64_t id) override;

private:
    MixerAudioBackend() = default;
    Mix_Chunk* Chunk(const SoundSource& sound);
    std::map<uint64_t, Mix_Chunk*> chunks_;
    std::set<uint64_t> broken_;  // failed to decode: reported once
};

}  // namespace engine

#pragma once
// Sound in the web build: the same WAV clips through the browser's Web Audio. Browsers keep
// audio silent until the player touches the page; the window calls Unlock on the first touch
// or click. A clip is handed to the browser once, decoded there, and played from then on.
#include <cstdint>
#include <unordered_set>

#include "engine/platform/audio/AudioBackend.h"

namespace engine {

class WebAudioBackend : public AudioBackend {
public:
    const char* Name() const override { return "webaudio"; }
    void Play(const SoundSource& sound, float volume) override;
    void PlayMusic(const SoundSource& sound, float volume) override;
    void StopMusic() override;
    void Forget(uint64_t id) override;
    // Resumes the audio context inside a user gesture.
    static void Unlock();

private:
    void Upload(const SoundSource& sound);
    std::unordered_set<uint64_t> uploaded_;
};

}  // namespace engine

#pragma once
// The silent backend of headless runs and tests: it plays nothing and keeps, in order, what it
// was asked to play, so a test can read which sounds a stretch of play triggered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/audio/AudioBackend.h"

namespace engine {

class RecordingAudioBackend : public AudioBackend {
public:
    enum class Kind { Effect, Music, MusicStop };
    struct Entry {
        Kind kind = Kind::Effect;
        std::string sound;  // empty for MusicStop
        float volume = 0;
        uint64_t frame = 0;  // Time::frameCount when it was asked
    };

    const char* Name() const override { return "silent (recording)"; }
    void Play(const SoundSource& sound, float volume) override;
    void PlayMusic(const SoundSource& sound, float volume) override;
    void StopMusic() override;
    void Forget(uint64_t) override {}

    // The latest plays, oldest first: a long headless run keeps the last kMaxEntries only.
    const std::vector<Entry>& entries() const { return entries_; }
    static constexpr size_t kMaxEntries = 100000;
    // The names of the one-shot sounds, in the order they were played.
    std::vector<std::string> Effects() const;
    void Clear() { entries_.clear(); }

private:
    void Add(Entry e);
    std::vector<Entry> entries_;
};

}  // namespace engine

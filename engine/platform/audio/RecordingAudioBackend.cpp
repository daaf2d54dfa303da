/*
 * Turns each play or stop request into an entry stamped with the current frame; they all pass
 * through Add, which bounds the list.
 */
#include "engine/platform/audio/RecordingAudioBackend.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
uint64_t Frame() { return Engine::HasCurrent() ? Time::frameCount() : 0; }
}  // namespace

void RecordingAudioBackend::Play(const SoundSource& sound, float volume) {
    Add({Kind::Effect, sound.name, volume, Frame()});
}

void RecordingAudioBackend::PlayMusic(const SoundSource& sound, float volume) {
    Add({Kind::Music, sound.name, volume, Frame()});
}

void RecordingAudioBackend::StopMusic() { Add({Kind::MusicStop, "", 0, Frame()}); }

// At 100000 entries the oldest 50000 go before the new one is added, leaving 50001, so Effects()
// no longer names the one-shots among those dropped.
void RecordingAudioBackend::Add(Entry e) {
    // Dropping the older half at once keeps the cost per play constant on average.
    if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin(), entries_.begin() + kMaxEntries / 2);
    entries_.push_back(std::move(e));
}

std::vector<std::string> RecordingAudioBackend::Effects() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        if (e.kind == Kind::Effect) out.push_back(e.sound);
    return out;
}

}  // namespace engine

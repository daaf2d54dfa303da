/*
 * Appends one entry per request to entries_, stamped with the current frame, and lets Effects()
 * read the names of the one-shots back in call order.
 */
#include "engine/platform/RecordingAudioBackend.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Without a current Engine the frame is 0, so a sound can be recorded outside a run.
uint64_t Frame() { return Engine::HasCurrent() ? Time::frameCount() : 0; }
}  // namespace

void RecordingAudioBackend::Play(const SoundSource& sound, float volume) {
    entries_.push_back({Kind::Effect, sound.name, volume, Frame()});
}

void RecordingAudioBackend::PlayMusic(const SoundSource& sound, float volume) {
    entries_.push_back({Kind::Music, sound.name, volume, Frame()});
}

void RecordingAudioBackend::StopMusic() { entries_.push_back({Kind::MusicStop, "", 0, Frame()}); }

std::vector<std::string> RecordingAudioBackend::Effects() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        if (e.kind == Kind::Effect) out.push_back(e.sound);
    return out;
}

}  // namespace engine

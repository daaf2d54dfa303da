/*
 * Routes sound requests through one static state to a backend created on first use. The music that
 * is set and its clamped volume are kept here, so unmuting or swapping the backend can start it
 * again. Music id 0 means none, so music needs a source with a nonzero id.
 */
#include "engine/platform/audio/Audio.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/ResetRegistry.h"

namespace engine {

std::unique_ptr<AudioBackend> Audio::backend_;
bool Audio::muted_ = false;
SoundSource Audio::music_;
float Audio::musicVolume_ = 1;
uint64_t Audio::nextId_ = 1;

ENGINE_ON_RESET({ Audio::Reset(); });

namespace {
float Clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN -> 0
}  // namespace

AudioBackend& Audio::Backend() {
    if (!backend_) backend_ = std::make_unique<RecordingAudioBackend>();
    return *backend_;
}

RecordingAudioBackend* Audio::Recording() { return dynamic_cast<RecordingAudioBackend*>(&Backend()); }

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_ && music_.id) backend_->StopMusic();
    backend_ = std::move(backend);
    Log::Debug(std::string("audio: ") + Backend().Name());
    if (music_.id && !muted_) Backend().PlayMusic(music_, musicVolume_);
}

void Audio::Play(const SoundSource& sound, float volume) {
    Log::Debug("audio: play " + sound.name);
    if (muted_ || !sound.wav) return;
    Backend().Play(sound, Clamp01(volume));
}

void Audio::PlayMusic(const SoundSource& sound, float volume) {
    if (!sound.wav) return;
    Log::Debug("audio: music " + sound.name);
    music_ = sound;
    musicVolume_ = Clamp01(volume);
    if (!muted_) Backend().PlayMusic(music_, musicVolume_);
}

void Audio::StopMusic() {
    if (!music_.id) return;
    music_ = {};
    if (!muted_) Backend().StopMusic();
}

uint64_t Audio::MusicId() { return music_.id; }

void Audio::SetMuted(bool muted) {
    // A repeated call must not reach the backend: unmuting twice would start the music again.
    if (muted == muted_) return;
    muted_ = muted;
    if (!music_.id) return;
    if (muted) Backend().StopMusic();
    else Backend().PlayMusic(music_, musicVolume_);
}

bool Audio::Muted() { return muted_; }

// StopMusic also clears music_, so a later unmute or SetBackend cannot pass on a pointer to bytes
// that are gone.
void Audio::Forget(uint64_t id) {
    if (id && music_.id == id) StopMusic();
    if (backend_) backend_->Forget(id);
}

uint64_t Audio::NewSoundId() { return nextId_++; }

// Uses backend_ directly, so a reset creates no backend. nextId_ runs on, because the backend that
// stays may still hold data under the old ids.
void Audio::Reset() {
    muted_ = false;
    if (music_.id && backend_) backend_->StopMusic();
    music_ = {};
    musicVolume_ = 1;
    if (RecordingAudioBackend* r = backend_ ? dynamic_cast<RecordingAudioBackend*>(backend_.get()) : nullptr) r->Clear();
}

}  // namespace engine

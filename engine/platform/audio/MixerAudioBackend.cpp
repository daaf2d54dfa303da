#include "engine/platform/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kMusicChannel = 0;
constexpr int kChannels = 16;
int MixVolume(float v) { return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f); }

void IgnoreAlsaLine(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its own lines to standard error while SDL probes for a device (nine of them on a
// machine without a sound card, before our one warning). Its error handler is global to the
// library, and SDL loads the same copy by the same name, so a quiet handler set here holds for
// SDL's use too. Without the library (another driver) there is nothing to quiet.
void QuietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&IgnoreAlsaLine);
}
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string* why) {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why) *why = std::string("no audio driver (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (why) *why = std::string("no audio device (") + Mix_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(1);  // kMusicChannel: one-shots never take it
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::Chunk(const SoundSource& sound) {
    if (auto it = chunks_.find(sound.id); it != chunks_.end()) return it->second;
    if (broken_.count(sound.id) || !sound.wav || sound.wav->empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(sound.wav->data(), static_cast<int>(sound.wav->size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        broken_.insert(sound.id);
        Log::Error("audio: cannot decode the sound " + sound.name + " (" + Mix_GetError() + ")");
        return nullptr;
    }
    chunks_[sound.id] = chunk;
    return chunk;
}

void MixerAudioBackend::Play(const SoundSource& sound, float volume) {
    Mix_Chunk* chunk = Chunk(sound);
    if (!chunk) return;
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

void MixerAudioBackend::PlayMusic(const SoundSource& sound, float volume) {
    Mix_Chunk* chunk = Chunk(sound);
    if (!chunk) return;
    Mix_Volume(kMusicChannel, MixVolume(volume));
    Mix_PlayChannel(kMusicChannel, chunk, -1);
}

void MixerAudioBackend::StopMusic() { Mix_HaltChannel(kMusicChannel); }

void MixerAudioBackend::Forget(uint64_t id) {
    broken_.erase(id);
    auto it = chunks_.find(id);
    if (it == chunks_.end()) return;
    // A channel still playing the chunk must stop before it is freed.
    for (int c = 0; c < kChannels; ++c)
        if (Mix_GetChunk(c) == it->second && Mix_Playing(c)) Mix_HaltChannel(c);
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

}  // namespace engine

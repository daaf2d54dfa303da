/*
 * Hands each clip's WAV bytes to the browser once, then plays it by id through JavaScript
 * functions that share Module.tapstoryAudio: one audio context, the clips and the current music
 * source. Decoding is asynchronous, so a play that comes before its clip is ready waits in that
 * clip's list. Ids cross as double, which is exact up to 2^53.
 */
#include "engine/platform/audio/WebAudioBackend.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, tapstory_audio_upload, (double id, const uint8_t* bytes, int size), {
    var A = Module.tapstoryAudio || (Module.tapstoryAudio = {ctx: null, clips: {}, music: null});
    if (!A.ctx) {
        var C = window.AudioContext || window.webkitAudioContext;
        if (!C) return;
        A.ctx = new C();
    }
    var clip = {buffer: null, waiting: []};
    A.clips[id] = clip;
    var data = HEAPU8.slice(bytes, bytes + size).buffer;
    A.ctx.decodeAudioData(data, function(buffer) {
        // Set before the waiting plays run, because their start function reads clip.buffer.
        clip.buffer = buffer;
        var w = clip.waiting;
        clip.waiting = [];
        w.forEach(function(f) { f(); });
    }, function(e) { console.warn("tapstory: a sound could not be decoded: " + e); });
});
// A one-shot that waited 250 ms or more for decoding is dropped, as it would sound out of place;
// music starts however long decoding took.
EM_JS(void, tapstory_audio_play, (double id, float volume, int music), {
    var A = Module.tapstoryAudio;
    if (!A || !A.ctx || !A.clips[id]) return;
    var clip = A.clips[id];
    var asked = performance.now();
    var start = function() {
        // A buffer source can be started only once, so each start makes a new one.
        var src = A.ctx.createBufferSource();
        src.buffer = clip.buffer;
        var gain = A.ctx.createGain();
        gain.gain.value = volume;
        src.connect(gain);
        gain.connect(A.ctx.destination);
        if (music) {
            // Without this the old loop would play on with no reference left to stop it.
            if (A.music) A.music.stop();
            src.loop = true;
            A.music = src;
        }
        src.start();
    };
    if (clip.buffer) start();
    else if (!music) clip.waiting.push(function() { if (performance.now() - asked < 250) start(); });
    else if (music) clip.waiting.push(start);
});
EM_JS(void, tapstory_audio_stop_music, (), {
    var A = Module.tapstoryAudio;
    if (A && A.music) { A.music.stop(); A.music = null; }
});
EM_JS(void, tapstory_audio_forget, (double id), {
    var A = Module.tapstoryAudio;
    if (A) delete A.clips[id];
});
EM_JS(void, tapstory_audio_unlock, (), {
    var A = Module.tapstoryAudio || (Module.tapstoryAudio = {ctx: null, clips: {}, music: null});
    if (!A.ctx) {
        var C = window.AudioContext || window.webkitAudioContext;
        if (!C) return;
        A.ctx = new C();
    }
    if (A.ctx.state == "suspended") A.ctx.resume();
});
// clang-format on

namespace engine {

void WebAudioBackend::Upload(const SoundSource& sound) {
    if (!sound.wav || sound.wav->empty() || uploaded_.count(sound.id)) return;
    // Marked at hand-over, not after decoding, so a clip that fails to decode is not sent again
    // until Forget clears its id.
    uploaded_.insert(sound.id);
    tapstory_audio_upload(static_cast<double>(sound.id), sound.wav->data(), static_cast<int>(sound.wav->size()));
}

void WebAudioBackend::Play(const SoundSource& sound, float volume) {
    Upload(sound);
    tapstory_audio_play(static_cast<double>(sound.id), volume, 0);
}

void WebAudioBackend::PlayMusic(const SoundSource& sound, float volume) {
    Upload(sound);
    tapstory_audio_play(static_cast<double>(sound.id), volume, 1);
}

void WebAudioBackend::StopMusic() { tapstory_audio_stop_music(); }

void WebAudioBackend::Forget(uint64_t id) {
    uploaded_.erase(id);
    tapstory_audio_forget(static_cast<double>(id));
}

void WebAudioBackend::Unlock() { tapstory_audio_unlock(); }

}  // namespace engine

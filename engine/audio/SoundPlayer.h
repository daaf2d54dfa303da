#pragma once
// Plays sounds when content asks: a button's onClick or a clip event calls Play (the first
// sound) or PlaySound with a sound's file name ("tap_right" for sounds/tap_right.wav). With
// `loop` it plays the music: one loop for the whole game, which stops when this player is
// disabled or destroyed. Muting (the player's sound setting) is Audio's.
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class SoundPlayer : public Script {
    ENGINE_SCRIPT(SoundPlayer)
public:
    std::vector<Ref<SoundClip>> sounds;
    float volume = 1;           // 0..1
    bool loop = false;          // the music loop instead of one-shots
    bool playOnEnable = false;  // plays the first sound each time the node shows

    void OnEnable() override;
    void OnDisable() override;

    void Play();
    // An unknown name is an error naming this node and the name; nothing plays.
    void PlaySound(const std::string& soundName);
    void Stop();  // the music, when it is this player's

    static void Describe(TypeBuilder<SoundPlayer>& t);

private:
    void Start(const SoundClip& clip);
};

}  // namespace engine

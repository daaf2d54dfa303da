#pragma once
// A sound asset: a PCM WAV file of the content tree ("sounds/cut.wav"), checked when it loads
// and kept as its bytes; the backend decodes it on first play.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/platform/audio/AudioBackend.h"
#include "engine/platform/audio/WavFile.h"

namespace engine {

class SoundClip : public Asset {
public:
    SoundClip(std::string soundName, std::vector<uint8_t> wav, WavFile format);
    ~SoundClip() override;
    const char* AssetKind() const override { return "sound"; }

    double length() const { return format_.Seconds(); }  // seconds
    const WavFile& format() const { return format_; }
    SoundSource Source() const { return {id_, name(), &wav_}; }

    // Reads and checks a WAV file; throws ContentFieldError with the reason.
    static std::unique_ptr<SoundClip> FromFile(const std::string& fullPath, const std::string& soundName);

private:
    uint64_t id_;
    std::vector<uint8_t> wav_;
    WavFile format_;
};

}  // namespace engine

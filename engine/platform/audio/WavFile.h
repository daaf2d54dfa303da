#pragma once
// The format of a PCM WAV file, read from its bytes: enough to refuse a broken sound at load
// time (in every backend, the silent one too) and to know how long it plays.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class WavFile {
public:
    int channels = 0;
    int sampleRate = 0;     // frames per second
    int bitsPerSample = 0;  // 8, 16, 24 or 32 (integer PCM) or 32 (float)
    int64_t frames = 0;

    double Seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0; }

    // The format, or nothing with `error` saying what is wrong ("not a RIFF WAVE file", ...).
    static std::optional<WavFile> Parse(const std::vector<uint8_t>& bytes, std::string* error);
};

}  // namespace engine

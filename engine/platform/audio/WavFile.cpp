/*
 * Walks the chunks of a WAV byte buffer, checks the format chunk and derives the frame count from
 * the size of the data chunk. Parse returns at the first data chunk, so the format must come
 * before it and what follows is not looked at. The byte readers check no bounds; Parse checks the
 * length before it calls them.
 */
#include "engine/platform/audio/WavFile.h"

namespace engine {

namespace {

// Little-endian: the bytes 44 AC 00 00 give 0xAC44 = 44100. The casts come first so a high top
// byte is not shifted into an int's sign bit.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
bool Tag(const std::vector<uint8_t>& b, size_t at, const char* tag) {
    for (int i = 0; i < 4; ++i)
        if (b[at + i] != static_cast<uint8_t>(tag[i])) return false;
    return true;
}

std::optional<WavFile> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

}  // namespace

std::optional<WavFile> WavFile::Parse(const std::vector<uint8_t>& b, std::string* error) {
    if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return Fail(error, "not a RIFF WAVE file");
    WavFile w;
    bool haveFormat = false;
    int blockAlign = 0;
    // Chunks follow one another, each padded to an even length; unknown ones (LIST, fact) are skipped.
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        // The loop condition gives body <= b.size(), so this subtraction cannot wrap; body + size
        // could where size_t has 32 bits.
        if (size > b.size() - body) return Fail(error, "a chunk runs past the end of the file (truncated?)");
        if (Tag(b, at, "fmt ")) {
            if (size < 16) return Fail(error, "the format chunk is too short");
            const uint16_t tag = U16(b, body);
            w.channels = U16(b, body + 2);
            w.sampleRate = static_cast<int>(U32(b, body + 4));
            blockAlign = U16(b, body + 12);
            w.bitsPerSample = U16(b, body + 14);
            const bool extensible = tag == 0xFFFE;
            const bool pcm = tag == 1 && (w.bitsPerSample == 8 || w.bitsPerSample == 16 || w.bitsPerSample == 24 || w.bitsPerSample == 32);
            const bool flt = tag == 3 && w.bitsPerSample == 32;
            if (!pcm && !flt && !extensible) return Fail(error, "not PCM (format tag " + std::to_string(tag) + ", " + std::to_string(w.bitsPerSample) + " bits)");
            if (w.channels < 1 || w.channels > 8) return Fail(error, std::to_string(w.channels) + " channels (1 to 8 expected)");
            if (w.sampleRate < 8000 || w.sampleRate > 192000)
                return Fail(error, "sample rate " + std::to_string(w.sampleRate) + " Hz (8000 to 192000 expected)");
            // 16-bit stereo needs 2 * 16 / 8 = 4. Refusing 0 also protects the division by
            // blockAlign below.
            if (blockAlign <= 0 || blockAlign != w.channels * w.bitsPerSample / 8) return Fail(error, "the block size does not match the channels and bits");
            haveFormat = true;
        } else if (Tag(b, at, "data")) {
            if (!haveFormat) return Fail(error, "the sample data comes before the format");
            if (size == 0) return Fail(error, "no samples");
            w.frames = size / blockAlign;
            return w;
        }
        // A 5-byte body moves at by 8 + 5 + 1 = 14, past the pad byte.
        at = body + size + (size & 1);
    }
    return Fail(error, haveFormat ? "no sample data" : "no format chunk");
}

}  // namespace engine

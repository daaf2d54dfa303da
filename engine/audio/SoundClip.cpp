/*
 * Turns .wav files of the content tree into sound assets. The registered loader joins the asset
 * path to the content root and calls FromFile, which reads the bytes, has WavFile check them and
 * builds a SoundClip from both.
 */
#include "engine/audio/SoundClip.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentFieldError.h"
#include "engine/platform/audio/Audio.h"

namespace engine {

namespace {
// Far more than a game's sound needs; a bigger file is a mistake, not a sound.
constexpr std::uintmax_t kMaxBytes = 64u << 20;

AssetKindRegistration wavKind(".wav", [](const std::string& path, const Json*, LoadContext&) -> std::unique_ptr<Asset> {
    return SoundClip::FromFile((AssetDatabase::Root() / path).string(), std::filesystem::path(path).stem().string());
});
}  // namespace

SoundClip::SoundClip(std::string soundName, std::vector<uint8_t> wav, WavFile format)
    : id_(Audio::NewSoundId()), wav_(std::move(wav)), format_(format) {
    SetName(std::move(soundName));
}

// Source hands out a pointer to wav_, so Audio is told to forget the id while the bytes still
// exist.
SoundClip::~SoundClip() { Audio::Forget(id_); }

std::unique_ptr<SoundClip> SoundClip::FromFile(const std::string& fullPath, const std::string& soundName) {
    std::error_code ec;
    // The size is asked for before anything is read, so an oversized file is refused without being
    // pulled into memory.
    const std::uintmax_t size = std::filesystem::file_size(fullPath, ec);
    if (ec) throw ContentFieldError("/: cannot read the sound file (" + ec.message() + ")");
    if (size > kMaxBytes) throw ContentFieldError("/: the sound file is larger than 64 MiB");
    std::ifstream in(fullPath, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) throw ContentFieldError("/: cannot read the sound file");
    std::string error;
    std::optional<WavFile> format = WavFile::Parse(bytes, &error);
    if (!format) throw ContentFieldError("/: " + error);
    return std::make_unique<SoundClip>(soundName, std::move(bytes), *format);
}

}  // namespace engine

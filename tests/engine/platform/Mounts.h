#pragma once
// Real file systems for fault tests: a small tmpfs that can be filled, a read-only bind mount.
// Both need the right to mount; a test that cannot get one skips and says why.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine::test {

class Mount {
public:
    Mount() = default;
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    ~Mount() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }

    // A tmpfs of `bytes` at `at`; false with the reason when it cannot be made.
    bool Tmpfs(const std::filesystem::path& at, size_t bytes, std::string& why) {
        std::filesystem::create_directories(at);
        const std::string options = "size=" + std::to_string(bytes);
        return Done(::mount("tapstory-test", at.c_str(), "tmpfs", 0, options.c_str()), at, why);
    }
    // `from` seen read-only at `at`.
    bool ReadOnlyBind(const std::filesystem::path& from, const std::filesystem::path& at, std::string& why) {
        std::filesystem::create_directories(at);
        if (!Done(::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr), at, why)) return false;
        return SetReadOnly(true, why);
    }
    bool SetReadOnly(bool readOnly, std::string& why) {
        const unsigned long flags = MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0);
        if (::mount(nullptr, at_.c_str(), nullptr, flags, nullptr) == 0) return true;
        why = std::string("remount: ") + std::strerror(errno);
        return false;
    }

private:
    bool Done(int rc, const std::filesystem::path& at, std::string& why) {
        if (rc != 0) {
            why = "cannot mount at " + at.string() + " (" + std::strerror(errno) + "; the test needs the right to mount)";
            return false;
        }
        at_ = at;
        mounted_ = true;
        return true;
    }
    std::filesystem::path at_;
    bool mounted_ = false;
};

// Writes `file` until the file system is full; returns the bytes written.
inline size_t FillUp(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    const std::vector<char> block(4096, 'f');
    size_t written = 0;
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())).flush()) written += block.size();
    return written;
}

}  // namespace engine::test

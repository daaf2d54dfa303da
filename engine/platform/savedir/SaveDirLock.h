#pragma once
// One process per save folder: an advisory lock (flock) on DIR/.lock, held until Release or the
// end of the process. A second game on the same folder would otherwise overwrite the first
// one's progress with its own, last writer wins. The lock goes with the process, also on a crash.
#include <filesystem>
#include <string>

namespace engine {

class SaveDirLock {
public:
    SaveDirLock() = default;
    ~SaveDirLock() { Release(); }
    SaveDirLock(const SaveDirLock&) = delete;
    SaveDirLock& operator=(const SaveDirLock&) = delete;

    static constexpr const char* kFileName = ".lock";

    // Creates the folder if needed. False with a one-line reason when another process holds it
    // or the lock file cannot be made.
    bool Acquire(const std::filesystem::path& dir, std::string& reason);
    void Release();
    bool held() const { return fd_ >= 0; }

    // The program's own lock on its save folder.
    static SaveDirLock& Process();

private:
    int fd_ = -1;
};

}  // namespace engine

#include "engine/platform/savedir/SaveDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace engine {

bool SaveDirLock::Acquire(const std::filesystem::path& dir, std::string& reason) {
    Release();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = dir / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A folder that is read-only for us may still hold a save to show: lock through a read-only handle.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Nothing else can write there either; the store reports what it can do with the folder.
        if (errno == EACCES || errno == EROFS || errno == ENOENT) return true;
        reason = fmt::format("cannot lock the save folder {}: {}", dir.string(), std::strerror(errno));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) reason = fmt::format("the save folder {} is in use by another tapstory process", dir.string());
        else reason = fmt::format("cannot lock the save folder {}: {}", dir.string(), std::strerror(e));
        return false;
    }
    fd_ = fd;
    return true;
}

void SaveDirLock::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

SaveDirLock& SaveDirLock::Process() {
    static SaveDirLock lock;
    return lock;
}

}  // namespace engine

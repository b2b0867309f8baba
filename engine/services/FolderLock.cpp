#include "engine/services/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace eng {

FolderLock::FolderLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / "settings.lock";
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        reason_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return;
    }
    // A signal may cut the call short; a few tries, never for ever.
    int locked = -1;
    for (int tries = 0; tries < 8 && locked != 0; ++tries) {
        locked = ::flock(fd_, LOCK_EX | LOCK_NB);
        if (locked != 0 && errno != EINTR) break;
    }
    if (locked == 0) return;
    takenByAnother_ = errno == EWOULDBLOCK;
    reason_ = takenByAnother_ ? "another game is playing on the saved progress in " + folder.string()
                              : "cannot lock " + file.string() + ": " + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace eng

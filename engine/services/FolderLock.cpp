#include "engine/services/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace eng {

FolderLock::FolderLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / "settings.lock";
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A folder that cannot be written (read-only, full) may still hold the lock file: a lock taken
    // through a descriptor opened for reading excludes the other games just as well.
    const int createError = errno;
    if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == ENOSPC || errno == EDQUOT))
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
        // A lock file that is not there says less than why it could not be made.
        reason_ =
            "cannot open " + file.string() + ": " + std::strerror(errno == ENOENT ? createError : errno);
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

bool FolderLock::letsAGamePlay() const {
    if (held()) return true;
    if (takenByAnother_) {
        std::fprintf(stderr, "chalkstorm: %s; close it first\n", reason_.c_str());
        return false;
    }
    // Nothing could be written there anyway; without the lock nothing will be, so the game plays from
    // what it reads rather than not at all.
    std::fprintf(stderr, "chalkstorm: %s; the game plays from the saved progress and saves nothing\n",
                 reason_.c_str());
    return true;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace eng

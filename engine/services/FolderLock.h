#pragma once
#include <filesystem>
#include <string>

namespace eng {

// Holds the saved-progress folder for one game at a time: two games writing one settings file would
// each rename their own view over the other's, and a purchase made in one would vanish. The lock is an
// advisory lock (flock) on `settings.lock` in the folder, let go when this object goes or the process
// ends, however it ends, so a crashed game never leaves the folder locked.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why the lock is not held ("another game has it" or the system's reason).
    const std::string& reason() const { return reason_; }
    // Whether another game holds it (rather than the lock file being impossible to open).
    bool takenByAnother() const { return takenByAnother_; }
    // What a game does about it: plays (true, on what it reads if the lock is not held, writing nothing)
    // or ends because another game holds the progress. Says on stderr what it cannot do.
    bool letsAGamePlay() const;

private:
    int fd_ = -1;
    bool takenByAnother_ = false;
    std::string reason_;
};

}  // namespace eng

/*
 * Models a disk as two maps from names to shared file data: what the running program sees, and
 * what a folder sync has made lasting. Creating, renaming and removing change only the first map,
 * sync moves a file's synced mark, and syncFolder copies one folder's names into the second. Every
 * file call passes through alive first, which counts it and decides whether the disk dies there.
 * afterCrash then builds the next start's disk from one of the maps.
 */
#include "support/CrashingDisk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace testing_support {

// The number is compared before it goes up, so crashAtCall(0) hits the very next call. That call
// still gets true here and has to look at crashingNow itself.
bool CrashingDisk::alive(bool& crashingNow) {
    if (crashed_) return false;
    crashingNow = crashAt_ >= 0 && calls_ == crashAt_;
    ++calls_;
    if (crashingNow) crashed_ = true;
    return true;
}

// Draws from this disk's generator, so asking twice may tear files differently. The new disk has
// no open descriptors and no crash planned, and folders survive every kind of loss.
CrashingDisk CrashingDisk::afterCrash(Loss loss) {
    CrashingDisk next(random_());
    next.folders_ = folders_;
    const Names& names = loss == Loss::EverythingUnsynced ? durableNames_ : names_;
    std::map<const Data*, std::shared_ptr<Data>> copies;  // a file under two names stays one file
    for (const auto& [path, data] : names) {
        auto& copy = copies[data.get()];
        if (!copy) {
            copy = std::make_shared<Data>();
            // Cannot wrap, since files only grow. With 10 bytes written and 6 synced, torn data
            // keeps 6 to 10 bytes, zeroed data 6 and four zeros, and the strictest loss exactly 6.
            const std::size_t unsynced = data->written.size() - data->synced;
            std::string kept = data->written.substr(0, data->synced);
            if (loss == Loss::TornData && unsynced > 0) {
                kept += data->written.substr(data->synced, random_() % (unsynced + 1));
            } else if (loss == Loss::ZeroedData) {
                kept += std::string(unsynced, '\0');
            }
            copy->written = kept;
            // What survived counts as synced, so a second crash cannot take it away.
            copy->synced = kept.size();
        }
        next.names_[path] = copy;
    }
    next.durableNames_ = next.names_;
    return next;
}

// Does not go through alive, so a test can look after the crash without shifting the call numbers.
// A missing file reads like an empty one.
std::string CrashingDisk::contentsOf(const std::filesystem::path& path) const {
    auto found = names_.find(path);
    return found == names_.end() ? std::string() : found->second->written;
}

int CrashingDisk::openToRead(const std::filesystem::path& path) {
    if (!alive()) return -EIO;
    auto found = names_.find(path);
    if (found == names_.end()) return folders_.contains(path) ? -EISDIR : -ENOENT;
    // The descriptor shares the data, not the name, so it stays usable after a rename or remove.
    open_[nextFd_] = Open{found->second, 0};
    return nextFd_++;
}

int CrashingDisk::describe(int fd, bool& regular, std::uint64_t& size) {
    if (!alive()) return -EIO;
    auto found = open_.find(fd);
    if (found == open_.end()) return -EBADF;
    regular = true;
    size = found->second.data->written.size();
    return 0;
}

long CrashingDisk::read(int fd, char* buffer, std::size_t size) {
    if (!alive()) return -EIO;
    auto found = open_.find(fd);
    if (found == open_.end()) return -EBADF;
    Open& o = found->second;
    // At the end of the file this is 0, the usual sign that nothing is left.
    const std::size_t n = std::min(size, o.data->written.size() - o.at);
    std::memcpy(buffer, o.data->written.data() + o.at, n);
    o.at += n;
    return static_cast<long>(n);
}

int CrashingDisk::createNew(const std::filesystem::path& path) {
    if (!alive()) return -EIO;
    if (names_.contains(path) || folders_.contains(path)) return -EEXIST;
    auto data = std::make_shared<Data>();
    names_[path] = data;
    open_[nextFd_] = Open{data, 0};
    return nextFd_++;
}

long CrashingDisk::write(int fd, const char* bytes, std::size_t size) {
    bool crashingNow = false;
    if (!alive(crashingNow)) return -EIO;
    auto found = open_.find(fd);
    if (found == open_.end()) return -EBADF;
    // The call the program dies in lands torn.
    const std::size_t n = crashingNow ? random_() % (size + 1) : size;
    // Bytes go to the end of the file. A torn write reports failure although part of it may have
    // landed.
    found->second.data->written.append(bytes, n);
    return crashingNow ? -EIO : static_cast<long>(n);
}

int CrashingDisk::sync(int fd) {
    bool crashingNow = false;
    if (!alive(crashingNow) || crashingNow) return -EIO;
    auto found = open_.find(fd);
    if (found == open_.end()) return -EBADF;
    found->second.data->synced = found->second.data->written.size();
    return 0;
}

int CrashingDisk::close(int fd) {
    if (!alive()) return -EIO;
    return open_.erase(fd) ? 0 : -EBADF;
}

// An existing file at the target is replaced. The lasting names still show the old state until
// syncFolder runs for the folder concerned.
int CrashingDisk::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    bool crashingNow = false;
    if (!alive(crashingNow) || crashingNow) return -EIO;
    auto found = names_.find(from);
    if (found == names_.end()) return -ENOENT;
    if (folders_.contains(to)) return -EISDIR;
    auto data = found->second;
    names_.erase(found);
    names_[to] = data;
    return 0;
}

int CrashingDisk::remove(const std::filesystem::path& path) {
    bool crashingNow = false;
    if (!alive(crashingNow) || crashingNow) return -EIO;
    return names_.erase(path) ? 0 : -ENOENT;
}

eng::FileCalls::Kind CrashingDisk::kindOf(const std::filesystem::path& path) {
    if (!alive()) return Kind::Unknown;
    if (names_.contains(path)) return Kind::File;
    return folders_.contains(path) ? Kind::Other : Kind::Missing;
}

int CrashingDisk::makeFolders(const std::filesystem::path& folder) {
    bool crashingNow = false;
    if (!alive(crashingNow) || crashingNow) return -EIO;
    folders_.insert(folder);
    return 0;
}

int CrashingDisk::syncFolder(const std::filesystem::path& folder) {
    bool crashingNow = false;
    if (!alive(crashingNow) || crashingNow) return -EIO;
    // The folder's old names go first, since the loop below only adds: without this a removed file
    // would come back after a crash.
    for (auto it = durableNames_.begin(); it != durableNames_.end();)
        it = it->first.parent_path() == folder ? durableNames_.erase(it) : std::next(it);
    for (const auto& [path, data] : names_)
        if (path.parent_path() == folder) durableNames_[path] = data;
    return 0;
}

}  // namespace testing_support

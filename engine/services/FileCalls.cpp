/*
 * Carries out the store's file calls with POSIX functions and turns their errno into negative
 * results. SystemFileCalls keeps no state, so one shared instance serves every caller through
 * system(). Reads and writes pass through retryInterrupted; the other calls are made once.
 */
#include "engine/services/FileCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace eng {

namespace {

// Must run straight after the failing call, before another can change errno. ENOENT (2) becomes
// -2; without the EIO fallback an errno of 0 would read as success.
int failed() {
    return errno > 0 ? -errno : -EIO;
}

class SystemFileCalls final : public FileCalls {
public:
    int openToRead(const std::filesystem::path& path) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        return fd < 0 ? failed() : fd;
    }
    int describe(int fd, bool& regular, std::uint64_t& size) override {
        struct stat info {};
        // Asks about the open descriptor, not the path, so the answer holds even if the path is
        // replaced meanwhile.
        if (::fstat(fd, &info) != 0) return failed();
        regular = S_ISREG(info.st_mode);
        size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
        return 0;
    }
    long read(int fd, char* buffer, std::size_t size) override {
        return retryInterrupted([&] { return static_cast<long>(::read(fd, buffer, size)); });
    }
    int createNew(const std::filesystem::path& path) override {
        // O_EXCL makes an existing file or link fail with EEXIST instead of being opened.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        return fd < 0 ? failed() : fd;
    }
    // May write fewer bytes than asked; the caller goes on from the returned count.
    long write(int fd, const char* bytes, std::size_t size) override {
        return retryInterrupted([&] { return static_cast<long>(::write(fd, bytes, size)); });
    }
    int sync(int fd) override { return ::fsync(fd) == 0 ? 0 : failed(); }
    int close(int fd) override { return ::close(fd) == 0 ? 0 : failed(); }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : failed();
    }
    int remove(const std::filesystem::path& path) override {
        return ::unlink(path.c_str()) == 0 ? 0 : failed();
    }
    Kind kindOf(const std::filesystem::path& path) override {
        struct stat info {};
        // ENOENT alone counts as missing; a refused lookup, say, proves nothing about the file and
        // gives Unknown.
        if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? Kind::Missing : Kind::Unknown;
        return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode) ? Kind::File : Kind::Other;
    }
    int makeFolders(const std::filesystem::path& folder) override {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        return ec ? -(ec.value() > 0 ? ec.value() : EIO) : 0;
    }
    // Some file systems cannot sync a folder and say so with EINVAL; the rename is as durable as it gets
    // there.
    int syncFolder(const std::filesystem::path& folder) override {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return failed();
        // The result is fixed before the close below, which could overwrite errno.
        const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : failed();
        ::close(fd);
        return result;
    }
};

}  // namespace

FileCalls& FileCalls::system() {
    static SystemFileCalls calls;
    return calls;
}

}  // namespace eng

#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace eng {

// The file calls the settings store makes, behind one seam so a test can fail, tear or crash any one of
// them. Calls return 0 (or a descriptor, or a byte count) on success and minus the errno on failure.
class FileCalls {
public:
    enum class Kind {
        Missing,
        File,
        Other,
        Unknown
    };  // File: a regular file or a link; Other: a folder, FIFO...

    virtual ~FileCalls() = default;

    // Opens for reading without blocking, so a FIFO or a device at the path cannot hang the caller.
    virtual int openToRead(const std::filesystem::path& path) = 0;
    // Whether the open file is a regular file, and its size.
    virtual int describe(int fd, bool& regular, std::uint64_t& size) = 0;
    virtual long read(int fd, char* buffer, std::size_t size) = 0;
    // Creates a file that did not exist (nothing already at the path is written through).
    virtual int createNew(const std::filesystem::path& path) = 0;
    virtual long write(int fd, const char* bytes, std::size_t size) = 0;
    virtual int sync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Removes a file or a link, never a folder.
    virtual int remove(const std::filesystem::path& path) = 0;
    // What sits at the path, without following a link there.
    virtual Kind kindOf(const std::filesystem::path& path) = 0;
    virtual int makeFolders(const std::filesystem::path& folder) = 0;
    virtual int syncFolder(const std::filesystem::path& folder) = 0;

    // The operating system's own calls.
    static FileCalls& system();
};

// A call cut short by a signal is tried again, but not for ever: after this many interruptions in a row
// the call fails with EINTR like any other error (the store reports it and goes on).
constexpr int kInterruptedTries = 100;

// Runs `call` (a system call returning -1 with errno on failure) until it is not interrupted, at most
// kInterruptedTries times; its result, or minus the errno.
template <class Call>
long retryInterrupted(Call call) {
    for (int tries = 1;; ++tries) {
        const long n = call();
        if (n >= 0) return n;
        const int err = errno > 0 ? errno : EIO;
        if (err != EINTR || tries >= kInterruptedTries) return -err;
    }
}

}  // namespace eng

#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "engine/services/FileCalls.h"

namespace testing_support {

// A disk in memory that keeps what a real one keeps through a power cut: file data only up to its last
// sync, names only as of the last sync of their folder. It can crash at any one of its calls: that call
// does part of its work at most (a write lands torn), and from then on every call fails and changes
// nothing, as if the program had died there.
class CrashingDisk final : public eng::FileCalls {
public:
    // How much of what was not synced a crash leaves behind.
    enum class Loss {
        EverythingUnsynced,  // names as of the last folder sync, data as of the last file sync
        TornData,            // names as the program left them, a random part of the unsynced data kept
        ZeroedData,          // names as the program left them, unsynced data replaced by zeros
    };

    explicit CrashingDisk(std::uint64_t seed = 1) : random_(seed) {}

    // Crash at the call with this number (0 is the first call from now); -1: never.
    void crashAtCall(long long call) { crashAt_ = call < 0 ? -1 : calls_ + call; }
    bool crashed() const { return crashed_; }
    long long calls() const { return calls_; }
    // The disk the next start finds after a crash (or a clean stop) under this kind of loss.
    CrashingDisk afterCrash(Loss loss);
    std::string contentsOf(const std::filesystem::path& path) const;

    int openToRead(const std::filesystem::path& path) override;
    int describe(int fd, bool& regular, std::uint64_t& size) override;
    long read(int fd, char* buffer, std::size_t size) override;
    int createNew(const std::filesystem::path& path) override;
    long write(int fd, const char* bytes, std::size_t size) override;
    int sync(int fd) override;
    int close(int fd) override;
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    int remove(const std::filesystem::path& path) override;
    Kind kindOf(const std::filesystem::path& path) override;
    int makeFolders(const std::filesystem::path& folder) override;
    int syncFolder(const std::filesystem::path& folder) override;

private:
    struct Data {
        std::string written;
        std::size_t synced = 0;  // bytes of `written` that are on the platter
    };
    struct Open {
        std::shared_ptr<Data> data;
        std::size_t at = 0;
    };
    using Names = std::map<std::filesystem::path, std::shared_ptr<Data>>;

    // False when the program is dead: the call must do nothing. `crashingNow` tells the call that does
    // its work only in part.
    bool alive(bool& crashingNow);
    bool alive() {
        bool ignored = false;
        return alive(ignored);
    }

    std::mt19937_64 random_;
    Names names_;         // what the running program sees
    Names durableNames_;  // what the folder holds for sure
    std::set<std::filesystem::path> folders_;
    std::map<int, Open> open_;
    int nextFd_ = 3;
    long long calls_ = 0;
    long long crashAt_ = -1;
    bool crashed_ = false;
};

}  // namespace testing_support

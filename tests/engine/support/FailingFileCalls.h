/*
 * Puts a test's decision in front of the system's file calls: decide counts the call, asks fail
 * about it, and either returns the negated errno without running the call or passes on the real
 * result. close and kindOf depart from this where noted.
 */
#pragma once
#include <cerrno>
#include <functional>
#include <string>

#include "engine/services/FileCalls.h"

namespace testing_support {

// The system's file calls, except that `fail` may make any one of them fail with an errno of its choice
// (it is asked with the call's name and its path, "" for calls on a descriptor; 0 lets the call through).
class FailingFileCalls final : public eng::FileCalls {
public:
    using FailFn = std::function<int(const std::string& call, const std::filesystem::path& path)>;
    // Must always hold a function, as an empty one throws when called.
    FailFn fail = [](const std::string&, const std::filesystem::path&) { return 0; };
    // Goes up before fail is asked, so fail sees 1 during the first call, and refused calls count
    // too.
    int calls = 0;

    int openToRead(const std::filesystem::path& p) override {
        return decide("open", p, [&] { return real().openToRead(p); });
    }
    int describe(int fd, bool& regular, std::uint64_t& size) override {
        return decide("describe", {}, [&] { return real().describe(fd, regular, size); });
    }
    long read(int fd, char* buffer, std::size_t size) override {
        return decide("read", {}, [&] { return real().read(fd, buffer, size); });
    }
    int createNew(const std::filesystem::path& p) override {
        return decide("create", p, [&] { return real().createNew(p); });
    }
    long write(int fd, const char* bytes, std::size_t size) override {
        return decide("write", {}, [&] { return real().write(fd, bytes, size); });
    }
    int sync(int fd) override {
        return decide("sync", {}, [&] { return real().sync(fd); });
    }
    int close(int fd) override {
        // The real descriptor is closed even when a failure is to be reported, so made-up errors
        // leak none. The real result is dropped.
        real().close(fd);
        return decide("close", {}, [] { return 0; });
    }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        // Asked with the target path, not the source.
        return decide("rename", to, [&] { return real().rename(from, to); });
    }
    int remove(const std::filesystem::path& p) override {
        return decide("remove", p, [&] { return real().remove(p); });
    }
    Kind kindOf(const std::filesystem::path& p) override {
        ++calls;
        // There is no errno to return here, so any nonzero answer becomes Unknown.
        return fail("kind", p) != 0 ? Kind::Unknown : real().kindOf(p);
    }
    int makeFolders(const std::filesystem::path& p) override {
        return decide("folders", p, [&] { return real().makeFolders(p); });
    }
    int syncFolder(const std::filesystem::path& p) override {
        return decide("sync-folder", p, [&] { return real().syncFolder(p); });
    }

private:
    static eng::FileCalls& real() { return eng::FileCalls::system(); }
    template <class Call>
    auto decide(const std::string& name, const std::filesystem::path& p, Call call) -> decltype(call()) {
        ++calls;
        // If fail answers ENOSPC for "write", the caller gets -ENOSPC and nothing is written.
        if (const int err = fail(name, p); err != 0) return -err;
        return call();
    }
};

}  // namespace testing_support

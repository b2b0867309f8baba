/*
 * Takes a folder's lock and checks that a second holder is refused with a reason while the first
 * lives, and that the folder is free again once the holder is destroyed or its process ends.
 */
#include "engine/services/FolderLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing X characters in place, so it needs a writable string, and
        // folder_ can take the path only after the call.
        std::string pattern = (fs::temp_directory_path() / "folder-lock-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(FolderLockTest, OneGameAtATimeHoldsTheProgressAndLetsGoWhenItEnds) {
    auto first = std::make_unique<eng::FolderLock>(folder_);
    ASSERT_TRUE(first->held()) << first->reason();
    {
        eng::FolderLock second(folder_);
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.takenByAnother());
        EXPECT_NE(second.reason().find("another game"), std::string::npos) << second.reason();
    }
    first.reset();
    eng::FolderLock after(folder_);
    EXPECT_TRUE(after.held()) << after.reason();
}

TEST_F(FolderLockTest, AFolderThatCannotHoldTheLockFileSaysWhy) {
    fs::create_directories(folder_ / "settings.lock");  // a folder where the lock file goes
    eng::FolderLock lock(folder_);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.takenByAnother());
    EXPECT_NE(lock.reason().find("cannot open"), std::string::npos) << lock.reason();
}

TEST_F(FolderLockTest, AGameThatDiesLeavesTheProgressFree) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        eng::FolderLock held(folder_);
        // _Exit runs no destructors, so the lock can only go with the process itself. It also
        // keeps the forked child out of the rest of the test run, and its status tells the parent
        // whether the lock was held.
        std::_Exit(held.held() ? 0 : 1);  // ends without letting go
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    eng::FolderLock after(folder_);
    EXPECT_TRUE(after.held()) << after.reason();
}

}  // namespace

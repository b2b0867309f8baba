// The program's log off Android: one line on standard error per call, tagged.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/services/Log.h"

namespace {

TEST(Log, ADebugLineGoesToStandardErrorUnderItsTag) {
    testing::internal::CaptureStderr();
    eng::logDebug("main", "native entry: creating the application");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "D/main: native entry: creating the application\n");
}

TEST(Log, TagAndTextEndWhereTheirViewsEndNotAtTheNextZero) {
    const std::string line = "audio: music paused, effects on";
    const std::string_view whole(line);
    testing::internal::CaptureStderr();
    // The views cut "audio" (5 characters from 0) and "music paused" (12 characters from 7) out of
    // one string. Neither is followed by a zero, so printing up to the terminator would drag in ",
    // effects on".
    eng::logDebug(whole.substr(0, 5), whole.substr(7, 12));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "D/audio: music paused\n");
}

}  // namespace

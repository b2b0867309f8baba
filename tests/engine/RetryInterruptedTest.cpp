/*
 * Runs a scripted call through the retry helper and checks both the result and the number of
 * calls, so a retry too few and one too many both fail.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "engine/services/FileCalls.h"

namespace {

// A call that is interrupted `interruptions` times, then fails with `then` (0: succeeds with 7 bytes).
struct Case {
    const char* name;
    int interruptions;
    int then;
    long result;
    int calls;
};

TEST(RetryInterrupted, RetriesASignalAFewTimesButNeverForEver) {
    const int most = eng::kInterruptedTries;
    // In the last case calls 1 to 3 are interrupted and the fourth fails with ENOSPC, giving
    // -ENOSPC after 4 calls; this needs a limit of at least 4.
    for (const Case c : {Case{"never interrupted", 0, 0, 7, 1}, Case{"interrupted once", 1, 0, 7, 2},
                         Case{"interrupted up to the last try", most - 1, 0, 7, most},
                         Case{"interrupted every time", 1000000, 0, -EINTR, most},
                         Case{"another error is not retried", 0, EIO, -EIO, 1},
                         Case{"another error after interruptions", 3, ENOSPC, -ENOSPC, 4}}) {
        int calls = 0;
        // The call reports failure as -1 with errno set, while the helper hands back the negated
        // error number.
        const long result = eng::retryInterrupted([&]() -> long {
            ++calls;
            if (calls <= c.interruptions) {
                errno = EINTR;
                return -1;
            }
            if (c.then != 0) {
                errno = c.then;
                return -1;
            }
            return 7;
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

}  // namespace

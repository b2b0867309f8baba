// The QA runner's random play: every screen of the registry, the same game for the same seed, and a
// broken invariant stops it with the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "game/app/SceneFlow.h"
#include "hosts/qa/Monkey.h"
#include "tests/game/support/GameHarness.h"

namespace {

// Every call builds a new monkey that starts at Scene_Splash and keeps its settings in the
// caller's folder, so runs share state only if they are given the same folder. The sink holds the
// bare trace pointer, so the vector must outlive the call.
qa::Monkey::Result play(const harness::TempFolder& dir, std::uint64_t seed, double seconds,
                        std::vector<std::string>* trace = nullptr) {
    auto o = harness::options(dir.path(), "Scene_Splash");
    if (trace) o.traceSink = [trace](const std::string& line) { trace->push_back(line); };
    qa::Monkey monkey(o, seed);
    return monkey.play(seconds);
}

TEST(Monkey, PlaysEveryScreenTheRegistryKnowsWithoutAFault) {
    harness::TempFolder dir;
    // The time budget grows with the registry: ten screens would give 900 seconds.
    const auto r = play(dir, 11, 90.0 * static_cast<double>(flow::screenNames().size()));
    EXPECT_TRUE(r.ok) << r.failure;
    for (const auto& name : flow::screenNames()) EXPECT_GE(r.screens.count(name), 1u) << name;
    EXPECT_GT(r.actions, 500);
}

TEST(Monkey, TheSameSeedPlaysTheSameGame) {
    // Separate folders keep progress saved by the first run from changing the second.
    harness::TempFolder first, second;
    std::vector<std::string> a, b;
    const auto ra = play(first, 5, 400, &a);
    const auto rb = play(second, 5, 400, &b);
    EXPECT_EQ(ra.actions, rb.actions);
    EXPECT_EQ(a, b);
    // Two empty traces would also compare equal, so this rules out a hollow match.
    EXPECT_GT(a.size(), 100u);
}

TEST(Monkey, ABrokenInvariantStopsItWithTheReason) {
    harness::TempFolder dir;
    // Saved progress that can never be read back: every write of the session fails.
    ASSERT_EQ(::mkfifo((dir.path() / "settings.txt").c_str(), 0644), 0);
    const auto r = play(dir, 1, 600);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.failure.find("settings file"), std::string::npos) << r.failure;
}

TEST(Monkey, TheRunnerExitsWithZeroAfterACleanSoakAndSaysSo) {
    harness::TempFolder dir;
    const std::string cmd = std::string(CHALK_BINARY) + " --headless --assets " +
                            harness::assetFolder().string() + " --settings " + dir.path().string() +
                            " --monkey 3:300 < /dev/null 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    // The output is read to its end before pclose, as a full pipe would block the runner.
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // pclose gives a wait status, not the exit code, so a runner killed by a signal fails at
    // WIFEXITED.
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("monkey: 0 faults"), std::string::npos) << out;
}

}  // namespace

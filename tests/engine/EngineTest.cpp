// The context object's own duties: links, saved values and the calendar reach the trace and the
// host, the random source repeats with its seed, and game time adds up exactly.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/platform/PlatformEvent.h"
#include "engine/services/Assets.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::TestEngine;
using eng::Duration;
using namespace eng::literals;

TEST(Engine, ALinkIsTracedAndOpenedByTheHost) {
    TestEngine t;
    t.engine().openLink("https://example.org/store");
    EXPECT_EQ(t.traceOf("link"), std::vector<std::string>{"link https://example.org/store"});
    EXPECT_EQ(t.host().links(), std::vector<std::string>{"https://example.org/store"});
}

// The second "coin 100" equals the stored value and leaves no line, so four calls give three
// lines.
TEST(Engine, OnlySavesThatChangeAValueAreTraced) {
    TestEngine t;
    auto& settings = t.engine().settings();
    settings.setInt("coin", 100);
    settings.setInt("coin", 100);
    settings.setInt("level", 0);  // a new key counts, even with a default-looking value
    settings.setInt("coin", 90);
    EXPECT_EQ(t.traceOf("save"), (std::vector<std::string>{"save coin 100", "save level 0", "save coin 90"}));
}

TEST(Engine, TodayComesFromTheConfiguration) {
    TestEngine t;
    EXPECT_EQ(t.engine().today().yyyymmdd(), 20240611);
}

// The statistics overlay's text is set in the font the configuration names; without one the overlay
// has nothing to show and draws nothing at all.
TEST(Engine, TheStatisticsOverlayUsesTheConfiguredFont) {
    for (const std::string font : {"f_Chalk.ttf", ""}) {
        SCOPED_TRACE("font '" + font + "'");
        TestEngine t([&font](eng::EngineConfig& c) { c.statsFont = font; });
        t.startScene();
        eng::PlatformEvent f3;
        f3.kind = eng::PlatformEvent::Kind::ToggleStats;
        t.engine().handle(f3);
        t.engine().render();
        std::vector<std::string> texts;
        for (const auto& draw : t.renderer().draws())
            if (draw.picture.starts_with("text:")) texts.push_back(draw.picture);
        if (font.empty()) {
            EXPECT_TRUE(t.renderer().draws().empty());
            EXPECT_EQ(t.renderer().textRenders(), 0);
        } else {
            // The line of the frame before the first one drawn, whose draws were not counted yet.
            EXPECT_EQ(texts, std::vector<std::string>{
                                 "text:f_Chalk.ttf:draws 0 fill 0.00 nodes 1 textures 0 texmem 0.0"});
        }
        EXPECT_TRUE(t.engine().assets().missing().empty());
    }
}

// Each round draws one next() and one unit() from all three generators. The bare unit() calls on b
// and c keep them in step with a; without them the sequences of a and b would part after the first
// value.
TEST(Random, TheSameSeedRepeatsAndValuesAreNeverNegative) {
    eng::Random a(42), b(42), c(43);
    std::vector<int> first, second, third;
    for (int i = 0; i < 1000; ++i) {
        first.push_back(a.next());
        second.push_back(b.next());
        third.push_back(c.next());
        EXPECT_GE(first.back(), 0);
        float u = a.unit();
        EXPECT_GE(u, 0.f);
        EXPECT_LT(u, 1.f);
        b.unit();
        c.unit();
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    // Guards against a generator that repeats itself within a short cycle, while still allowing a
    // few chance duplicates among 1000 values.
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 990u);
}

struct SumCase {
    const char* name;
    std::vector<Duration> parts;
    Duration total;
};

void PrintTo(const SumCase& c, std::ostream* os) {
    *os << c.name;
}

class DurationSum : public ::testing::TestWithParam<SumCase> {};

// Compares with EXPECT_EQ on purpose: in floating point 0.1 + 0.2 is not equal to 0.3, whereas
// sums of whole ticks have no rounding error to gather.
TEST_P(DurationSum, AddsUpExactly) {
    Duration sum;
    for (Duration d : GetParam().parts) sum += d;
    EXPECT_EQ(sum, GetParam().total);
}

// One second is 60 * 1000 = 60000 ticks, so a millisecond is 60 ticks and a thousand of them give
// 1_s again. The timeline's steps, one of them zero, add up to 6.6 s.
INSTANTIATE_TEST_SUITE_P(
    Time, DurationSum,
    ::testing::Values(SumCase{"tenths", {0.1_s, 0.2_s}, 0.3_s},
                      SumCase{"sixtyFrames", std::vector<Duration>(60, Duration::ticks(1000)), 1_s},
                      SumCase{"timelineSteps", {0.4_s, 0.1_s, 0_s, 5_s, 0.3_s, 0.8_s}, 6.6_s},
                      SumCase{"milliseconds", std::vector<Duration>(1000, Duration::seconds(0.001)), 1_s}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

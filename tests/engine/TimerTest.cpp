// Timers on nodes: how often they fire over frames of any size, and how clean-up stops them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::TestEngine;
using eng::Duration;
using namespace eng::literals;

// Sixty of these must add up to exactly one second: with a remainder, the everyFrame case would
// take a short 61st step and fire once too often.
constexpr Duration kFrame = Duration::ticks(Duration::kTicksPerSecond / 60);

// One row of the table: fires is the total expected once steps of frame have covered total. A zero
// interval means one fire per advance.
struct TimerCase {
    const char* name;
    Duration interval;
    Duration frame;
    Duration total;
    int fires;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TimerCase.
void PrintTo(const TimerCase& c, std::ostream* os) {
    *os << c.name;
}

class TimerFires : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerFires, OnceForEveryIntervalThatPassed) {
    const TimerCase& c = GetParam();
    TestEngine t;
    auto node = t.make();
    int fires = 0;
    node->schedule([&] { ++fires; }, c.interval);
    for (Duration done; done < c.total;) {
        // The last step is cut to what is left, so the steps sum to total exactly: 0.07 s frames
        // take 42 full steps to 2.94 s, then one of 0.06 s.
        Duration dt = std::min(c.frame, c.total - done);
        node->advance(dt);
        done += dt;
    }
    EXPECT_EQ(fires, c.fires);
}

// Time left over from a step has to carry into the next. Five 0.6 s frames would give only 2 fires
// each, 10 in all, if the spare 0.1 s were dropped; carried over, they give 12.
INSTANTIATE_TEST_SUITE_P(Timers, TimerFires,
                         ::testing::Values(TimerCase{"sixtiethFrames", 0.25_s, kFrame, 3_s, 12},
                                           TimerCase{"tenthFrames", 0.25_s, 0.1_s, 3_s, 12},
                                           TimerCase{"oddFrames", 0.25_s, 0.07_s, 3_s, 12},
                                           TimerCase{"framesLongerThanTheInterval", 0.25_s, 0.6_s, 3_s, 12},
                                           TimerCase{"oneLongStep", 0.25_s, 3_s, 3_s, 12},
                                           TimerCase{"notYetDue", 0.25_s, kFrame, 0.24_s, 0},
                                           TimerCase{"oddInterval", 0.35_s, Duration::ticks(1234), 3.5_s, 10},
                                           TimerCase{"everyFrame", Duration::zero(), kFrame, 1_s, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Timers, StopWithCleanupAndWithUnscheduleAll) {
    TestEngine t;
    auto a = t.make();
    auto b = t.make();
    int aFires = 0, bFires = 0;
    a->schedule([&] { ++aFires; }, 0.1_s);
    b->schedule([&] { ++bFires; }, 0.1_s);
    // The third fire falls due exactly at the end of this step and still counts.
    a->advance(0.3_s);
    b->advance(0.3_s);
    a->cleanup();
    b->cancelTimers();
    a->advance(1_s);
    b->advance(1_s);
    EXPECT_EQ(aFires, 3);
    EXPECT_EQ(bFires, 3);
}

TEST(Timers, CleanupStopsTheActionsAndTimersOfEveryDescendant) {
    TestEngine t;
    auto layer = t.make();
    eng::Node* child = layer->addChild(t.make());
    eng::Node* grandchild = child->addChild(t.make());
    int fires = 0;
    grandchild->schedule([&] { ++fires; }, kFrame);
    child->run(eng::moveBy(1_s, {60, 0}));
    grandchild->run(eng::forever(eng::rotateBy(1_s, 360)));
    layer->run(eng::fadeOut(1_s));
    // Only the layer is advanced; the child and grandchild get their time through it.
    layer->advance(0.5_s);
    layer->cleanup();
    // Values are taken after the clean-up, so the checks below show that another second changes
    // nothing.
    float x = child->position().x, r = grandchild->rotation();
    int o = layer->opacity(), f = fires;
    layer->advance(1_s);
    EXPECT_EQ(child->position().x, x);
    EXPECT_EQ(grandchild->rotation(), r);
    EXPECT_EQ(layer->opacity(), o);
    EXPECT_EQ(fires, f);
    EXPECT_EQ(child->runningActions() + grandchild->runningActions() + layer->runningActions(), 0u);
    // Clean-up is not the end: new actions and timers run again.
    grandchild->schedule([&] { ++fires; }, kFrame);
    child->run(eng::moveBy(1_s, {60, 0}));
    // Half a second in one step is 30 intervals of kFrame and half of the 60 point move.
    layer->advance(0.5_s);
    EXPECT_EQ(fires, f + 30);
    EXPECT_NEAR(child->position().x, x + 30, 1e-3);
}

TEST(Timers, ACallbackMayUnscheduleEverythingOrAddATimer) {
    TestEngine t;
    auto node = t.make();
    int first = 0, second = 0, added = 0;
    node->schedule(
        [&] {
            ++first;
            // Both timers share one long advance, yet their turns must interleave by due time:
            // both fire at 0.1 s, then the first cancels both at 0.2 s before the second gets its
            // turn.
            if (first == 2) node->cancelTimers();
        },
        0.1_s);
    node->schedule([&] { ++second; }, 0.1_s);
    node->advance(1_s);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1) << "the second timer was stopped before its second turn";

    node->schedule(
        [&] {
            node->schedule([&] { ++added; }, 0.1_s);
            // Cancels the running timer and the one just added, so only the timer scheduled next
            // survives, with about 0.9 s of this advance left to fire in.
            node->cancelTimers();
            node->schedule([&] { ++added; }, 0.1_s);
        },
        0.1_s);
    node->advance(1_s);
    EXPECT_GE(added, 8);
}

TEST(Timers, OfAPausedSceneDoNotFireAndOfTheRunningSceneDo) {
    TestEngine t;
    eng::Scene* below = t.startScene("Below");
    int belowFires = 0;
    below->schedule([&] { ++belowFires; }, 0.5_s);
    t.runFor(1_s);
    // The scene below has fired twice by now, and its count must stay at 2 through the two seconds
    // that follow.
    t.director().push(t.makeScene("Above"));
    int aboveFires = 0;
    t.director().top()->schedule([&] { ++aboveFires; }, 0.5_s);
    t.runFor(2_s);
    EXPECT_EQ(belowFires, 2);
    EXPECT_EQ(aboveFires, 4);
}

}  // namespace

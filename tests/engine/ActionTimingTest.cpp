// When the steps of timelines happen: exactly at the sum of the durations before them, whatever
// size the frames that carry the time have.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::TestEngine;
using eng::Duration;
using eng::Vec2;
using namespace eng::literals;

constexpr Duration kFrame = Duration::ticks(Duration::kTicksPerSecond / 60);

// Advances `node` by `total` in frames of `frame` (the last one shorter when they do not fit),
// calling `afterFrame` with the time reached after each.
void advanceInFrames(eng::Node& node, Duration total, Duration frame,
                     const std::function<void(Duration)>& afterFrame = {}) {
    Duration done;
    while (done < total) {
        Duration dt = std::min(frame, total - done);
        node.advance(dt);
        done += dt;
        if (afterFrame) afterFrame(done);
    }
}

struct Snapshot {
    Vec2 position;
    bool visible;
};

// What a callback saw when it ran: its label and the node's state at that moment.
struct CallbackSeen {
    std::string label;
    Vec2 position;
    bool visible;
    bool operator==(const CallbackSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CallbackSeen& c) {
    return out << c.label << "@(" << c.position.x << ", " << c.position.y << ")"
               << (c.visible ? "" : " hidden");
}

// A timeline of every kind of step: two moves, instants at the same time point, a zero wait, a
// hide/show pair around a move.
eng::ActionPtr mixedTimeline(eng::Node* n, std::vector<CallbackSeen>& seen) {
    auto note = [n, &seen](std::string label) {
        return eng::call([n, &seen, label] { seen.push_back({label, n->position(), n->visible()}); });
    };
    return eng::seq(eng::moveTo(0.4_s, {100, 0}), note("a"), eng::moveBy(0.1_s, {0, 50}), eng::wait(0_s),
                    note("b"), eng::place({-10, -10}), note("c"), eng::wait(0.5_s), eng::hide(),
                    eng::moveTo(1_s, {200, 200}), eng::show(), note("d"));
}

// The state the timeline above must have at time t (seconds).
Snapshot expectedMixedState(double t) {
    if (t < 0.4) return {{static_cast<float>(250 * t), 0}, true};
    if (t < 0.5) return {{100, static_cast<float>((t - 0.4) * 500)}, true};
    if (t < 1.0) return {{-10, -10}, true};
    if (t < 2.0)
        return {{static_cast<float>(-10 + 210 * (t - 1)), static_cast<float>(-10 + 210 * (t - 1))}, false};
    return {{200, 200}, true};
}

const std::vector<CallbackSeen> kMixedCallbacks = {
    {"a", {100, 0}, true}, {"b", {100, 50}, true}, {"c", {-10, -10}, true}, {"d", {200, 200}, true}};

class SequenceFrameSize : public ::testing::TestWithParam<Duration> {};

TEST_P(SequenceFrameSize, EveryStepStartsAtTheSumOfTheDurationsBeforeIt) {
    TestEngine t;
    auto node = t.make();
    std::vector<CallbackSeen> seen;
    node->run(mixedTimeline(node.get(), seen));
    Duration frame = GetParam();
    advanceInFrames(*node, 3_s, frame, [&](Duration now) {
        // Compare wherever this frame size lands on a quarter second, so every size is checked at
        // the step boundaries 0.5, 1.0 and 2.0 and inside the steps.
        if (now.count() % (Duration::kTicksPerSecond / 4) != 0) return;
        Snapshot want = expectedMixedState(now.toSeconds());
        EXPECT_NEAR(node->position().x, want.position.x, 1e-3) << "at " << now.toSeconds();
        EXPECT_NEAR(node->position().y, want.position.y, 1e-3) << "at " << now.toSeconds();
        EXPECT_EQ(node->visible(), want.visible) << "at " << now.toSeconds();
    });
    EXPECT_EQ(seen, kMixedCallbacks);
    EXPECT_EQ(node->runningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Frames, SequenceFrameSize,
                         ::testing::Values(kFrame, kFrame * 2, 0.25_s, 1_s, 3_s, Duration::ticks(777)),
                         [](const auto& info) { return "ticks" + std::to_string(info.param.count()); });

TEST(SequenceFrameSize, SameStateAfterEveryFrameWhateverTheFrameSizeBefore) {
    // Two runs that reach the same time by different frame sizes must agree to the bit, because the
    // time is counted in whole ticks.
    auto finalState = [](Duration frame, Duration until) {
        TestEngine t;
        auto node = t.make();
        std::vector<CallbackSeen> seen;
        node->run(mixedTimeline(node.get(), seen));
        advanceInFrames(*node, until, frame);
        return std::pair(node->position(), seen);
    };
    for (Duration until : {0.25_s, 0.45_s, 0.5_s, 1.3_s, 2_s}) {
        auto reference = finalState(kFrame, until);
        for (Duration frame : {kFrame * 3, 0.05_s, until}) {
            auto other = finalState(frame, until);
            EXPECT_EQ(other.first, reference.first)
                << "until " << until.toSeconds() << " frame " << frame.toSeconds();
            EXPECT_EQ(other.second, reference.second) << "until " << until.toSeconds();
        }
    }
}

// A small world whose timelines interleave: two timelines on one node whose callbacks alternate, a
// child with its own timeline, a timer, and a callback that starts a new action on another node.
struct Interleaved {
    explicit Interleaved(TestEngine& t) : root(t.make()) {
        child = root->addChild(t.make());
        other = root->addChild(t.make());
        auto note = [this](std::string label) { return eng::call([this, label] { log.push_back(label); }); };
        root->run(eng::seq(eng::wait(0.2_s), note("A1"), eng::wait(0.6_s), note("A2")));
        root->run(eng::seq(eng::wait(0.5_s), note("B1"), eng::moveBy(0.35_s, {30, 0}), note("B2")));
        child->run(eng::seq(eng::wait(0.3_s), note("C1"), eng::wait(0.4_s), note("C2")));
        root->schedule([this] { log.push_back("T"); }, 0.45_s);
        root->run(eng::seq(eng::wait(0.1_s), eng::call([this] { other->run(eng::moveBy(0.5_s, {0, 50})); })));
    }
    std::unique_ptr<eng::Node> root;
    eng::Node* child;
    eng::Node* other;
    std::vector<std::string> log;
};

TEST(AdvanceFrameSize, OneSecondInOneGoEqualsSixtyFrames) {
    TestEngine t1, t2;
    Interleaved once(t1), frames(t2);
    once.root->advance(1_s);
    for (int i = 0; i < 60; ++i) frames.root->advance(kFrame);

    const std::vector<std::string> inTimeOrder = {"A1", "C1", "T", "B1", "C2", "A2", "B2", "T"};
    EXPECT_EQ(frames.log, inTimeOrder);
    EXPECT_EQ(once.log, frames.log);
    EXPECT_EQ(once.root->position(), frames.root->position());
    EXPECT_EQ(once.other->position(), frames.other->position());
    EXPECT_EQ(once.root->runningActions(), frames.root->runningActions());
}

TEST(AdvanceFrameSize, ZeroTimeRunsTheInstantsThatAreDueAndNothingElse) {
    TestEngine t;
    auto node = t.make();
    std::vector<std::string> log;
    node->run(eng::seq(eng::call([&] { log.push_back("first"); }), eng::hide(), eng::wait(0_s),
                       eng::place({5, 6}), eng::call([&] { log.push_back("second"); }), eng::wait(kFrame),
                       eng::call([&] { log.push_back("later"); })));
    node->advance(Duration::zero());
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(node->visible());
    EXPECT_EQ(node->position(), (Vec2{5, 6}));
    node->advance(kFrame);
    EXPECT_EQ(log.back(), "later");
}

TEST(Instants, RunInTheFrameTheirTimePointFallsInAndInSequenceOrder) {
    TestEngine t;
    t.startScene();
    eng::Node* node = t.director().top()->addChild(t.make());
    int frame = 0;
    std::vector<std::pair<std::string, int>> log;
    auto note = [&](std::string label) { return eng::call([&, label] { log.push_back({label, frame}); }); };
    node->run(eng::seq(eng::wait(0.5_s), note("a"), eng::wait(0_s), note("b"), eng::wait(0.5_s), note("c"),
                       note("d"), eng::wait(Duration::ticks(1)), note("e")));
    for (frame = 1; frame <= 62; ++frame) t.frames(1);
    // Frame 30 ends at exactly 0.5 s, frame 60 at exactly 1.0 s; one tick later is frame 61.
    const std::vector<std::pair<std::string, int>> want = {
        {"a", 30}, {"b", 30}, {"c", 60}, {"d", 60}, {"e", 61}};
    EXPECT_EQ(log, want);
}

TEST(Instants, ActionsRunFromAStepBeginAtTheNextFrameWhateverTheFrameSize) {
    // A callback at 0.2 s that starts a move on another node: the move starts with the next frame,
    // so one long advance and frames of 1/60 s must agree.
    auto finalX = [](bool inOneGo) {
        TestEngine t;
        auto root = t.make();
        eng::Node* mover = root->addChild(t.make());
        root->run(eng::seq(eng::wait(0.2_s), eng::call([mover] {
                               mover->run(eng::moveBy(0.6_s, {60, 0}));
                           })));
        if (inOneGo)
            root->advance(0.5_s);
        else
            for (int i = 0; i < 30; ++i) root->advance(kFrame);
        return mover->position().x;
    };
    EXPECT_EQ(finalX(true), finalX(false));
    // Exactly the 0.3 s of movement between the callback and the end.
    EXPECT_FLOAT_EQ(finalX(false), 30);
}

// Where the node that starts an action or a timer from a callback sits in the tree, relative to the
// node it starts it on: the started time must count from the callback's moment either way.
struct StartedFromACallback {
    const char* name;
    // Picks (source of the callback, target of the new action) from a parent and its two children.
    std::function<std::pair<eng::Node*, eng::Node*>(eng::Node* parent, eng::Node* first, eng::Node* second)>
        pick;
};

void PrintTo(const StartedFromACallback& c, std::ostream* os) {
    *os << c.name;
}

class StartedInAFrame : public ::testing::TestWithParam<StartedFromACallback> {};

TEST_P(StartedInAFrame, CountsItsTimeFromTheCallbackWhereverTheNodesSitInTheTree) {
    TestEngine t;
    eng::Scene* scene = t.startScene();
    eng::Node* parent = scene->addChild(t.make());
    eng::Node* first = parent->addChild(t.make());
    eng::Node* second = parent->addChild(t.make());
    auto [source, target] = GetParam().pick(parent, first, second);
    int frame = 0;
    int moveDone = -1, timerFired = -1;
    source->run(
        eng::seq(eng::wait(0.2_s), eng::call([&, target = target] {
                     target->run(eng::seq(eng::moveBy(0.6_s, {60, 0}), eng::call([&] { moveDone = frame; })));
                     target->schedule(
                         [&] {
                             if (timerFired < 0) timerFired = frame;
                         },
                         0.3_s);
                 })));
    for (frame = 1; frame <= 30; ++frame) t.frames(1);
    // 0.3 s of the 0.6 s move have passed at 0.5 s: exactly half of it.
    EXPECT_FLOAT_EQ(target->position().x, 30);
    for (; frame <= 60; ++frame) t.frames(1);
    EXPECT_EQ(moveDone, 48) << "0.2 s + 0.6 s is the end of frame 48";
    EXPECT_EQ(timerFired, 30) << "0.2 s + 0.3 s is the end of frame 30";
}

INSTANTIATE_TEST_SUITE_P(
    Tree, StartedInAFrame,
    ::testing::Values(
        StartedFromACallback{"ParentStartsItOnAChild",
                             [](eng::Node* p, eng::Node* a, eng::Node*) { return std::pair(p, a); }},
        StartedFromACallback{"ChildStartsItOnItsParent",
                             [](eng::Node* p, eng::Node* a, eng::Node*) { return std::pair(a, p); }},
        StartedFromACallback{"FirstChildStartsItOnTheSecond",
                             [](eng::Node*, eng::Node* a, eng::Node* b) { return std::pair(a, b); }},
        StartedFromACallback{"SecondChildStartsItOnTheFirst",
                             [](eng::Node*, eng::Node* a, eng::Node* b) { return std::pair(b, a); }},
        StartedFromACallback{"ANodeStartsItOnItself",
                             [](eng::Node*, eng::Node* a, eng::Node*) { return std::pair(a, a); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A scene holding a parent with two children, and what the test does after each frame.
struct Family {
    explicit Family(TestEngine& t) : scene(t.startScene()) {
        parent = scene->addChild(t.make());
        first = parent->addChild(t.make());
        second = parent->addChild(t.make());
    }
    eng::Scene* scene;
    eng::Node* parent;
    eng::Node* first;
    eng::Node* second;
    std::function<void(int frame)> afterFrame;
};

using StartOn = std::function<void(eng::Node* target)>;

// One way a timeline comes to be started at 0.2 s (the end of frame 12): while frame 12 runs, from a
// callback, or right after it, from the host or a touch.
struct StartingMoment {
    const char* name;
    std::function<void(TestEngine&, Family&, const StartOn&)> arrange;
};

// A timeline of `source` that starts the timeline on `target` at 0.2 s.
StartingMoment fromATimeline(const char* name, eng::Node* Family::*source, eng::Node* Family::*target) {
    return {name, [source, target](TestEngine&, Family& f, const StartOn& startOn) {
                (f.*source)->run(
                    eng::seq(eng::wait(0.2_s), eng::call([&f, target, startOn] { startOn(f.*target); })));
            }};
}

// A timer of `source` that starts the timeline on `target` when it first fires, at 0.2 s.
StartingMoment fromATimer(const char* name, eng::Node* Family::*source, eng::Node* Family::*target) {
    return {name, [source, target](TestEngine&, Family& f, const StartOn& startOn) {
                (f.*source)->schedule(
                    [&f, target, startOn, fired = false]() mutable {
                        if (!fired) startOn(f.*target);
                        fired = true;
                    },
                    0.2_s);
            }};
}

void PrintTo(const StartingMoment& c, std::ostream* os) {
    *os << c.name;
}

class TimelineStarted : public ::testing::TestWithParam<StartingMoment> {};

TEST_P(TimelineStarted, RunsItsFirstStepAtOnceAndWaitsExactlyFromThatMoment) {
    TestEngine t;
    Family f(t);
    std::vector<std::pair<std::string, Duration>> seen;
    auto note = [&](std::string label) {
        return eng::call([&, label] { seen.push_back({label, t.director().time()}); });
    };
    GetParam().arrange(t, f, [&](eng::Node* target) {
        seen.push_back({"started", t.director().time()});
        target->run(eng::seq(note("first step"), eng::wait(0.5_s), note("after the wait")));
    });
    for (int frame = 1; frame <= 60; ++frame) {
        t.frames(1);
        if (f.afterFrame) f.afterFrame(frame);
    }
    const std::vector<std::pair<std::string, Duration>> want = {
        {"started", 0.2_s}, {"first step", 0.2_s}, {"after the wait", 0.7_s}};
    EXPECT_EQ(seen, want);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, TimelineStarted,
    ::testing::Values(StartingMoment{"BetweenFramesByTheHost",
                                     [](TestEngine&, Family& f, const StartOn& startOn) {
                                         f.afterFrame = [&f, startOn](int frame) {
                                             if (frame == 12) startOn(f.first);
                                         };
                                     }},
                      StartingMoment{"BetweenFramesByATouch",
                                     [](TestEngine& t, Family& f, const StartOn& startOn) {
                                         eng::TouchListener listener;
                                         listener.began = [&f, startOn](const eng::Touch&) {
                                             startOn(f.second);
                                             return true;
                                         };
                                         f.first->setTouchListener(std::move(listener));
                                         f.afterFrame = [&t](int frame) {
                                             if (frame == 12) t.down({320, 548});
                                             if (frame == 13) t.up({320, 548});
                                         };
                                     }},
                      fromATimeline("ParentStartsItOnAChild", &Family::parent, &Family::first),
                      fromATimeline("ChildStartsItOnItsParent", &Family::first, &Family::parent),
                      fromATimeline("FirstChildStartsItOnTheSecond", &Family::first, &Family::second),
                      fromATimeline("SecondChildStartsItOnTheFirst", &Family::second, &Family::first),
                      fromATimeline("ANodeStartsItOnItself", &Family::first, &Family::first),
                      fromATimer("ATimerStartsItOnItsOwnNode", &Family::first, &Family::first),
                      fromATimer("ATimerStartsItOnAnEarlierNode", &Family::second, &Family::first)),
    [](const auto& info) { return std::string(info.param.name); });

// Siblings whose timelines call back in the same frames, added out of their z-order and reordered
// while they run. How the frame is looked at (drawn every frame, touched, or neither) must not
// change the order in which they call back: a headless run that takes a shot must trace what the
// same run without it traces.
std::vector<std::string> siblingCallbacks(const std::function<void(TestEngine&)>& betweenFrames) {
    TestEngine t;
    eng::Scene* scene = t.startScene();
    std::vector<std::string> log;
    std::vector<eng::Node*> nodes;
    for (auto [name, z] : {std::pair{"a", 5}, {"b", 1}, {"c", -2}, {"d", 1}}) {
        eng::Node* n = scene->addChild(t.make(), z);
        n->run(eng::forever(eng::seq(eng::wait(0.1_s),
                                     eng::call([&log, name = std::string(name)] { log.push_back(name); }))));
        nodes.push_back(n);
    }
    for (int frame = 1; frame <= 30; ++frame) {
        if (frame == 10) nodes[0]->setZOrder(-5);
        if (frame == 20) nodes[3]->setZOrder(0);
        t.frames(1);
        betweenFrames(t);
    }
    return log;
}

TEST(Siblings, CallBackInTheSameOrderWhetherOrNotTheFrameIsDrawnOrTouched) {
    auto untouched = siblingCallbacks([](TestEngine&) {});
    ASSERT_EQ(untouched.size(), 20u);
    EXPECT_EQ(siblingCallbacks([](TestEngine& t) { t.engine().render(); }), untouched);
    EXPECT_EQ(siblingCallbacks([](TestEngine& t) {
                  t.down({320, 548});
                  t.up({320, 548});
              }),
              untouched);
}

TEST(Spawn, FinishesWithItsLongestPartAndPassesTheRemainderOn) {
    TestEngine t;
    auto node = t.make();
    std::vector<CallbackSeen> seen;
    auto parts = eng::together(eng::moveBy(0.2_s, {10, 0}), eng::wait(0.5_s), eng::rotateBy(0.3_s, 90));
    EXPECT_EQ(parts->duration(), 0.5_s);
    node->run(eng::seq(std::move(parts), eng::call([&] {
                           seen.push_back({"spawn done", node->position(), node->visible()});
                       }),
                       eng::moveBy(0.5_s, {0, 100})));
    advanceInFrames(*node, 0.75_s, 0.25_s);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].position, (Vec2{10, 0}));
    EXPECT_FLOAT_EQ(node->rotation(), 90);
    // 0.25 s of the move after the spawn have passed.
    EXPECT_NEAR(node->position().y, 50, 1e-3);
}

TEST(Spawn, WhosePartsAllEndInOneFrameStillHandsOnTheRemainderOfTheLongest) {
    TestEngine t;
    auto node = t.make();
    node->run(eng::seq(eng::together(eng::wait(0.1_s), eng::wait(0.3_s), eng::call([] {})),
                       eng::moveBy(1_s, {100, 0})));
    node->advance(0.5_s);
    EXPECT_NEAR(node->position().x, 20, 1e-3);
}

struct RepeatCase {
    const char* name;
    Duration frame;
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.name;
}

class RepeatTimes : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatTimes, RunsExactlyNTimesAndHandsOnTheRemainder) {
    TestEngine t;
    auto node = t.make();
    int count = 0;
    auto step = eng::seq(eng::moveBy(0.2_s, {10, 0}), eng::call([&] { ++count; }));
    auto three = eng::repeat(std::move(step), 3);
    EXPECT_EQ(three->duration(), 0.6_s);
    node->run(eng::seq(std::move(three), eng::moveBy(0.4_s, {0, 40})));
    advanceInFrames(*node, 0.8_s, GetParam().frame);
    EXPECT_EQ(count, 3);
    EXPECT_NEAR(node->position().x, 30, 1e-3);
    EXPECT_NEAR(node->position().y, 20, 1e-3);
    advanceInFrames(*node, 1_s, GetParam().frame);
    EXPECT_EQ(count, 3);
    EXPECT_NEAR(node->position().y, 40, 1e-3);
    EXPECT_EQ(node->runningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Frames, RepeatTimes,
                         ::testing::Values(RepeatCase{"sixtieth", kFrame}, RepeatCase{"tenth", 0.1_s},
                                           RepeatCase{"odd", Duration::ticks(1234)},
                                           RepeatCase{"whole", 0.8_s}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Repeat, ZeroTimesIsDoneAtOnceAndRunsNothing) {
    TestEngine t;
    auto node = t.make();
    int count = 0;
    node->run(eng::seq(eng::repeat(eng::call([&] { ++count; }), 0), eng::moveBy(0.1_s, {10, 0})));
    node->advance(0.1_s);
    EXPECT_EQ(count, 0);
    EXPECT_NEAR(node->position().x, 10, 1e-3);
}

TEST(Forever, KeepsItsRhythmOverAnyFrameSizeAndNeverEnds) {
    for (Duration frame : {kFrame, 0.3_s, 10.25_s}) {
        TestEngine t;
        auto node = t.make();
        int rounds = 0;
        auto loop = eng::forever(eng::seq(eng::moveBy(0.5_s, {10, 0}), eng::moveBy(0.5_s, {-10, 0}),
                                          eng::call([&] { ++rounds; })));
        EXPECT_LT(loop->duration(), Duration::zero());
        node->run(std::move(loop));
        advanceInFrames(*node, 10.25_s, frame);
        EXPECT_EQ(rounds, 10) << "frame " << frame.toSeconds();
        EXPECT_NEAR(node->position().x, 5, 1e-3) << "frame " << frame.toSeconds();
        EXPECT_EQ(node->runningActions(), 1u);
    }
}

TEST(Forever, OfAnInstantRunsOncePerFrameInsteadOfSpinning) {
    TestEngine t;
    auto node = t.make();
    int count = 0;
    node->run(eng::forever(eng::call([&] { ++count; })));
    EXPECT_EQ(count, 1) << "its first round is due the moment it is run";
    for (int i = 0; i < 10; ++i) node->advance(kFrame);
    EXPECT_EQ(count, 11);
    node->advance(1_s);
    EXPECT_EQ(count, 71);
}

}  // namespace

// What the building blocks leave behind, and what happens when a callback stops or removes the
// node it runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "support/DestructionProbe.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::DestructionProbe;
using chalk::test::TestEngine;
using eng::Duration;
using eng::Node;
using namespace eng::literals;

// One sixtieth of a second in whole ticks, so frame times add up without rounding: 30 frames end
// exactly at 0.5 s and 60 at 1 s. The halfway checks and frame counts below rely on this.
constexpr Duration kFrame = Duration::ticks(Duration::kTicksPerSecond / 60);

// One row of the end-state table. before and halfway may be null and are then skipped; action and
// atEnd are called unchecked, so they must be set. action is a factory, which lets the test build
// the action after before has prepared the node.
struct EndStateCase {
    const char* name;
    std::function<void(Node&)> before;
    std::function<eng::ActionPtr()> action;
    std::function<void(const Node&)> halfway;
    std::function<void(const Node&)> atEnd;
};

// Found by gtest through argument-dependent lookup, so it must stay in the same namespace as the
// struct. Failure messages then show the case name instead of the object's bytes.
void PrintTo(const EndStateCase& c, std::ostream* os) {
    *os << c.name;
}

class EndState : public ::testing::TestWithParam<EndStateCase> {};

// Looks at the node at 0.5 s and at 1 s, so an action in the table must last exactly 1 s in total.
// atEnd is called twice and should therefore do nothing but check.
TEST_P(EndState, HalfwayAndAtTheEnd) {
    const EndStateCase& c = GetParam();
    TestEngine t;
    auto node = t.make();
    if (c.before) c.before(*node);
    node->run(c.action());
    for (int i = 0; i < 30; ++i) node->advance(kFrame);
    if (c.halfway) c.halfway(*node);
    for (int i = 0; i < 30; ++i) node->advance(kFrame);
    c.atEnd(*node);
    // The action must be dropped in the same advance that finishes it, not one frame later.
    EXPECT_EQ(node->runningActions(), 0u);
    // Nothing changes any more once the action is over.
    node->advance(1_s);
    c.atEnd(*node);
}

// The halfway values show which path was taken. From 0 to 270 the short way is -90, so halfway is
// -45, yet the end must read 270 and not -90. From 350 to 10 it is +20, passing 360. rotateBy
// keeps the full turn: 10 + 225 = 235, then 460. Opacities are whole numbers, so fading in from 0
// gives 127.5 halfway, which is expected as 128.
const EndStateCase kEndStates[] = {
    {"rotateToTurnsTheShortWayAndEndsOnTheAngleAskedFor", [](Node& n) { n.setRotation(0); },
     [] { return eng::rotateTo(1_s, 270); }, [](const Node& n) { EXPECT_NEAR(n.rotation(), -45, 1e-3); },
     [](const Node& n) { EXPECT_FLOAT_EQ(n.rotation(), 270); }},
    {"rotateToAcrossZero", [](Node& n) { n.setRotation(350); }, [] { return eng::rotateTo(1_s, 10); },
     [](const Node& n) { EXPECT_NEAR(n.rotation(), 360, 1e-3); },
     [](const Node& n) { EXPECT_FLOAT_EQ(n.rotation(), 10); }},
    {"rotateToNegative", [](Node& n) { n.setRotation(45); }, [] { return eng::rotateTo(1_s, -45); },
     [](const Node& n) { EXPECT_NEAR(n.rotation(), 0, 1e-3); },
     [](const Node& n) { EXPECT_FLOAT_EQ(n.rotation(), -45); }},
    {"rotateByAddsWithoutWrapping", [](Node& n) { n.setRotation(10); },
     [] { return eng::rotateBy(1_s, 450); }, [](const Node& n) { EXPECT_NEAR(n.rotation(), 235, 1e-3); },
     [](const Node& n) { EXPECT_FLOAT_EQ(n.rotation(), 460); }},
    {"scaleToUniform", [](Node& n) { n.setScale(0); }, [] { return eng::scaleTo(1_s, 1.f); },
     [](const Node& n) {
         EXPECT_NEAR(n.scaleX(), 0.5, 1e-5);
         EXPECT_NEAR(n.scaleY(), 0.5, 1e-5);
     },
     [](const Node& n) {
         EXPECT_FLOAT_EQ(n.scaleX(), 1);
         EXPECT_FLOAT_EQ(n.scaleY(), 1);
     }},
    {"scaleToPerAxis", [](Node& n) { n.setScale(1, 1); }, [] { return eng::scaleTo(1_s, 2.f, 0.5f); },
     [](const Node& n) {
         // Each axis interpolates on its own: x from 1 to 2 is at 1.5, y from 1 to 0.5 is at 0.75.
         EXPECT_NEAR(n.scaleX(), 1.5, 1e-5);
         EXPECT_NEAR(n.scaleY(), 0.75, 1e-5);
     },
     [](const Node& n) {
         EXPECT_FLOAT_EQ(n.scaleX(), 2);
         EXPECT_FLOAT_EQ(n.scaleY(), 0.5);
     }},
    {"fadeToFromTheCurrentOpacity", [](Node& n) { n.setOpacity(255); }, [] { return eng::fadeTo(1_s, 55); },
     [](const Node& n) { EXPECT_EQ(n.opacity(), 155); }, [](const Node& n) { EXPECT_EQ(n.opacity(), 55); }},
    {"fadeInFromNothing", [](Node& n) { n.setOpacity(0); }, [] { return eng::fadeIn(1_s); },
     [](const Node& n) { EXPECT_EQ(n.opacity(), 128); }, [](const Node& n) { EXPECT_EQ(n.opacity(), 255); }},
    {"fadeOut", nullptr, [] { return eng::fadeOut(1_s); }, nullptr,
     [](const Node& n) { EXPECT_EQ(n.opacity(), 0); }},
    {"blinkEndsVisibleWhenItStartedVisible", [](Node& n) { n.setVisible(true); },
     [] { return eng::blink(1_s, 5); }, nullptr, [](const Node& n) { EXPECT_TRUE(n.visible()); }},
    {"blinkEndsHiddenWhenItStartedHidden", [](Node& n) { n.setVisible(false); },
     [] { return eng::blink(1_s, 5); }, nullptr, [](const Node& n) { EXPECT_FALSE(n.visible()); }},
    {"moveToThenPlaceInOneSequence", nullptr,
     [] {
         return eng::seq(eng::moveTo(0.5_s, {40, 80}), eng::place({1, 2}), eng::moveBy(0.5_s, {10, 10}));
     },
     [](const Node& n) {
         // At exactly 0.5 s the first move ends at (40, 80) and the placement runs in that same
         // frame. No time is left for the second move, so the node stands precisely on the placed
         // point.
         EXPECT_EQ(n.position(), (eng::Vec2{1, 2}));
     },
     [](const Node& n) {
         // The second move counts from the placed point: (1, 2) + (10, 10).
         EXPECT_EQ(n.position(), (eng::Vec2{11, 12}));
     }},
};

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Actions, EndState, ::testing::ValuesIn(kEndStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Blink, TogglesTheGivenNumberOfTimes) {
    TestEngine t;
    auto node = t.make();
    int hides = 0;
    // Read before the blink is run, because run already hides the node. Read afterwards, it would
    // miss the first hide and the count would be 4.
    bool was = node->visible();
    auto look = [&] {
        // Counts changes from visible to hidden, not hidden frames; one blink takes 0.2 s, which
        // is 12 frames.
        if (was && !node->visible()) ++hides;
        was = node->visible();
    };
    // Each blink starts hidden, the first one the moment it is run.
    node->run(eng::blink(1_s, 5));
    look();
    for (int i = 0; i < 60; ++i) {
        node->advance(kFrame);
        look();
    }
    EXPECT_EQ(hides, 5);
    EXPECT_TRUE(node->visible());
}

TEST(Actions, SeveralRunOnOneNodeAtOnce) {
    TestEngine t;
    auto node = t.make();
    node->run(eng::moveBy(1_s, {100, 0}));
    node->run(eng::rotateBy(1_s, 90));
    node->run(eng::fadeTo(1_s, 0));
    EXPECT_EQ(node->runningActions(), 3u);
    for (int i = 0; i < 30; ++i) node->advance(kFrame);
    EXPECT_NEAR(node->position().x, 50, 1e-3);
    EXPECT_NEAR(node->rotation(), 45, 1e-3);
    // Halfway from 255 to 0 is 127.5, expected as 128.
    EXPECT_EQ(node->opacity(), 128);
}

TEST(Actions, TakeTheirStartValuesWhenTheyAreRunAloneOrFirstInASequence) {
    // The game often runs a timeline and then places the node; both forms must start from where the
    // node was when the timeline was run.
    TestEngine t;
    auto lone = t.make();
    auto first = t.make();
    lone->run(eng::moveTo(1_s, {10, 0}));
    first->run(eng::seq(eng::moveTo(1_s, {10, 0})));
    lone->setPosition({100, 0});
    first->setPosition({100, 0});
    lone->advance(1_s);
    first->advance(1_s);
    // moveTo ends on its absolute target, so the placement at x = 100 leaves no offset: the node
    // finishes at 10, not at 110.
    EXPECT_EQ(lone->position(), (eng::Vec2{10, 0}));
    EXPECT_EQ(first->position(), lone->position());
}

TEST(Actions, RelativeMovesStackAndKeepAPlacementMadeWhileTheyRun) {
    // A hint hand bobs while it travels; a wobbling icon is put back in the bar mid-bob.
    TestEngine t;
    auto node = t.make();
    node->run(eng::moveBy(1_s, {100, 0}));
    // One bob takes 0.5 s and adds up to zero, so at both 0.5 s and 1 s it contributes nothing to
    // y.
    node->run(eng::forever(eng::seq(eng::moveBy(0.25_s, {0, 10}), eng::moveBy(0.25_s, {0, -10}))));
    for (int i = 0; i < 30; ++i) node->advance(kFrame);
    // The moves must add their change to the current position instead of writing start plus
    // progress; otherwise the next frame would undo this jump of 500.
    node->setPosition(node->position() + eng::Vec2{0, 500});
    for (int i = 0; i < 30; ++i) node->advance(kFrame);
    EXPECT_NEAR(node->position().x, 100, 1e-3);
    EXPECT_NEAR(node->position().y, 500, 1e-3);
}

TEST(StopAllActions, FromACallbackStopsTheRestOfThatSequenceAndTheOtherActions) {
    TestEngine t;
    auto node = t.make();
    std::vector<std::string> log;
    node->run(eng::seq(eng::wait(0.5_s), eng::call([&] {
                           log.push_back("stop");
                           node->stopAllActions();
                       }),
                       eng::call([&] { log.push_back("after"); }), eng::moveBy(1_s, {100, 0})));
    node->run(eng::moveBy(2_s, {0, 100}));
    node->run(eng::forever(eng::seq(eng::wait(0.1_s), eng::call([&] { log.push_back("tick"); }))));
    for (int i = 0; i < 30; ++i) node->advance(kFrame);
    // Whether the upward move still got its share of the stopping frame is left open; the test
    // just requires that y stays where it is from here on.
    float y = node->position().y;
    // Holds the size of the whole log, the "stop" entry included, so any later entry shows up as a
    // difference.
    size_t ticks = log.size();
    // Longer than the time left in any of the three actions, so one that survived the stop would
    // show.
    node->advance(2_s);
    EXPECT_EQ(log.size(), ticks) << "nothing may run after the stop";
    EXPECT_EQ(std::count(log.begin(), log.end(), "after"), 0);
    EXPECT_EQ(node->position().y, y);
    EXPECT_EQ(node->position().x, 0);
    EXPECT_EQ(node->runningActions(), 0u);
}

TEST(StopAllActions, FromInsideSpawnAndRepeatStopsTheirOtherParts) {
    TestEngine t;
    auto node = t.make();
    int after = 0;
    // All three parts are due at the same moment. The stop in the first must keep the second from
    // running and the move from starting, and the repeat must not go on to its other four rounds.
    node->run(eng::repeat(eng::together(eng::call([&] { node->stopAllActions(); }),
                                        eng::call([&] { ++after; }), eng::moveBy(1_s, {10, 0})),
                          5));
    node->advance(2_s);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->position().x, 0);
}

TEST(StopAllActions, ThenRunningANewActionFromTheSameCallbackKeepsTheNewOne) {
    TestEngine t;
    auto node = t.make();
    node->run(eng::seq(eng::wait(0.1_s), eng::call([&] {
                           node->stopAllActions();
                           // The stop applies to what was running at that point, including the
                           // sequence this callback belongs to, but not to an action added after
                           // it. The 1.9 s left in the advance are enough for the new move to
                           // finish at x = 50, while the old sequence's move to y = 999 must not
                           // begin.
                           node->run(eng::moveBy(0.5_s, {50, 0}));
                       }),
                       eng::moveBy(1_s, {0, 999})));
    node->advance(2_s);
    EXPECT_NEAR(node->position().x, 50, 1e-3);
    EXPECT_EQ(node->position().y, 0);
}

class SelfRemoval : public ::testing::Test {
protected:
    // The nodes are added to a running scene because these tests let the engine's frames advance
    // them, and removed nodes are destroyed as part of a frame.
    SelfRemoval() { scene = t.startScene(); }
    TestEngine t;
    eng::Scene* scene;
};

TEST_F(SelfRemoval, ACallbackThatRemovesItsOwnNodeEndsItsTimelineAndTheNodeGoesAtTheEndOfTheFrame) {
    bool destroyed = false;
    auto* node = scene->addChild(t.make<DestructionProbe>(destroyed));
    // Starts as true so that the check below also fails if the callback does not run at all.
    bool destroyedDuringCallback = true;
    int after = 0;
    node->run(eng::seq(eng::wait(0.1_s), eng::call([&] {
                           node->detach();
                           destroyedDuringCallback = destroyed;
                           // Still usable inside the callback that removed it.
                           node->setPosition({1, 1});
                       }),
                       eng::call([&] { ++after; }), eng::moveBy(1_s, {10, 0})));
    // A second action on the same node: the frame must cope with it too after the callback has
    // detached the node.
    node->run(eng::moveBy(1_s, {0, 10}));
    // Six frames, so the callback is due in the last one and the node must be destroyed before
    // that frame is over.
    t.runFor(0.1_s);
    EXPECT_FALSE(destroyedDuringCallback);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(scene->children().empty());
    t.runFor(1_s);
    EXPECT_EQ(after, 0);
}

TEST_F(SelfRemoval, ACallbackThatRemovesTheParentOfItsNode) {
    bool parentGone = false, childGone = false;
    auto* parent = scene->addChild(t.make<DestructionProbe>(parentGone));
    auto* child = parent->addChild(t.make<DestructionProbe>(childGone));
    int after = 0, timerFires = 0;
    // The child goes down with its parent while its own timeline is still executing. The second
    // call is due at the same instant and must be skipped.
    child->run(eng::seq(eng::wait(0.5_s), eng::call([&] { parent->detach(); }), eng::call([&] { ++after; })));
    // Fires once per frame until the removal in frame 30. If children were advanced before their
    // parent's timers, the count would be 29.
    parent->schedule([&] { ++timerFires; }, kFrame);
    t.runFor(1_s);
    EXPECT_TRUE(parentGone);
    EXPECT_TRUE(childGone);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(timerFires, 30) << "the parent's timer runs before its child's actions in each frame";
}

TEST_F(SelfRemoval, ATimerThatRemovesItsNodeAndASiblingBehindIt) {
    bool aGone = false, bGone = false;
    auto* a = scene->addChild(t.make<DestructionProbe>(aGone));
    auto* b = scene->addChild(t.make<DestructionProbe>(bGone));
    int bSteps = 0;
    b->run(eng::forever(eng::call([&] { ++bSteps; })));
    a->schedule(
        [&] {
            a->detach();
            // b has not had its turn in this frame yet, so the pass over the scene's children must
            // skip a node removed ahead of it.
            b->detach();
        },
        0.5_s);
    t.runFor(1_s);
    EXPECT_TRUE(aGone);
    EXPECT_TRUE(bGone);
    // b's step ran when it was run and in the 29 frames before it was removed in frame 30 (a is
    // advanced before b).
    EXPECT_EQ(bSteps, 30);
}

TEST_F(SelfRemoval, RemoveAllChildrenFromAChildsCallback) {
    bool gone[3] = {};
    eng::Node* kids[3];
    for (int i = 0; i < 3; ++i) kids[i] = scene->addChild(t.make<DestructionProbe>(gone[i]));
    // The middle child clears the list, which removes itself, a sibling before it and one behind
    // it.
    kids[1]->run(eng::call([&] { scene->removeAllChildren(); }));
    kids[2]->run(eng::moveBy(1_s, {10, 0}));
    t.frames(2);
    for (bool g : gone) EXPECT_TRUE(g);
}

}  // namespace

// Who hears a touch: front to back in draw order, swallowing, the claimant alone afterwards, hidden
// nodes never, one finger at a time; and who hears the back key.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::TestEngine;
using eng::Node;
using eng::Vec2;

// Listeners that write what they hear into one log ("B began", "B moved", ...).
class InputTest : public ::testing::Test {
protected:
    // A fresh fixture is built for each test, so the log starts empty and the scene holds only
    // what the test adds.
    InputTest() { scene = t.startScene(); }

    // The defaults make a claimant that lets the touch go on to the nodes behind it. Pass swallows
    // together with claims to hide the touch from them, since swallowing without a claim has no
    // effect.
    Node* add(Node* parent, const std::string& name, int z, bool claims = true, bool swallows = false) {
        Node* n = parent->addChild(t.make(), z);
        listen(n, name, claims, swallows);
        return n;
    }
    // The handlers keep their own copy of the name but only a pointer to the fixture, whose log
    // they write to. No cancel handler is set here, so a touch taken away shows up in the log as
    // "ended".
    void listen(Node* n, const std::string& name, bool claims, bool swallows) {
        eng::TouchListener l;
        l.began = [this, name, claims](const eng::Touch&) {
            log.push_back(name + " began");
            return claims;
        };
        l.moved = [this, name](const eng::Touch& touch) {
            log.push_back(name + " moved");
            lastMove = touch.location;
        };
        l.ended = [this, name](const eng::Touch& touch) {
            log.push_back(name + " ended");
            lastEnd = touch.location;
        };
        l.swallow = swallows;
        n->setTouchListener(std::move(l));
    }
    // Empties the log while returning it, so each check sees only what was heard since the one
    // before.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    TestEngine t;
    eng::Scene* scene;
    std::vector<std::string> log;
    // Shared by all listeners made through listen(), so with several claimants the last one to
    // hear an event is the one that wrote the point.
    Vec2 lastMove;
    Vec2 lastEnd;
};

// The expected lists are the draw order read backwards. A node is drawn after its children of
// negative z and before its other children, so the first picture is built as C, scene, A.below, A,
// A.child, E, B, D, and D is asked first. Everybody declines, which keeps the search going to the
// very back.
TEST_F(InputTest, ListenersAreAskedFrontToBackInDrawOrderByZThenInsertion) {
    Node* a = add(scene, "A", 0, false);
    add(a, "A.child", 5, false);
    add(a, "A.below", -1, false);
    add(scene, "B", 2, false);
    add(scene, "C", -1, false);
    add(scene, "D", 2, false);  // same z as B, added later: drawn over it
    add(scene, "E", 0, false);  // same z as A, added later
    listen(scene, "scene", false, false);
    t.down({1, 1});
    EXPECT_EQ(take(), (std::vector<std::string>{"D began", "B began", "E began", "A.child began", "A began",
                                                "A.below began", "scene began", "C began"}));
    // Nobody claimed the touch, but the finger still has to be lifted, or the next down would
    // count as a second finger and be ignored.
    t.up({1, 1});

    // A new z changes the order from the next touch on.
    a->setZOrder(3);
    // With z 3 the whole subtree of A passes B and D at 2. A.below comes along although its own z
    // is -1, because z only orders a node among its siblings.
    t.down({1, 1});
    EXPECT_EQ(take(), (std::vector<std::string>{"A.child began", "A began", "A.below began", "D began",
                                                "B began", "E began", "scene began", "C began"}));
}

// Middle both claims and swallows, so the search ends there: back is not asked and hears nothing
// of the move or the lift either.
TEST_F(InputTest, ASwallowingClaimantHidesTheTouchFromEverythingBehindIt) {
    add(scene, "back", 0, true, false);
    add(scene, "middle", 1, true, true);
    add(scene, "front", 2, false, true);  // declines, so it hides nothing
    t.down({1, 1});
    t.move({5, 5});
    t.up({5, 5});
    EXPECT_EQ(take(),
              (std::vector<std::string>{"front began", "middle began", "middle moved", "middle ended"}));
}

TEST_F(InputTest, MovedAndEndedGoOnlyToTheClaimantsInTheOrderTheyClaimed) {
    add(scene, "back", 0, true, false);
    add(scene, "decliner", 1, false, false);
    add(scene, "front", 2, true, false);
    // Front claims without swallowing, so the search goes on and back can claim as well. Both then
    // follow the finger until it is lifted.
    t.down({1, 1});
    t.move({2, 3});
    t.up({2, 3});
    EXPECT_EQ(take(), (std::vector<std::string>{"front began", "decliner began", "back began", "front moved",
                                                "back moved", "front ended", "back ended"}));
    EXPECT_EQ(lastMove, (Vec2{2, 3}));
}

TEST_F(InputTest, HiddenNodesAndEverythingUnderThemHearNothing) {
    Node* hidden = add(scene, "hidden", 1, true, true);
    // Its z of 2 puts this child in front of its parent, so it would be asked first if only a
    // node's own visible flag counted.
    add(hidden, "child of hidden", 2, true, true);
    add(scene, "visible", 0, true, true);
    hidden->setVisible(false);
    t.tap({1, 1});
    EXPECT_EQ(take(), (std::vector<std::string>{"visible began", "visible ended"}));
    // Transparent is not hidden.
    hidden->setVisible(true);
    hidden->setOpacity(0);
    // At opacity 0 the child is in front again and swallows, so neither its parent nor the visible
    // node is asked.
    t.down({1, 1});
    EXPECT_EQ(take(), (std::vector<std::string>{"child of hidden began"}));
}

TEST_F(InputTest, AClaimantHiddenWhileTheFingerIsDownStillHearsTheEnd) {
    Node* n = add(scene, "n", 0, true, true);
    t.down({1, 1});
    // Visibility counts when claimants are being looked for, not when a claimed touch is
    // delivered. Otherwise a node hidden in mid-drag would wait for an end that never comes.
    n->setVisible(false);
    t.up({1, 1});
    EXPECT_EQ(take(), (std::vector<std::string>{"n began", "n ended"}));
}

TEST_F(InputTest, ATouchTakenAwayByTheBackgroundOrAnotherSceneEndsAtItsLastPoint) {
    // Without a cancel handler the claimant hears `ended` where the finger was last seen, so a dragged
    // thing is dropped rather than left in the air; the finger's later lift is nobody's.
    add(scene, "n", 0, true, true);
    t.down({1, 1});
    t.move({5, 5});
    // The end comes from this call itself and carries (5, 5), the point of the last move, rather
    // than (1, 1) where the finger went down.
    t.engine().enterBackground();
    EXPECT_EQ(take(), (std::vector<std::string>{"n began", "n moved", "n ended"}));
    EXPECT_EQ(lastEnd, (Vec2{5, 5}));
    // The touch is already over, so this lift must not produce a second end at (9, 9).
    t.up({9, 9});
    t.engine().enterForeground();
    EXPECT_TRUE(take().empty());

    t.down({1, 1});
    // Covering the scene ends the touch too, with no frame needed in between.
    t.director().push(t.makeScene("Scene_Over"));
    EXPECT_EQ(take(), (std::vector<std::string>{"n began", "n ended"}));
}

TEST_F(InputTest, ACancelHandlerHearsTheCancelInsteadOfTheEnd) {
    Node* n = add(scene, "n", 0, true, true);
    // This changes the listener the node already holds. The began and ended handlers from add()
    // stay in place, so a stray end would show in the log.
    n->touchListener()->cancelled = [this] { log.push_back("n cancelled"); };
    t.down({1, 1});
    t.engine().enterBackground();
    t.engine().enterForeground();
    // The cancel has closed the touch, so the lift after coming back has no claimant to go to.
    t.up({1, 1});
    EXPECT_EQ(take(), (std::vector<std::string>{"n began", "n cancelled"}));
}

TEST_F(InputTest, OneFingerAtATime) {
    add(scene, "n", 0, true, true);
    t.down({1, 1});
    // This down is dropped entirely: n is not asked again, although it would claim.
    t.down({100, 100});  // a second finger while the first is down
    t.move({2, 2});
    t.up({2, 2});
    // The second finger was never taken up, so its lift must not end anything. The move after it
    // finds no finger down and is heard by nobody.
    t.up({100, 100});
    t.move({3, 3});
    EXPECT_EQ(take(), (std::vector<std::string>{"n began", "n moved", "n ended"}));
    // Once the first finger is up the next one counts.
    t.tap({4, 4});
    EXPECT_EQ(take(), (std::vector<std::string>{"n began", "n ended"}));
}

TEST_F(InputTest, ANodeRemovedWhileItHoldsTheTouchHearsNothingMoreAndNothingCrashes) {
    Node* n = add(scene, "n", 0, true, true);
    t.down({1, 1});
    // Detaching takes the node out of the tree but leaves it alive until the frame ends. After the
    // next frame the move and the lift would reach a destroyed node if the claim were still held
    // by address.
    n->detach();
    t.frames(1);  // the node is destroyed at the end of this frame
    t.move({2, 2});
    t.up({2, 2});
    EXPECT_EQ(take(), (std::vector<std::string>{"n began"}));
}

TEST_F(InputTest, AListenerThatChangesTheSceneEndsTheTouch) {
    add(scene, "back", 0, true, false);
    Node* front = scene->addChild(t.make(), 1);
    eng::TouchListener l;
    l.began = [this](const eng::Touch&) {
        log.push_back("front began");
        t.director().replace(t.makeScene("Next"), eng::Transition::none());
        return true;
    };
    // Without swallowing, back would normally be asked next. Its silence therefore comes from the
    // scene change alone, not from the claim that front makes.
    l.swallow = false;
    front->setTouchListener(std::move(l));
    t.down({1, 1});
    t.move({2, 2});
    t.up({2, 2});
    EXPECT_EQ(take(), std::vector<std::string>{"front began"});
}

// By z the order is front 5, removed later 1, hidden later 0, behind all -1. Front changes two of
// them while the search is running, so each node's state has to be looked at again when its turn
// comes.
TEST_F(InputTest, AListenerThatHidesOrRemovesTheOnesBehindItKeepsThemFromBeingAsked) {
    Node* hiddenLater = add(scene, "hidden later", 0, true, false);
    Node* removedLater = add(scene, "removed later", 1, true, false);
    add(scene, "behind all", -1, true, false);
    Node* front = scene->addChild(t.make(), 5);
    eng::TouchListener l;
    l.began = [&](const eng::Touch&) {
        log.push_back("front began");
        hiddenLater->setVisible(false);
        removedLater->detach();
        // Declining lets the search go on. "behind all" proves that it steps over the two changed
        // nodes instead of stopping at them.
        return false;
    };
    front->setTouchListener(std::move(l));
    t.down({1, 1});
    EXPECT_EQ(take(), (std::vector<std::string>{"front began", "behind all began"}));
}

TEST_F(InputTest, AClaimantRemovedDuringTheTouchHearsNothingMoreEvenBeforeItIsDestroyed) {
    Node* gone = add(scene, "gone", 1, true, false);
    add(scene, "stays", 0, true, false);
    t.down({1, 1});
    // No frame runs after this, so the node still exists. Being out of the tree is already enough
    // to lose the claim, while the other claimant keeps its own.
    gone->detach();
    t.move({2, 2});
    t.up({2, 2});
    EXPECT_EQ(take(), (std::vector<std::string>{"gone began", "stays began", "stays moved", "stays ended"}));
}

TEST_F(InputTest, PointerPixelsAreTurnedIntoDesignPoints) {
    add(scene, "n", 0, true, true);
    // A window of half the design size, y down: pixel (80, 137) is design (160, 822).
    t.renderer().setOutputSize(320, 548);
    t.director().setOutputSize(320, 548);
    eng::PlatformEvent e;
    e.kind = eng::PlatformEvent::Kind::PointerDown;
    e.pixel = {80, 137};
    t.engine().handle(e);
    // The same pixel is sent again as a move because only the moved handler writes lastMove. The
    // down before it is needed to get the claim.
    e.kind = eng::PlatformEvent::Kind::PointerMove;
    t.engine().handle(e);
    EXPECT_NEAR(lastMove.x, 160, 1e-3);
    EXPECT_NEAR(lastMove.y, 822, 1e-3);
}

TEST_F(InputTest, TheBackKeyReachesTheKeyListenersOfTheSceneOnTop) {
    std::vector<std::string> heard;
    Node* visible = scene->addChild(t.make());
    Node* hidden = scene->addChild(t.make());
    hidden->setVisible(false);
    visible->setKeyListener([&](eng::Key k) { heard.push_back(k == eng::Key::Back ? "back" : "other"); });
    hidden->setKeyListener([&](eng::Key) { heard.push_back("hidden"); });
    t.backKey();
    eng::PlatformEvent other;
    other.kind = eng::PlatformEvent::Kind::OtherKey;
    // Keys other than back reach the same listener, which sees them as something different from
    // Key::Back.
    t.engine().handle(other);
    EXPECT_EQ(heard, (std::vector<std::string>{"back", "other"}));

    // A scene pushed over it takes the keys.
    t.director().push(t.makeScene("Over"));
    t.backKey();
    // The pushed scene has no key listener, yet the key does not fall through to the scene below,
    // so the count stays at 2.
    EXPECT_EQ(heard.size(), 2u);
}

// Keys are also heard front to back. Front, at z 1, takes back out before its turn, and a listener
// outside the tree must not be called even though the node is not yet destroyed.
TEST_F(InputTest, AKeyListenerRemovedByAnotherOneHearsNothing) {
    int heard = 0;
    Node* back = scene->addChild(t.make(), 0);
    Node* front = scene->addChild(t.make(), 1);
    back->setKeyListener([&](eng::Key) { ++heard; });
    front->setKeyListener([&](eng::Key) { back->detach(); });
    t.backKey();
    EXPECT_EQ(heard, 0);
}

// The names follow insertion, not hearing: second has the higher z and hears the key first. Its
// scene change must keep the key from going on to first.
TEST_F(InputTest, ABackKeyListenerThatChangesTheSceneStopsTheRest) {
    int later = 0;
    Node* first = scene->addChild(t.make(), 0);
    Node* second = scene->addChild(t.make(), 1);
    first->setKeyListener([&](eng::Key) { ++later; });
    second->setKeyListener(
        [&](eng::Key) { t.director().replace(t.makeScene("Home"), eng::Transition::none()); });
    t.backKey();
    EXPECT_EQ(later, 0);
    // Without a transition the new scene is on top as soon as the key has been handled, before any
    // frame runs.
    EXPECT_EQ(t.director().top()->name(), "Home");
}

}  // namespace

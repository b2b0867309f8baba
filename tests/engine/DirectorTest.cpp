// The scene stack, transitions, and what runs (and hears touches) when.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/Audio.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::FakeRenderer;
using chalk::test::TestEngine;
using eng::Duration;
using eng::Scene;
using eng::Transition;
using namespace eng::literals;

// Puts small scenes on a test engine's scene stack, asks the director to change that stack, and
// checks what follows. Nearly every test has the same shape: build a scene, keep a plain pointer
// to it, hand it to the director, ask for a change, advance whole frames, then read the results.
// Those come from the counters in the scenes, the trace lines, the draws of the last rendered
// frame and the fake audio's records. Durations are meant to be read in frames of a sixtieth of a
// second: half a second is 30 frames, and a scene that is given time counts one for each.
constexpr Duration kFrame = Duration::ticks(Duration::kTicksPerSecond / 60);

// A scene that says when it is destroyed, counts the frames it was given and the touches it heard.
class ProbeScene : public Scene {
public:
    ProbeScene(eng::Engine& engine, std::string name, bool* destroyed = nullptr)
        : Scene(engine, std::move(name)), destroyed_(destroyed) {
        // Cleared here so that a test can pass in a plain uninitialised bool and still read a
        // meaningful value before the scene is gone.
        if (destroyed_) *destroyed_ = false;
        // A timer of no interval fires once in every frame the scene is given, and not before.
        schedule([this] { ++framesRun; }, Duration::zero());
        eng::TouchListener l;
        // Returning true claims the touch. A test that wants a scene on top to let touches go by
        // has to replace this listener with an empty one.
        l.began = [this](const eng::Touch&) {
            ++touches;
            return true;
        };
        setTouchListener(std::move(l));
    }
    ~ProbeScene() override {
        if (destroyed_) *destroyed_ = true;
    }
    int framesRun = 0;
    int touches = 0;

private:
    bool* destroyed_;
};

class DirectorTest : public ::testing::Test {
public:
    // The caller owns the scene until it is moved into a director request, so children, actions
    // and listeners can be added first.
    std::unique_ptr<ProbeScene> scene(const std::string& name, bool* destroyed = nullptr) {
        return t.make<ProbeScene>(name, destroyed);
    }
    // Runs `s` and returns a plain pointer to it.
    ProbeScene* start(std::unique_ptr<ProbeScene> s) {
        // Taken before the move, which leaves `s` empty. The pointer does not keep the scene
        // alive: it may be used only as long as the director still holds the scene.
        ProbeScene* raw = s.get();
        t.director().start(std::move(s));
        return raw;
    }
    // Lists the stack from the bottom up, so the last name is the scene on top: pushing B over A
    // gives {"A", "B"}.
    std::vector<std::string> stackNames() {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < t.director().stackDepth(); ++i)
            names.push_back(t.director().sceneAt(i)->name());
        return names;
    }
    TestEngine t;
};

// One request and what must hold right after it. The request is given the fixture as an argument
// because the step tables are written outside any test, where no fixture exists to capture.
struct StackStep {
    const char* what;
    std::function<void(DirectorTest&)> request;
    std::vector<std::string> stack;
    const char* traced;  // the scene line the request adds, "" for none
};

// A named story of requests, one after the other, each a frame apart.
struct StackStory {
    const char* name;
    std::vector<StackStep> steps;
};

// GoogleTest finds this overload through the argument's type and uses it to show the parameter, so
// a report has the story's name in place of a dump of the struct. The other parameter types below
// have one for the same reason.
void PrintTo(const StackStory& c, std::ostream* os) {
    *os << c.name;
}

class SceneStack : public DirectorTest, public ::testing::WithParamInterface<StackStory> {};

TEST_P(SceneStack, EachRequestChangesTheStackAndTracesTheNewTopAtOnce) {
    for (const StackStep& step : GetParam().steps) {
        // Cleared before each request, so the trace compared below holds only the lines this step
        // added.
        t.clearTrace();
        step.request(*this);
        // Stack and trace are compared before another frame runs: the request itself has to make
        // the change, even when it asks for a fade. An empty `traced` leaves `want` empty, which
        // demands that no scene line was written at all.
        EXPECT_EQ(stackNames(), step.stack) << step.what;
        std::vector<std::string> want;
        if (*step.traced) want.push_back(std::string("scene ") + step.traced);
        EXPECT_EQ(t.traceOf("scene"), want) << step.what;
        t.frames(1);
    }
}

// Steps shared by the stories below, which copy them. `pushB` expects A alone underneath, so it
// has to come directly after `runA`.
StackStep runA{"run A", [](DirectorTest& d) { d.t.director().start(d.t.makeScene("A")); }, {"A"}, "A"};
StackStep pushB{"push B", [](DirectorTest& d) { d.t.director().push(d.t.makeScene("B")); }, {"A", "B"}, "B"};

// The function at the end turns each story's name into part of the test's name, so the names must
// be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Director, SceneStack,
    ::testing::Values(
        StackStory{
            "PushReplacePopThenReplaceAll",
            {
                runA,
                pushB,
                {"push C",
                 [](DirectorTest& d) { d.t.director().push(d.t.makeScene("C")); },
                 {"A", "B", "C"},
                 "C"},
                {"replace C by D",
                 [](DirectorTest& d) { d.t.director().replace(d.t.makeScene("D"), Transition::none()); },
                 {"A", "B", "D"},
                 "D"},
                {"pop D", [](DirectorTest& d) { d.t.director().pop(); }, {"A", "B"}, "B"},
                {"replace all by E",
                 [](DirectorTest& d) {
                     // The fade takes half a second, yet the stack is expected to hold E alone
                     // straight away: a scene that is fading out no longer counts as part of it.
                     d.t.director().replaceAll(d.t.makeScene("E"), Transition::fade(0.5_s));
                 },
                 {"E"},
                 "E"},
            }},
        StackStory{"PopDownToTheLastSceneThenEnd",
                   {
                       runA,
                       pushB,
                       {"pop B", [](DirectorTest& d) { d.t.director().pop(); }, {"A"}, "A"},
                       {"pop the last scene ends the game",
                        [](DirectorTest& d) {
                            // With only A left, pop does not empty the stack. A stays on it, the
                            // director reports that it has ended, and no scene line is traced.
                            d.t.director().pop();
                            EXPECT_TRUE(d.t.director().ended());
                        },
                        {"A"},
                        ""},
                   }},
        StackStory{
            "StartAgainThenPushThroughAFade",
            {
                runA,
                {"run again replaces",
                 [](DirectorTest& d) { d.t.director().start(d.t.makeScene("B")); },
                 {"B"},
                 "B"},
                {"push through a fade",
                 [](DirectorTest& d) { d.t.director().push(d.t.makeScene("C"), Transition::fade(1_s)); },
                 {"B", "C"},
                 "C"},
            }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectorTest, ReplacedScenesAreDestroyedAtTheEndOfTheFrameOfTheRequest) {
    bool aGone, bGone, cGone;
    start(scene("A", &aGone));
    t.director().push(scene("B", &bGone));
    t.director().push(scene("C", &cGone));
    t.frames(1);
    // Asked for between frames and without a transition, so the scenes have nothing left to wait
    // for but the end of the next frame. All three go together, the two covered ones as well as
    // the top one.
    t.director().replaceAll(scene("D"), Transition::none());
    EXPECT_FALSE(aGone || bGone || cGone) << "a callback may still be running in them";
    t.frames(1);
    EXPECT_TRUE(aGone && bGone && cGone);
}

class FadeAndCrossFade : public DirectorTest {
protected:
    // Leaves the old scene half a second into a two-second move of 120, which is 60 per second:
    // its sprite stands at x = 350 and the clock at 0.5 s when a test begins. The positions and
    // trace times expected below build on that.
    void SetUp() override {
        t.renderer().addPicture("old.png", 640, 1096);
        t.renderer().addPicture("new.png", 640, 1096);
        oldScene = start(scene("Old", &oldGone));
        oldSprite = oldScene->addChild(eng::Sprite::fromPicture(t.engine(), "old.png"));
        oldSprite->setPosition({320, 548});
        oldSprite->run(eng::moveBy(2_s, {120, 0}));
        t.runFor(0.5_s);
    }
    // Fills the new scene before handing it over, so its picture is there from the first frame of
    // the transition. The pointer returned stays usable because the director keeps the scene on
    // its stack.
    ProbeScene* arrive(Transition how) {
        auto s = scene("New");
        ProbeScene* raw = s.get();
        auto* sprite = raw->addChild(eng::Sprite::fromPicture(t.engine(), "new.png"));
        sprite->setPosition({320, 548});
        t.director().replace(std::move(s), how);
        return raw;
    }
    // The opacity the frame drawn now gives each picture, of the black cover and of the off-screen
    // picture of a scene (-1: not drawn), and whether the new scene was drawn off screen.
    struct Frame {
        int oldAlpha = -1, newAlpha = -1, blackAlpha = -1, pictureAlpha = -1;
        bool newOffscreen = false;
    };
    // Draws a frame without advancing time and reads each opacity from the first vertex of a draw.
    // When a picture is drawn more than once, the last draw wins; for the off-screen pictures of a
    // cross-fade that is the new scene's, which is laid over the old one's. A draw without a
    // texture is the black cover.
    Frame render() {
        t.engine().render();
        Frame f;
        for (const auto& d : t.renderer().draws()) {
            int alpha = d.vertices.at(0).color.a;
            if (d.picture == "old.png") f.oldAlpha = alpha;
            if (d.picture == "new.png") f.newAlpha = alpha, f.newOffscreen = d.offscreen;
            if (d.picture == "offscreen") f.pictureAlpha = alpha;
            if (!d.texture) f.blackAlpha = alpha;
        }
        return f;
    }

    bool oldGone = false;
    ProbeScene* oldScene = nullptr;
    eng::Sprite* oldSprite = nullptr;
};

TEST_F(FadeAndCrossFade, FadeGoesOutThroughBlackAndInAgainWhileTheOldSceneKeepsAnimating) {
    ProbeScene* next = arrive(Transition::fade(1_s));
    EXPECT_EQ(t.traceOf("scene"), (std::vector<std::string>{"scene Old", "scene New"}));
    EXPECT_EQ(t.trace().back(), "0.500 scene New") << "traced when asked, not when the fade ends";
    EXPECT_TRUE(t.director().inTransition());

    // The first half of the fade darkens the old scene and the second half lifts from the new one.
    // After 0.25 s the cover is at 0.25 / 0.5 of 255, about 127, and the new scene is not drawn
    // yet. The old sprite has moved for 0.75 s in all, which is 45 from where it started.
    t.runFor(0.25_s);
    Frame quarter = render();
    EXPECT_EQ(quarter.oldAlpha, 255);
    EXPECT_EQ(quarter.newAlpha, -1);
    EXPECT_NEAR(quarter.blackAlpha, 127, 1);
    EXPECT_NEAR(oldSprite->position().x, 320 + 120 * 0.75 / 2, 1e-3) << "the old scene keeps animating";

    // Now 0.75 s into the fade: the scenes have changed places behind the black and half of the
    // cover is lifted again. The new scene has counted 0.75 * 60 = 45 frames, including those in
    // which it was not yet visible.
    t.runFor(0.5_s);
    Frame threeQuarters = render();
    EXPECT_EQ(threeQuarters.oldAlpha, -1);
    EXPECT_EQ(threeQuarters.newAlpha, 255);
    EXPECT_NEAR(threeQuarters.blackAlpha, 127, 1);
    EXPECT_FALSE(oldGone);
    EXPECT_EQ(next->framesRun, 45) << "the new scene runs from the moment it was asked for";

    t.runFor(0.25_s);
    EXPECT_FALSE(t.director().inTransition());
    EXPECT_TRUE(oldGone);
    Frame after = render();
    EXPECT_EQ(after.newAlpha, 255);
    EXPECT_EQ(after.blackAlpha, -1);
}

TEST_F(FadeAndCrossFade, CrossFadeBlendsTheTwoScenesDirectly) {
    ProbeScene* next = arrive(Transition::crossFade(1_s));
    // A hidden layer under a front one: blended as one finished picture, it never shows through.
    auto* hidden = next->addChild(eng::Sprite::fromPicture(t.engine(), "old.png"), -1);
    hidden->setPosition({320, 548});
    t.runFor(0.5_s);
    Frame half = render();
    EXPECT_EQ(half.newAlpha, 255) << "the new scene is drawn whole";
    EXPECT_TRUE(half.newOffscreen) << "into a picture of its own";
    EXPECT_NEAR(half.pictureAlpha, 128, 1) << "which is blended over the old one";
    EXPECT_EQ(half.blackAlpha, -1);
    int oldOnScreen = 0;
    // The hidden sprite uses the same picture as the old scene's, so the name alone cannot tell
    // them apart. Only draws that go straight to the screen are counted; the hidden one goes into
    // the new scene's own picture.
    for (const auto& d : t.renderer().draws())
        if (d.picture == "old.png" && !d.offscreen) {
            ++oldOnScreen;
            EXPECT_EQ(d.vertices.at(0).color.a, 255);
        }
    EXPECT_EQ(oldOnScreen, 1) << "only the old scene's own picture is on the screen itself";
    // Taken out so that from here on "old.png" can only come from the old scene. If it stayed, the
    // last check of this test would find it in the new scene and fail.
    hidden->detach();
    EXPECT_FALSE(oldGone);
    float x = oldSprite->position().x;
    t.frames(1);
    EXPECT_GT(oldSprite->position().x, x) << "the old scene keeps animating";
    // One frame of the remaining half second has just been run, so this lands exactly on the end
    // of the cross-fade.
    t.runFor(0.5_s - kFrame);
    EXPECT_TRUE(oldGone);
    EXPECT_EQ(render().oldAlpha, -1);
}

TEST_F(FadeAndCrossFade, AnOldSceneThatWasCleanedUpFirstStandsStill) {
    // Cleaning up ends the scene's running move before the change is asked for. The position can
    // therefore be compared exactly: a single further step of the move would alter it.
    oldScene->cleanup();
    float x = oldSprite->position().x;
    arrive(Transition::fade(1_s));
    t.runFor(0.5_s);
    EXPECT_EQ(oldSprite->position().x, x);
}

TEST_F(FadeAndCrossFade, TouchesAndKeysDuringTheTransitionAreIgnored) {
    ProbeScene* next = arrive(Transition::fade(1_s));
    int keys = 0;
    next->setKeyListener([&](eng::Key) { ++keys; });
    oldScene->setKeyListener([&](eng::Key) { ++keys; });
    // Halfway through the fade, when both scenes still exist. The listeners of both add to the
    // same counter, so a key that reached either one would show.
    t.runFor(0.5_s);
    t.tap({320, 548});
    t.backKey();
    EXPECT_EQ(next->touches + oldScene->touches, 0);
    EXPECT_EQ(keys, 0);
    // The fade is over after this and the old scene is destroyed, so only the new scene's counters
    // may be read from here on.
    t.runFor(0.5_s);
    t.tap({320, 548});
    t.backKey();
    EXPECT_EQ(next->touches, 1);
    EXPECT_EQ(keys, 1);
}

TEST_F(FadeAndCrossFade, AReplaceDuringATransitionEndsTheFirstOneCleanly) {
    arrive(Transition::fade(1_s));
    t.runFor(0.3_s);
    bool middleGone = false;
    t.director().replace(scene("Third", &middleGone), Transition::fade(1_s));
    // The first fade had about 0.7 s to go. The second request ends it early, so the oldest scene
    // is gone one frame later and does not wait for either fade to run out.
    t.frames(1);
    EXPECT_TRUE(oldGone);
    EXPECT_EQ(stackNames(), std::vector<std::string>{"Third"});
    t.runFor(1_s);
    EXPECT_FALSE(t.director().inTransition());
    EXPECT_EQ(t.traceOf("scene"), (std::vector<std::string>{"scene Old", "scene New", "scene Third"}));
}

TEST_F(DirectorTest, ARewardSceneThatPopsItselfHalfwayIntoItsPushFade) {
    ProbeScene* level = start(scene("Scene_Level"));
    t.runFor(1_s);
    bool rewardGone = false;
    auto reward = scene("Reward_Video", &rewardGone);
    // The pop comes from the reward scene's own timeline, inside a frame, while its push fade is
    // at its darkest. The scene must outlive the callback that removes it and yet be gone once
    // that frame is over.
    reward->run(eng::seq(eng::wait(0.5_s), eng::call([this] { t.director().pop(); })));
    t.director().push(std::move(reward), Transition::fade(1_s));
    t.runFor(0.5_s);

    // The transition counts as finished although the black cover is still lifting, so the level
    // gets frames and touches at once and does not have to wait for the picture to clear.
    EXPECT_FALSE(t.director().inTransition());
    EXPECT_EQ(stackNames(), std::vector<std::string>{"Scene_Level"});
    EXPECT_TRUE(rewardGone);
    EXPECT_EQ(t.traceOf("scene"),
              (std::vector<std::string>{"scene Scene_Level", "scene Reward_Video", "scene Scene_Level"}));
    EXPECT_EQ(t.trace().back(), "1.500 scene Scene_Level");

    int frames = level->framesRun;
    t.frames(3);
    EXPECT_EQ(level->framesRun, frames + 3) << "the scene below runs again";
    t.tap({10, 10});
    EXPECT_EQ(level->touches, 1) << "and hears touches again";

    // The fade stood at full black: the screen lifts from there over the half second the fade had
    // left, instead of jumping to full brightness.
    auto black = [this] {
        t.engine().render();
        for (const auto& d : t.renderer().draws())
            if (!d.texture) return static_cast<int>(d.vertices.at(0).color.a);
        return 0;
    };
    int early = black();
    EXPECT_GT(early, 200);
    // A tap takes a frame of its own, so with the three frames above four have already passed.
    // Eleven more make 15 of the 30 frames the lifting takes, and 255 * 15 / 30 is about 128.
    t.runFor(0.25_s - kFrame * 4);
    EXPECT_NEAR(black(), 128, 3);
    t.runFor(0.25_s);
    EXPECT_EQ(black(), 0) << "no black cover is left";
}

TEST_F(DirectorTest, APopBeforeItsFadeGotDarkLiftsOnlyThatMuch) {
    start(scene("Scene_Level"));
    t.director().push(scene("Scene_Pushed"), Transition::fade(1_s));
    // The cover reaches full black after half a second, so 0.2 s gives 0.2 / 0.5 = 40 %, which is
    // 102 of 255. Lifting at the same pace takes another 0.2 s.
    t.runFor(0.2_s);  // 40 % black
    t.director().pop();
    t.engine().render();
    // Stays at -1 if no cover is drawn, so a screen that jumps straight back to full brightness
    // fails the check below.
    int cover = -1;
    for (const auto& d : t.renderer().draws())
        if (!d.texture) cover = d.vertices.at(0).color.a;
    EXPECT_NEAR(cover, 102, 2);
    t.runFor(0.2_s);
    t.engine().render();
    for (const auto& d : t.renderer().draws()) EXPECT_NE(d.texture, nullptr) << "lifted at the fade's pace";
    EXPECT_FALSE(t.director().inTransition());
}

TEST_F(DirectorTest, APopWithAFadeLetsTheTopSceneFadeOutWhileTheOneBelowComesBack) {
    ProbeScene* below = start(scene("Dinner"));
    bool overGone = false;
    auto over = scene("Bouquet", &overGone);
    ProbeScene* overRaw = over.get();
    t.director().push(std::move(over), Transition::fade(1_s));
    // Longer than the push fade, so the scene below has stopped by the time its frames are noted.
    // The 30 frames it gains later come from the pop alone.
    t.runFor(1.5_s);
    int belowFrames = below->framesRun;
    t.director().pop(Transition::fade(1_s));
    EXPECT_EQ(stackNames(), std::vector<std::string>{"Dinner"});
    EXPECT_TRUE(t.director().inTransition());
    // The popped scene has left the stack but lives on until its fade ends, so its counter can
    // still be read. After the second half second the pointer must not be used any more.
    int overFrames = overRaw->framesRun;
    t.runFor(0.5_s);
    EXPECT_FALSE(overGone) << "it is still fading out";
    EXPECT_EQ(overRaw->framesRun, overFrames + 30) << "and keeps animating meanwhile";
    EXPECT_EQ(below->framesRun, belowFrames + 30);
    t.tap({10, 10});
    EXPECT_EQ(below->touches, 0) << "no input during the fade";
    t.runFor(0.5_s);
    EXPECT_TRUE(overGone);
    EXPECT_FALSE(t.director().inTransition());
    t.tap({10, 10});
    EXPECT_EQ(below->touches, 1);
    EXPECT_EQ(t.traceOf("scene"),
              (std::vector<std::string>{"scene Dinner", "scene Bouquet", "scene Dinner"}));
}

TEST_F(DirectorTest, APushedOverSceneGetsNoTimeAndNoInput) {
    ProbeScene* below = start(scene("Below"));
    int timerFires = 0;
    // A timer with a real interval beside the every-frame one of the scene: both have to stand
    // still while the scene is covered.
    below->schedule([&] { ++timerFires; }, kFrame);
    t.frames(2);
    auto over = scene("Over");
    over->setTouchListener({});  // nothing on top claims the touch
    t.director().push(std::move(over));
    int frames = below->framesRun, fires = timerFires;
    t.runFor(1_s);
    t.tap({320, 548});
    EXPECT_EQ(below->framesRun, frames);
    EXPECT_EQ(timerFires, fires);
    EXPECT_EQ(below->touches, 0);
    t.director().pop();
    t.frames(2);
    t.tap({320, 548});
    // Two frames and the one the tap takes. The second spent under the other scene is not made up
    // for: neither the frames nor the timer's 60 missed firings are delivered afterwards.
    EXPECT_EQ(below->framesRun, frames + 3);
    EXPECT_EQ(timerFires, fires + 3);
    EXPECT_EQ(below->touches, 1);
}

// A scene change asked for by a timeline of the running scene (inside a frame) and one asked for
// between frames (a touch) at the same moment: both transitions last exactly their duration.
struct TransitionRequest {
    const char* name;
    bool fromACallback;
    bool push;
};

void PrintTo(const TransitionRequest& c, std::ostream* os) {
    *os << c.name;
}

class TransitionLength : public DirectorTest, public ::testing::WithParamInterface<TransitionRequest> {};

TEST_P(TransitionLength, CountsFromTheMomentOfTheRequestWhereverItCameFrom) {
    const TransitionRequest& c = GetParam();
    ProbeScene* first = start(scene("First"));
    // Holds its own copy of `push` and builds the next scene only when it is called, so the same
    // change can be run from a timeline inside a frame or directly between two frames.
    auto change = [this, push = c.push] {
        if (push)
            t.director().push(scene("Next"), Transition::fade(1_s));
        else
            t.director().replace(scene("Next"), Transition::fade(1_s));
    };
    if (c.fromACallback) {
        first->run(eng::seq(eng::wait(0.5_s), eng::call(change)));
        t.frames(30);
    } else {
        t.frames(30);
        change();
    }
    EXPECT_EQ(t.trace().back(), "0.500 scene Next");
    // If the frame in which the callback asked for the change also counted towards the fade, 59
    // more would complete its 60 frames and the transition would already be over here.
    t.frames(59);
    EXPECT_TRUE(t.director().inTransition()) << "at 1.483 s the fade has 1/60 s to go";
    t.frames(1);
    EXPECT_FALSE(t.director().inTransition()) << "and at 1.5 s it is over";
}

INSTANTIATE_TEST_SUITE_P(Requests, TransitionLength,
                         ::testing::Values(TransitionRequest{"ReplaceFromACallback", true, false},
                                           TransitionRequest{"ReplaceBetweenFrames", false, false},
                                           TransitionRequest{"PushFromACallback", true, true},
                                           TransitionRequest{"PushBetweenFrames", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectorTest, TheSceneBelowAPushFadeAnimatesUntilTheFadeEndsAndThenPauses) {
    ProbeScene* below = start(scene("Below"));
    t.frames(1);
    t.director().push(scene("Over"), Transition::fade(0.5_s));
    t.runFor(0.5_s);
    int frames = below->framesRun;
    // One frame before the push and the 30 of the half-second fade. In the half second after that
    // the covered scene gains none.
    EXPECT_EQ(frames, 31);
    t.runFor(0.5_s);
    EXPECT_EQ(below->framesRun, frames);
}

TEST_F(DirectorTest, StoppedAnimationLetsNoTimePassAndTakesNoInput) {
    ProbeScene* s = start(scene("S"));
    t.frames(10);
    t.director().pauseFrames();
    Duration before = t.director().time();
    t.frames(100);
    t.tap({1, 1});
    EXPECT_EQ(t.director().time(), before);
    EXPECT_EQ(s->framesRun, 10);
    EXPECT_EQ(s->touches, 0);
    t.director().resumeFrames();
    t.frames(1);
    // Exactly one frame later than before the pause: the 100 frames asked for in between are
    // dropped, not saved up.
    EXPECT_EQ(t.director().time(), before + kFrame);
    EXPECT_EQ(s->framesRun, 11);
}

// An application that stops and restarts the director's frames itself when it is told about the
// background, and logs each call so that a test can see how often and in what order it was told.
class FakeApplication : public eng::Application {
public:
    explicit FakeApplication(eng::Engine& engine) : engine_(engine) {}
    bool launched() override {
        log.push_back("launch");
        return true;
    }
    void wentToBackground() override {
        log.push_back("background");
        engine_.director().pauseFrames();
    }
    void cameToForeground() override {
        log.push_back("foreground");
        engine_.director().resumeFrames();
    }
    std::vector<std::string> log;

private:
    eng::Engine& engine_;
};

void platform(TestEngine& t, eng::PlatformEvent::Kind kind) {
    eng::PlatformEvent e;
    e.kind = kind;
    t.engine().handle(e);
}

TEST(Background, StopsTheLoopAndTheSoundAndForegroundResumesBoth) {
    // Run once without an application, where the engine has to stop and restart the loop by
    // itself, and once with one that does so in its callbacks. The outcome must be the same.
    for (bool withApplication : {false, true}) {
        TestEngine t;
        FakeApplication app(t.engine());
        if (withApplication) t.engine().launch(app);
        // Ownership is released only to be wrapped again in the next statement; between the two,
        // the plain pointer is the only hold on the scene.
        auto* s = t.make<ProbeScene>("S").release();
        t.director().start(std::unique_ptr<Scene>(s));
        t.frames(5);
        using K = eng::PlatformEvent::Kind;
        platform(t, K::Background);
        // The repeated event must change nothing: the sound is paused once and the application
        // hears of it once. The second Foreground below is there for the same reason.
        platform(t, K::Background);
        EXPECT_TRUE(t.engine().inBackground());
        EXPECT_TRUE(t.audio().paused());
        EXPECT_EQ(t.audio().pauses(), 1);
        Duration before = t.director().time();
        t.frames(60);
        EXPECT_EQ(t.director().time(), before) << "no time passes in the background";
        EXPECT_EQ(s->framesRun, 5);
        platform(t, K::Foreground);
        platform(t, K::Foreground);
        EXPECT_FALSE(t.audio().paused());
        EXPECT_EQ(t.audio().resumes(), 1);
        t.frames(1);
        EXPECT_EQ(s->framesRun, 6);
        EXPECT_EQ(t.director().time(), before + kFrame);
        if (withApplication) {
            EXPECT_EQ(app.log, (std::vector<std::string>{"launch", "background", "foreground"}));
        }
    }
}

TEST_F(DirectorTest, RequestExitTracesOnceAndEndsTheLoop) {
    ProbeScene* s = start(scene("S"));
    // The first code wins and only that one is traced. No scene frame runs after the request, so
    // the scene's count stays at zero although five frames are asked for.
    t.engine().requestExit(3);
    t.engine().requestExit(4);
    t.frames(5);
    EXPECT_EQ(t.traceOf("exit"), std::vector<std::string>{"exit 3"});
    EXPECT_EQ(t.engine().exitCode(), 3);
    EXPECT_EQ(s->framesRun, 0);
}

// ---- a scene being left --------------------------------------------------------------------------------

struct Leaving {
    const char* name;
    // With "bottom" started and "top" pushed over it: the change under test.
    std::function<void(DirectorTest&)> change;
    bool topLeft, bottomLeft;
    // How long the sound each scene started is given to fade out; none: it is not touched.
    std::optional<Duration> topFade, bottomFade;
};
void PrintTo(const Leaving& c, std::ostream* os) {
    *os << c.name;
}

class SceneLeaving : public DirectorTest, public ::testing::WithParamInterface<Leaving> {};

// The scene taken off the stack is told it is being left, and what it started to play fades out with
// its picture: at the black middle of a fade, over a whole cross-fade, at once without a transition.
TEST_P(SceneLeaving, IsMarkedAndItsSoundsFadeWithItsPicture) {
    const Leaving& c = GetParam();
    for (const char* sound : {"m_bottom.mp3", "m_top.mp3", "m_nobody.mp3"}) t.writeAsset(sound, "sound");
    ProbeScene* bottom = start(scene("bottom"));
    t.director().push(scene("top"), Transition::none());
    auto* top = static_cast<ProbeScene*>(t.director().top());
    t.engine().audio().play("m_bottom.mp3", bottom);
    t.engine().audio().play("m_top.mp3", top);
    // Played for no scene, so it is never among the expected fades: a change that faded every
    // sound would fail the comparison.
    t.engine().audio().play("m_nobody.mp3");
    // The plays are listed in the order they were started, so index 0 is the bottom scene's sound
    // and index 1 the top one's.
    const int bottomSound = t.audio().plays()[0].id, topSound = t.audio().plays()[1].id;
    c.change(*this);
    // Both pointers are read before any frame runs. After that the scenes that were left may be
    // destroyed.
    EXPECT_EQ(top->beingLeft(), c.topLeft);
    EXPECT_EQ(bottom->beingLeft(), c.bottomLeft);
    std::vector<std::pair<int, Duration>> expected, asked;
    if (c.bottomFade) expected.emplace_back(bottomSound, *c.bottomFade);
    if (c.topFade) expected.emplace_back(topSound, *c.topFade);
    for (const auto& f : t.audio().fades()) asked.emplace_back(f.id, f.over);
    // Sorted by sound on both sides, so the order in which the fades were asked for does not
    // matter.
    std::sort(expected.begin(), expected.end());
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, expected);
    // A second and a half, longer than the longest transition in the table. It covers the end of
    // the transition and the destruction of the scenes left, neither of which may ask for another
    // fade.
    t.frames(90);
    EXPECT_EQ(t.audio().fades().size(), expected.size()) << "each sound is faded once";
}

// An empty fade and one of zero length are different expectations: the first says no fade is asked
// for, the second that one is asked for and takes no time. When everything is swept away, the top
// scene's sound gets the 0.5 s until black, while that of the covered scene, which has no picture
// to fade with, gets zero.
INSTANTIATE_TEST_SUITE_P(
    Changes, SceneLeaving,
    ::testing::Values(
        Leaving{"ReplaceThroughAFade",
                [](DirectorTest& d) { d.t.director().replace(d.scene("next"), Transition::fade(1_s)); }, true,
                false, 0.5_s, std::nullopt},
        Leaving{"ReplaceByCrossFade",
                [](DirectorTest& d) { d.t.director().replace(d.scene("next"), Transition::crossFade(1_s)); },
                true, false, 1_s, std::nullopt},
        Leaving{"ReplaceAtOnce",
                [](DirectorTest& d) { d.t.director().replace(d.scene("next"), Transition::none()); }, true,
                false, Duration::zero(), std::nullopt},
        Leaving{"PopThroughAFade", [](DirectorTest& d) { d.t.director().pop(Transition::fade(1_s)); }, true,
                false, 0.5_s, std::nullopt},
        Leaving{"PushOverIt",
                [](DirectorTest& d) { d.t.director().push(d.scene("over"), Transition::fade(1_s)); }, false,
                false, std::nullopt, std::nullopt},
        Leaving{"EverythingSweptAway",
                [](DirectorTest& d) { d.t.director().replaceAll(d.scene("home"), Transition::fade(1_s)); },
                true, true, 0.5_s, Duration::zero()}),
    [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

}  // namespace

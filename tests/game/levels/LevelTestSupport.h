#pragma once
// What the level tests share beside the harness: whether a resting tool wobbles, closeness of points,
// targets big enough for a finger, the completion panel at rest and where its buttons lead, tools tried
// before their turn, and a child's fingers all over a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/TaskLevel.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"
#include "tests/game/support/GameHarness.h"

namespace levels {

// Whether a node rocks (its rotation changes) over the next quarter second.
inline bool wobbles(qa::Session& s, const eng::Node* node) {
    float before = node->rotation();
    s.wait(0.25);
    return std::fabs(node->rotation() - before) > 0.5f;
}

inline bool near(eng::Vec2 a, eng::Vec2 b, float tolerance = 0.5f) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

inline eng::Sprite* sprite(qa::Session& s, const std::string& picture) {
    return dynamic_cast<eng::Sprite*>(s.find(picture));
}

// Every node showing one of `pictures` is at least 80 points across at the size it is drawn (its box is
// its picture's box), so a child's finger can take or hit it.
inline void expectBigEnoughForAFinger(qa::Session& s, std::initializer_list<const char*> pictures) {
    for (const char* picture : pictures) {
        auto nodes = s.findAll(picture);
        EXPECT_FALSE(nodes.empty()) << picture;
        for (const eng::Node* n : nodes) {
            eng::Size size = n->contentSize();
            EXPECT_GE(std::min(size.width, size.height) * std::min(n->scaleX(), 1.f), 80.f) << picture;
        }
    }
}

// ---- the completion panel ------------------------------------------------------------------------------

// The completion panel in view, at rest in the middle of the screen at full size.
inline void expectPanelAtRest(const eng::Node* panel) {
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->visible());
    EXPECT_EQ(panel->position(), (eng::Vec2{320, 548}));
    EXPECT_FLOAT_EQ(panel->scaleX(), 1.f);
}

// The completion panel's buttons, where they rest inside the panel at (320, 548).
constexpr eng::Vec2 kPanelHome{195, 698};
constexpr eng::Vec2 kPanelAgain{195, 578};
constexpr eng::Vec2 kPanelNext{445, 578};

struct Leave {
    const char* name;
    eng::Vec2 button;
    const char* scene;
};
// Cases print by what they are, not as raw bytes.
inline void PrintTo(const Leave& c, std::ostream* os) {
    *os << c.name;
}

// The panel's three ways out: home, play again (which starts `again`: the level itself, or the one a
// mini-game belongs to) and on to the level map.
inline std::vector<Leave> panelButtons(const char* again) {
    return {{"Home", kPanelHome, "Scene_Home"},
            {"PlayAgain", kPanelAgain, again},
            {"Next", kPanelNext, "Scene_Selection"}};
}

// A button of the completion panel, the panel at rest: the level stands still at once (it was cleaned up
// before its fade), the screen the button names opens right away with one click and is the only one
// left. Play again starts a new level, its story untold and its panel hidden.
template <class Level>
void expectPanelButtonLeads(qa::Session& s, const Leave& c) {
    Level* before = harness::topLayer<Level>(s);
    ASSERT_NE(before, nullptr);
    const std::string played = s.runningSceneName();
    double press = s.time();
    s.tap(c.button);
    s.frames(2);
    EXPECT_EQ(before->runningActions(), 0u) << "cleaned up: it stands still while it fades";
    ASSERT_TRUE(harness::waitForScene(s, c.scene, 0.2));
    auto changes = harness::eventsStartingWith(s, "scene ");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().text, std::string("scene ") + c.scene);
    EXPECT_NEAR(changes.back().time - press, 0.0, 0.05);
    s.wait(1.2);
    EXPECT_EQ(s.runningSceneName(), c.scene);
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
    EXPECT_EQ(harness::countSince(s, press, "sound m_click.mp3"), 1);
    if (c.scene != played) return;
    Level* fresh = harness::topLayer<Level>(s);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, before);
    EXPECT_FALSE(fresh->completionPanel()->visible());
    if constexpr (requires { fresh->storyOver(); }) {
        EXPECT_FALSE(fresh->storyOver());
    }
}

// A level's panel button suite derives from this with its table (panelButtons); each case plays the
// level's script to the panel in a fresh session and presses the case's button.
template <class Level>
class PanelButtonsTest : public ::testing::TestWithParam<Leave> {
protected:
    qa::Session& playThenPress(const qa::Options& o, const std::string& script) {
        session_.emplace(o);
        harness::playScenario(*session_, script);
        expectPanelButtonLeads<Level>(*session_, GetParam());
        return *session_;
    }

    harness::TempFolder folder;

private:
    std::optional<qa::Session> session_;
};

// ---- each tool only in its turn ------------------------------------------------------------------------

// A tap when the two points are the same, otherwise a drag in 20 steps over half a second.
inline void tapOrDrag(qa::Session& s, eng::Vec2 from, eng::Vec2 to) {
    if (from == to)
        s.tap(from);
    else
        s.drag(from, to, 20, 0.5);
}

struct TooEarly {
    const char* name;
    double at;           // a moment of the playthrough script
    eng::Vec2 from, to;  // a tap when equal
};
inline void PrintTo(const TooEarly& c, std::ostream* os) {
    *os << c.name;
}

// A tool tried before its turn, at a moment of the playthrough script with the level idle: no click,
// nothing starts, none of its tools changes its state.
template <class Level>
void expectTooEarlyDoesNothing(qa::Session& s, const std::string& script, const TooEarly& c) {
    harness::playScriptUntil(s, script, c.at);
    Level* l = harness::topLayer<Level>(s);
    ASSERT_NE(l, nullptr);
    ASSERT_FALSE(l->busy());
    auto before = l->toolStates();
    double t = s.time();
    tapOrDrag(s, c.from, c.to);
    s.wait(1.0);
    EXPECT_EQ(harness::countSince(s, t, "sound m_click.mp3"), 0);
    EXPECT_FALSE(l->busy());
    EXPECT_EQ(l->toolStates(), before);
}

// ---- a look at every moment of a playthrough -------------------------------------------------------------

// Plays a whole script of tests/scenarios (shots left out) and calls `look` each time the game clock
// passes another `every` seconds, frame by frame through its waits; a drag or a tap is looked at when
// it is over. The game runs exactly as the script alone runs it.
template <class Look>
void playScriptLookingEvery(qa::Session& s, const std::string& name, double every, Look look) {
    std::ifstream in(harness::scenario(name));
    ASSERT_TRUE(in) << harness::scenario(name);
    std::string error;
    auto script = qa::parseScript(in, name, error);
    ASSERT_TRUE(script) << error;
    double next = every;
    auto lookIfDue = [&] {
        while (s.time() + 1e-9 >= next) {
            look();
            next += every;
        }
    };
    const double frame = s.engine().director().frameInterval().toSeconds();
    for (const qa::Command& c : script->commands) {
        if (s.ended()) break;
        if (c.name == "shot") continue;
        if (c.name == "until") {
            while (!s.ended() && s.time() + 1e-9 < c.numbers.at(0)) {
                s.frames(1);
                lookIfDue();
            }
        } else if (c.name == "wait") {
            const auto count = std::lround(c.numbers.at(0) / frame);
            for (long k = 0; k < count && !s.ended(); ++k) {
                s.frames(1);
                lookIfDue();
            }
        } else {
            ASSERT_EQ(qa::runScript(s, qa::Script{{c}}, name, error), 0) << error;
            lookIfDue();
        }
    }
}

// ---- stray touches -------------------------------------------------------------------------------------

// A child's fingers all over a task level (`steps` touches where `fingers` land, never on its finish
// button) leave it on screen, and `finishFromHere` can still play its remaining tasks and press
// finish: `panelAfter` seconds later the completion has run once, its panel in the middle.
template <class Level, class Finish>
void expectFingersLeaveItFinishable(qa::Session& s, harness::Fingers& fingers, int steps,
                                    Finish finishFromHere, double panelAfter) {
    const std::string level = s.runningSceneName();
    harness::touchesAnywhere(s, fingers, steps);
    ASSERT_EQ(s.runningSceneName(), level);
    ASSERT_TRUE(finishFromHere(s));
    s.wait(panelAfter);
    Level* l = harness::topLayer<Level>(s);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->completionPanel()->visible());
    EXPECT_EQ(l->completionPanel()->position(), (eng::Vec2{320, 548}));
    EXPECT_EQ(s.count("host showSlotBT"), 1);
    EXPECT_EQ(s.count("sound m_scene_done.mp3"), 1);
}

// Taps and quick drags anywhere on the screen every tenth of a second until `until` seconds, or until
// the screen changes.
inline void randomTapsAndDrags(qa::Session& s, unsigned seed, double until) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(0, 640), y(0, 1096);
    const std::string level = s.runningSceneName();
    while (s.time() < until && s.runningSceneName() == level) {
        eng::Vec2 a{x(random), y(random)}, b{x(random), y(random)};
        if (random() % 3 == 0)
            s.tap(a);
        else
            s.drag(a, b, 8, 0.15);
        s.wait(0.1);
    }
}

}  // namespace levels

#pragma once
// What the level tests share beside the harness: whether a resting tool wobbles, closeness of points,
// a sprite by its picture, the completion panel at rest with the places of its buttons, and a look at
// every moment of a playthrough.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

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

}  // namespace levels

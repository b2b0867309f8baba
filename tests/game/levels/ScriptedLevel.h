#pragma once
// Playing a level by its playthrough script (tests/scenarios), whole or up to a moment, and the
// back-key check that any moment of a level must pass.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"
#include "tests/game/support/GameHarness.h"

namespace scripted {

inline std::string scenario(const std::string& name) {
    return std::string(CHALK_SCENARIOS) + "/" + name;
}

// Runs a whole script in the session; false (with the reason) when it fails.
inline bool play(qa::Session& s, const std::string& name, std::string& error) {
    std::ifstream in(scenario(name));
    if (!in) {
        error = "cannot open " + scenario(name);
        return false;
    }
    auto script = qa::parseScript(in, name, error);
    return script && qa::runScript(s, *script, name, error) == 0;
}

// Plays the script up to `at` seconds (a wait or until that would pass it stops there); shots are
// skipped.
inline void playUntil(qa::Session& s, const std::string& name, double at) {
    std::ifstream in(scenario(name));
    ASSERT_TRUE(in) << scenario(name);
    std::string error;
    auto script = qa::parseScript(in, name, error);
    ASSERT_TRUE(script) << error;
    for (const qa::Command& c : script->commands) {
        if (s.time() >= at - 1e-9) break;
        double end = c.name == "until" ? c.numbers.at(0) : c.name == "wait" ? s.time() + c.numbers.at(0) : 0;
        if (end > at) {
            s.until(at);
            break;
        }
        if (c.name == "shot") continue;
        ASSERT_EQ(qa::runScript(s, qa::Script{{c}}, name, error), 0) << error;
    }
    s.until(at);
}

// Whatever the level is doing, the back key leads home once and nothing opens afterwards.
inline void backLeadsHomeOnce(qa::Session& s) {
    // A scene change under way takes no key; the press comes right after it.
    while (s.engine().director().inTransition()) s.frames(1);
    double pressed = s.time();
    s.backKey();
    s.wait(0.1);
    s.backKey();  // a second press within the guard starts nothing
    s.wait(2.5);
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
    EXPECT_EQ(harness::countSince(s, pressed, "scene Scene_Home"), 1);
    auto changes = harness::eventsStartingWith(s, "scene ");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().text, "scene Scene_Home");
    EXPECT_LE(changes.back().time, pressed + 0.02);
}

// A child's fingers: `steps` taps, drags, long presses, a second finger while one is down, and now and
// then the app in the background, mostly where something is (`spots`), sometimes anywhere, never
// inside `avoid` (a button that would end the level). Stops early if the screen changes.
inline void touchesAnywhere(qa::Session& s, unsigned seed, const std::vector<eng::Vec2>& spots,
                            eng::Rect avoid, int steps) {
    std::mt19937 rng(seed);
    auto pick = [&] {
        for (;;) {
            eng::Vec2 p = rng() % 4 == 0 ? eng::Vec2{static_cast<float>(rng() % 700) - 30.f,
                                                     static_cast<float>(rng() % 1160) - 30.f}
                                         : spots[rng() % spots.size()];
            if (!avoid.contains(p)) return p;
        }
    };
    std::string level = s.runningSceneName();
    for (int step = 0; step < steps && !s.ended() && s.runningSceneName() == level; ++step) {
        switch (rng() % 8) {
            case 0:
            case 1:
                s.drag(pick(), pick(), 1 + static_cast<int>(rng() % 12), 0.05 * (rng() % 8));
                break;
            case 2:
                s.down(pick());
                s.frames(static_cast<int>(rng() % 30));
                s.up(pick());
                break;
            case 3: {
                eng::Vec2 first = pick();
                s.down(first);
                s.move(pick());
                s.tap(pick());  // a second finger
                s.up(first);
                break;
            }
            case 4:
                if (rng() % 4 == 0) {
                    s.down(pick());
                    s.background();
                    s.foreground();
                    break;
                }
                [[fallthrough]];
            default:
                s.tap(pick());
        }
        s.frames(static_cast<int>(rng() % 40));
    }
}

}  // namespace scripted

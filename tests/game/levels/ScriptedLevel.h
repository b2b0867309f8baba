#pragma once
// Playing a level by its playthrough script (tests/scenarios), whole or up to a moment, and the
// back-key check that any moment of a level must pass.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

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

}  // namespace scripted

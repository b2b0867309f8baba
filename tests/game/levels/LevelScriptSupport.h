#pragma once
// Playing a level's QA script from a test: the whole script, or its first part up to a moment, so a
// test can take over from any point of a playthrough.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <string>

#include "engine/core/Node.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"
#include "tests/game/support/GameHarness.h"

namespace levels {

inline std::string scenario(const std::string& name) {
    return std::string(CHALK_SCENARIOS) + "/" + name;
}

// Runs a script of tests/scenarios in the session; false (with the reason) when it fails.
inline bool runScenario(qa::Session& s, const std::string& name, std::string& error) {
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
inline void playScriptUntil(qa::Session& s, const std::string& name, double at) {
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

// Whether a node rocks (its rotation changes) over the next quarter second.
inline bool wobbles(qa::Session& s, const eng::Node* node) {
    float before = node->rotation();
    s.wait(0.25);
    return std::fabs(node->rotation() - before) > 0.5f;
}

inline bool near(eng::Vec2 a, eng::Vec2 b, float tolerance = 0.5f) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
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

}  // namespace levels

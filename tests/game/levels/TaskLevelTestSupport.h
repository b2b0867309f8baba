#pragma once
// What the tests of the task levels 3 and 5 share beside the harness: whether a resting tool wobbles,
// closeness of points, and the completion panel's buttons with the screens they lead to.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/core/Node.h"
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

#pragma once
// What the level tests share beside the harness: whether a resting tool wobbles, closeness of points,
// a sprite by its picture, and the completion panel at rest with the places of its buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/TaskLevel.h"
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

}  // namespace levels

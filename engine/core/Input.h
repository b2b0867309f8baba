#pragma once
#include <functional>

#include "engine/core/Geometry.h"

namespace eng {

struct Touch {
    Vec2 location;  // design points
};

// One-by-one touch listener: `began` says whether the listener claims the touch; moved and ended go
// only to the listeners that claimed it. A swallowing claimant hides the touch from listeners behind it.
struct TouchListener {
    std::function<bool(const Touch&)> began;
    std::function<void(const Touch&)> moved;
    std::function<void(const Touch&)> ended;
    // The touch was taken away before the finger lifted (the app went to the background, another scene
    // came on top): nothing should be activated. A listener without it hears `ended` at the last point
    // instead, so a dragged thing is dropped rather than left hanging.
    std::function<void()> cancelled;
    bool swallow = true;
};

enum class Key { Back, Other };

}  // namespace eng

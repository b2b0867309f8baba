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
    bool swallow = true;
};

enum class Key { Back, Other };

}  // namespace eng

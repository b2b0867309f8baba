#pragma once
// Where nodes draw, in design points: their box on the screen and a point two of them both draw at
// (what a finger there would hit on both).
#include <cmath>
#include <optional>

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"

namespace harness {

// The node's box in design points (its own box is in its parent's coordinates).
inline eng::Rect worldBox(const eng::Node* n) {
    return eng::transformRect(n->nodeToWorld(), {{0, 0}, n->contentSize()});
}

// A point where both draw, searched at every point of the boxes' common part.
inline std::optional<eng::Vec2> sharedInk(const eng::Node* a, const eng::Node* b) {
    eng::Rect ra = worldBox(a), rb = worldBox(b);
    if (!ra.intersects(rb)) return std::nullopt;
    float x0 = std::max(ra.minX(), rb.minX()), x1 = std::min(ra.maxX(), rb.maxX());
    float y0 = std::max(ra.minY(), rb.minY()), y1 = std::min(ra.maxY(), rb.maxY());
    for (float y = std::floor(y0); y <= y1; y += 1)
        for (float x = std::floor(x0); x <= x1; x += 1)
            if (a->hitAt({x, y}) && b->hitAt({x, y})) return eng::Vec2{x, y};
    return std::nullopt;
}

}  // namespace harness

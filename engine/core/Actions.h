/*
 * Declares the functions that build a node's timeline from small actions. Each returns an action
 * owned by its receiver, and the combining ones take over the actions they are given, so nesting
 * yields one tree with a single root. The node changes only once that tree is started and stepped.
 */
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Geometry.h"

namespace eng {

// Building blocks of timelines. They read like the timelines they implement:
//   node->run(seq(moveTo(0.4_s, {320, 548}), moveBy(0.1_s, {0, 20}), call([this] { narrate(); }),
//   wait(5_s)));

ActionPtr moveTo(Duration d, Vec2 to);
ActionPtr moveBy(Duration d, Vec2 by);
ActionPtr scaleTo(Duration d, float s);
ActionPtr scaleTo(Duration d, float sx, float sy);
ActionPtr rotateTo(Duration d, float degrees);
ActionPtr rotateBy(Duration d, float degrees);
ActionPtr fadeIn(Duration d);
ActionPtr fadeOut(Duration d);
ActionPtr fadeTo(Duration d, int opacity);
ActionPtr blink(Duration d, int times);
ActionPtr wait(Duration d);
ActionPtr call(std::function<void()> fn);
ActionPtr show();
ActionPtr hide();
ActionPtr place(Vec2 at);

ActionPtr sequence(std::vector<ActionPtr> steps);
ActionPtr spawn(std::vector<ActionPtr> parts);
// Zero or fewer times runs nothing.
ActionPtr repeat(ActionPtr inner, int times);
ActionPtr forever(ActionPtr inner);

namespace detail {
template <class... A>
std::vector<ActionPtr> list(A&&... a) {
    // Filled by moving one by one, in argument order: an initializer list would have to copy,
    // which a unique_ptr forbids.
    std::vector<ActionPtr> v;
    v.reserve(sizeof...(a));
    (v.push_back(std::forward<A>(a)), ...);
    return v;
}
}  // namespace detail

template <class... A>
ActionPtr seq(A&&... steps) {
    return sequence(detail::list(std::forward<A>(steps)...));
}
template <class... A>
ActionPtr together(A&&... parts) {
    return spawn(detail::list(std::forward<A>(parts)...));
}

}  // namespace eng

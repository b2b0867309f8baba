/*
 * Builds short timelines out of the engine's move, scale, turn, fade and call steps and hands them
 * back for a node to run. Larger moves reuse smaller ones: staggered starts landAt on its nodes,
 * and landAt ends in bounce. The moveBy steps come in opposite pairs, so a node that plays them
 * through ends where it began.
 */
#include "game/scenes/levels/pieces/LevelMoves.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace moves {

eng::ActionPtr bounce(float depth) {
    return seq(eng::moveBy(0.1_s, {0, -depth}), eng::moveBy(0.1_s, {0, depth}));
}

eng::ActionPtr landAt(eng::Vec2 to, Callback landed) {
    return seq(eng::moveTo(0.4_s, to), eng::call(std::move(landed)), bounce());
}

eng::ActionPtr staggered(std::vector<eng::Node*> nodes, std::vector<eng::Vec2> spots, Callback landed,
                         eng::Duration gap) {
    // The shorter list decides: three nodes with two spots give two landings.
    std::size_t n = std::min(nodes.size(), spots.size());
    std::vector<eng::ActionPtr> steps;
    for (std::size_t k = 0; k < n; ++k) {
        // With a gap of 0.3 s, nodes start at 0, 0.3 and 0.6 s. A landing takes 0.6 s, so they
        // overlap, and the sequence ends as the last one starts, not when it has landed.
        if (k > 0) steps.push_back(eng::wait(gap));
        steps.push_back(eng::call([node = nodes[k], spot = spots[k], landed] {
            // A null node is skipped, but its gap still passes.
            if (node) node->run(landAt(spot, landed));
        }));
    }
    return eng::sequence(std::move(steps));
}

eng::ActionPtr dirtLands(Callback landed) {
    return together(seq(eng::scaleTo(0.4_s, 1.f), eng::call(std::move(landed)), eng::scaleTo(0.1_s, 0.9f),
                        eng::scaleTo(0.1_s, 1.f), eng::scaleTo(0.1_s, 1.f)),
                    eng::fadeIn(0.75_s));
}

eng::ActionPtr popIn() {
    return seq(eng::scaleTo(0.6_s, 1.f), eng::scaleTo(0.1_s, 0.9f), eng::scaleTo(0.1_s, 1.f));
}

eng::ActionPtr popOut() {
    return eng::scaleTo(0.6_s, 0.f);
}

eng::ActionPtr hopInto(eng::Vec2 spot, eng::Vec2 lift, Callback atTop) {
    return seq(eng::moveTo(0.2_s, spot), eng::moveBy(0.1_s, lift), eng::call(std::move(atTop)),
               eng::moveBy(0.1_s, {-lift.x, -lift.y}));
}

eng::ActionPtr throwIntoBin(eng::Vec2 handOff, eng::Vec2 opening, Callback falling) {
    return seq(eng::wait(0.1_s), eng::moveTo(0.3_s, handOff), eng::call(std::move(falling)),
               together(eng::moveTo(0.3_s, opening), eng::rotateBy(0.3_s, 360.f)));
}

eng::ActionPtr growInto(eng::Vec2 to, eng::Duration d) {
    return together(eng::moveTo(d, to), eng::scaleTo(d, 1.f));
}

eng::ActionPtr wobble(eng::Vec2 step, float degrees, eng::Duration moveStep, eng::Duration turnStep) {
    // Two independent loops, so turning and moving may have different periods. Neither ends, and
    // stopping midway leaves the node tilted or off its spot.
    return together(
        eng::forever(seq(eng::rotateTo(turnStep, degrees), eng::rotateTo(turnStep, -degrees))),
        eng::forever(seq(eng::moveBy(moveStep, step), eng::moveBy(moveStep, {-step.x, -step.y}))));
}

eng::ActionPtr standardWobble() {
    return wobble({0, 5}, 4.f, 0.3_s, 0.5_s);
}

eng::ActionPtr bob(float dy) {
    return eng::forever(seq(eng::moveBy(0.3_s, {0, dy}), eng::moveBy(0.3_s, {0, -dy})));
}

eng::ActionPtr sway(float dx) {
    return eng::forever(seq(eng::moveBy(0.3_s, {dx, 0}), eng::moveBy(0.3_s, {-dx, 0})));
}

}  // namespace moves

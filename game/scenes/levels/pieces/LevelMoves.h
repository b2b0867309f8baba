#pragma once
// The moves the levels' timelines repeat, by name. Each returns an action to run on the node that
// moves; none keeps state. Sounds and other side effects are the caller's callbacks, so a level reads
// `stain->run(moves::dirtLands([this] { playSound("m_popUp.mp3"); }))`.
#include <functional>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Geometry.h"
#include "engine/core/Time.h"

namespace eng {
class Node;
}

namespace moves {

using namespace eng::literals;
using Callback = std::function<void()>;

// Down by `depth` and up again, 0.1 s each (the landing bounce).
eng::ActionPtr bounce(float depth = 30);
// Moves to `to` in 0.4 s, calls `landed` (its sound), bounces.
eng::ActionPtr landAt(eng::Vec2 to, Callback landed);

// A stagger: node k of `nodes` starts landAt its spot k, one after another, `gap` apart (none after
// the last).
eng::ActionPtr staggered(std::vector<eng::Node*> nodes, std::vector<eng::Vec2> spots, Callback landed,
                         eng::Duration gap = 0.3_s);

// Dirt that drops onto the scene: from a large scale it shrinks to 1 in 0.4 s, calls `landed`, then
// 0.9 and 1 and 1 in 0.1 s steps, fading in over 0.75 s meanwhile. Start it at scale 7, opacity 0.
eng::ActionPtr dirtLands(Callback landed);

// A popup that comes in: scale to 1 in 0.6 s, to 0.9 in 0.1 s, to 1 in 0.1 s. Start it at scale 0.
eng::ActionPtr popIn();
// And goes: scale to 0 in 0.6 s.
eng::ActionPtr popOut();

// An item that hops into its place: to `spot` in 0.2 s, by `lift` in 0.1 s, `atTop`, back by -lift
// in 0.1 s.
eng::ActionPtr hopInto(eng::Vec2 spot, eng::Vec2 lift, Callback atTop = {});

// Rubbish thrown into the bin: after 0.1 s to the hand-off point in 0.3 s, then `falling` (its sound)
// and into the bin's opening in 0.3 s while it turns once.
eng::ActionPtr throwIntoBin(eng::Vec2 handOff, eng::Vec2 opening, Callback falling);

// Flies to `to` while growing to full size, both in `d` (a new pair of glasses, a chosen decoration).
eng::ActionPtr growInto(eng::Vec2 to, eng::Duration d = 1_s);

// Endless motions.
// Rocks to +degrees and -degrees (turnStep each) and moves by `step` and back (moveStep each).
eng::ActionPtr wobble(eng::Vec2 step, float degrees, eng::Duration moveStep, eng::Duration turnStep);
// The usual hint that a tool is next: 4 degrees in 0.5 s steps, 5 points up and down in 0.3 s steps.
eng::ActionPtr standardWobble();
// Up and down by dy in 0.3 s steps (hint hands).
eng::ActionPtr bob(float dy);
// Sideways by dx and back in 0.3 s steps (finish buttons).
eng::ActionPtr sway(float dx = 10);

}  // namespace moves

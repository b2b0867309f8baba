#pragma once
// Dirt, stains or rubbish that land on the scene one after another, usually during the story. Each
// step makes the next piece land from its large scale while fading in (moves::dirtLands); the steps
// of one arrival share its count, so a level writes its timeline with its own waits between them:
//
//   auto land = moves::dirtArrival(pieces, [this] { playSound("m_popUp.mp3"); });
//   run(seq(land(), eng::wait(0.3_s), land(), eng::wait(0.3_s), land()));
#include <functional>
#include <vector>

#include "game/scenes/levels/pieces/LevelMoves.h"

namespace moves {

// Makes the steps of one arrival: each lands the next of `pieces` and calls `landed` (its sound) as
// it touches down; steps past the last piece do nothing.
std::function<eng::ActionPtr()> dirtArrival(std::vector<eng::Node*> pieces, Callback landed);

}  // namespace moves

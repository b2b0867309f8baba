#pragma once
// Dirt, stains or rubbish that land on the scene one after another, usually during the story. Each
// step of the stagger makes the next piece land from its large scale while fading in
// (moves::dirtLands); the counter starts at -1 and every step adds 1, so one callback serves them all:
//
//   auto land = [&] { return moves::nextDirtLands(dirtIn_, spots, [this] { playSound("m_popUp.mp3"); }); };
//   run(seq(land(), eng::wait(0.3_s), land(), eng::wait(0.3_s), land()));
#include <vector>

#include "game/scenes/levels/pieces/LevelMoves.h"

namespace moves {

// One step: piece (counter + 1) of `pieces` lands and calls `landed` (its sound) as it touches down.
eng::ActionPtr nextDirtLands(int& counter, std::vector<eng::Node*> pieces, Callback landed);

}  // namespace moves

/*
 * Advances the shared counter when the action runs, not when it is built, so the counter and the
 * pieces must outlive it.
 */
#include "game/scenes/levels/pieces/DirtArrival.h"

#include "engine/core/Node.h"

namespace moves {

eng::ActionPtr nextDirtLands(int& counter, std::vector<eng::Node*> pieces, Callback landed) {
    return eng::call([&counter, pieces = std::move(pieces), landed = std::move(landed)] {
        ++counter;
        auto k = static_cast<std::size_t>(counter);
        if (counter >= 0 && k < pieces.size() && pieces[k]) pieces[k]->run(dirtLands(landed));
    });
}

}  // namespace moves

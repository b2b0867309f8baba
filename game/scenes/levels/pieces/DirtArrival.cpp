#include "game/scenes/levels/pieces/DirtArrival.h"

#include <memory>

#include "engine/core/Node.h"

namespace moves {

std::function<eng::ActionPtr()> dirtArrival(std::vector<eng::Node*> pieces, Callback landed) {
    // The count lives as long as the last step that may still run.
    auto landedSoFar = std::make_shared<std::size_t>(0);
    return [landedSoFar, pieces = std::move(pieces), landed = std::move(landed)] {
        return eng::call([landedSoFar, pieces, landed] {
            std::size_t k = (*landedSoFar)++;
            if (k < pieces.size() && pieces[k]) pieces[k]->run(dirtLands(landed));
        });
    };
}

}  // namespace moves

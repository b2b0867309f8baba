#include "engine/core/Graveyard.h"

#include "engine/core/Node.h"

namespace eng {

Graveyard::~Graveyard() {
    flush();
}

void Graveyard::bury(std::unique_ptr<Node> node) {
    nodes_.push_back(std::move(node));
}
void Graveyard::bury(ActionPtr action) {
    actions_.push_back(std::move(action));
}
void Graveyard::bury(std::shared_ptr<void> thing) {
    other_.push_back(std::move(thing));
}

void Graveyard::flush() {
    // Destroying a node may bury more (its own stopped actions), so loop until nothing is left.
    while (!empty()) {
        auto nodes = std::move(nodes_);
        auto actions = std::move(actions_);
        auto other = std::move(other_);
        nodes_.clear();
        actions_.clear();
        other_.clear();
    }
}

}  // namespace eng

/*
 * Ranks nodes by walking the tree of the first non-null one from back to front, then sorts their
 * indices by descending rank.
 */
#include "engine/core/DrawOrder.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Node.h"

namespace eng {

std::vector<std::size_t> frontToBack(std::span<Node* const> nodes) {
    std::unordered_map<const Node*, std::size_t> place;
    auto first = std::find_if(nodes.begin(), nodes.end(), [](const Node* n) { return n != nullptr; });
    if (first != nodes.end()) {
        Node* root = *first;
        while (root->parent()) root = root->parent();
        std::vector<Node*> drawn;
        root->collectInDrawOrder(drawn);
        place.reserve(drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) place[drawn[i]] = i;
    }
    std::vector<std::size_t> seen, unseen;
    for (std::size_t i = 0; i < nodes.size(); ++i) (place.count(nodes[i]) ? seen : unseen).push_back(i);
    // If inputs 0 and 2 have ranks 2 and 5 and input 1 has none, this sorts {0, 2} into {2, 0},
    // and the result is {2, 0, 1}.
    std::stable_sort(seen.begin(), seen.end(),
                     [&](std::size_t a, std::size_t b) { return place[nodes[a]] > place[nodes[b]]; });
    seen.insert(seen.end(), unseen.begin(), unseen.end());
    return seen;
}

}  // namespace eng

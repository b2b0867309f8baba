#pragma once
#include <cstddef>
#include <span>
#include <vector>

namespace eng {

class Node;

// The places (indices) of the given nodes, from the one drawn on top to the one drawn furthest back,
// so that where pictures overlap a touch goes to the one the player sees. Nodes that are not drawn now
// (null, hidden themselves or through a parent, or in another tree than the first one's) follow in
// their given order.
std::vector<std::size_t> frontToBack(std::span<Node* const> nodes);

}  // namespace eng

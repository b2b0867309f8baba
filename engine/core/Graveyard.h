#pragma once
#include <memory>
#include <vector>

#include "engine/core/Action.h"

namespace eng {

class Node;

// Holds removed nodes, stopped actions and timers until the end of the frame, so that a callback can
// remove the very node or stop the very action that is running it.
class Graveyard {
public:
    ~Graveyard();
    void bury(std::unique_ptr<Node> node);
    void bury(ActionPtr action);
    void bury(std::shared_ptr<void> thing);
    void flush();
    bool empty() const { return nodes_.empty() && actions_.empty() && other_.empty(); }

private:
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<ActionPtr> actions_;
    std::vector<std::shared_ptr<void>> other_;
};

}  // namespace eng

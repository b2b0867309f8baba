#pragma once
#include "engine/core/Node.h"

namespace chalk::test {

// A node that says when it is destroyed, so tests can tell "removed" from "gone".
class DestructionProbe : public eng::Node {
public:
    DestructionProbe(eng::Engine& engine, bool& destroyed) : Node(engine), destroyed_(destroyed) {
        destroyed_ = false;
    }
    ~DestructionProbe() override { destroyed_ = true; }

private:
    bool& destroyed_;
};

}  // namespace chalk::test

#pragma once
#include <string>

#include "engine/core/Node.h"

namespace eng {

// The root of one screen: covers the design area, origin at its bottom-left corner.
class Scene : public Node {
public:
    Scene(Engine& engine, std::string name);
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// A full-screen node that holds a screen's content.
class Layer : public Node {
public:
    explicit Layer(Engine& engine);
};

}  // namespace eng

#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace eng {

// The root of one screen: covers the design area, origin at its bottom-left corner.
class Scene : public Node {
public:
    Scene(Engine& engine, std::string name);
    const std::string& name() const { return name_; }

    // `watcher` is called at every touch that comes down on this scene, before any listener hears it
    // and whoever takes it (a hint that goes at the first touch). It lives as long as the scene.
    void watchTouchDowns(std::function<void()> watcher) { touchWatchers_.push_back(std::move(watcher)); }
    void touchDownSeen() const;

private:
    std::string name_;
    std::vector<std::function<void()>> touchWatchers_;
};

// A full-screen node that holds a screen's content.
class Layer : public Node {
public:
    explicit Layer(Engine& engine);
};

}  // namespace eng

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

    // Set by the director once the scene is taken off the stack (replaced, popped, or swept away on
    // the way home): it may still be drawn and animate through its transition, but it is leaving.
    bool beingLeft() const { return beingLeft_; }
    void markBeingLeft() { beingLeft_ = true; }

private:
    std::string name_;
    bool beingLeft_ = false;
    std::vector<std::function<void()>> touchWatchers_;
};

// A full-screen node that holds a screen's content.
class Layer : public Node {
public:
    explicit Layer(Engine& engine);
};

}  // namespace eng

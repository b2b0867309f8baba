#include "engine/core/Scene.h"

#include "engine/Engine.h"
#include "engine/core/Director.h"

namespace eng {

Scene::Scene(Engine& engine, std::string name) : Node(engine), name_(std::move(name)) {
    setAnchor({0, 0});
    setContentSize(engine.director().designSize());
}

void Scene::touchDownSeen() const {
    // A watcher may add another (a screen building its hint late): go by index.
    for (std::size_t i = 0; i < touchWatchers_.size(); ++i) touchWatchers_[i]();
}

Layer::Layer(Engine& engine) : Node(engine) {
    setAnchor({0, 0});
    setContentSize(engine.director().designSize());
}

}  // namespace eng

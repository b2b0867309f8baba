/*
 * Both constructors anchor the node at its origin corner and size it from the director, which must
 * already know the design size.
 */
#include "engine/core/Scene.h"

#include "engine/Engine.h"
#include "engine/core/Director.h"

namespace eng {

Scene::Scene(Engine& engine, std::string name) : Node(engine), name_(std::move(name)) {
    setAnchor({0, 0});
    setContentSize(engine.director().designSize());
}

Layer::Layer(Engine& engine) : Node(engine) {
    setAnchor({0, 0});
    setContentSize(engine.director().designSize());
}

}  // namespace eng

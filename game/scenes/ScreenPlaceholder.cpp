/*
 * Shows a background, the given name and a fixed notice, then waits for the back key.
 */
#include "game/scenes/ScreenPlaceholder.h"

bool ScreenPlaceholder::init() {
    addSprite("sh_bg.jpg", {320, 548}, 0);
    addLabel(name_, "f_MarkerFelt.ttf", 36, {40, 40, 60, 255}, {320, 600}, 1);
    addLabel("coming soon", "f_MarkerFelt.ttf", 30, {40, 40, 60, 255}, {320, 540}, 1);
    listenForKeys();
    return true;
}

std::unique_ptr<eng::Scene> ScreenPlaceholder::createScene(eng::Engine& engine, const std::string& name) {
    // Built by hand because makeScreen constructs a layer from the engine alone and could not pass
    // the name.
    auto scene = std::make_unique<eng::Scene>(engine, name);
    auto layer = std::make_unique<ScreenPlaceholder>(engine, name);
    if (layer->init()) scene->addChild(std::move(layer));
    return scene;
}

void ScreenPlaceholder::onKeyReleased(eng::Key key) {
    // The flag is a member, so it outlives the delayed reset.
    if (key == eng::Key::Back) leaveByBackKey(leaving_);
}

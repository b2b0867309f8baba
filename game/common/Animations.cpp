#include "game/common/Animations.h"

#include "engine/Engine.h"
#include "engine/core/Actions.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/Assets.h"

using namespace eng::literals;

void Animations::changetexture(eng::Sprite* sprite, const std::string& picture) {
    // Asking the cache first also records the name as missing when it cannot be loaded.
    if (!sprite->engine().assets().picture(picture)) return;
    sprite->setPicture(picture);
}

void Animations::scaleUpDown2(eng::Node* node) {
    node->run(eng::forever(seq(eng::scaleTo(1_s, 0.9f), eng::scaleTo(1_s, 1.1f))));
}

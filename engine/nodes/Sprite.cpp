#include "engine/nodes/Sprite.h"

#include "engine/Engine.h"
#include "engine/core/RenderContext.h"
#include "engine/services/Assets.h"

namespace eng {

Sprite::Sprite(Engine& engine, const std::string& picture) : Node(engine) {
    setPicture(picture);
}

void Sprite::setPicture(const std::string& picture) {
    name_ = picture;
    texture_ = engine().assets().picture(picture);
    if (texture_)
        setContentSize(
            {static_cast<float>(texture_->info().width), static_cast<float>(texture_->info().height)});
    else
        setContentSize({0, 0});
}

void Sprite::draw(RenderContext& rc, const Affine& world, float opacity) {
    Color c = tint_;
    c.a = static_cast<std::uint8_t>(static_cast<float>(tint_.a) * opacity + 0.5f);
    rc.drawPicture(texture_.get(), world, c, mirrored());
}

bool Sprite::drawsAt(Vec2 local) const {
    if (!texture_) return false;
    const auto& info = texture_->info();
    const float x = mirrored() ? static_cast<float>(info.width) - local.x : local.x;
    return texture_->drawsAt(x, static_cast<float>(info.height) - local.y);
}

}  // namespace eng

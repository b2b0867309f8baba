/*
 * Draws one picture with a tint and tells which parts of it are opaque and which points it covers.
 * setPicture replaces the texture and the content size together, and the other methods work from
 * that texture, which is null when the picture is missing. Texture data counts y from the top
 * while node space counts it from the bottom, so the geometry methods flip y, and x as well when
 * the sprite is mirrored.
 */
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
    // Adding 0.5 rounds to the nearest step: alpha 255 at opacity 0.5 gives 127.5 + 0.5 = 128.
    c.a = static_cast<std::uint8_t>(static_cast<float>(tint_.a) * opacity + 0.5f);
    // Opaque pixels at full opacity need no blending, which is most of a software renderer's work for a
    // background.
    bool solid = c.a == 255 && texture_ && texture_->info().opaque;
    rc.drawPicture(texture_.get(), world, c, mirrored(), solid ? Blend::Opaque : Blend::Alpha);
}

bool Sprite::drawsOpaqueBox(float opacity) const {
    if (!texture_ || tint_.a != 255 || opacity < 1.f) return false;
    const auto& i = texture_->info();
    // Opaque ink that fills the whole picture: a trimmed border would let the screen show through.
    return i.opaque && i.trimX == 0 && i.trimY == 0 && i.trimW == i.width && i.trimH == i.height;
}

int Sprite::opaqueCores(float opacity, Rect* local) const {
    static_assert(Texture::Info::kMostCovers <= kMostOpaqueCores);
    if (!texture_ || tint_.a != 255 || opacity < 1.f) return 0;
    const auto& i = texture_->info();
    // An opaque picture is opaque all over its stored part.
    Texture::Info::Cover whole{i.trimX, i.trimY, i.trimW, i.trimH};
    const Texture::Info::Cover* covers = i.opaque ? &whole : i.covers.data();
    int count = i.opaque ? 1 : i.coverCount, n = 0;
    for (int k = 0; k < count; ++k) {
        int x = covers[k].x, y = covers[k].y, w = covers[k].w, h = covers[k].h;
        // Empty covers are skipped, so n can fall behind k and the rectangles written stay
        // contiguous.
        if (w <= 0 || h <= 0) continue;
        // In a 100 by 50 picture, a cover at x 10, y 5 sized 30 by 20 lands at x 10, y 25, or at x
        // 60 when mirrored.
        if (mirrored()) x = i.width - x - w;
        local[n++] = {{static_cast<float>(x), static_cast<float>(i.height - y - h)},
                      {static_cast<float>(w), static_cast<float>(h)}};
    }
    return n;
}

void Sprite::preparePictures() const {
    if (texture_) texture_->prepare();
}

void Sprite::markPicturesWanted() const {
    if (texture_) texture_->markWanted();
}

bool Sprite::drawsAt(Vec2 local) const {
    if (!texture_) return false;
    const auto& info = texture_->info();
    const float x = mirrored() ? static_cast<float>(info.width) - local.x : local.x;
    return texture_->drawsAt(x, static_cast<float>(info.height) - local.y);
}

}  // namespace eng

/*
 * Shows part of a picture by cutting it, not by squeezing it. visibleRect() derives the shown
 * rectangle from percentage, midpoint and change rate; draw() intersects it with the stored part
 * of the texture and converts the result to texture coordinates, so the picture stays in place as
 * the bar changes.
 */
#include "engine/nodes/ProgressBar.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/RenderContext.h"
#include "engine/services/Assets.h"

namespace eng {

ProgressBar::ProgressBar(Engine& engine, const std::string& picture) : Node(engine) {
    texture_ = engine.assets().picture(picture);
    if (texture_)
        setContentSize(
            {static_cast<float>(texture_->info().width), static_cast<float>(texture_->info().height)});
}

Rect ProgressBar::visibleRect() const {
    Size s = contentSize();
    float p = percentage_ / 100.f;
    auto axis = [p](float rate, float mid, float length, float& from, float& to) {
        // The midpoint splits the hidden remainder between both ends: 40 percent with rate 1,
        // midpoint 0.5 and length 200 gives a fraction of 0.4, visible from 60 to 140.
        float fraction = std::clamp(p * rate + (1.f - rate), 0.f, 1.f);
        from = mid * (1.f - fraction) * length;
        to = from + fraction * length;
    };
    float x0, x1, y0, y1;
    axis(rate_.x, midpoint_.x, s.width, x0, x1);
    axis(rate_.y, midpoint_.y, s.height, y0, y1);
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

void ProgressBar::draw(RenderContext& rc, const Affine& world, float opacity) {
    if (!texture_) return;
    const auto& info = texture_->info();
    if (info.trimW <= 0 || info.trimH <= 0) return;
    // Clip the visible part to the stored (trimmed) part and map it into its texture coordinates.
    Rect vis = visibleRect();
    float sx0 = static_cast<float>(info.trimX);
    // trimY counts from the top but content y from the bottom: height 100, trimY 10 and trimH 60
    // put the lower edge at 30.
    float sy0 = static_cast<float>(info.height - info.trimY - info.trimH);
    float sx1 = sx0 + static_cast<float>(info.trimW), sy1 = sy0 + static_cast<float>(info.trimH);
    float x0 = std::max(vis.minX(), sx0), x1 = std::min(vis.maxX(), sx1);
    float y0 = std::max(vis.minY(), sy0), y1 = std::min(vis.maxY(), sy1);
    if (x1 <= x0 || y1 <= y0) return;
    float u0 = (x0 - sx0) / (sx1 - sx0), u1 = (x1 - sx0) / (sx1 - sx0);
    float v0 = (sy1 - y1) / (sy1 - sy0), v1 = (sy1 - y0) / (sy1 - sy0);
    Color c{255, 255, 255, static_cast<std::uint8_t>(255.f * opacity + 0.5f)};
    rc.drawTexturedRect(texture_.get(), world, {{x0, y0}, {x1 - x0, y1 - y0}}, u0, v0, u1, v1, c);
}

}  // namespace eng

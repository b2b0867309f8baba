#include "engine/core/RenderContext.h"

#include <algorithm>
#include <utility>

namespace eng {

RenderContext::RenderContext(Renderer& renderer, const Affine& designToPixels)
    : renderer_(renderer),
      designToPixels_(designToPixels),
      output_{{0, 0},
              {static_cast<float>(renderer.outputWidth()), static_cast<float>(renderer.outputHeight())}},
      screen_(output_) {}

void RenderContext::setVisibleArea(const Rect& pixels) {
    float x0 = std::max(pixels.minX(), 0.f), y0 = std::max(pixels.minY(), 0.f);
    float x1 = std::min(pixels.maxX(), output_.maxX()), y1 = std::min(pixels.maxY(), output_.maxY());
    screen_ = x1 > x0 && y1 > y0 ? Rect{{x0, y0}, {x1 - x0, y1 - y0}} : output_;
}

bool RenderContext::onScreen(const Affine& world, const Rect& local) const {
    if (!culling_) return true;
    Rect box = transformRect(designToPixels_ * world, local);
    // Touching the edge is not on screen: such a box covers no pixel of it.
    return box.minX() < screen_.maxX() && box.maxX() > screen_.minX() && box.minY() < screen_.maxY() &&
           box.maxY() > screen_.minY();
}

void RenderContext::beginCoverSearch() {
    searching_ = true;
    ordinal_ = 0;
    firstSeen_ = 0;
}

void RenderContext::beginDrawing() {
    searching_ = false;
    ordinal_ = 0;
}

bool RenderContext::coversScreen(const Affine& world, Size size) const {
    if (!culling_ || size.width <= 0 || size.height <= 0) return false;
    Affine toContent = (designToPixels_ * world).inverse();
    // Every corner of the screen inside the picture's rectangle (with a little slack for rounding).
    const float slack = 1e-3f;
    for (Vec2 corner : {Vec2{screen_.minX(), screen_.minY()}, Vec2{screen_.maxX(), screen_.minY()},
                        Vec2{screen_.minX(), screen_.maxY()}, Vec2{screen_.maxX(), screen_.maxY()}}) {
        Vec2 p = toContent.apply(corner);
        if (p.x < -slack || p.y < -slack || p.x > size.width + slack || p.y > size.height + slack)
            return false;
    }
    return toContent.invertible();
}

void RenderContext::drawTexturedRect(const Texture* texture, const Affine& world, const Rect& local, float u0,
                                     float v0, float u1, float v1, Color color, Blend blend) {
    if (local.empty() || color.a == 0) return;
    // What lies wholly off screen costs a draw and a batch break for nothing.
    if (!onScreen(world, local)) return;
    const Texture* pixels = nullptr;
    if (texture) {
        // A packed picture is drawn from its atlas page: map its own 0..1 into its part of the page.
        Texture::Source from = texture->source();
        if (!from.texture) return;
        pixels = from.texture;
        // Exact at both ends: a part that maps one to one onto the screen must not come out a pixel larger.
        auto lerp = [](float a, float b, float k) { return a * (1 - k) + b * k; };
        u0 = lerp(from.u0, from.u1, u0);
        u1 = lerp(from.u0, from.u1, u1);
        v0 = lerp(from.v0, from.v1, v0);
        v1 = lerp(from.v0, from.v1, v1);
    }
    Affine t = designToPixels_ * world;
    // v0 is the top edge of the texture (image rows run downwards), which is the rectangle's maxY.
    Vertex bl{t.apply({local.minX(), local.minY()}), color, u0, v1};
    Vertex br{t.apply({local.maxX(), local.minY()}), color, u1, v1};
    Vertex tl{t.apply({local.minX(), local.maxY()}), color, u0, v0};
    Vertex tr{t.apply({local.maxX(), local.maxY()}), color, u1, v0};
    Vertex v[6] = {tl, bl, br, tl, br, tr};
    renderer_.drawTriangles(pixels, blend, v, 6);
}

void RenderContext::drawPicture(const Texture* texture, const Affine& world, Color color, bool mirrored,
                                Blend blend) {
    if (!texture) return;
    const auto& info = texture->info();
    if (info.trimW <= 0 || info.trimH <= 0) return;
    // The stored part sits inside the logical picture; picture rows run downwards, content y runs up.
    float x = static_cast<float>(info.trimX);
    float y = static_cast<float>(info.height - info.trimY - info.trimH);
    float w = static_cast<float>(info.trimW), h = static_cast<float>(info.trimH);
    float u0 = 0, u1 = 1;
    if (mirrored) {
        x = static_cast<float>(info.width) - x - w;
        std::swap(u0, u1);
    }
    drawTexturedRect(texture, world, {{x, y}, {w, h}}, u0, 0, u1, 1, color, blend);
}

}  // namespace eng

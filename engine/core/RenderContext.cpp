#include "engine/core/RenderContext.h"

#include <algorithm>
#include <cmath>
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

void RenderContext::beginRecording(DrawList& list) {
    list.clear();
    recording_ = &list;
    nodesBeforeRecording_ = nodes_;
}

int RenderContext::finishRecording() {
    recording_ = nullptr;
    const int counted = nodes_ - nodesBeforeRecording_;
    nodes_ = nodesBeforeRecording_;
    return counted;
}

void RenderContext::submit(const Texture* pixels, Blend blend, const Vertex* vertices, int count) {
    if (recording_)
        recording_->add(pixels, blend, vertices, count);
    else
        renderer_.drawTriangles(pixels, blend, vertices, count);
}

void RenderContext::beginCoverSearch() {
    searching_ = true;
    ordinal_ = 0;
    firstSeen_ = 0;
    covers_.clear();
}

void RenderContext::beginDrawing() {
    searching_ = false;
    ordinal_ = 0;
    current_ = -1;
    // Covers behind the full-screen one are not drawn, and neither is anything they would hide.
    std::erase_if(covers_, [this](const Cover& c) { return c.node < firstSeen_; });
}

void RenderContext::endDrawing() {
    covers_.clear();
    current_ = -1;
}

namespace {

bool upright(const Affine& t) {
    return t.b == 0 && t.c == 0;
}

}  // namespace

void RenderContext::addCover(int node, const Affine& world, const Rect& local) {
    Affine t = designToPixels_ * world;
    if (!culling_ || !upright(t) || local.empty()) return;
    Rect box = transformRect(t, local);
    // Only whole pixels that the picture paints completely, one more pixel in on each side: a renderer
    // rounds where a scaled or shifted picture lands by up to a pixel.
    float x0 = std::max(std::ceil(box.minX() - 1e-3f) + 1, screen_.minX());
    float y0 = std::max(std::ceil(box.minY() - 1e-3f) + 1, screen_.minY());
    float x1 = std::min(std::floor(box.maxX() + 1e-3f) - 1, screen_.maxX());
    float y1 = std::min(std::floor(box.maxY() + 1e-3f) - 1, screen_.maxY());
    // A small cover saves little fill and costs up to three more rectangles for each picture behind it.
    const float least = 32;
    if (x1 - x0 >= least && y1 - y0 >= least) covers_.push_back({node, {{x0, y0}, {x1 - x0, y1 - y0}}});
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
    Vertex quad[6];
    const Texture* pixels = nullptr;
    if (place(texture, world, local, u0, v0, u1, v1, color, blend, quad, pixels) == Placed::Quad)
        submit(pixels, blend, quad, 6);
}

RenderContext::Placed RenderContext::place(const Texture* texture, const Affine& world, const Rect& local,
                                           float u0, float v0, float u1, float v1, Color color, Blend blend,
                                           Vertex (&quad)[6], const Texture*& pixels) {
    if (local.empty() || color.a == 0) return Placed::Nothing;
    // What lies wholly off screen costs a draw and a batch break for nothing.
    if (!onScreen(world, local)) return Placed::Nothing;
    // Nor what a picture drawn later paints over entirely (its page need not even be decoded).
    if (hiddenByLaterCover(transformRect(designToPixels_ * world, local))) return Placed::Nothing;
    pixels = nullptr;
    if (texture) {
        // A packed picture is drawn from its atlas page: map its own 0..1 into its part of the page.
        Texture::Source from = texture->source();
        if (!from.texture) return Placed::Nothing;
        pixels = from.texture;
        // Exact at both ends: a part that maps one to one onto the screen must not come out a pixel larger.
        auto lerp = [](float a, float b, float k) { return a * (1 - k) + b * k; };
        u0 = lerp(from.u0, from.u1, u0);
        u1 = lerp(from.u0, from.u1, u1);
        v0 = lerp(from.v0, from.v1, v0);
        v1 = lerp(from.v0, from.v1, v1);
    }
    Affine t = designToPixels_ * world;
    if (current_ >= 0 && upright(t) && !covers_.empty() && covers_.back().node > current_) {
        Vec2 p0 = t.apply({local.minX(), local.maxY()}), p1 = t.apply({local.maxX(), local.minY()});
        // p0 is where (u0, v0) lands: the rectangle's top-left unless the transform mirrors it.
        Rect box{{std::min(p0.x, p1.x), std::min(p0.y, p1.y)},
                 {std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)}};
        bool covered = std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) {
            return c.node > current_ && c.pixels.minX() < box.maxX() && c.pixels.maxX() > box.minX() &&
                   c.pixels.minY() < box.maxY() && c.pixels.maxY() > box.minY();
        });
        if (covered &&
            cutsExactly(pixels, box, p0.x > p1.x ? u0 - u1 : u1 - u0, p0.y > p1.y ? v0 - v1 : v1 - v0)) {
            flushBatch();
            drawUncovered(pixels, box, u0, v0, u1, v1, p0.x > p1.x, p0.y > p1.y, color, blend);
            return Placed::Parts;
        }
    }
    // v0 is the top edge of the texture (image rows run downwards), which is the rectangle's maxY.
    Vertex bl{t.apply({local.minX(), local.minY()}), color, u0, v1};
    Vertex br{t.apply({local.maxX(), local.minY()}), color, u1, v1};
    Vertex tl{t.apply({local.minX(), local.maxY()}), color, u0, v0};
    Vertex tr{t.apply({local.maxX(), local.maxY()}), color, u1, v0};
    quad[0] = tl;
    quad[1] = bl;
    quad[2] = br;
    quad[3] = tl;
    quad[4] = br;
    quad[5] = tr;
    return Placed::Quad;
}

void RenderContext::drawPictures(const Texture* texture, std::span<const PictureCopy> copies, Blend blend) {
    if (!texture) return;
    const auto& info = texture->info();
    if (info.trimW <= 0 || info.trimH <= 0) return;
    const Rect local{
        {static_cast<float>(info.trimX), static_cast<float>(info.height - info.trimY - info.trimH)},
        {static_cast<float>(info.trimW), static_cast<float>(info.trimH)}};
    batch_.clear();
    batchBlend_ = blend;
    for (const PictureCopy& copy : copies) {
        Vertex quad[6];
        const Texture* pixels = nullptr;
        // A copy cut around a cover is drawn in its parts at once, after what the batch holds so far.
        if (place(texture, copy.world, local, 0, 0, 1, 1, copy.color, blend, quad, pixels) != Placed::Quad)
            continue;
        if (!batch_.empty() && pixels != batchPixels_) flushBatch();
        batchPixels_ = pixels;
        batch_.insert(batch_.end(), quad, quad + 6);
    }
    flushBatch();
}

void RenderContext::flushBatch() {
    if (batch_.empty()) return;
    submit(batchPixels_, batchBlend_, batch_.data(), static_cast<int>(batch_.size()));
    batch_.clear();
}

bool RenderContext::hiddenByLaterCover(const Rect& box) const {
    if (current_ < 0) return false;
    // A pixel of slack: a rasteriser may round a turned or scaled edge outwards.
    return std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) {
        return c.node > current_ && box.minX() - 1 >= c.pixels.minX() && box.maxX() + 1 <= c.pixels.maxX() &&
               box.minY() - 1 >= c.pixels.minY() && box.maxY() + 1 <= c.pixels.maxY();
    });
}

bool RenderContext::cutsExactly(const Texture* pixels, const Rect& box, float du, float dv) const {
    if (renderer_.cutsAnywhereExactly()) return true;
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
    if (!whole(box.minX()) || !whole(box.minY()) || !whole(box.maxX()) || !whole(box.maxY())) return false;
    if (!pixels) return true;
    // One texel to one pixel, not mirrored (a software renderer fills a mirrored part texel by texel,
    // from where that part starts).
    if (du < 0 || dv < 0) return false;
    const auto& page = pixels->info();
    return std::fabs(std::fabs(du) * static_cast<float>(page.trimW) - box.size.width) < 0.05f &&
           std::fabs(std::fabs(dv) * static_cast<float>(page.trimH) - box.size.height) < 0.05f;
}

void RenderContext::drawUncovered(const Texture* pixels, const Rect& box, float u0, float v0, float u1,
                                  float v1, bool flipU, bool flipV, Color color, Blend blend) {
    if (flipU) std::swap(u0, u1);
    if (flipV) std::swap(v0, v1);
    // Cut away, cover by cover, what a later opaque picture paints over; a cut leaves up to four
    // bands around the cover (above, below, left, right).
    std::vector<Rect> parts{box};
    for (const Cover& cover : covers_) {
        if (cover.node <= current_) continue;
        const Rect& c = cover.pixels;
        std::vector<Rect> kept;
        for (const Rect& r : parts) {
            float ix0 = std::max(r.minX(), c.minX()), ix1 = std::min(r.maxX(), c.maxX());
            float iy0 = std::max(r.minY(), c.minY()), iy1 = std::min(r.maxY(), c.maxY());
            if (ix0 >= ix1 || iy0 >= iy1) {
                kept.push_back(r);
                continue;
            }
            auto keep = [&kept](float x0, float y0, float x1, float y1) {
                if (x1 > x0 && y1 > y0) kept.push_back({{x0, y0}, {x1 - x0, y1 - y0}});
            };
            keep(r.minX(), r.minY(), r.maxX(), iy0);
            keep(r.minX(), iy1, r.maxX(), r.maxY());
            keep(r.minX(), iy0, ix0, iy1);
            keep(ix1, iy0, r.maxX(), iy1);
        }
        parts = std::move(kept);
        if (parts.empty()) return;
    }
    // How far texture coordinates move per pixel. A software renderer draws only parts that map one to
    // one: there each part keeps exactly the box's own slight inset from its texels' edges, which is what
    // makes it copy the part instead of scaling it.
    float stepU = (u1 - u0) / box.size.width, stepV = (v1 - v0) / box.size.height;
    if (pixels && !renderer_.cutsAnywhereExactly()) {
        stepU = std::copysign(1.f / static_cast<float>(pixels->info().trimW), u1 - u0);
        stepV = std::copysign(1.f / static_cast<float>(pixels->info().trimH), v1 - v0);
    }
    for (const Rect& r : parts) {
        float pu0 = u0 + (r.minX() - box.minX()) * stepU, pu1 = u1 - (box.maxX() - r.maxX()) * stepU;
        float pv0 = v0 + (r.minY() - box.minY()) * stepV, pv1 = v1 - (box.maxY() - r.maxY()) * stepV;
        Vertex tl{{r.minX(), r.minY()}, color, pu0, pv0};
        Vertex tr{{r.maxX(), r.minY()}, color, pu1, pv0};
        Vertex bl{{r.minX(), r.maxY()}, color, pu0, pv1};
        Vertex br{{r.maxX(), r.maxY()}, color, pu1, pv1};
        Vertex v[6] = {tl, bl, br, tl, br, tr};
        submit(pixels, blend, v, 6);
    }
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

#include "engine/platform/sdl/SoftwareQuads.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

struct Vec {
    double x, y;
};

Vec at(const SDL_Vertex& v) {
    return {v.position.x, v.position.y};
}

Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}

double length(Vec v) {
    return std::hypot(v.x, v.y);
}

bool sameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool sameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.tex_coord.x == b.tex_coord.x &&
           a.tex_coord.y == b.tex_coord.y && sameColor(a.color, b.color);
}

// Six vertices a, b, c, a, c, d of one colour.
bool isQuadOfOneColor(const SDL_Vertex* q) {
    return sameVertex(q[0], q[3]) && sameVertex(q[2], q[4]) && sameColor(q[0].color, q[1].color) &&
           sameColor(q[0].color, q[2].color) && sameColor(q[0].color, q[5].color);
}

// The texture coordinates span a rectangle with its sides along the texture's axes.
bool mapsATextureRectangle(const SDL_Vertex* q) {
    return q[0].tex_coord.x == q[1].tex_coord.x && q[2].tex_coord.x == q[5].tex_coord.x &&
           q[0].tex_coord.y == q[5].tex_coord.y && q[1].tex_coord.y == q[2].tex_coord.y;
}

// The share of the quad's bounding box that lies on the output.
double shareOnScreen(const SDL_Vertex* q, float outputW, float outputH) {
    const SDL_Vertex* corners[] = {&q[0], &q[1], &q[2], &q[5]};
    double x0 = corners[0]->position.x, x1 = x0, y0 = corners[0]->position.y, y1 = y0;
    for (const SDL_Vertex* c : corners) {
        x0 = std::min<double>(x0, c->position.x);
        x1 = std::max<double>(x1, c->position.x);
        y0 = std::min<double>(y0, c->position.y);
        y1 = std::max<double>(y1, c->position.y);
    }
    double all = (x1 - x0) * (y1 - y0);
    double w = std::min<double>(x1, outputW) - std::max(x0, 0.0);
    double h = std::min<double>(y1, outputH) - std::max(y0, 0.0);
    if (all <= 0 || w <= 0 || h <= 0) return 0;
    return w * h / all;
}

// Texels from..to of a texture `size` texels long, rounded to whole texels (the engine maps a part a
// fraction of a texel inside its edges).
bool texelSpan(float from, float to, int size, int& start, int& count) {
    double lo = std::min(from, to) * static_cast<double>(size),
           hi = std::max(from, to) * static_cast<double>(size);
    start = std::clamp(static_cast<int>(std::lround(lo)), 0, size);
    count = std::clamp(static_cast<int>(std::lround(hi)), 0, size) - start;
    return count > 0;
}

}  // namespace

std::optional<TurnedCopy> turnedCopyOf(const SDL_Vertex* quad, int textureW, int textureH, float outputW,
                                       float outputH) {
    if (!isQuadOfOneColor(quad) || !mapsATextureRectangle(quad)) return std::nullopt;
    const SDL_Vertex &a = quad[0], &b = quad[1], &c = quad[2], &d = quad[5];
    // Where the texture's u and v run on screen, from (u0, v0).
    Vec alongU = at(d) - at(a), alongV = at(b) - at(a);
    if (alongU.y == 0 && alongV.x == 0) return std::nullopt;  // upright: SDL copies it already
    double w = length(alongU), h = length(alongV);
    if (w < 1 || h < 1) return std::nullopt;
    // A rectangle: sides at right angles, the fourth corner where the other three put it.
    if (std::fabs(alongU.x * alongV.x + alongU.y * alongV.y) > 1e-3 * w * h) return std::nullopt;
    Vec fourth = {at(b).x + alongU.x, at(b).y + alongU.y};
    if (length(at(c) - fourth) > 0.05) return std::nullopt;
    if (shareOnScreen(quad, outputW, outputH) < 0.5) return std::nullopt;

    TurnedCopy copy;
    if (!texelSpan(a.tex_coord.x, d.tex_coord.x, textureW, copy.source.x, copy.source.w) ||
        !texelSpan(a.tex_coord.y, b.tex_coord.y, textureH, copy.source.y, copy.source.h))
        return std::nullopt;
    // The screen directions of the texture's +u and +v.
    Vec plusU = d.tex_coord.x > a.tex_coord.x ? alongU : Vec{-alongU.x, -alongU.y};
    Vec plusV = b.tex_coord.y > a.tex_coord.y ? alongV : Vec{-alongV.x, -alongV.y};
    // Turned clockwise by t, +u points along (cos t, sin t) and +v along (-sin t, cos t); mirrored
    // left to right first, +u points the other way.
    double radians;
    if (plusU.x * plusV.y - plusU.y * plusV.x > 0) {
        radians = std::atan2(plusU.y, plusU.x);
    } else {
        copy.flip = SDL_FLIP_HORIZONTAL;
        radians = std::atan2(-plusV.x, plusV.y);
    }
    copy.degrees = radians * 180.0 / 3.14159265358979323846;
    const double cx = (at(a).x + at(c).x) / 2, cy = (at(a).y + at(c).y) / 2;
    copy.target.w = std::max(1, static_cast<int>(std::lround(w)));
    copy.target.h = std::max(1, static_cast<int>(std::lround(h)));
    copy.target.x = static_cast<int>(std::lround(cx - copy.target.w / 2.0));
    copy.target.y = static_cast<int>(std::lround(cy - copy.target.h / 2.0));
    copy.color = a.color;
    return copy;
}

std::optional<TurnedQuad> turnedQuadOf(const SDL_Vertex* quad, int textureW, int textureH) {
    if (!isQuadOfOneColor(quad) || !mapsATextureRectangle(quad)) return std::nullopt;
    const SDL_Vertex &a = quad[0], &b = quad[1], &c = quad[2], &d = quad[5];
    Vec alongU = at(d) - at(a), alongV = at(b) - at(a);
    if (alongU.y == 0 && alongV.x == 0) return std::nullopt;  // upright: SDL copies it already
    const double cross = alongU.x * alongV.y - alongU.y * alongV.x;
    if (std::fabs(cross) < 1e-6) return std::nullopt;
    // A parallelogram: the fourth corner where the other three put it.
    Vec fourth = {at(b).x + alongU.x, at(b).y + alongU.y};
    if (length(at(c) - fourth) > 0.05) return std::nullopt;
    TurnedQuad q;
    if (!texelSpan(a.tex_coord.x, d.tex_coord.x, textureW, q.source.x, q.source.w) ||
        !texelSpan(a.tex_coord.y, b.tex_coord.y, textureH, q.source.y, q.source.h))
        return std::nullopt;
    q.atX = a.position.x;
    q.atY = a.position.y;
    q.uX = alongU.x;
    q.uY = alongU.y;
    q.vX = alongV.x;
    q.vY = alongV.y;
    q.u0 = static_cast<double>(a.tex_coord.x) * textureW;
    q.v0 = static_cast<double>(a.tex_coord.y) * textureH;
    q.du = static_cast<double>(d.tex_coord.x) * textureW - q.u0;
    q.dv = static_cast<double>(b.tex_coord.y) * textureH - q.v0;
    q.color = a.color;
    return q;
}

std::optional<SDL_Rect> uprightTargetOf(const SDL_Vertex* quad) {
    if (!isQuadOfOneColor(quad) || !mapsATextureRectangle(quad)) return std::nullopt;
    const SDL_FPoint &a = quad[0].position, &b = quad[1].position, &c = quad[2].position,
                     &d = quad[5].position;
    if (a.x != b.x || c.x != d.x || a.y != d.y || b.y != c.y) return std::nullopt;
    float x0 = std::min(a.x, c.x), x1 = std::max(a.x, c.x), y0 = std::min(a.y, c.y), y1 = std::max(a.y, c.y);
    SDL_Rect r{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
               static_cast<int>(y1 - y0)};
    if (r.w <= 0 || r.h <= 0) return std::nullopt;
    return r;
}

std::vector<SDL_Rect> uncoveredParts(std::vector<SDL_Rect> rects, int w, int h) {
    // Clipped to the output; between two successive horizontal edges of them, a band is uncovered
    // wherever no rectangle spanning the band reaches.
    std::vector<int> edges{0, h};
    for (SDL_Rect& r : rects) {
        int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0), x1 = std::min(r.x + r.w, w),
            y1 = std::min(r.y + r.h, h);
        r = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
        if (r.w > 0 && r.h > 0) {
            edges.push_back(y0);
            edges.push_back(y1);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<SDL_Rect> open;
    std::vector<std::pair<int, int>> spans;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const int y0 = edges[i], y1 = edges[i + 1];
        spans.clear();
        for (const SDL_Rect& r : rects)
            if (r.w > 0 && r.h > 0 && r.y <= y0 && r.y + r.h >= y1) spans.emplace_back(r.x, r.x + r.w);
        std::sort(spans.begin(), spans.end());
        int reached = 0;
        for (const auto& [x0, x1] : spans) {
            if (x0 > reached) open.push_back({reached, y0, x0 - reached, y1 - y0});
            reached = std::max(reached, x1);
        }
        if (reached < w) open.push_back({reached, y0, w - reached, y1 - y0});
    }
    return open;
}

std::optional<PlainCopy> plainCopyOf(const SDL_Vertex* quad, int textureW, int textureH) {
    if (!isQuadOfOneColor(quad) || !mapsATextureRectangle(quad)) return std::nullopt;
    const SDL_Vertex &a = quad[0], &b = quad[1], &d = quad[5];
    if (!sameColor(a.color, SDL_Color{255, 255, 255, 255})) return std::nullopt;
    // a is the top-left corner, on screen and in the texture.
    if (a.position.x != b.position.x || a.position.y != d.position.y || d.position.x <= a.position.x ||
        b.position.y <= a.position.y || d.tex_coord.x <= a.tex_coord.x || b.tex_coord.y <= a.tex_coord.y)
        return std::nullopt;
    // As SDL turns the quad into a copy: each coordinate truncated on its own.
    PlainCopy copy;
    copy.source.x = static_cast<int>(a.tex_coord.x * static_cast<float>(textureW));
    copy.source.y = static_cast<int>(a.tex_coord.y * static_cast<float>(textureH));
    copy.source.w =
        static_cast<int>(d.tex_coord.x * static_cast<float>(textureW) - static_cast<float>(copy.source.x));
    copy.source.h =
        static_cast<int>(b.tex_coord.y * static_cast<float>(textureH) - static_cast<float>(copy.source.y));
    copy.target = {static_cast<int>(a.position.x), static_cast<int>(a.position.y),
                   static_cast<int>(d.position.x - a.position.x),
                   static_cast<int>(b.position.y - a.position.y)};
    if (copy.source.w != copy.target.w || copy.source.h != copy.target.h || copy.source.w <= 0 ||
        copy.source.h <= 0)
        return std::nullopt;
    return copy;
}

std::optional<SolidRect> solidRectOf(const SDL_Vertex* quad) {
    if (!isQuadOfOneColor(quad)) return std::nullopt;
    const SDL_FPoint &a = quad[0].position, &b = quad[1].position, &c = quad[2].position,
                     &d = quad[5].position;
    bool upright = (a.x == b.x && c.x == d.x && a.y == d.y && b.y == c.y) ||
                   (a.y == b.y && c.y == d.y && a.x == d.x && b.x == c.x);
    if (!upright) return std::nullopt;
    float x0 = std::min(a.x, c.x), x1 = std::max(a.x, c.x), y0 = std::min(a.y, c.y), y1 = std::max(a.y, c.y);
    // SDL draws nothing for a rectangle without area, and truncates position and size on their own.
    if (x1 == x0 || y1 == y0) return std::nullopt;
    SolidRect solid;
    solid.rect = {static_cast<int>(x0), static_cast<int>(y0), std::max(static_cast<int>(x1 - x0), 1),
                  std::max(static_cast<int>(y1 - y0), 1)};
    solid.color = quad[0].color;
    return solid;
}

}  // namespace eng

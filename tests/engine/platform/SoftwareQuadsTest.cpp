/*
 * Checks how six-vertex quads are sorted into cheaper rectangle operations: a rotating copy, a
 * solid fill or a plain one-to-one copy, and how the area left for a clear is worked out. The quad
 * tests build their vertices with quad(), pass them to one classifier, and expect either a filled
 * optional with exact rectangles or an empty one. The last test works on plain rectangles instead
 * and compares areas. The cases run from tables, with each case named in a trace so a failure
 * tells which row broke.
 */
#include "engine/platform/sdl/SoftwareQuads.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using eng::solidRectOf;
using eng::turnedCopyOf;

constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr int kTexture = 256;
// Passed for both output dimensions. A 40 x 30 quad centred at (200, 150) lies wholly inside, so
// position is no reason to reject it.
constexpr float kOutput = 400;

// A rectangle as x, y, w, h, so it compares (and prints) as a whole.
std::array<int, 4> box(const SDL_Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

// Position and size are in pixels, with (cx, cy) the centre rather than a corner. The default for
// mirrored lets most cases give just five numbers.
struct Placement {
    float cx, cy, w, h, degrees;
    bool mirrored = false;
};

// The six vertices the engine sends for a w x h picture stored at texels (16, 32) of a 256 x 256 page,
// mapped a sixty-fourth of a texel in as the atlas maps it, turned clockwise about its centre (cx, cy) on
// screen. `far` colours the corner opposite (u0, v0).
std::vector<SDL_Vertex> quad(const Placement& p, SDL_Color c, SDL_Color far) {
    const double t = p.degrees * 3.14159265358979323846 / 180;
    // Rotates an offset from the centre. With y pointing down, a positive angle turns clockwise:
    // at 90 degrees the offset (20, 0) becomes (0, 20), so the right side ends up at the bottom.
    auto corner = [&](float dx, float dy) {
        return SDL_FPoint{static_cast<float>(p.cx + dx * std::cos(t) - dy * std::sin(t)),
                          static_cast<float>(p.cy + dx * std::sin(t) + dy * std::cos(t))};
    };
    // Both ends shift by the same 1/64 texel, so the span stays exactly p.w texels. For a width of
    // 40 it runs from 16.0156 to 56.0156.
    float u0 = (16 + 1 / 64.f) / kTexture, u1 = (16 + p.w + 1 / 64.f) / kTexture;
    float v0 = (32 + 1 / 64.f) / kTexture, v1 = (32 + p.h + 1 / 64.f) / kTexture;
    // Mirroring swaps texture coordinates and leaves the positions alone, so the left side of the
    // quad samples the right side of the picture.
    if (p.mirrored) std::swap(u0, u1);
    SDL_Vertex a{corner(-p.w / 2, -p.h / 2), c, {u0, v0}}, b{corner(-p.w / 2, p.h / 2), c, {u0, v1}},
        cc{corner(p.w / 2, p.h / 2), far, {u1, v1}}, d{corner(p.w / 2, -p.h / 2), c, {u1, v0}};
    // Two triangles sharing the diagonal a to cc. Those two corners appear twice, at indices 0 and
    // 3 and at 2 and 4, so a test that moves a corner must change both entries.
    return {a, b, cc, a, cc, d};
}

std::vector<SDL_Vertex> quad(const Placement& p, SDL_Color c = kWhite) {
    return quad(p, c, c);
}

TEST(SoftwareQuadsTest, TurnedRectanglesGoToTheRotatingCopy) {
    struct Case {
        const char* name;
        Placement at;
        double degrees;
        SDL_RendererFlip flip;
    };
    const std::vector<Case> cases = {
        {"a little turned", {200, 150, 40, 30, 5}, 5, SDL_FLIP_NONE},
        {"turned back", {200, 150, 40, 30, -30}, -30, SDL_FLIP_NONE},
        {"a quarter turn", {200, 150, 40, 30, 90}, 90, SDL_FLIP_NONE},
        {"mirrored and turned", {200, 150, 40, 30, 30, true}, 30, SDL_FLIP_HORIZONTAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = quad(c.at);
        auto copy = turnedCopyOf(v.data(), kTexture, kTexture, kOutput, kOutput);
        // Stops the test on an empty result, because the lines below dereference the optional.
        ASSERT_TRUE(copy.has_value());
        // The vertices hold rounded floats, so an angle derived from them is compared within a
        // tolerance.
        EXPECT_NEAR(copy->degrees, c.degrees, 1e-3);
        EXPECT_EQ(copy->flip, c.flip);
        EXPECT_EQ(box(copy->source), (std::array{16, 32, 40, 30}));
        // Unturned and centred where the quad is.
        EXPECT_EQ(box(copy->target), (std::array{180, 135, 40, 30}));
    }
    // A turned picture drawn smaller: the copy scales it to its size on screen.
    auto half = quad({200, 150, 40, 30, 20});
    // Halves each corner's distance from the centre and leaves the texture coordinates alone: the
    // source stays 40 x 30 texels while the target becomes 20 x 15 pixels.
    for (SDL_Vertex& v : half) v.position = {200 + (v.position.x - 200) / 2, 150 + (v.position.y - 150) / 2};
    auto copy = turnedCopyOf(half.data(), kTexture, kTexture, kOutput, kOutput);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->source.w, 40);
    EXPECT_EQ(copy->target.w, 20);
    EXPECT_EQ(copy->target.h, 15);
}

TEST(SoftwareQuadsTest, OtherQuadsStayTriangles) {
    struct Case {
        const char* name;
        std::vector<SDL_Vertex> v;
    };
    auto skewed = quad({200, 150, 40, 30, 20});
    skewed[1].position.x += 6;  // b, and so the bottom side, pushed sideways
    skewed[2].position.x += 6;
    // Index 4 is the second copy of the corner at index 2. Without this the two triangles would no
    // longer share a diagonal, and the case would test a broken quad instead of a skewed one.
    skewed[4].position.x += 6;
    const std::vector<Case> cases = {
        {"upright (SDL copies it)", quad({200, 150, 40, 30, 0})},
        {"upright and mirrored", quad({200, 150, 40, 30, 0, true})},
        {"not a rectangle", skewed},
        {"corners of two colours", quad({200, 150, 40, 30, 20}, kWhite, {255, 0, 0, 255})},
        {"mostly off the screen", quad({-10, -10, 40, 30, 20})},
        {"smaller than a pixel", quad({200, 150, 0.5f, 30, 20})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(turnedCopyOf(c.v.data(), kTexture, kTexture, kOutput, kOutput).has_value());
    }
}

// In the fractional case the left edge is 50.7 - 49.75 = 0.95, cut to 0, and the width 99.5 is cut
// to 99. Cutting the right edge, 100.45, would have given 100 instead, so the case pins down that
// the size is truncated by itself.
TEST(SoftwareQuadsTest, UprightRectanglesOfOneColourAreFilledInWholePixels) {
    struct Case {
        const char* name;
        std::vector<SDL_Vertex> v;
        bool filled;
        SDL_Rect rect;
    };
    const SDL_Color dim{0, 0, 0, 100};
    const std::vector<Case> cases = {
        {"whole pixels", quad({50, 40, 100, 80, 0}, dim), true, {0, 0, 100, 80}},
        {"fractions cut off position and size",
         quad({50.7f, 40.4f, 99.5f, 80, 0}, dim),
         true,
         {0, 0, 99, 80}},
        {"mirrored", quad({50, 40, 100, 80, 0, true}, dim), true, {0, 0, 100, 80}},
        {"turned", quad({50, 40, 100, 80, 10}, dim), false, {}},
        {"no width", quad({50, 40, 0, 80, 0}, dim), false, {}},
        {"two colours", quad({50, 40, 100, 80, 0}, dim, {0, 0, 0, 200}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto solid = solidRectOf(c.v.data());
        ASSERT_EQ(solid.has_value(), c.filled);
        // Rejected quads have no rectangle to compare; their rect in the table is left empty and
        // is not read.
        if (!solid) continue;
        EXPECT_EQ(box(solid->rect), box(c.rect));
        EXPECT_EQ(solid->color.a, 100);
    }
}

}  // namespace

namespace {

TEST(SoftwareQuadsTest, OnlyUprightOneToOneCopiesAtFullColourArePlain) {
    struct Case {
        const char* name;
        std::vector<SDL_Vertex> v;
        bool plain;
    };
    auto scaled = quad({200, 150, 40, 30, 0});
    // Doubles the width on screen to 80 pixels while the texture span stays 40 texels, so the quad
    // is upright but no longer one to one.
    for (SDL_Vertex& v : scaled) v.position.x = 200 + (v.position.x - 200) * 2;
    const std::vector<Case> cases = {
        {"one to one", quad({200.5f, 150.25f, 40, 30, 0}), true},
        {"scaled", scaled, false},
        {"mirrored", quad({200, 150, 40, 30, 0, true}), false},
        {"tinted", quad({200, 150, 40, 30, 0}, {255, 255, 255, 200}), false},
        {"turned", quad({200, 150, 40, 30, 10}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = eng::plainCopyOf(c.v.data(), kTexture, kTexture);
        ASSERT_EQ(copy.has_value(), c.plain);
        if (!copy) continue;
        // Truncated as SDL truncates: texels from the part's corner, pixels from the quad's.
        EXPECT_EQ(box(copy->source), (std::array{16, 32, 40, 30}));
        // The first case has its top left corner at (180.5, 135.25), which truncates to (180,
        // 135).
        EXPECT_EQ(box(copy->target), (std::array{180, 135, 40, 30}));
    }
}

}  // namespace

namespace {

long long areaOf(const std::vector<SDL_Rect>& rects) {
    long long a = 0;
    // Widened before multiplying, so the product is not computed in int. Rectangles that overlap
    // are counted twice.
    for (const SDL_Rect& r : rects) a += static_cast<long long>(r.w) * r.h;
    return a;
}

// The expected areas follow from the 100 x 80 output: the hole leaves 8000 - 2 * 2000 - 2 * 1200 =
// 1600 pixels. The rectangle beside the output starts at x = 100, one past the last column, so it
// covers nothing.
TEST(SoftwareQuadsTest, TheClearIsLeftOnlyWhereNoOpaqueRectangleLies) {
    struct Case {
        const char* name;
        std::vector<SDL_Rect> opaque;
        long long uncovered;
    };
    const std::vector<Case> cases = {
        {"nothing opaque", {}, 100 * 80},
        {"one rectangle over all of it", {{-5, -5, 120, 90}}, 0},
        {"bands that meet", {{0, 0, 100, 30}, {0, 30, 40, 50}, {40, 30, 60, 50}}, 0},
        {"a hole in the middle",
         {{0, 0, 100, 20}, {0, 60, 100, 20}, {0, 20, 30, 40}, {70, 20, 30, 40}},
         40 * 40},
        {"overlapping, a strip left on the right", {{0, 0, 60, 80}, {50, 0, 40, 80}}, 10 * 80},
        {"beside the output", {{100, 0, 50, 80}}, 100 * 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parts = eng::uncoveredParts(c.opaque, 100, 80);
        EXPECT_EQ(areaOf(parts), c.uncovered);
        // What is left and what is opaque never overlap, and what is left stays on the output.
        for (const SDL_Rect& p : parts) {
            EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= 100 && p.y + p.h <= 80);
            // Rectangles that merely share an edge do not intersect for SDL, so parts may lie
            // flush against the opaque ones.
            for (const SDL_Rect& o : c.opaque) EXPECT_FALSE(SDL_HasIntersection(&p, &o));
        }
    }
}

}  // namespace

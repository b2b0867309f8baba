// The bar progress node: which part of its picture shows at a percentage, and what it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/Scene.h"
#include "engine/nodes/ProgressBar.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::FakeRenderer;
using chalk::test::TestEngine;
using eng::Rect;

// The pixel box and the texture range of one draw, reduced from its vertices so that a test can
// compare them with the expected part of the picture.
struct Drawn {
    Rect pixels;  // output pixels, top-left origin
    float u0, v0, u1, v1;
};

// Every bound starts beyond any plausible value, so the first vertex sets it. A draw without
// vertices would give a negative size, so callers pass draws that have some.
Drawn boundsOf(const FakeRenderer::Draw& d) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
    for (const auto& v : d.vertices) {
        x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
        y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
        u0 = std::min(u0, v.u), u1 = std::max(u1, v.u);
        v0 = std::min(v0, v.v), v1 = std::max(v1, v.v);
    }
    return {{{x0, y0}, {x1 - x0, y1 - y0}}, u0, v0, u1, v1};
}

struct FillCase {
    float percentage;
    // Stays within 0 to 200 even when the percentage does not: -5 expects 0 and 140 expects 200,
    // which pins the clamping at both ends.
    float visibleWidth;  // of the 200 x 40 bar, from its left edge, always the full height
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.percentage;
}

class LeftToRightBar : public ::testing::TestWithParam<FillCase> {
protected:
    LeftToRightBar() {
        t.renderer().addPicture("bar.png", 200, 40);
        scene = t.startScene();
        bar = scene->addChild(t.make<eng::ProgressBar>("bar.png"));
        // The bar keeps its default anchor. The expected left edge of 220 is 320 minus half of
        // 200, so that default must be the centre.
        bar->setPosition({320, 548});
        bar->setMidpoint({0, 0.1f});
        // With a vertical rate of 0 the height stays full at any percentage, so the midpoint's 0.1
        // on that axis must have no effect.
        bar->setBarChangeRate({1, 0});
    }
    TestEngine t;
    eng::Scene* scene;
    eng::ProgressBar* bar;
};

TEST_P(LeftToRightBar, ShowsTheLeftPartAtFullHeight) {
    bar->setPercentage(GetParam().percentage);
    Rect vis = bar->visibleRect();
    EXPECT_FLOAT_EQ(vis.minX(), 0);
    EXPECT_FLOAT_EQ(vis.size.width, GetParam().visibleWidth);
    EXPECT_FLOAT_EQ(vis.minY(), 0);
    EXPECT_FLOAT_EQ(vis.size.height, 40);
}

TEST_P(LeftToRightBar, DrawsExactlyTheVisiblePartWithTheMatchingPartOfThePicture) {
    bar->setPercentage(GetParam().percentage);
    t.engine().render();
    auto draws = t.renderer().drawsOf("bar.png");
    float width = GetParam().visibleWidth;
    // Width 0 covers both 0 and -5 percent. The test has to return here, because there is no draw
    // to measure.
    if (width == 0) {
        EXPECT_TRUE(draws.empty()) << "an empty bar draws nothing";
        return;
    }
    ASSERT_EQ(draws.size(), 1u);
    Drawn d = boundsOf(draws[0]);
    // The bar's left edge is at 220, its bottom at 528 design points: 548..568 pixels down the screen.
    EXPECT_FLOAT_EQ(d.pixels.minX(), 220);
    EXPECT_FLOAT_EQ(d.pixels.size.width, width);
    EXPECT_FLOAT_EQ(d.pixels.minY(), 1096 - 568);
    EXPECT_FLOAT_EQ(d.pixels.size.height, 40);
    EXPECT_FLOAT_EQ(d.u0, 0);
    // The texture is cut along with the quad rather than squeezed into it: at 25 percent the width
    // is 50, so u ends at 0.25.
    EXPECT_FLOAT_EQ(d.u1, width / 200);
    EXPECT_FLOAT_EQ(d.v0, 0);
    EXPECT_FLOAT_EQ(d.v1, 1);
}

INSTANTIATE_TEST_SUITE_P(ProgressBar, LeftToRightBar,
                         ::testing::Values(FillCase{0, 0}, FillCase{25, 50}, FillCase{50, 100},
                                           FillCase{100, 200}, FillCase{-5, 0}, FillCase{140, 200}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -5 becomes
                             // percentMinus5.
                             int percent = static_cast<int>(info.param.percentage);
                             return (percent < 0 ? "percentMinus" : "percent") +
                                    std::to_string(std::abs(percent));
                         });

TEST(ProgressBar, GrowsFromItsMidpointOnBothAxesWithRateOne) {
    TestEngine t;
    t.renderer().addPicture("bar.png", 200, 40);
    auto bar = t.make<eng::ProgressBar>("bar.png");
    bar->setMidpoint({0.5f, 0.5f});
    bar->setBarChangeRate({1, 1});
    // Half of 200 x 40 is 100 x 20. Centred on (100, 20), it covers x 50 to 150 and y 10 to 30.
    bar->setPercentage(50);
    Rect vis = bar->visibleRect();
    EXPECT_FLOAT_EQ(vis.minX(), 50);
    EXPECT_FLOAT_EQ(vis.maxX(), 150);
    EXPECT_FLOAT_EQ(vis.minY(), 10);
    EXPECT_FLOAT_EQ(vis.maxY(), 30);
    bar->setMidpoint({1, 0});
    bar->setBarChangeRate({1, 0});
    // A quarter of 200 is 50, held against the right edge by midpoint 1: x 150 to 200.
    bar->setPercentage(25);
    vis = bar->visibleRect();
    EXPECT_FLOAT_EQ(vis.minX(), 150) << "midpoint 1 fills from the right";
    EXPECT_FLOAT_EQ(vis.maxX(), 200);
}

TEST(ProgressBar, OfATrimmedPictureDrawsOnlyItsStoredPart) {
    TestEngine t;
    // 200 x 40 logical, only x 20..180 and the middle 20 rows stored.
    t.renderer().addPicture("bar.png", 200, 40, {20, 10, 160, 20});
    eng::Scene* scene = t.startScene();
    auto* bar = scene->addChild(t.make<eng::ProgressBar>("bar.png"));
    bar->setAnchor({0, 0});
    bar->setPosition({0, 0});
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    // The visible part is logical x 0 to 100 and the stored pixels start at 20, so x 20 to 100 is
    // drawn. That is 80 of the 160 stored columns, hence u ends at 0.5.
    bar->setPercentage(50);
    EXPECT_EQ(bar->contentSize(), (eng::Size{200, 40})) << "trimming keeps the logical size";
    t.engine().render();
    Drawn d = boundsOf(t.renderer().drawsOf("bar.png").at(0));
    EXPECT_FLOAT_EQ(d.pixels.minX(), 20);
    EXPECT_FLOAT_EQ(d.pixels.maxX(), 100);
    // Output rows count from the top and the bar stands on the bottom edge, so stored rows 10 to
    // 30 land between 1096 - 30 and 1096 - 10.
    EXPECT_FLOAT_EQ(d.pixels.minY(), 1096 - 30);
    EXPECT_FLOAT_EQ(d.pixels.maxY(), 1096 - 10);
    EXPECT_FLOAT_EQ(d.u0, 0);
    EXPECT_FLOAT_EQ(d.u1, 0.5f);
    // Five percent of 200 is 10, short of the first stored column at 20. The check also relies on
    // the renderer listing draws of the latest frame alone.
    bar->setPercentage(5);  // the visible part ends inside the transparent border
    t.engine().render();
    EXPECT_TRUE(t.renderer().drawsOf("bar.png").empty());
}

TEST(ProgressBar, WithAMissingPictureDrawsNothing) {
    TestEngine t;
    eng::Scene* scene = t.startScene();
    auto* bar = scene->addChild(t.make<eng::ProgressBar>("missing_bar.png"));
    // Full percentage rules out an empty bar as the reason for drawing nothing.
    bar->setPercentage(100);
    EXPECT_TRUE(bar->visibleRect().empty());
    t.engine().render();
    EXPECT_TRUE(t.renderer().draws().empty());
}

}  // namespace

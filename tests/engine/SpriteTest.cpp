// Sprites and the asset cache: pictures by file name, trimmed storage with the logical size kept,
// picture swaps, mirroring, and absent elements for missing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/PlatformEvent.h"
#include "engine/services/Assets.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::FakeRenderer;
using chalk::test::TestEngine;
using eng::Rect;

Rect pixelBounds(const FakeRenderer::Draw& d) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& v : d.vertices) {
        x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
        y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

class SpriteTest : public ::testing::Test {
protected:
    SpriteTest() {
        // 100 x 80, but only x 10..60 and rows 20..50 (from the top) hold ink.
        t.renderer().addPicture("tool.png", 100, 80, {10, 20, 50, 30});
        t.renderer().addPicture("other.png", 40, 40);
        scene = t.startScene();
    }
    TestEngine t;
    eng::Scene* scene;
};

TEST_F(SpriteTest, ATrimmedPictureKeepsItsLogicalSizeAndDrawsItsInkWhereItWas) {
    auto* s = scene->addChild(eng::Sprite::fromPicture(t.engine(), "tool.png"));
    s->setAnchor({0, 0});
    s->setPosition({200, 100});
    EXPECT_EQ(s->contentSize(), (eng::Size{100, 80}));
    t.engine().render();
    Rect r = pixelBounds(t.renderer().drawsOf("tool.png").at(0));
    // Ink x 210..260; rows 20..50 from the top are y 130..160 design, 936..966 pixels.
    EXPECT_FLOAT_EQ(r.minX(), 210);
    EXPECT_FLOAT_EQ(r.maxX(), 260);
    EXPECT_FLOAT_EQ(r.minY(), 1096 - 160);
    EXPECT_FLOAT_EQ(r.maxY(), 1096 - 130);
    EXPECT_TRUE(s->boundingBox().contains({205, 105})) << "the hit box is the whole picture";
}

TEST_F(SpriteTest, MirroringFlipsTheInkInsideTheLogicalBox) {
    auto* s = scene->addChild(eng::Sprite::fromPicture(t.engine(), "tool.png"));
    s->setAnchor({0, 0});
    s->setMirrored(true);
    t.engine().render();
    auto d = t.renderer().drawsOf("tool.png").at(0);
    Rect r = pixelBounds(d);
    EXPECT_FLOAT_EQ(r.minX(), 40);
    EXPECT_FLOAT_EQ(r.maxX(), 90);
    // The left edge shows the texture's right edge.
    for (const auto& v : d.vertices) EXPECT_FLOAT_EQ(v.u, v.pos.x == 40 ? 1 : 0);
}

TEST_F(SpriteTest, PicturesAreLoadedOnceAndMissesAreRemembered) {
    scene->addChild(eng::Sprite::fromPicture(t.engine(), "tool.png"));
    scene->addChild(eng::Sprite::fromPicture(t.engine(), "tool.png"));
    scene->addChild(eng::Sprite::fromPicture(t.engine(), "gone.png"));
    scene->addChild(eng::Sprite::fromPicture(t.engine(), "gone.png"));
    EXPECT_EQ(t.renderer().loadsOf("tool.png"), 1);
    EXPECT_EQ(std::count(t.renderer().requestedFiles().begin(), t.renderer().requestedFiles().end(),
                         t.assetFolder() / "gone.png"),
              1);
    EXPECT_EQ(t.engine().assets().missing(), (std::set<std::string>{"gone.png"}));
    EXPECT_EQ(t.engine().assets().textureCount(), 1u);
    EXPECT_EQ(t.engine().assets().textureBytes(), 50u * 30u * 4u);
}

TEST_F(SpriteTest, SwappingThePictureKeepsPlacementAndActions) {
    auto* s = scene->addChild(eng::Sprite::fromPicture(t.engine(), "tool.png"));
    s->setPosition({50, 60});
    s->setScale(2);
    s->setPicture("other.png");
    EXPECT_EQ(s->pictureName(), "other.png");
    EXPECT_EQ(s->contentSize(), (eng::Size{40, 40}));
    EXPECT_EQ(s->position(), (eng::Vec2{50, 60}));
    EXPECT_FLOAT_EQ(s->scaleX(), 2);
    s->setPicture("gone.png");
    EXPECT_FALSE(s->hasPicture());
    EXPECT_TRUE(s->boundingBox().empty());
    t.engine().render();
    EXPECT_TRUE(t.renderer().draws().empty());
}

TEST_F(SpriteTest, StatisticsCountDrawsNodesAndTextures) {
    for (int i = 0; i < 3; ++i) scene->addChild(eng::Sprite::fromPicture(t.engine(), "other.png"));
    scene->addChild(eng::Sprite::fromPicture(t.engine(), "tool.png"));
    t.engine().render();
    // Three of one texture batch into one draw, then the other texture.
    EXPECT_EQ(t.engine().statsLine(), "draws 2 fill 0.01 nodes 5 textures 2 texmem 0.0");
}

TEST_F(SpriteTest, TheStatisticsOverlayMakesItsTextOnlyWhenTheLineChanges) {
    scene->addChild(eng::Sprite::fromPicture(t.engine(), "tool.png"));
    eng::PlatformEvent f3;
    f3.kind = eng::PlatformEvent::Kind::ToggleStats;
    t.engine().handle(f3);
    // The first frames settle the line (the overlay's own draws count from the second one on, and a
    // changed line shows within a quarter of a second).
    for (int i = 0; i < 20; ++i) t.engine().render();
    int made = t.renderer().textRenders();
    for (int i = 0; i < 30; ++i) {
        t.frames(1);
        t.engine().render();
        ASSERT_FALSE(t.renderer().drawsOf("text:f_MarkerFelt.ttf:" + t.engine().statsLine()).empty())
            << "the overlay is drawn every frame";
    }
    EXPECT_EQ(t.renderer().textRenders(), made) << "an unchanged line is not made again every frame";
    scene->addChild(eng::Sprite::fromPicture(t.engine(), "other.png"));
    for (int i = 0; i < 16; ++i) t.engine().render();
    EXPECT_GT(t.renderer().textRenders(), made) << "a changed line is, within a quarter of a second";

    // A line that changes every frame is made a few times a second, not sixty.
    made = t.renderer().textRenders();
    auto* mover = scene->addChild(eng::Sprite::fromPicture(t.engine(), "other.png"));
    for (int i = 0; i < 60; ++i) {
        mover->setPosition({static_cast<float>(i % 2) * 40.f, 0});  // fill alternates frame by frame
        t.engine().render();
    }
    EXPECT_LE(t.renderer().textRenders() - made, 5);
}

TEST_F(SpriteTest, WhatLiesOffScreenIsNeitherDrawnNorCounted) {
    // A card that has left the screen, a bar parked beside it, and one that peeks in by a point.
    struct Case {
        const char* name;
        eng::Vec2 at;
        bool drawn;
    };
    const Case cases[] = {{"left above", {320, 1096 + 41}, false},
                          {"parked right", {640 + 60, 500}, false},
                          {"peeks in", {-19, 500}, true},
                          {"in the middle", {320, 548}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* card = scene->addChild(eng::Sprite::fromPicture(t.engine(), "other.png"));
        card->setPosition(c.at);
        t.engine().render();
        EXPECT_EQ(t.renderer().drawsOf("other.png").size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(t.engine().statsLine().find(c.drawn ? "nodes 2 " : "nodes 1 ") != std::string::npos, true)
            << t.engine().statsLine();
        card->detach();
        t.frames(1);
    }
    // Children are placed on their own: a child on screen of a parent off screen is still drawn.
    auto* parent = scene->addChild(eng::Sprite::fromPicture(t.engine(), "other.png"));
    parent->setPosition({-100, 500});
    auto* child = parent->addChild(eng::Sprite::fromPicture(t.engine(), "tool.png"));
    child->setPosition({200, 20});
    t.engine().render();
    EXPECT_TRUE(t.renderer().drawsOf("other.png").empty());
    EXPECT_EQ(t.renderer().drawsOf("tool.png").size(), 1u);
}

TEST_F(SpriteTest, ALabelIsSizedByItsTextAndEmptyTextDrawsNothing) {
    t.writeAsset("f_font.ttf", "font");
    auto* label =
        scene->addChild(t.make<eng::Label>("Coins 10", "f_font.ttf", 20, eng::Color{255, 0, 0, 255}));
    EXPECT_EQ(label->contentSize(), (eng::Size{80, 20}));
    label->setText("");
    EXPECT_EQ(label->contentSize(), (eng::Size{0, 0}));
    t.engine().render();
    EXPECT_TRUE(t.renderer().draws().empty());
    EXPECT_TRUE(t.engine().assets().missing().empty());
    scene->addChild(t.make<eng::Label>("x", "f_missing.ttf", 20, eng::Color{}));
    EXPECT_TRUE(t.engine().assets().missing().count("f_missing.ttf"));
}

}  // namespace

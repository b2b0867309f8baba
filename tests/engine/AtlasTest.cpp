// Pictures packed into atlas pages: placed and hit by their description alone, decoded only when drawn,
// drawn from their part of the page (one draw for a page), let go with the last scene that showed them,
// and a damaged description or page leaves the pictures to their own files or absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/Assets.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::TestEngine;

// A 200 x 100 page with a full-screen layer's ink (a 100 x 50 box at (40, 30) of the 640 x 1096 picture)
// at (0, 0) and a 60 x 40 item at (120, 10).
const char* kAtlas =
    "chalkstorm-atlas 1\n"
    "page screen.atlas.0.png 200 100\n"
    "picture s_layer.png 0 0 0 100 50 40 30 640 1096\n"
    "picture s_item.png 0 120 10 60 40 0 0 60 40\n"
    "picture s_empty.png 0 0 0 0 0 0 0 30 30\n";

class AtlasTest : public ::testing::Test {
protected:
    AtlasTest() {
        t.writeAsset("screen.atlas", kAtlas);
        t.renderer().addPicture("screen.atlas.0.png", 200, 100);
        scene = t.startScene();
    }
    eng::Sprite* add(const std::string& picture, eng::Vec2 at) {
        auto* s = scene->addChild(eng::Sprite::fromPicture(t.engine(), picture));
        s->setPosition(at);
        return s;
    }
    TestEngine t;
    eng::Scene* scene;
};

TEST_F(AtlasTest, SizesComeFromTheDescriptionAndPixelsOnlyWhenDrawn) {
    auto* layer = add("s_layer.png", {320, 548});
    auto* item = add("s_item.png", {100, 100});
    auto* empty = add("s_empty.png", {300, 300});
    EXPECT_EQ(layer->contentSize(), (eng::Size{640, 1096}));
    EXPECT_EQ(item->contentSize(), (eng::Size{60, 40}));
    EXPECT_EQ(empty->contentSize(), (eng::Size{30, 30})) << "a picture without ink still has its size";
    EXPECT_EQ(t.renderer().loadsOf("screen.atlas.0.png"), 0) << "nothing decoded before a frame is drawn";
    EXPECT_EQ(t.renderer().loadsOf("s_item.png"), 0) << "packed pictures never open their own files";

    t.engine().render();
    EXPECT_EQ(t.renderer().loadsOf("screen.atlas.0.png"), 1);
    EXPECT_EQ(t.renderer().lastFrameStats().draws, 1) << "pictures of one page are one draw";
    EXPECT_EQ(t.engine().statsLine().substr(t.engine().statsLine().find("textures")),
              "textures 1 texmem 0.1");

    // The layer's ink is drawn where it sits in the picture, from its part of the page (to a fraction
    // of a texel: see AtlasPicture::source).
    auto draws = t.renderer().drawsOf("screen.atlas.0.png");
    ASSERT_EQ(draws.size(), 2u);
    const auto& v = draws[0].vertices;  // tl, bl, br, tl, br, tr
    EXPECT_EQ(v[0].pos, (eng::Vec2{40, 30}));
    EXPECT_EQ(v[2].pos, (eng::Vec2{140, 80}));
    EXPECT_NEAR(v[0].u, 0, 1e-3);
    EXPECT_NEAR(v[0].v, 0, 1e-3);
    EXPECT_NEAR(v[2].u, 0.5f, 1e-3);
    EXPECT_NEAR(v[2].v, 0.5f, 1e-3);
    const auto& w = draws[1].vertices;
    EXPECT_NEAR(w[0].u, 0.6f, 1e-3);
    EXPECT_NEAR(w[0].v, 0.1f, 1e-3);
    EXPECT_NEAR(w[2].u, 0.9f, 1e-3);
    EXPECT_NEAR(w[2].v, 0.5f, 1e-3);
}

TEST_F(AtlasTest, PicturesNoLiveNodeShowsAreLetGoWhenTheSceneChangeEnds) {
    t.renderer().addPicture("own.png", 20, 20);
    add("s_item.png", {100, 100});
    add("own.png", {200, 200});
    t.engine().render();
    EXPECT_EQ(t.engine().assets().textureCount(), 2u);

    // The next scene shows only its own picture: through the cross-fade both stay, after it only one.
    auto next = t.makeScene("Scene_Next");
    auto* kept = next->addChild(eng::Sprite::fromPicture(t.engine(), "own.png"));
    kept->setPosition({100, 100});
    t.director().replace(std::move(next), eng::Transition::crossFade(eng::Duration::ticks(30000)));
    t.frames(10);
    t.engine().render();
    EXPECT_EQ(t.engine().assets().textureCount(), 2u);
    t.frames(30);
    EXPECT_EQ(t.engine().assets().textureCount(), 1u) << "the page only the old scene used is gone";
    EXPECT_EQ(t.renderer().loadsOf("own.png"), 1) << "what the new scene shows stays loaded";

    // Coming back decodes the page again.
    t.director().replace(t.makeScene("Scene_Back"), eng::Transition::none());
    scene = t.director().top();
    add("s_item.png", {100, 100});
    t.engine().render();
    EXPECT_EQ(t.renderer().loadsOf("screen.atlas.0.png"), 2);
}

TEST_F(AtlasTest, AFadeLetsGoOfPagesAtItsBlackMiddleAndTheSceneBelowDecodesThemAgainWhenShown) {
    add("s_item.png", {100, 100});
    t.engine().render();
    ASSERT_EQ(t.engine().assets().textureCount(), 1u);

    // A screen pushed over this one with a one-second fade: the page stays while the fade still shows
    // this scene, and goes at the black middle, drawn or not, before the arriving scene decodes its own.
    auto over = t.makeScene("Scene_Over");
    t.renderer().addPicture("own.png", 20, 20);
    over->addChild(eng::Sprite::fromPicture(t.engine(), "own.png"))->setPosition({100, 100});
    t.director().push(std::move(over), eng::Transition::fade(eng::Duration::ticks(60000)));
    t.frames(20);
    t.engine().render();
    EXPECT_EQ(t.engine().assets().textureCount(), 2u) << "this scene is still on show";
    t.frames(15);
    EXPECT_EQ(t.engine().assets().textureCount(), 1u) << "only the arriving scene's own picture is left";

    // Popping back decodes the page again once the scene below is drawn.
    t.director().pop(eng::Transition::fade(eng::Duration::ticks(60000)));
    t.frames(70);
    t.engine().render();
    EXPECT_EQ(t.renderer().loadsOf("screen.atlas.0.png"), 2);
    EXPECT_EQ(t.renderer().lastFrameStats().draws, 1);
}

TEST(AtlasDamage, BadLinesAndPagesLeaveOwnFilesOrNothing) {
    struct Case {
        const char* name;
        const char* atlas;
        bool fromOwnFile;  // s_item.png comes from its own file
        bool drawn;
    };
    const Case cases[] = {
        {"intact",
         "chalkstorm-atlas 1\npage p.atlas.0.png 200 100\npicture s_item.png 0 120 10 60 40 0 0 60 40\n",
         false, true},
        {"unknown version",
         "chalkstorm-atlas 9\npage p.atlas.0.png 200 100\npicture s_item.png 0 120 10 60 40 0 0 60 40\n",
         true, true},
        {"part outside its page",
         "chalkstorm-atlas 1\npage p.atlas.0.png 200 100\npicture s_item.png 0 150 10 60 40 0 0 60 40\n",
         true, true},
        {"ink outside its picture",
         "chalkstorm-atlas 1\npage p.atlas.0.png 200 100\npicture s_item.png 0 120 10 60 40 5 0 60 40\n",
         true, true},
        {"cut short", "chalkstorm-atlas 1\npage p.atlas.0.png 200 100\npicture s_item.png 0 120 10 60\n",
         true, true},
        {"page elsewhere",
         "chalkstorm-atlas 1\npage ../p.atlas.0.png 200 100\npicture s_item.png 0 120 10 60 40 0 0 60 40\n",
         true, true},
        {"page of another size",
         "chalkstorm-atlas 1\npage p.atlas.0.png 300 100\npicture s_item.png 0 120 10 60 40 0 0 60 40\n",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine t;
        t.writeAsset("p.atlas", c.atlas);
        t.renderer().addPicture("p.atlas.0.png", 200, 100);
        t.renderer().addPicture("s_item.png", 60, 40);
        eng::Scene* scene = t.startScene();
        auto* s = scene->addChild(eng::Sprite::fromPicture(t.engine(), "s_item.png"));
        s->setPosition({100, 100});
        EXPECT_EQ(s->contentSize(), (eng::Size{60, 40}));
        t.engine().render();
        t.engine().render();
        EXPECT_EQ(t.renderer().loadsOf("s_item.png"), c.fromOwnFile ? 1 : 0);
        EXPECT_LE(t.renderer().loadsOf("p.atlas.0.png"), 1) << "a page is decoded once, even a bad one";
        EXPECT_EQ(t.renderer().draws().size(), c.drawn ? 1u : 0u);
        bool named = t.engine().assets().missing().count("p.atlas") ||
                     t.engine().assets().missing().count("p.atlas.0.png");
        EXPECT_EQ(named, std::string(c.name) != "intact") << "a damaged description or page is named";
    }
}

}  // namespace

namespace {

TEST(AtlasCover, WhatAnOpaqueFullScreenPictureHidesIsNotDrawn) {
    struct Case {
        const char* name;
        const char* card;  // the picture drawn over the scene
        float rotation;
        int opacity;
        bool behindDrawn;
    };
    const Case cases[] = {
        {"an opaque story card", "s_card.jpg", 0, 255, false},
        {"the card fading", "s_card.jpg", 0, 254, true},
        {"the card turned", "s_card.jpg", 10, 255, true},
        {"a card with see-through pixels", "s_glass.png", 0, 255, true},
        {"a card with a trimmed border", "s_framed.png", 0, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine t;
        t.writeAsset("cover.atlas",
                     "chalkstorm-atlas 1\npage cover.atlas.0.png 1300 1100\n"
                     "picture s_back.png 0 0 0 10 10 0 0 10 10 opaque\n"
                     "picture s_card.jpg 0 0 0 640 1096 0 0 640 1096 opaque\n"
                     "picture s_glass.png 0 650 0 640 1096 0 0 640 1096\n"
                     "picture s_framed.png 0 650 0 600 1000 20 40 640 1096 opaque\n");
        t.renderer().addPicture("cover.atlas.0.png", 1300, 1100);
        eng::Scene* scene = t.startScene();
        auto* back = scene->addChild(eng::Sprite::fromPicture(t.engine(), "s_back.png"));
        // In a corner that the trimmed card's ink leaves open.
        back->setPosition({8, 20});
        auto* card = scene->addChild(eng::Sprite::fromPicture(t.engine(), c.card));
        card->setPosition({320, 548});
        card->setRotation(c.rotation);
        card->setOpacity(c.opacity);
        auto* front = scene->addChild(eng::Sprite::fromPicture(t.engine(), "s_back.png"));
        front->setPosition({200, 200});
        t.engine().render();
        auto draws = t.renderer().drawsOf("cover.atlas.0.png");
        EXPECT_EQ(draws.size(), c.behindDrawn ? 3u : 2u) << "what is in front is always drawn";
        bool hasNodes =
            t.engine().statsLine().find(c.behindDrawn ? "nodes 4" : "nodes 2") != std::string::npos;
        EXPECT_TRUE(hasNodes) << t.engine().statsLine();
    }
}

}  // namespace

namespace {

// A 16 x 8 item whose ink map (cells of 4) marks only its left half: it is hit there, without its page.
TEST(AtlasInk, PicturesAreHitOnWhatTheyDrawWithoutTheirPixels) {
    struct Case {
        const char* name;
        const char* ink;
        bool hitOnTheRight;
    };
    const Case cases[] = {
        {"left half", "ink s_tag.png 4 4 2 0.2.2.2.2\n", false},
        {"runs not adding up", "ink s_tag.png 4 4 2 0.2.2.2\n", true},
        {"wrong grid", "ink s_tag.png 4 5 2 0.2.3.2.3\n", true},
        {"not a number", "ink s_tag.png 4 4 2 0.2.x.2.2\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine t;
        t.writeAsset("tag.atlas", std::string("chalkstorm-atlas 1\npage tag.atlas.0.png 40 20\n"
                                              "picture s_tag.png 0 2 2 16 8 0 0 16 8\n") +
                                      c.ink);
        t.renderer().addPicture("tag.atlas.0.png", 40, 20);
        auto texture = t.engine().assets().picture("s_tag.png");
        ASSERT_TRUE(texture);
        EXPECT_TRUE(texture->drawsAt(2, 4));
        EXPECT_EQ(texture->drawsAt(13, 4), c.hitOnTheRight) << "a map that does not check out is not used";
        EXPECT_EQ(t.renderer().loadsOf("tag.atlas.0.png"), 0);
    }
}

}  // namespace

namespace {

double areaOf(const std::vector<chalk::test::FakeRenderer::Draw>& draws) {
    double area = 0;
    for (const auto& d : draws)
        for (std::size_t i = 0; i + 2 < d.vertices.size(); i += 3) {
            eng::Vec2 a = d.vertices[i].pos, b = d.vertices[i + 1].pos, c = d.vertices[i + 2].pos;
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
    return area;
}

TEST(AtlasCover, WhatAPanelsOpaqueRectangleHidesIsLeftOutOfTheDimmerBehindIt) {
    struct Case {
        const char* name;
        float rotation;
        int opacity;
        bool mirrored;
        const char* cover;     // the panel's cover lines
        double hidden;         // pixels of the dimmer left out
        bool damaged = false;  // the description is named as damaged
    };
    // The panel's cover is 300 x 300; one pixel in on each side is left out of what lies behind it.
    // A rounded panel has up to three: its middle, its full width (20 more pixels across, 118 high)
    // and its full height.
    const char* wide = "cover s_panel.png 0 100 320 120\n";
    const char* tall = "cover s_panel.png 100 0 120 320\n";
    const std::string three = std::string("cover s_panel.png 10 10 300 300\n") + wide + tall;
    const std::string four = three + "cover s_panel.png 0 0 320 320\n";
    const Case cases[] = {
        {"an upright panel", 0, 255, false, "cover s_panel.png 10 10 300 300\n", 298.0 * 298.0},
        {"a mirrored panel", 0, 255, true, "cover s_panel.png 10 10 300 300\n", 298.0 * 298.0},
        {"a turned panel", 15, 255, false, "cover s_panel.png 10 10 300 300\n", 0},
        {"a fading panel", 0, 200, false, "cover s_panel.png 10 10 300 300\n", 0},
        {"a cover beyond the ink", 0, 255, false, "cover s_panel.png 10 10 400 300\n", 0, true},
        {"a rounded panel's three covers", 0, 255, false, three.c_str(), 298.0 * 298.0 + 2 * 20.0 * 118.0},
        {"a fourth cover is damage", 0, 255, false, four.c_str(), 298.0 * 298.0 + 2 * 20.0 * 118.0, true},
        {"a cover before its picture", 0, 255, false, "cover s_lamp.png 0 0 100 100\n", 0, true},
        {"a cover too small to pay", 0, 255, false, "cover s_panel.png 10 10 20 300\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine t;
        t.writeAsset("cover.atlas", std::string("chalkstorm-atlas 1\npage cover.atlas.0.png 1300 1500\n"
                                                "picture s_dim.png 0 0 0 640 1096 0 0 640 1096\n"
                                                "picture s_panel.png 0 650 0 320 320 0 0 320 320\n") +
                                        c.cover);
        t.renderer().addPicture("cover.atlas.0.png", 1300, 1500);
        eng::Scene* scene = t.startScene();
        auto* dim = scene->addChild(eng::Sprite::fromPicture(t.engine(), "s_dim.png"));
        dim->setPosition({320, 548});
        auto* panel = scene->addChild(eng::Sprite::fromPicture(t.engine(), "s_panel.png"));
        panel->setPosition({320, 548});
        panel->setRotation(c.rotation);
        panel->setOpacity(c.opacity);
        panel->setMirrored(c.mirrored);
        t.engine().render();
        auto draws = t.renderer().drawsOf("cover.atlas.0.png");
        ASSERT_FALSE(draws.empty());
        // The panel itself is drawn whole, whatever lies behind it.
        std::vector<chalk::test::FakeRenderer::Draw> dimmer(draws.begin(), draws.end() - 1);
        EXPECT_NEAR(areaOf(dimmer), 640.0 * 1096.0 - c.hidden, 0.5);
        EXPECT_EQ(t.engine().assets().missing().count("cover.atlas"), c.damaged ? 1u : 0u);
    }
}

}  // namespace

namespace {

// A turned or scaled picture cannot be cut around a cover on every renderer, but one lying wholly under
// a later picture's cover is not drawn at all, and its page is not even decoded.
TEST(AtlasCover, APictureWhollyUnderALaterCoverIsLeftOutHoweverTurned) {
    struct Case {
        const char* name;
        eng::Vec2 at;  // the button (100 x 100); the panel fills 160..480 x 388..708 (pixels)
        float rotation;
        float scale;
        bool drawn;
    };
    const Case cases[] = {
        {"upright, inside", {320, 548}, 0, 1, false},      {"turned, inside", {320, 548}, 30, 1, false},
        {"scaled, inside", {320, 548}, 0, 1.7f, false},    {"turned, reaching out", {185, 548}, 30, 1, true},
        {"upright, reaching out", {214, 548}, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine t;
        t.writeAsset("panel.atlas",
                     "chalkstorm-atlas 1\npage panel.atlas.0.png 400 400\n"
                     "picture s_panel.png 0 0 0 320 320 0 0 320 320\ncover s_panel.png 10 10 300 300\n");
        t.writeAsset("button.atlas",
                     "chalkstorm-atlas 1\npage button.atlas.0.png 100 100\n"
                     "picture s_button.png 0 0 0 100 100 0 0 100 100\n");
        t.renderer().addPicture("panel.atlas.0.png", 400, 400);
        t.renderer().addPicture("button.atlas.0.png", 100, 100);
        eng::Scene* scene = t.startScene();
        auto* button = scene->addChild(eng::Sprite::fromPicture(t.engine(), "s_button.png"));
        button->setPosition(c.at);
        button->setRotation(c.rotation);
        button->setScale(c.scale);
        auto* panel = scene->addChild(eng::Sprite::fromPicture(t.engine(), "s_panel.png"));
        panel->setPosition({320, 548});
        t.engine().render();
        EXPECT_EQ(t.renderer().drawsOf("button.atlas.0.png").size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(t.renderer().loadsOf("button.atlas.0.png"), c.drawn ? 1 : 0);
        EXPECT_EQ(t.renderer().drawsOf("panel.atlas.0.png").size(), 1u) << "the panel itself is drawn";
    }
}

}  // namespace

namespace {

// A picture of one source (s_tray.png, its own on "tools") that another source's screen draws among its
// own pictures is packed there too ("borrowed"): each screen draws it from the page it already draws from.
TEST(AtlasCopies, APicturePackedTwiceIsDrawnFromThePageItsScreenDraws) {
    const std::string tools =
        "chalkstorm-atlas 1\npage tools.atlas.0.png 200 100\n"
        "picture s_tray.png 0 0 0 60 40 0 0 60 40\npicture s_tool.png 0 100 0 50 50 0 0 50 50\n";
    const std::string room =
        "chalkstorm-atlas 1\npage room.atlas.0.png 300 200\n"
        "picture s_floor.png 0 0 0 100 100 0 0 100 100\n"
        "picture s_lamp.png 0 110 0 50 50 0 0 50 50\n";
    struct Case {
        const char* name;
        std::string roomCopy;  // the line of the room's copy of s_tray.png
        bool toolsDescribed;   // the tray's own description is there
        int toolsPageWidth;    // 200 is right; another width is a damaged page
        const char* around;    // drawn under and over the tray: s_floor.png / s_lamp.png or s_tool.png
        const char* trayFrom;  // the page the tray is drawn from
        int draws;
        const char* notDecoded;  // a page nothing needed
        bool trayFirst = false;  // the tray is drawn before (under) everything around it
    };
    const std::string copy = "picture s_tray.png 0 200 0 60 40 0 0 60 40 borrowed\n";
    const Case cases[] = {
        {"the room draws its own copy: one draw", copy, true, 200, "room", "room.atlas.0.png", 1,
         "tools.atlas.0.png"},
        {"the tools' screen draws the tools' copy", copy, true, 200, "tools", "tools.atlas.0.png", 1,
         "room.atlas.0.png"},
        {"drawn alone: its own source's copy", copy, true, 200, "", "tools.atlas.0.png", 1,
         "room.atlas.0.png"},
        {"drawn first, under the room's pictures: the room's copy", copy, true, 200, "room",
         "room.atlas.0.png", 1, "tools.atlas.0.png", true},
        {"a copy of another size is not used", "picture s_tray.png 0 200 0 60 30 0 0 60 30 borrowed\n", true,
         200, "room", "tools.atlas.0.png", 3, ""},
        {"without its own description", copy, false, 200, "", "room.atlas.0.png", 1, ""},
        {"its own page damaged", copy, true, 300, "", "room.atlas.0.png", 1, ""},
        {"a flag given twice is damage", "picture s_tray.png 0 200 0 60 40 0 0 60 40 borrowed borrowed\n",
         true, 200, "room", "tools.atlas.0.png", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine t;
        if (c.toolsDescribed) t.writeAsset("tools.atlas", tools);
        t.writeAsset("room.atlas", room + c.roomCopy);
        t.renderer().addPicture("tools.atlas.0.png", c.toolsPageWidth, 100);
        t.renderer().addPicture("room.atlas.0.png", 300, 200);
        eng::Scene* scene = t.startScene();
        auto add = [&](const char* picture) {
            auto* s = scene->addChild(eng::Sprite::fromPicture(t.engine(), picture));
            s->setPosition({320, 548});
        };
        std::string around = c.around;
        if (c.trayFirst) add("s_tray.png");
        if (!around.empty()) add(around == "room" ? "s_floor.png" : "s_tool.png");
        if (!c.trayFirst) add("s_tray.png");
        if (!around.empty()) add(around == "room" ? "s_lamp.png" : "s_tool.png");
        t.engine().render();
        t.engine().render();
        const auto& draws = t.renderer().draws();
        auto tray = std::find_if(draws.begin(), draws.end(), [](const auto& d) {
            // The tray is the 60-pixel-wide rectangle.
            return std::fabs(d.vertices[2].pos.x - d.vertices[0].pos.x - 60) < 0.01f;
        });
        ASSERT_NE(tray, draws.end());
        EXPECT_EQ(tray->picture, c.trayFrom);
        EXPECT_EQ(t.renderer().lastFrameStats().draws, c.draws);
        if (*c.notDecoded) {
            EXPECT_EQ(t.renderer().loadsOf(c.notDecoded), 0);
        }
    }
}

}  // namespace

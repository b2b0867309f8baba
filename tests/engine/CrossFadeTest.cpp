// The cross-fade's kept pictures: what each scene is drawn into, when a picture stands in for its
// scene and when it is made again, what the frame counts, and that the pictures go with the fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::FakeRenderer;
using chalk::test::TestEngine;
using eng::Transition;
using namespace eng::literals;

constexpr double kScreen = 640.0 * 1096.0;

class CrossFade : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto [name, w, h] : {std::tuple{"room.png", 640, 1096},
                                  {"shade.png", 640, 600},
                                  {"toy.png", 80, 80},
                                  {"board.png", 640, 1096},
                                  {"card.png", 400, 400}})
            t.renderer().addPicture(name, w, h);
        // The old scene: a room, a see-through shade over most of it and a toy in front.
        auto old = t.makeScene("Old");
        place(*old, "room.png", {320, 548});
        place(*old, "shade.png", {320, 548});
        toy = place(*old, "toy.png", {100, 100});
        t.director().start(std::move(old));
        t.frames(2);
    }
    eng::Sprite* place(eng::Scene& scene, const std::string& picture, eng::Vec2 at) {
        auto* sprite = scene.addChild(eng::Sprite::fromPicture(t.engine(), picture));
        sprite->setPosition(at);
        return sprite;
    }
    // The note board arrives over one second.
    void arrive() {
        auto board = t.makeScene("Board");
        place(*board, "board.png", {320, 548});
        card = place(*board, "card.png", {320, 548});
        t.director().replace(std::move(board), Transition::crossFade(1_s));
    }
    // The next frame of the game, drawn.
    const std::vector<FakeRenderer::Draw>& frame() {
        t.frames(1);
        t.engine().render();
        return t.renderer().draws();
    }
    static std::vector<std::string> drawn(const std::vector<FakeRenderer::Draw>& draws, bool offscreen) {
        std::vector<std::string> names;
        for (const auto& d : draws)
            if (d.offscreen == offscreen) names.push_back(d.picture);
        return names;
    }
    double fill() { return t.renderer().lastFrameStats().fillPixels / kScreen; }
    std::string nodes() {
        std::string line = t.engine().statsLine();
        return line.substr(line.find("nodes"), line.find(" textures") - line.find("nodes"));
    }

    TestEngine t;
    eng::Sprite* toy = nullptr;
    eng::Sprite* card = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(CrossFade, ScenesThatStandStillAreDrawnOnceIntoTheirPicturesThenOnlyCopiedAndBlended) {
    arrive();
    // The first frame knows nothing yet: the old scene straight onto the screen, the new one into its
    // picture, blended over it.
    const auto& first = frame();
    EXPECT_EQ(drawn(first, false), (Names{"room.png", "shade.png", "toy.png", "offscreen"}));
    EXPECT_EQ(drawn(first, true), (Names{"board.png", "card.png"}));
    const double oldScene = (kScreen + 640 * 600 + 80 * 80) / kScreen,
                 newScene = (kScreen + 400 * 400) / kScreen;
    EXPECT_DOUBLE_EQ(fill(), oldScene + newScene + 1) << "what is drawn into the picture counts";
    const std::uint64_t boardPicture = first.back().texture->serial();
    const std::string nodesDrawn = nodes();

    // The new scene's picture still shows it; the old scene, standing still, gets its own picture.
    const auto& second = frame();
    EXPECT_EQ(drawn(second, true), (Names{"room.png", "shade.png", "toy.png"}));
    EXPECT_EQ(drawn(second, false), (Names{"offscreen", "offscreen"}));
    EXPECT_EQ(second.back().texture->serial(), boardPicture);

    // From then on a frame is one copy and one blend: two screens.
    for (int i = 0; i < 3; ++i) {
        const auto& steady = frame();
        ASSERT_EQ(steady.size(), 2u);
        EXPECT_EQ(steady[0].blend, eng::Blend::Opaque);
        EXPECT_EQ(steady[0].vertices.at(0).color.a, 255);
        EXPECT_EQ(steady[1].blend, eng::Blend::Alpha);
        EXPECT_EQ(steady[1].texture->serial(), boardPicture);
        EXPECT_NEAR(steady[1].vertices.at(0).color.a, 255.0 * (3 + i) / 60, 1) << "the blend still goes on";
        EXPECT_DOUBLE_EQ(fill(), 2.0);
        EXPECT_EQ(nodes(), nodesDrawn) << "the statistics count the nodes the pictures show";
    }
}

TEST_F(CrossFade, WhatMovesInTheOldSceneIsDrawnOverThePictureOfWhatStandsStill) {
    toy->run(eng::moveBy(2_s, {200, 0}));
    arrive();
    frame();
    frame();
    for (int i = 0; i < 3; ++i) {
        float x = toy->position().x;
        const auto& draws = frame();
        EXPECT_EQ(drawn(draws, true), Names{}) << "nothing is drawn into a picture again";
        EXPECT_EQ(drawn(draws, false), (Names{"offscreen", "toy.png", "offscreen"}));
        EXPECT_GT(toy->position().x, x);
        EXPECT_FLOAT_EQ(draws[1].vertices.at(0).pos.x, toy->position().x - 40) << "where it is now";
        EXPECT_NEAR(fill(), 2 + 80.0 * 80 / kScreen, 1e-6);
    }
}

TEST_F(CrossFade, TheNewScenesPictureIsMadeAgainInEveryFrameSomethingInItMoves) {
    arrive();
    card->run(eng::moveBy(0.1_s, {60, 0}));
    // Moving for six frames: its picture is made in each of them, and in the frame it stops at.
    std::vector<bool> remade;
    for (int i = 0; i < 10; ++i) {
        auto draws = drawn(frame(), true);
        remade.push_back(std::find(draws.begin(), draws.end(), "card.png") != draws.end());
    }
    EXPECT_EQ(remade, (std::vector<bool>{true, true, true, true, true, true, false, false, false, false}));
    EXPECT_FLOAT_EQ(card->position().x, 380);
}

TEST_F(CrossFade, ThePicturesGoWhenTheCrossFadeEnds) {
    arrive();
    frame();
    frame();
    EXPECT_EQ(t.renderer().offscreenPictures(), 2);
    t.runFor(1_s);
    EXPECT_FALSE(t.director().inTransition());
    EXPECT_EQ(t.renderer().offscreenPictures(), 0);
    EXPECT_EQ(drawn(frame(), true), Names{});

    // A scene change that cuts a cross-fade short takes its pictures too, and the next cross-fade makes
    // its own.
    auto again = t.makeScene("Again");
    place(*again, "room.png", {320, 548});
    t.director().replace(std::move(again), Transition::crossFade(1_s));
    frame();
    frame();
    EXPECT_EQ(t.renderer().offscreenPictures(), 2);
    arrive();
    EXPECT_EQ(t.renderer().offscreenPictures(), 0);
    EXPECT_EQ(drawn(frame(), true), (Names{"board.png", "card.png"}));
}

}  // namespace

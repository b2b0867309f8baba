// Which thing a touch lands on: the one drawn on top where pictures overlap, only what a picture
// really draws, nothing under a popup that opens while the finger is down, and the same point of the
// design whatever shape the desktop window has.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/DrawOrder.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/Assets.h"
#include "support/FakeTexture.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::TestEngine;
using eng::ImageButton;
using eng::Vec2;

// A 100 x 100 picture that draws a disc touching its edges, in cells of 4 pixels.
eng::InkMap disc() {
    eng::InkMap ink;
    ink.cell = 4;
    ink.columns = ink.rows = 25;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 25; ++c) {
            float dx = (static_cast<float>(c) + 0.5f) * 4 - 50, dy = (static_cast<float>(r) + 0.5f) * 4 - 50;
            ink.cells.push_back(dx * dx + dy * dy <= 50.f * 50.f ? 1 : 0);
        }
    return ink;
}

class TouchTargets : public ::testing::Test {
public:
    TouchTargets() {
        t.renderer().addPicture("round.png", 100, 100);
        t.renderer().addPicture("square.png", 100, 100);
        t.engine().assets().picture("round.png")->setInk(disc());
        scene = t.startScene();
    }
    eng::Menu* menu(int z = 0) { return scene->addChild(t.make<eng::Menu>(), z); }
    ImageButton* button(eng::Menu* m, const std::string& picture, Vec2 at, const std::string& name,
                        int z = 0) {
        return m->addButton(
            picture, picture, at, [this, name](ImageButton*) { pressed.push_back(name); }, z);
    }

    TestEngine t;
    eng::Scene* scene;
    std::vector<std::string> pressed;
};

TEST(InkMap, APictureDrawsWhereItsCellsAreInkedAndNowhereOutsideItsStoredPart) {
    chalk::test::FakeTexture texture({100, 100, 10, 20, 80, 60, 0}, "p.png");
    EXPECT_TRUE(texture.drawsAt(50, 50)) << "without an ink map the stored part counts";
    EXPECT_FALSE(texture.drawsAt(5, 50));
    EXPECT_FALSE(texture.drawsAt(50, 85));
    eng::InkMap ink;
    ink.cell = 10;
    ink.columns = 8;
    ink.rows = 6;
    ink.cells.assign(48, 0);
    ink.cells[2 * 8 + 3] = 1;  // picture pixels x 40..49, y 40..49
    texture.setInk(ink);
    struct Case {
        float x, y;
        bool draws;
    };
    for (Case c : {Case{45, 45, true}, Case{40, 40, true}, Case{49.9f, 49.9f, true}, Case{50, 45, false},
                   Case{45, 39, false}, Case{15, 25, false}}) {
        EXPECT_EQ(texture.drawsAt(c.x, c.y), c.draws) << c.x << ", " << c.y;
    }
}

TEST_F(TouchTargets, ARoundButtonTurnedAnyWayIsHitOnlyOnItsDisc) {
    eng::Menu* m = menu();
    ImageButton* below = button(m, "square.png", {320, 400}, "below");
    ImageButton* round = button(m, "round.png", {320, 500}, "round");
    (void)below;
    for (float angle : {0.f, 30.f, 45.f, -45.f}) {
        round->setRotation(angle);
        pressed.clear();
        // 45 points below the centre lies on the disc; 60 points down and 10 to the side is the
        // square's corner turned over the button below, which draws there.
        t.tap({320, 455});
        t.tap({330, 440});
        EXPECT_EQ(pressed, (std::vector<std::string>{"round", "below"})) << angle << " degrees";
    }
}

struct Overlap {
    int zFirst, zSecond;
    const char* winner;
};

class OverlappingButtons : public TouchTargets, public ::testing::WithParamInterface<Overlap> {};

TEST_P(OverlappingButtons, TheButtonDrawnOnTopWins) {
    const Overlap& o = GetParam();
    // Two menus, and two buttons inside one menu, overlapping by half.
    eng::Menu* first = menu(o.zFirst);
    eng::Menu* second = menu(o.zSecond);
    button(first, "square.png", {300, 300}, "first");
    button(second, "square.png", {350, 300}, "second");
    eng::Menu* shared = menu(20);
    button(shared, "square.png", {300, 700}, "first", o.zFirst);
    button(shared, "square.png", {350, 700}, "second", o.zSecond);
    t.tap({325, 300});
    t.tap({325, 700});
    EXPECT_EQ(pressed, (std::vector<std::string>{o.winner, o.winner}));
}

INSTANTIATE_TEST_SUITE_P(ZOrders, OverlappingButtons,
                         ::testing::Values(Overlap{0, 0, "second"}, Overlap{1, 0, "first"},
                                           Overlap{0, 1, "second"}, Overlap{-2, -1, "second"}));

TEST_F(TouchTargets, FrontToBackPutsWhatIsDrawnOnTopFirstAndHiddenNodesLast) {
    std::vector<eng::Node*> nodes;
    for (int z : {3, 0, 7, 0}) nodes.push_back(scene->addChild(t.make(), z));
    eng::Node* hidden = scene->addChild(t.make(), 9);
    hidden->setVisible(false);
    nodes.insert(nodes.begin() + 1, hidden);
    nodes.push_back(nullptr);
    // nodes: z3, hidden z9, z0 (older), z7, z0 (newer), null
    EXPECT_EQ(eng::frontToBack(nodes), (std::vector<std::size_t>{3, 0, 4, 2, 1, 5}));
}

TEST_F(TouchTargets, AModalPopupOpeningUnderAHeldFingerReleasesTheButtonWithoutPressingIt) {
    eng::Menu* m = menu();
    ImageButton* play = button(m, "square.png", {250, 548}, "play");
    eng::Sprite* popup = scene->addChild(eng::Sprite::fromPicture(t.engine(), "square.png"), 50);
    popup->setPosition({320, 900});
    popup->setVisible(false);
    popup->setModal(true);
    t.down({250, 548});
    ASSERT_TRUE(play->pressed());
    popup->setVisible(true);
    EXPECT_FALSE(play->pressed());
    t.up({250, 548});
    EXPECT_TRUE(pressed.empty());
    // Once the popup is there, the button works again for a new touch; an ordinary node shown
    // while a finger is down takes nothing away.
    popup->setVisible(false);
    eng::Sprite* plain = scene->addChild(eng::Sprite::fromPicture(t.engine(), "square.png"), 50);
    plain->setVisible(false);
    t.down({250, 548});
    plain->setVisible(true);
    t.up({250, 548});
    EXPECT_EQ(pressed, (std::vector<std::string>{"play"}));
}

TEST_F(TouchTargets, AModalPopupInAPausedSceneBelowLeavesTheTouchOnTopAlone) {
    eng::Sprite* popup = scene->addChild(eng::Sprite::fromPicture(t.engine(), "square.png"), 50);
    popup->setVisible(false);
    popup->setModal(true);
    auto owned = t.makeScene("Scene_Top");
    eng::Scene* top = owned.get();
    t.director().push(std::move(owned));
    t.frames(1);
    eng::Menu* m = top->addChild(t.make<eng::Menu>());
    button(m, "square.png", {250, 548}, "on top");
    t.down({250, 548});
    popup->setVisible(true);
    t.up({250, 548});
    EXPECT_EQ(pressed, (std::vector<std::string>{"on top"}));
}

struct Window {
    int width, height;
    Vec2 designOrigin, designTopRight;  // where the design area's corners land, in output pixels
};

class Letterbox : public TouchTargets, public ::testing::WithParamInterface<Window> {};

TEST_P(Letterbox, TheDesignKeepsItsAspectCentredAndTouchesMapThroughTheBars) {
    const Window& w = GetParam();
    t.director().setLetterbox(true);
    t.renderer().setOutputSize(w.width, w.height);
    t.director().setOutputSize(w.width, w.height);
    eng::Affine toPixels = t.director().designToPixels();
    Vec2 origin = toPixels.apply({0, 0}), topRight = toPixels.apply({640, 1096});
    EXPECT_NEAR(origin.x, w.designOrigin.x, 0.05);
    EXPECT_NEAR(origin.y, w.designOrigin.y, 0.05);
    EXPECT_NEAR(topRight.x, w.designTopRight.x, 0.05);
    EXPECT_NEAR(topRight.y, w.designTopRight.y, 0.05);
    // Equal scale on both axes: the design is never stretched.
    EXPECT_NEAR((topRight.x - origin.x) / 640, (origin.y - topRight.y) / 1096, 1e-4);
    // The centre of the window is the centre of the design, and a button there is pressed there.
    Vec2 centre = t.director().pixelToDesign({w.width / 2.f, w.height / 2.f});
    EXPECT_NEAR(centre.x, 320, 0.05);
    EXPECT_NEAR(centre.y, 548, 0.05);
    eng::Menu* m = menu();
    button(m, "square.png", {320, 548}, "middle");
    button(m, "square.png", {590, 1046}, "corner");
    eng::PlatformEvent e;
    for (Vec2 pixel : {Vec2{w.width / 2.f, w.height / 2.f}, toPixels.apply({600, 1056})}) {
        e.pixel = pixel;
        e.kind = eng::PlatformEvent::Kind::PointerDown;
        t.engine().handle(e);
        e.kind = eng::PlatformEvent::Kind::PointerUp;
        t.engine().handle(e);
    }
    EXPECT_EQ(pressed, (std::vector<std::string>{"middle", "corner"}));

    // The bars are black, cover the rest of the output exactly and nothing beyond it.
    t.engine().render();
    double bars = 0;
    for (const auto& d : t.renderer().draws()) {
        if (!d.picture.empty() || d.vertices.empty() || d.vertices[0].color.a != 255) continue;
        for (std::size_t i = 0; i + 2 < d.vertices.size(); i += 3) {
            const Vec2 a = d.vertices[i].pos, b = d.vertices[i + 1].pos, c = d.vertices[i + 2].pos;
            bars += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
        }
        for (const auto& v : d.vertices) {
            EXPECT_GE(v.pos.x, -0.01f);
            EXPECT_LE(v.pos.x, static_cast<float>(w.width) + 0.01f);
            EXPECT_GE(v.pos.y, -0.01f);
            EXPECT_LE(v.pos.y, static_cast<float>(w.height) + 0.01f);
        }
    }
    const double inside = (topRight.x - origin.x) * (origin.y - topRight.y);
    EXPECT_NEAR(bars, static_cast<double>(w.width) * w.height - inside, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    WindowShapes, Letterbox,
    ::testing::Values(Window{640, 1096, {0, 1096}, {640, 0}},               // the design size
                      Window{1280, 800, {406.4234f, 800}, {873.5766f, 0}},  // a wide window: side bars
                      Window{320, 1096, {0, 822}, {320, 274}},       // a narrow one: bars above and below
                      Window{1920, 1096, {640, 1096}, {1280, 0}}));  // full height, twice as wide

TEST_F(TouchTargets, WithoutLetterboxTheDesignFillsTheOutputExactly) {
    t.renderer().setOutputSize(1280, 800);
    t.director().setOutputSize(1280, 800);
    eng::Affine toPixels = t.director().designToPixels();
    Vec2 topRight = toPixels.apply({640, 1096});
    EXPECT_NEAR(topRight.x, 1280, 1e-3);
    EXPECT_NEAR(topRight.y, 0, 1e-3);
}

}  // namespace

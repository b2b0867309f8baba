// Image buttons in a menu: pressed picture while the finger is on them, activation when it is lifted
// over the button it went down on, and no reaction from buttons the player cannot see or use.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::TestEngine;
using eng::ImageButton;
using eng::Vec2;

// Two 100 x 60 buttons side by side and a listener behind the menu that hears what the menu lets through.
class MenuTest : public ::testing::Test {
public:
    // The pictures are registered before the buttons are made from them, since a button whose
    // picture is missing cannot be pressed. The pressed pictures are slightly smaller on purpose,
    // so that their centring can be checked.
    MenuTest() {
        t.renderer().addPicture("a.png", 100, 60);
        t.renderer().addPicture("a_p.png", 96, 58);
        t.renderer().addPicture("b.png", 100, 60);
        t.renderer().addPicture("b_p.png", 96, 58);
        t.renderer().addPicture("popup.png", 400, 300);
        scene = t.startScene();
        // At z -10 this node is asked only after the menu has declined, so behindHeard counts the
        // touches the menu let through.
        behind = scene->addChild(t.make(), -10);
        eng::TouchListener l;
        l.began = [this](const eng::Touch&) {
            ++behindHeard;
            return true;
        };
        behind->setTouchListener(std::move(l));
        popup = scene->addChild(eng::Sprite::fromPicture(t.engine(), "popup.png"));
        // The popup is placed by its centre. Button a at (100, 150) of its 400 x 300 picture is
        // therefore at (220, 548) in the design and b at (420, 548).
        popup->setPosition({320, 548});
        menu = popup->addChild(t.make<eng::Menu>());
        a = menu->addButton("a.png", "a_p.png", {100, 150}, [this](ImageButton*) { pressed.push_back("a"); });
        b = menu->addButton("b.png", "b_p.png", {300, 150}, [this](ImageButton*) { pressed.push_back("b"); });
    }
    // The button's centre in design points.
    Vec2 at(ImageButton* button) { return button->parent()->nodeToWorld().apply(button->position()); }
    // Renders a frame and looks for the button's pictures in it. "a.png" loses its last four
    // characters and becomes "a_p.png", so picture names must follow that pattern. The whole frame
    // is searched, so two visible buttons sharing a picture could not be told apart. An empty
    // result means neither picture was drawn.
    std::string pictureDrawnFor(ImageButton* button) {
        t.engine().render();
        std::string name = button->normalPicture();
        std::string pressedName = name.substr(0, name.size() - 4) + "_p.png";
        if (!t.renderer().drawsOf(pressedName).empty()) return pressedName;
        if (!t.renderer().drawsOf(name).empty()) return name;
        return "";
    }

    // These members are public because the cases of UnreachableButton change them from lambdas
    // outside the class.
    TestEngine t;
    eng::Scene* scene;
    eng::Node* behind;
    eng::Sprite* popup;
    eng::Menu* menu;
    ImageButton *a, *b;
    std::vector<std::string> pressed;
    int behindHeard = 0;
};

TEST_F(MenuTest, ShowsThePressedPictureWhileTheFingerIsOnTheButton) {
    EXPECT_EQ(pictureDrawnFor(a), "a.png");
    t.down(at(a));
    EXPECT_TRUE(a->pressed());
    EXPECT_EQ(pictureDrawnFor(a), "a_p.png");
    EXPECT_FALSE(b->pressed());
    // The smaller pressed picture is centred on the button.
    auto draw = t.renderer().drawsOf("a_p.png").at(0);
    float cx = 0, cy = 0;
    // The picture is drawn as two triangles, six vertices in all. The two corners on the shared
    // diagonal count twice, but they lie opposite each other, so the mean is still the centre.
    for (const auto& v : draw.vertices) cx += v.pos.x / 6, cy += v.pos.y / 6;
    // Vertices are in output pixels, so the button's centre has to be converted before comparing.
    Vec2 centre = t.director().designToPixels().apply(at(a));
    EXPECT_NEAR(cx, centre.x, 1e-3);
    EXPECT_NEAR(cy, centre.y, 1e-3);

    // Well beyond the button's half size of 50 x 30. The (10, 5) of the next move is within it,
    // and the touch still belongs to the button, so it looks pressed again.
    t.move(at(a) + Vec2{200, 200});
    EXPECT_FALSE(a->pressed()) << "off the button";
    t.move(at(a) + Vec2{10, 5});
    EXPECT_TRUE(a->pressed()) << "back on it";
    t.up(at(a));
    EXPECT_FALSE(a->pressed());
    EXPECT_EQ(pictureDrawnFor(a), "a.png");
}

struct Gesture {
    const char* name;
    std::vector<std::pair<char, char>> steps;  // ('d'own / 'm'ove / 'u'p, at 'a' / 'b' / 'o'utside)
    std::vector<std::string> activated;
};

void PrintTo(const Gesture& c, std::ostream* os) {
    *os << c.name;
}

class MenuGesture : public MenuTest, public ::testing::WithParamInterface<Gesture> {};

TEST_P(MenuGesture, ActivatesOnlyWhenLiftedOverTheButtonItWentDownOn) {
    for (auto [what, where] : GetParam().steps) {
        // Any letter but 'a' and 'b' means (600, 1000), which is off both buttons and off the
        // popup.
        Vec2 p = where == 'a' ? at(a) : where == 'b' ? at(b) : Vec2{600, 1000};
        if (what == 'd') t.down(p);
        if (what == 'm') t.move(p);
        if (what == 'u') t.up(p);
        t.frames(1);
    }
    EXPECT_EQ(pressed, GetParam().activated);
    // However the gesture went, no button may stay pressed after the lift.
    EXPECT_FALSE(a->pressed());
    EXPECT_FALSE(b->pressed());
}

// In slideInFromOutside the down hits no button, so the menu does not claim the touch and never
// hears the finger arrive on a. The names become part of the test names and must be unique, made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuGesture,
    ::testing::Values(Gesture{"tap", {{'d', 'a'}, {'u', 'a'}}, {"a"}},
                      Gesture{"slideOffAndBack", {{'d', 'a'}, {'m', 'o'}, {'m', 'a'}, {'u', 'a'}}, {"a"}},
                      Gesture{"slideOff", {{'d', 'a'}, {'m', 'o'}, {'u', 'o'}}, {}},
                      Gesture{"slideOntoTheOther", {{'d', 'a'}, {'m', 'b'}, {'u', 'b'}}, {}},
                      Gesture{"slideInFromOutside", {{'d', 'o'}, {'m', 'a'}, {'u', 'a'}}, {}},
                      Gesture{"twoTaps", {{'d', 'b'}, {'u', 'b'}, {'d', 'a'}, {'u', 'a'}}, {"b", "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, TheOtherButtonDoesNotLookPressedWhileTheFingerCrossesIt) {
    // The touch belongs to a for as long as the finger is down, so b does not light up under it,
    // and a goes dark because the finger has left it.
    t.down(at(a));
    t.move(at(b));
    EXPECT_FALSE(b->pressed());
    EXPECT_FALSE(a->pressed());
}

struct Unreachable {
    const char* name;
    std::function<void(MenuTest&)> setUp;
};

void PrintTo(const Unreachable& c, std::ostream* os) {
    *os << c.name;
}

class UnreachableButton : public MenuTest, public ::testing::WithParamInterface<Unreachable> {};

TEST_P(UnreachableButton, DoesNotReactAndLetsTheTouchThrough) {
    GetParam().setUp(*this);
    // Worked out after the set-up, because some cases move button a or put another one in its
    // place.
    Vec2 p = at(a);
    t.tap(p);
    EXPECT_TRUE(pressed.empty());
    EXPECT_FALSE(a->pressed());
    EXPECT_EQ(behindHeard, 1) << "the menu must not claim a touch no button takes";
}

INSTANTIATE_TEST_SUITE_P(
    Menu, UnreachableButton,
    ::testing::Values(Unreachable{"hidden", [](MenuTest& m) { m.a->setVisible(false); }},
                      Unreachable{"disabled", [](MenuTest& m) { m.a->setEnabled(false); }},
                      Unreachable{"scaledToZero", [](MenuTest& m) { m.a->setScale(0); }},
                      Unreachable{"popupScaledToZero", [](MenuTest& m) { m.popup->setScale(0); }},
                      Unreachable{"popupScaledToZeroOverAButtonAtItsCorner",
                                  [](MenuTest& m) {
                                      // A popup of scale 0 has no inverse transform. A conversion
                                      // that fell back to the local point (0, 0) would hit a
                                      // button placed just there, which the case before this one
                                      // would not show.
                                      m.a->setPosition({0, 0});
                                      m.popup->setScale(0);
                                  }},
                      Unreachable{"menuHidden", [](MenuTest& m) { m.menu->setVisible(false); }},
                      Unreachable{"popupHidden", [](MenuTest& m) { m.popup->setVisible(false); }},
                      Unreachable{"missingPicture",
                                  [](MenuTest& m) {
                                      // The new button takes the same place, so the good one is
                                      // hidden to keep it from catching the tap. Replacing m.a
                                      // makes the test look at the new button.
                                      m.a->setVisible(false);
                                      m.a =
                                          m.menu->addButton("nothing.png", "nothing_p.png", {100, 150},
                                                            [&m](ImageButton*) { m.pressed.push_back("x"); });
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, AButtonDisabledWhileTheFingerIsDownDoesNotActivate) {
    t.down(at(a));
    // Being enabled when the finger went down is not enough; the button must still be enabled at
    // the lift.
    a->setEnabled(false);
    t.up(at(a));
    EXPECT_TRUE(pressed.empty());
}

TEST_F(MenuTest, AButtonHeldWhenTheAppGoesToTheBackgroundIsReleasedWithoutActivating) {
    t.down(at(a));
    EXPECT_TRUE(a->pressed());
    t.engine().enterBackground();
    // The finger was last seen on the button, so handling this as an ordinary end would activate
    // it. The menu has to tell a cancelled touch from a lifted one.
    EXPECT_FALSE(a->pressed());
    t.engine().enterForeground();
    t.up(at(a));
    EXPECT_TRUE(pressed.empty());
}

TEST_F(MenuTest, AButtonRemovedWhileTheFingerIsDownIsForgotten) {
    t.down(at(a));
    a->detach();
    // The button is gone by now, so the menu must not reach for it. Lifting over b must not
    // activate b either, as the touch did not begin there.
    t.frames(2);  // destroyed meanwhile
    t.move(at(b));
    t.up(at(b));
    EXPECT_TRUE(pressed.empty());
}

// Turned by 90 degrees, a's 100 x 60 box reaches 30 to each side and 50 up and down. (25, 45) is
// inside and (45, 25) is not. Button b at scale 2 reaches 100 up and down, so the offset of 80
// hits only because of the scale.
TEST_F(MenuTest, HitsFollowTheButtonsPlaceUnderRotationAndScale) {
    popup->setRotation(90);
    b->setScale(2);
    // Turned a quarter clockwise, the popup puts button a (100 left of its centre) 100 above its centre.
    Vec2 pa = at(a);
    EXPECT_NEAR(pa.x, 320, 1e-3);
    EXPECT_NEAR(pa.y, 548 + 100, 1e-3);
    t.tap(pa + Vec2{25, 45});    // inside the 60 x 100 turned box
    t.tap(pa + Vec2{45, 25});    // outside it, though inside the box as it was before the turn
    t.tap(at(b) + Vec2{0, 80});  // inside the doubled box only
    EXPECT_EQ(pressed, (std::vector<std::string>{"a", "b"}));
}

TEST_F(MenuTest, ACallbackMayRemoveTheWholeMenu) {
    bool called = false;
    // Lies exactly over a and was added later, so it is the one in front that gets the tap. That
    // is why pressed stays empty.
    menu->addButton("a.png", "a_p.png", {100, 150}, [&](ImageButton*) {
        called = true;
        // The menu and the button are still handling the touch while this runs. Detaching leaves
        // them alive until the frame ends, and the frame run after the tap lets the destruction
        // happen.
        popup->detach();
    });
    t.tap(at(a));
    t.frames(1);
    EXPECT_TRUE(called);
    EXPECT_TRUE(pressed.empty());
}

}  // namespace

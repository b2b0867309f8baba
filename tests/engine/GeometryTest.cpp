// Boxes and coordinate conversions of nodes: design points, origin bottom-left, y up, clockwise
// degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/Assets.h"
#include "support/TestEngine.h"

namespace {

using chalk::test::TestEngine;
using eng::Rect;
using eng::Vec2;

// Compares the lower left corner and the size with a small tolerance, because turned boxes go
// through sines and cosines in float.
void expectRectNear(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.minX(), want.minX(), 1e-3) << what;
    EXPECT_NEAR(got.minY(), want.minY(), 1e-3) << what;
    EXPECT_NEAR(got.size.width, want.size.width, 1e-3) << what;
    EXPECT_NEAR(got.size.height, want.size.height, 1e-3) << what;
}

struct BoxCase {
    const char* name;
    Vec2 anchor;
    float scaleX, scaleY, rotation;
    Rect box;  // of a 100 x 50 node at (200, 300)
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class BoundingBox : public ::testing::TestWithParam<BoxCase> {};

// Checks the box first on a node without a parent, then on the same node under a moved and scaled
// parent. Both must match, since the box is given in the parent's own coordinates.
TEST_P(BoundingBox, IsTheAxisAlignedBoxOfTheTransformedContentInParentCoordinates) {
    const BoxCase& c = GetParam();
    TestEngine t;
    auto n = t.make();
    n->setContentSize({100, 50});
    n->setPosition({200, 300});
    n->setAnchor(c.anchor);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    expectRectNear(n->boundingBox(), c.box, c.name);
    // A parent's own placement does not enter a box that is in parent coordinates.
    auto parent = t.make();
    parent->setPosition({1000, 1000});
    parent->setScale(3);
    // Ownership moves to the parent and `n` is empty afterwards, so the node is reached through
    // the returned pointer.
    eng::Node* child = parent->addChild(std::move(n));
    expectRectNear(child->boundingBox(), c.box, c.name);
}

const float kDiagonal = 150 / std::sqrt(2.f);  // (100 + 50) / sqrt(2): the box of a 45° turn

// The anchor is the point that sits at (200, 300) and that scaling and turning leave in place. For
// quarterTurnScaled the node grows to 200 x 50 and turns clockwise about its lower left corner, so
// it hangs 200 down from there: the box starts at (200, 100) and measures 50 x 200. Mirroring must
// still give a positive width.
INSTANTIATE_TEST_SUITE_P(
    Geometry, BoundingBox,
    ::testing::Values(
        BoxCase{"plain", {0.5f, 0.5f}, 1, 1, 0, {{150, 275}, {100, 50}}},
        BoxCase{"scaledPerAxis", {0.5f, 0.5f}, 2, 0.5f, 0, {{100, 287.5f}, {200, 25}}},
        BoxCase{"mirrored", {0.5f, 0.5f}, -1, 1, 0, {{150, 275}, {100, 50}}},
        BoxCase{"quarterTurn", {0.5f, 0.5f}, 1, 1, 90, {{175, 250}, {50, 100}}},
        BoxCase{"eighthTurn",
                {0.5f, 0.5f},
                1,
                1,
                45,
                {{200 - kDiagonal / 2, 300 - kDiagonal / 2}, {kDiagonal, kDiagonal}}},
        BoxCase{"anchorBottomLeft", {0, 0}, 1, 1, 0, {{200, 300}, {100, 50}}},
        BoxCase{"anchorTopRight", {1, 1}, 1, 1, 0, {{100, 250}, {100, 50}}},
        // Clockwise about the bottom-left corner: the node now hangs below and to the right of it.
        BoxCase{"quarterTurnAboutBottomLeft", {0, 0}, 1, 1, 90, {{200, 200}, {50, 100}}},
        BoxCase{"quarterTurnScaled", {0, 0}, 2, 1, 90, {{200, 100}, {50, 200}}},
        BoxCase{"halfTurnAboutBottomLeft", {0, 0}, 1, 1, 180, {{100, 250}, {100, 50}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing picture gives a sprite of size zero, which the scale of 4 cannot enlarge. Its empty
// box contains no point, not even its own origin, although the edges of a box with a size count as
// inside.
TEST(BoundingBox, OfAMissingPictureIsEmptyAndContainsNothing) {
    TestEngine t;
    auto sprite = eng::Sprite::fromPicture(t.engine(), "no_such_picture.png");
    sprite->setPosition({320, 548});
    sprite->setScale(4);
    EXPECT_FALSE(sprite->hasPicture());
    EXPECT_EQ(sprite->contentSize(), (eng::Size{0, 0}));
    Rect box = sprite->boundingBox();
    EXPECT_TRUE(box.empty());
    EXPECT_FALSE(box.contains({320, 548}));
    EXPECT_FALSE(box.contains(box.origin));
    EXPECT_FALSE(box.intersects({{0, 0}, {640, 1096}}));
    EXPECT_TRUE(t.engine().assets().missing().count("no_such_picture.png"));
}

// The box reaches from (10, 20) to (10 + 30, 20 + 40) = (40, 60), and both of these corners belong
// to it.
TEST(BoundingBox, EdgesCountAsInside) {
    Rect r{{10, 20}, {30, 40}};
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_TRUE(r.contains({40, 60}));
    EXPECT_FALSE(r.contains({40.01f, 60}));
}

// A child's position counts from its parent's lower left content corner, not from the parent's
// anchor. With both pictures centred at (320, 548), points in the layer therefore equal world
// points; counted from the anchor, the layer would be half a screen off.
TEST(NodeToWorld, AChildAtTheCentreOfAFullScreenPictureLiesExactlyOverIt) {
    TestEngine t;
    t.renderer().addPicture("bg.png", 640, 1096);
    t.renderer().addPicture("layer.png", 640, 1096);
    eng::Scene* scene = t.startScene();
    auto* bg = scene->addChild(eng::Sprite::fromPicture(t.engine(), "bg.png"));
    bg->setPosition({320, 548});
    auto* layer = bg->addChild(eng::Sprite::fromPicture(t.engine(), "layer.png"));
    layer->setPosition({320, 548});
    // The child's (0, 0) is the parent's bottom-left content corner.
    for (Vec2 p : {Vec2{0, 0}, Vec2{640, 1096}, Vec2{320, 548}, Vec2{17, 1000}}) {
        Vec2 world = layer->nodeToWorld().apply(p);
        EXPECT_FLOAT_EQ(world.x, p.x);
        EXPECT_FLOAT_EQ(world.y, p.y);
    }
    t.engine().render();
    auto under = t.renderer().drawsOf("bg.png").at(0).vertices;
    auto over = t.renderer().drawsOf("layer.png").at(0).vertices;
    for (std::size_t i = 0; i < under.size(); ++i) EXPECT_EQ(under[i].pos, over[i].pos);
}

// The chain combines turns, uneven scaling, an off-centre anchor and a mirrored leaf, so an
// inverse that applies the steps in the wrong order cannot pass by luck. The tolerance is wider
// here because each point goes through several float transforms and back.
TEST(NodeToWorld, WorldToNodeIsItsInverseThroughTurnedAndScaledParents) {
    TestEngine t;
    auto root = t.make();
    root->setPosition({100, 200});
    root->setRotation(30);
    root->setScale(2, 0.5f);
    root->setContentSize({50, 70});
    eng::Node* mid = root->addChild(t.make());
    mid->setPosition({-20, 15});
    mid->setRotation(-75);
    mid->setAnchor({0.2f, 0.9f});
    mid->setContentSize({300, 10});
    eng::Node* leaf = mid->addChild(t.make());
    leaf->setPosition({5, 6});
    leaf->setScale(-1.5f);
    for (Vec2 p : {Vec2{0, 0}, Vec2{12.5f, -40}, Vec2{640, 1096}}) {
        Vec2 back = leaf->worldToNode(leaf->nodeToWorld().apply(p));
        EXPECT_NEAR(back.x, p.x, 1e-2);
        EXPECT_NEAR(back.y, p.y, 1e-2);
    }
    // And the composition is parent first: the leaf's origin in world is the root's transform of
    // mid's transform of the leaf's.
    Vec2 viaParents =
        root->nodeToParent().apply(mid->nodeToParent().apply(leaf->nodeToParent().apply({0, 0})));
    Vec2 direct = leaf->nodeToWorld().apply({0, 0});
    EXPECT_NEAR(viaParents.x, direct.x, 1e-3);
    EXPECT_NEAR(viaParents.y, direct.y, 1e-3);
}

// With y pointing up, a clockwise quarter turn takes the x axis to the negative y axis, so (10, 0)
// lands on (0, -10). A counter-clockwise turn would give (0, 10).
TEST(NodeToWorld, RotationIsClockwiseInAYUpWorld) {
    TestEngine t;
    auto n = t.make();
    n->setAnchor({0, 0});
    n->setRotation(90);
    Vec2 right = n->nodeToWorld().apply({10, 0});
    EXPECT_NEAR(right.x, 0, 1e-4);
    EXPECT_NEAR(right.y, -10, 1e-4);
}

// Opacities multiply down the tree: 128 * 128 / 255 is about 64 for the child, while the parent
// keeps its own 128. Hiding the parent alone must remove both draws.
TEST(DrawOrder, VisibilityAndOpacityCascadeToChildren) {
    TestEngine t;
    t.renderer().addPicture("p.png", 10, 10);
    t.renderer().addPicture("c.png", 10, 10);
    eng::Scene* scene = t.startScene();
    auto* parent = scene->addChild(eng::Sprite::fromPicture(t.engine(), "p.png"));
    auto* child = parent->addChild(eng::Sprite::fromPicture(t.engine(), "c.png"));
    parent->setPosition({100, 100});  // on screen, child too (what lies off screen is not drawn)
    child->setPosition({5, 5});
    parent->setOpacity(128);
    child->setOpacity(128);
    t.engine().render();
    EXPECT_EQ(t.renderer().drawsOf("p.png").at(0).vertices[0].color.a, 128);
    EXPECT_EQ(t.renderer().drawsOf("c.png").at(0).vertices[0].color.a, 64);
    parent->setVisible(false);
    t.engine().render();
    EXPECT_TRUE(t.renderer().draws().empty());
}

}  // namespace

// Dirt landing one piece after another: each step lands the next piece, once, and steps beyond the
// last piece do nothing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/nodes/Sprite.h"
#include "game/common/GameLayer.h"
#include "game/scenes/levels/pieces/DirtArrival.h"
#include "tests/game/support/GameHarness.h"

namespace {

class Bare : public GameLayer {
public:
    using GameLayer::GameLayer;
    bool init() override { return true; }
};

TEST(DirtArrival, EachStepLandsTheNextPieceOnceAndStepsPastTheLastDoNothing) {
    harness::TempFolder folder;
    qa::Session s(harness::options(folder.path(), "Scene_Home"));
    s.frames(1);
    s.engine().director().replaceAll(makeScreen<Bare>(s.engine(), "Bare"), eng::Transition::none());
    s.frames(1);
    Bare* layer = harness::topLayer<Bare>(s);
    ASSERT_NE(layer, nullptr);
    std::vector<eng::Node*> pieces;
    for (float x : {100.f, 200.f, 300.f}) {
        eng::Sprite* piece = layer->addSprite("soc_dirt_1.png", {x, 500}, 1);
        piece->setScale(7.f);
        piece->setOpacity(0);
        pieces.push_back(piece);
    }
    int landed = 0;
    auto step = moves::dirtArrival(pieces, [&landed] { ++landed; });
    layer->run(seq(step(), eng::wait(0.3_s), step()));
    s.wait(0.45);
    // The first has touched down; the second is still on its way; the third waits.
    EXPECT_EQ(landed, 1);
    EXPECT_FLOAT_EQ(pieces[2]->scaleX(), 7.f);
    EXPECT_EQ(pieces[2]->opacity(), 0);
    layer->run(seq(step(), step(), step()));  // the third, then two steps past the last
    s.wait(1.5);
    EXPECT_EQ(landed, 3);
    for (eng::Node* piece : pieces) {
        EXPECT_FLOAT_EQ(piece->scaleX(), 1.f);
        EXPECT_EQ(piece->opacity(), 255);
    }
}

}  // namespace

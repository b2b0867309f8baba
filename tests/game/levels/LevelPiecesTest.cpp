// The named moves and pieces the levels share: each checked on a bare layer at the moments its
// timeline gives.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "game/common/GameLayer.h"
#include "game/scenes/levels/pieces/LevelMoves.h"
#include "game/scenes/levels/pieces/RubbedStains.h"
#include "tests/game/support/GameHarness.h"

namespace {

class Bare : public GameLayer {
public:
    using GameLayer::GameLayer;
    // Leaves out the base class's own init, so the layer holds just the nodes a test puts on it.
    bool init() override { return true; }
};

// The order of the members matters: the session's options take the folder's path, so the folder is
// made first and destroyed last.
struct Stage {
    harness::TempFolder folder;
    qa::Session s{harness::options(folder.path(), "Scene_Home")};
    Bare* layer = nullptr;

    Stage() {
        s.frames(1);
        // Replaced without a transition, so one more frame is enough before the new layer is
        // looked up.
        s.engine().director().replaceAll(makeScreen<Bare>(s.engine(), "Bare"), eng::Transition::none());
        s.frames(1);
        layer = harness::topLayer<Bare>(s);
    }
    eng::Sprite* sprite(eng::Vec2 at) { return layer->addSprite("sdt_bomb.png", at, 1); }
};

// What a node looks like some time after a move started on it.
struct Look {
    // Seconds since the start. Looks go in ascending order, because the clock only runs forward
    // between them.
    double after;
    float x, y, scale, rotation;
    int opacity;  // -1: not looked at
};

struct MoveCase {
    const char* name;
    std::function<eng::ActionPtr(moves::Callback mark)> move;
    float startScale;
    int startOpacity;
    std::vector<Look> looks;
    // Empty for a move that takes no callback. The last look must not come before the last call,
    // or that call has not happened yet when the calls are counted.
    std::vector<double> callsAt;  // when its callback ran, after the start
};
// Cases print by what they are, not as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelMovesTimeline : public ::testing::TestWithParam<MoveCase> {};

// The start is read just before the move runs, and both the looks and the recorded calls are
// measured from it.
TEST_P(LevelMovesTimeline, RunsItsStepsAtTheirMoments) {
    const MoveCase& c = GetParam();
    Stage st;
    eng::Sprite* node = st.sprite({100, 100});
    node->setScale(c.startScale);
    node->setOpacity(c.startOpacity);
    std::vector<double> calls;
    double start = st.s.time();
    node->run(c.move([&] { calls.push_back(st.s.engine().director().time().toSeconds() - start); }));
    for (const Look& l : c.looks) {
        st.s.until(start + l.after);
        EXPECT_NEAR(node->position().x, l.x, 0.01) << c.name << " +" << l.after;
        EXPECT_NEAR(node->position().y, l.y, 0.01) << c.name << " +" << l.after;
        EXPECT_NEAR(node->scaleX(), l.scale, 0.001) << c.name << " +" << l.after;
        EXPECT_NEAR(node->rotation(), l.rotation, 0.01) << c.name << " +" << l.after;
        if (l.opacity >= 0) {
            EXPECT_NEAR(node->opacity(), l.opacity, 1) << c.name << " +" << l.after;
        }
    }
    // Stops the test on a wrong count, since the loop below indexes both lists with the same k.
    ASSERT_EQ(calls.size(), c.callsAt.size()) << c.name;
    for (std::size_t k = 0; k < calls.size(); ++k) EXPECT_NEAR(calls[k], c.callsAt[k], 1e-6) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, LevelMovesTimeline,
    ::testing::Values(
        MoveCase{"DirtLands",
                 [](moves::Callback mark) { return moves::dirtLands(mark); },
                 7,
                 0,
                 {{0.2, 100, 100, 4, 0, -1},
                  {0.4, 100, 100, 1, 0, -1},
                  {0.5, 100, 100, 0.9f, 0, -1},
                  {0.75, 100, 100, 1, 0, 255}},
                 {0.4}},
        MoveCase{"PopIn",
                 [](moves::Callback) { return moves::popIn(); },
                 0,
                 255,
                 {{0.3, 100, 100, 0.5f, 0, -1}, {0.7, 100, 100, 0.9f, 0, -1}, {0.8, 100, 100, 1, 0, -1}},
                 {}},
        MoveCase{"HopInto",
                 [](moves::Callback mark) {
                     // The second argument is an offset from the landing point: the top is at (200
                     // - 30, 300 + 150) = (170, 450), where the callback runs.
                     return moves::hopInto({200, 300}, {-30, 150}, mark);
                 },
                 1,
                 255,
                 {{0.2, 200, 300, 1, 0, -1}, {0.3, 170, 450, 1, 0, -1}, {0.4, 200, 300, 1, 0, -1}},
                 {0.3}},
        MoveCase{"ThrowIntoBin",
                 [](moves::Callback mark) {
                     // The callback runs on reaching the first point at 0.4 s. The fall takes 0.3
                     // s with one full turn, so halfway, at 0.55 s, y is 268 - 70 = 198 and the
                     // rotation 180.
                     return moves::throwIntoBin({500, 268}, {500, 128}, mark);
                 },
                 1,
                 255,
                 {{0.1, 100, 100, 1, 0, -1},
                  {0.4, 500, 268, 1, 0, -1},
                  {0.55, 500, 198, 1, 180, -1},
                  {0.7, 500, 128, 1, 360, -1}},
                 {0.4}},
        MoveCase{"GrowInto",
                 [](moves::Callback) {
                     // Position and scale grow evenly over one second: halfway from (100, 100) to
                     // (300, 500) is (200, 300) at scale 0.5.
                     return moves::growInto({300, 500});
                 },
                 0,
                 255,
                 {{0.5, 200, 300, 0.5f, 0, -1}, {1.0, 300, 500, 1, 0, -1}},
                 {}}),
    harness::ByName());

// ---- stains rubbed away ----

struct Stains {
    // Members are initialised in this order: the stage before the sprites it makes, and the stains
    // last because they take both sprites. The callbacks hold this object's address, so it must
    // not be copied or moved.
    Stage st;
    eng::Sprite* a = st.sprite({200, 200});
    eng::Sprite* b = st.sprite({230, 200});  // overlaps a
    std::vector<int> rubbed, cleaned;
    RubbedStains stains{{.stains = {a, b},
                         .rubbed = [this](int i) { rubbed.push_back(i); },
                         .cleaned = [this](int i) { cleaned.push_back(i); }}};
};

// Each move takes 5 off a stain's opacity of 255. After 45 moves 30 is left; the 46th would leave
// 25, but the stain then counts as clean and drops to 0.
TEST(RubbedStains, FortySixMovesCleanAStainAndTheLastCleanOneIsReportedOnce) {
    Stains t;
    const eng::Vec2 onlyA{170, 200}, both{215, 200}, onlyB{260, 200}, nowhere{500, 900};
    // The points depend on the size of the picture, so the overlap is checked before anything is
    // rubbed.
    ASSERT_TRUE(t.a->boundingBox().contains(both) && t.b->boundingBox().contains(both));
    ASSERT_FALSE(t.b->boundingBox().contains(onlyA));
    EXPECT_FALSE(t.stains.rub(nowhere));
    EXPECT_TRUE(t.rubbed.empty());

    for (int k = 1; k <= 45; ++k) EXPECT_FALSE(t.stains.rub(onlyA));
    EXPECT_EQ(t.stains.opacityOf(0), 255 - 5 * 45);
    EXPECT_EQ(t.a->opacity(), 30);  // faintly there
    EXPECT_FALSE(t.stains.clean(0));
    // One move over both rubs both: the 46th on a cleans it, b loses its first 5.
    EXPECT_FALSE(t.stains.rub(both));
    EXPECT_TRUE(t.stains.clean(0));
    EXPECT_EQ(t.a->opacity(), 0);
    // Moved away as well as hidden, so its box no longer lies under the finger.
    EXPECT_EQ(t.a->position(), RubbedStains::kFarAway);
    EXPECT_EQ(t.stains.opacityOf(1), 250);
    EXPECT_EQ(t.cleaned, (std::vector<int>{0}));

    // A cleaned stain is gone: rubbing where it was counts for b only.
    for (int k = 2; k <= 45; ++k) EXPECT_FALSE(t.stains.rub(onlyB));
    // Only the move that cleans the last stain returns true; cleaning the first one returned
    // false.
    EXPECT_TRUE(t.stains.rub(onlyB));
    EXPECT_TRUE(t.stains.allClean());
    EXPECT_EQ(t.cleaned, (std::vector<int>{0, 1}));
    // The shared move reports twice, once for each stain: 45 + 2 + 45 = 92.
    EXPECT_EQ(t.rubbed.size(), 46u + 46u);
    EXPECT_FALSE(t.stains.rub(both));  // nothing left to report
}

}  // namespace

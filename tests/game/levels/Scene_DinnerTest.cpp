// The dinner: the timeline of the tray and the tools, laying the table in any order, misses, the
// salads, the two finish buttons, the vase and the bouquet it opens, the touch trail. Its playthrough
// through the bouquet, panel, back key and fingers anywhere are in LevelConformanceTest.cpp.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_Dinner.h"
#include "tests/game/levels/BouquetTestSupport.h"
#include "tests/game/levels/LevelTestSupport.h"

namespace {

using harness::countSince;
using harness::TempFolder;
using Dinner = Scene_Dinner;

constexpr double kToolsInTray = 7.3;  // the last tool rises from 6.6 s for 0.6 s
// From the fourth tool's placing to the salads resting in the tray: 0.5 + 0.8 + 5 x 0.3 + 0.6 s.
constexpr double kSaladsIn = 3.5;
// From finish button 1 to the vase resting in the tray: 0.8 + 5 x 0.3 + 0.6 s.
constexpr double kVaseIn = 3.0;
constexpr eng::Vec2 kBesideTheTable{600, 700};

eng::Vec2 home(int n) {
    return Dinner::kToolHomes[n - 1];
}
eng::Vec2 target(int n) {
    return Dinner::kToolTargets[n - 1];
}
eng::Vec2 slot(int j) {
    return Dinner::kSaladSlots[j - 1];
}
// Tool n (1 to 4 on the table, 5 the vase), by the picture of its piece in the tray.
std::string tool(int n) {
    return "sdinner_tool_" + std::to_string(n) + ".png";
}

qa::Options options(const TempFolder& folder, std::vector<std::pair<std::string, int>> sets = {}) {
    return harness::optionsWithSaved(folder.path(), "Scene_Dinner", std::move(sets));
}

Dinner* dinner(qa::Session& s) {
    return harness::topLayer<Dinner>(s);
}

void drag(qa::Session& s, eng::Vec2 from, eng::Vec2 to) {
    s.drag(from, to, 20, 0.5);
}

// A table tool onto its outline; the dinner is idle again afterwards.
void place(qa::Session& s, int n) {
    drag(s, home(n), target(n));
    ASSERT_TRUE(harness::waitUntil(
        s, [&] { return !dinner(s)->busy(); }, 2));
}

void layTheTable(qa::Session& s, std::vector<int> order = {1, 2, 3, 4}) {
    s.until(kToolsInTray);
    for (int n : order) place(s, n);
    s.wait(kSaladsIn);
}

void sendTheSalads(qa::Session& s) {
    s.tap(slot(2));
    s.wait(0.5);
    s.tap(Dinner::kFinishSpot);
    s.wait(kVaseIn);
}

// The vase onto its outline: the bouquet opens over the dinner.
void putTheVaseOn(qa::Session& s) {
    drag(s, Dinner::kVaseBarSpot, Dinner::kVaseTarget);
    ASSERT_TRUE(harness::waitForScene(s, "Scene_Bouquet", 1));
    s.wait(1.1);
}

// ---- the tray and the tools ------------------------------------------------------------------------------

TEST(DinnerTimeline, TheTrayComesAndNothingCanBeTakenBeforeItHasSettled) {
    TempFolder folder;
    qa::Session s(options(folder, {{"coin", 35}}));
    Dinner* d = dinner(s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->coinLabel()->text(), "35");
    s.until(2.1);
    EXPECT_NEAR(s.timeOf("host showSlot1"), 2.0, 1e-6);
    // At 4.8 s a finger on a tool (still waiting below the screen) takes nothing.
    s.until(4.8);
    EXPECT_FALSE(d->storyOver());
    s.tap(d->tablePiece(1)->position());
    EXPECT_EQ(s.count("sound m_click.mp3"), 0);
    EXPECT_EQ(d->toolState(tool(1)), TaskLevel::ToolState::Locked);
    // From 4.9 s the same finger takes it, even before it has risen into the tray.
    s.until(5.0);
    EXPECT_TRUE(d->storyOver());
    s.down(d->tablePiece(1)->position());
    EXPECT_EQ(d->toolState(tool(1)), TaskLevel::ToolState::InHand);
    EXPECT_EQ(s.count("sound m_click.mp3"), 1);
    s.up(home(1));
    s.until(kToolsInTray);
    EXPECT_EQ(s.count("sound m_btn.mp3"), Dinner::kTableTools);
    for (int n = 1; n <= Dinner::kTableTools; ++n) EXPECT_EQ(d->tablePiece(n)->position(), home(n)) << n;
    EXPECT_FLOAT_EQ(d->tablePiece(1)->scaleX(), 1.4f) << "it keeps the size it was picked with";
}

class DinnerOrders : public ::testing::TestWithParam<std::vector<int>> {};

TEST_P(DinnerOrders, TheSaladsComeOnlyAfterTheFourthTool) {
    TempFolder folder;
    qa::Session s(options(folder));
    s.until(kToolsInTray);
    Dinner* d = dinner(s);
    const std::vector<int>& order = GetParam();
    for (std::size_t k = 0; k < order.size(); ++k) {
        place(s, order[k]);
        EXPECT_TRUE(d->toolDone(tool(order[k])));
        EXPECT_FALSE(d->outline(order[k])->visible());
        EXPECT_FLOAT_EQ(d->tablePiece(order[k])->scaleX(), 1.4f);
        if (k + 1 < order.size()) {
            s.wait(kSaladsIn);
            EXPECT_LT(d->salad(1)->position().y, 0) << "after tool " << order[k];
        }
    }
    s.wait(kSaladsIn);
    for (int j = 1; j <= Dinner::kSalads; ++j) EXPECT_EQ(d->salad(j)->position(), slot(j)) << j;
    EXPECT_TRUE(d->saladsCanBeTapped());
}

INSTANTIATE_TEST_SUITE_P(Orders, DinnerOrders,
                         ::testing::Values(std::vector<int>{1, 2, 3, 4}, std::vector<int>{4, 3, 2, 1},
                                           std::vector<int>{2, 4, 1, 3}));

TEST(DinnerTools, ADroppedToolGoesBackInHalfASecondAtItsNewSizeAndCanBeTakenAgain) {
    TempFolder folder;
    qa::Session s(options(folder));
    s.until(kToolsInTray);
    Dinner* d = dinner(s);
    drag(s, home(3), kBesideTheTable);
    s.wait(0.3);
    EXPECT_NE(d->tablePiece(3)->position(), home(3));
    EXPECT_TRUE(d->busy()) << "no other tool while it flies back";
    s.wait(0.25);
    EXPECT_EQ(d->tablePiece(3)->position(), home(3));
    EXPECT_FLOAT_EQ(d->tablePiece(3)->scaleX(), 1.4f);
    EXPECT_FALSE(d->busy());
    EXPECT_TRUE(d->outline(3)->visible());
    place(s, 3);
    EXPECT_TRUE(d->toolDone(tool(3)));
}

// ---- salads and finish button 1 -------------------------------------------------------------------------

TEST(DinnerSalads, TheBowlShowsTheLastSaladTappedAndTheFirstFinishButtonFollows) {
    TempFolder folder;
    qa::Session s(options(folder));
    layTheTable(s);
    Dinner* d = dinner(s);
    s.tap(slot(3));
    s.wait(0.3);
    EXPECT_EQ(d->tablePiece(2)->pictureName(), "sdinner_salad_3.png");
    EXPECT_FALSE(d->finishButton(0)->visible());
    s.wait(0.15);
    EXPECT_TRUE(d->finishButton(0)->visible());
    s.tap(slot(5));
    s.frames(1);
    EXPECT_EQ(d->tablePiece(2)->pictureName(), "sdinner_salad_5.png");
}

TEST(DinnerSalads, TheFirstFinishButtonSendsTheSaladsAwayOnceAndTheVaseComes) {
    TempFolder folder;
    qa::Session s(options(folder));
    layTheTable(s);
    Dinner* d = dinner(s);
    s.tap(slot(1));
    s.wait(0.5);
    double pressed = s.time();
    s.tap(Dinner::kFinishSpot);
    s.wait(0.2);
    // A salad still in the tray is chosen and brings the button back; pressed again, it only clicks.
    s.tap(slot(4));
    s.wait(0.45);
    EXPECT_TRUE(d->finishButton(0)->visible());
    s.tap(Dinner::kFinishSpot);
    s.wait(kVaseIn);
    EXPECT_EQ(d->tablePiece(2)->pictureName(), "sdinner_salad_4.png");
    EXPECT_EQ(countSince(s, pressed, "sound m_click.mp3"), 3);
    EXPECT_EQ(countSince(s, pressed, "sound m_btn.mp3"), Dinner::kSalads);
    for (int j = 1; j <= Dinner::kSalads; ++j)
        EXPECT_EQ(d->salad(j)->position(), (slot(j) + eng::Vec2{0, -700})) << j;
    EXPECT_FALSE(d->saladsCanBeTapped());
    EXPECT_FALSE(d->finishButton(0)->visible());
    EXPECT_EQ(d->tablePiece(Dinner::kVase)->position(), Dinner::kVaseBarSpot);
    EXPECT_FALSE(d->busy());
}

struct SaladOnTheWayOut {
    const char* name;
    double after;  // seconds after finish button 1
    int salad;
    bool chosen;
};
void PrintTo(const SaladOnTheWayOut& c, std::ostream* os) {
    *os << c.name;
}

class DinnerSaladsLeaving : public ::testing::TestWithParam<SaladOnTheWayOut> {};

// The salads leave one by one from 0.8 s after finish button 1, every 0.3 s; the vase starts to come
// in with the last one, 2.3 s after it. Until then a salad tapped where it is goes into the bowl.
TEST_P(DinnerSaladsLeaving, CanBeChosenUntilTheVaseStartsToComeIn) {
    const SaladOnTheWayOut& c = GetParam();
    TempFolder folder;
    qa::Session s(options(folder));
    layTheTable(s);
    Dinner* d = dinner(s);
    s.tap(slot(1));
    s.wait(0.5);
    double pressed = s.time();
    s.tap(Dinner::kFinishSpot);
    s.wait(c.after);
    ASSERT_FALSE(d->finishButton(0)->visible());
    double tapped = s.time();
    s.tap(d->salad(c.salad)->position());
    s.wait(0.45);
    EXPECT_EQ(countSince(s, tapped, "sound m_click.mp3"), c.chosen ? 1 : 0);
    EXPECT_EQ(d->tablePiece(2)->pictureName(), c.chosen ? "sdinner_salad_" + std::to_string(c.salad) + ".png"
                                                        : std::string("sdinner_salad_1.png"));
    EXPECT_EQ(d->finishButton(0)->visible(), c.chosen);
    s.wait(kVaseIn);
    // Each salad has left once, whatever was chosen on the way.
    EXPECT_EQ(countSince(s, pressed, "sound m_btn.mp3"), Dinner::kSalads);
    EXPECT_EQ(d->tablePiece(Dinner::kVase)->position(), Dinner::kVaseBarSpot);
}

INSTANTIATE_TEST_SUITE_P(Moments, DinnerSaladsLeaving,
                         ::testing::Values(SaladOnTheWayOut{"AllStillInTheTray", 0.2, 4, true},
                                           SaladOnTheWayOut{"SomeGoneTheFifthResting", 1.0, 5, true},
                                           SaladOnTheWayOut{"TheLastJustBeforeTheVase", 2.2, 6, true},
                                           SaladOnTheWayOut{"TheLastOnItsWayOnceTheVaseComes", 2.4, 6,
                                                            false}),
                         harness::ByName());

// ---- the vase and the bouquet ---------------------------------------------------------------------------

TEST(DinnerVase, LetGoBesideItsOutlineItStaysAndTheNextDragAnywhereTakesItUp) {
    TempFolder folder;
    qa::Session s(options(folder));
    layTheTable(s);
    sendTheSalads(s);
    Dinner* d = dinner(s);
    eng::Sprite* vase = d->tablePiece(Dinner::kVase);
    drag(s, Dinner::kVaseBarSpot, {150, 700});
    s.wait(0.6);
    EXPECT_EQ(vase->position(), (eng::Vec2{150, 700}));
    EXPECT_FLOAT_EQ(vase->scaleX(), 1.4f);
    EXPECT_TRUE(d->busy());
    int clicks = s.count("sound m_click.mp3");
    drag(s, {600, 900}, {500, 880});
    EXPECT_EQ(vase->position(), (eng::Vec2{500, 880}));
    EXPECT_EQ(s.count("sound m_click.mp3"), clicks) << "taken up again without a click";
    EXPECT_EQ(s.runningSceneName(), "Scene_Dinner");
    drag(s, {60, 300}, Dinner::kVaseTarget);
    ASSERT_TRUE(harness::waitForScene(s, "Scene_Bouquet", 1));
    EXPECT_TRUE(d->toolDone(tool(Dinner::kVase)));
    EXPECT_TRUE(d->finishButton(1)->visible());
    EXPECT_TRUE(d->finishButton(1)->enabled());
}

TEST(DinnerVase, TheBouquetsFinishButtonBringsThePlayerBackAndTheBalanceShowsAgain) {
    TempFolder folder;
    qa::Session s(options(folder, {{"coin", 40}}));
    layTheTable(s);
    sendTheSalads(s);
    putTheVaseOn(s);
    Dinner* d = dinner(s);
    EXPECT_EQ(d, nullptr) << "the bouquet is on top";
    ASSERT_EQ(s.engine().director().stackDepth(), 2u);
    // A reward video's credit while the bouquet is open: its refresh folds it into the balance.
    s.engine().settings().setInt("COINS", 100);
    s.wait(bouquet::kIntroOver);
    bouquet::decorateAndTakeTheCard(s);
    double pressed = s.time();
    s.tap(bouquet::kFinish);
    s.wait(0.5);
    EXPECT_TRUE(s.engine().director().inTransition()) << "a 1 s fade";
    s.wait(0.6);
    ASSERT_EQ(s.runningSceneName(), "Scene_Dinner");
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
    EXPECT_EQ(countSince(s, pressed, "sound m_scene_done.mp3"), 0) << "no bouquet panel";
    d = dinner(s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->coinLabel()->text(), "140");
    EXPECT_TRUE(d->finishButton(1)->visible());
    EXPECT_FALSE(d->completionPanel()->visible());
    // Finish button 2: the completion sequence.
    s.tap(Dinner::kFinishSpot);
    s.wait(4);
    EXPECT_TRUE(d->completionPanel()->visible());
    EXPECT_EQ(d->completionPanel()->position(), (eng::Vec2{320, 548}));
    EXPECT_EQ(countSince(s, pressed, "sound m_scene_done.mp3"), 1);
}

// ---- the touch trail
// ---------------------------------------------------------------------------------------

TEST(DinnerTrail, FollowsEveryFingerAndStopsWhenItLifts) {
    TempFolder folder;
    qa::Session s(options(folder));
    s.until(kToolsInTray);
    Dinner* d = dinner(s);
    eng::ParticleSystem* trail = d->touchTrail();
    // A finger on a tool and one on nothing.
    for (eng::Vec2 from : {home(1), eng::Vec2{560, 980}}) {
        s.down(from);
        s.move({300, 700});
        s.frames(2);
        EXPECT_TRUE(trail->emitting());
        EXPECT_EQ(trail->position(), (eng::Vec2{300, 700}));
        s.up({300, 700});
        s.frames(1);
        EXPECT_FALSE(trail->emitting());
        s.wait(0.6);
    }
}

}  // namespace

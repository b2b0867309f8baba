// Level 5, the car clean-up: the spray's icon during the story, the spray that treats all four spots,
// the brush's 46 moves, the repair, the shower's bar and its sound paced with the brush's, the pump's
// four strokes. Its playthrough, panel, targets, tool order, back key and fingers anywhere are in
// LevelConformanceTest.cpp.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_CarCleanup.h"
#include "tests/game/levels/LevelPlaces.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using namespace car;
using Level = Scene_CarCleanup;
using State = TaskLevel::ToolState;
using harness::countSince;
using levels::near;
using levels::sprite;

constexpr const char* kSpray = "scc_spray_1.png";
constexpr const char* kBrush = "scc_brush.png";
constexpr const char* kRepair = "scc_tool_3.png";
constexpr const char* kGlue = "scc_glue.png";
constexpr const char* kLight = "scc_light_ok.png";
constexpr const char* kShower = "soc_shower.png";
constexpr const char* kPump = "scc_pump_1.png";
constexpr const char* kTools[] = {kSpray, kBrush, kRepair, kGlue, kLight, kShower, kPump};

qa::Options options(const harness::TempFolder& folder) {
    return harness::options(folder.path(), "Scene_CarCleanup");
}

Level* level(qa::Session& s) {
    return harness::topLayer<Level>(s);
}

// The names this file gives the tools are the level's own: each is done after the whole playthrough,
// and there are no others (a misspelt picture would read as a tool never unlocked).
TEST(CarCleanupToolNames, AreEveryToolOfTheLevelAndEachIsDoneAfterThePlaythrough) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptWithoutDrawing(s, kScript);
    Level* l = level(s);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->toolStates().size(), std::size(kTools));
    for (const char* tool : kTools) EXPECT_TRUE(l->toolDone(tool)) << tool;
}

// ---- the story ------------------------------------------------------------------------------------------

TEST(CarCleanupStory, TheSpraysIconWobblesBeforeTheBarHasComeButCannotBeTakenYet) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.until(kStory);
    eng::Node* icon = s.find("scc_tool_1.png");
    EXPECT_TRUE(levels::wobbles(s, icon));
    EXPECT_FALSE(level(s)->storyOver());
    s.until(kToolsReady);
    EXPECT_TRUE(near(icon->position(), home(1), 6));  // it flew in wobbling, not snapped
    EXPECT_TRUE(levels::wobbles(s, icon));
}

// ---- the spray and the brush ----------------------------------------------------------------------------

TEST(CarCleanupSpray, OnlyTheFirstSpotIsNeededAndTheSprayFoamsAllFourByItself) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptUntil(s, kScript, kToolsReady);
    Level* l = level(s);
    s.drag(home(1), kDirtSpot1, 20, 0.5);
    ASSERT_TRUE(harness::waitUntil(
        s, [l] { return l->toolDone(kSpray); }, 10));
    for (int n = 1; n <= 4; ++n) EXPECT_NE(s.find("scc_drop_" + std::to_string(n) + ".png"), nullptr) << n;
    EXPECT_EQ(s.find("scc_dirt_1.png"), nullptr);
    EXPECT_FALSE(sprite(s, "scc_spray_1.png")->visible());
    EXPECT_EQ(l->toolState(kBrush), State::Ready);
    EXPECT_TRUE(levels::wobbles(s, s.find("scc_tool_2.png")));
}

TEST(CarCleanupBrush, OneMoveOverTwoSpotsRubsBothAndTheyKeepTheirProgressBetweenDrags) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptUntil(s, kScript, kSprayed);
    Level* l = level(s);
    s.down(home(2));
    for (int i = 0; i < 45; ++i) s.move(kDoorSpots);
    EXPECT_EQ(l->dirtSpots().opacityOf(0), 255 - 45 * 5);
    EXPECT_EQ(l->dirtSpots().opacityOf(1), 255 - 45 * 5);
    EXPECT_EQ(l->dirtSpots().opacityOf(2), 255);
    s.up(kDoorSpots);
    s.wait(0.5);  // the brush flies home and waits there
    EXPECT_FALSE(l->busy());
    EXPECT_FALSE(sprite(s, "scc_brush.png")->visible());
    s.down(home(2));
    s.move(kDoorSpots);
    EXPECT_TRUE(l->dirtSpots().clean(0));
    EXPECT_TRUE(l->dirtSpots().clean(1));
    EXPECT_EQ(sprite(s, "scc_drop_1.png")->position(), kFarAway);
    s.up(kDoorSpots);
}

// ---- the repair
// ---------------------------------------------------------------------------------------------

TEST(CarCleanupRepair, TheGlueEndsFortyPointsAboveItsHomeAndAMissedLightFliesBack) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptUntil(s, kScript, kRubbed);
    Level* l = level(s);
    s.tap(home(3));
    ASSERT_TRUE(harness::waitUntil(
        s, [l] { return l->toolDone(kRepair); }, 2));
    s.tap(kGlueHome);
    ASSERT_TRUE(harness::waitUntil(
        s, [l] { return l->toolDone(kGlue); }, 5));
    EXPECT_TRUE(near(s.find("scc_glue.png")->position(), {190, 258}));
    eng::Node* light = s.find("scc_light_ok.png");
    s.drag(kLightHome, {450, 400}, 10, 0.2);
    s.wait(0.5);
    EXPECT_EQ(l->toolState(kLight), State::Ready);
    EXPECT_TRUE(near(light->position(), kLightHome, 6));
    EXPECT_TRUE(levels::wobbles(s, light));
}

// ---- the shower and the pump ------------------------------------------------------------------------------

TEST(CarCleanupShower, TheBarShowsTheProgressBeforeEachMoveAndTheSoundWaitsForTheSharedCount) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptUntil(s, kScript, kLightFitted);
    Level* l = level(s);
    eng::ProgressBar* bar = l->meter().bar();
    double t = s.time();
    s.down(home(4));
    s.move(kUnderTheLargeDirt);
    EXPECT_FLOAT_EQ(bar->percentage(), 0.f);
    s.move(kUnderTheLargeDirt);
    EXPECT_NEAR(bar->percentage(), 0.3f, 1e-4);
    // The brush left the count at 368 (184 counted moves): the first shower sound comes with the 12th move.
    for (int i = 0; i < 9; ++i) s.move(kUnderTheLargeDirt);
    EXPECT_EQ(countSince(s, t, "sound m_shower.mp3"), 0);
    s.move(kUnderTheLargeDirt);
    EXPECT_EQ(countSince(s, t, "sound m_shower.mp3"), 1);
    // Let go anywhere, it stays in the hand; the next touch goes on washing.
    s.up({600, 1000});
    s.wait(0.5);
    EXPECT_EQ(l->toolState(kShower), State::InHand);
    EXPECT_TRUE(l->busy());
    s.down({600, 1000});
    for (int i = 0; i < 318; ++i) s.move(kUnderTheLargeDirt);  // 330 in all
    EXPECT_EQ(l->toolState(kShower), State::InHand);
    for (int i = 0; i < 6; ++i) s.move(kUnderTheLargeDirt);  // about 334 fill the bar
    EXPECT_EQ(l->toolState(kShower), State::Working);
    EXPECT_EQ(sprite(s, "scc_dirt.png")->position(), kFarAway);
    s.up(kUnderTheLargeDirt);
    ASSERT_TRUE(harness::waitUntil(
        s, [l] { return l->toolDone(kShower); }, 2));
    EXPECT_FLOAT_EQ(bar->percentage(), 0.f);  // back to 0 for the pump
}

TEST(CarCleanupPump, FourStrokesFillTheBarAQuarterEach) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptUntil(s, kScript, kWashed);
    Level* l = level(s);
    eng::ProgressBar* bar = l->meter().bar();
    double t = s.time();
    s.drag(home(5), kPumpTarget, 20, 0.5);
    std::set<float> shown;
    while (!l->toolDone(kPump) && s.time() < t + 10) {
        shown.insert(bar->percentage());
        s.frames(1);
    }
    EXPECT_TRUE(l->toolDone(kPump));
    EXPECT_EQ(shown, (std::set<float>{0, 25, 50, 75, 100}));
    EXPECT_EQ(countSince(s, t, "sound m_pump.mp3"), 4);
    EXPECT_TRUE(s.find("c_btn_next.png")->visible());
}

}  // namespace

// Level 5, the car clean-up: its playthrough to the completion panel, each tool only in its turn, the
// spray that treats all four spots, the brush's 46 moves, the shower's bar and its sound paced with the
// brush's, the pump's four strokes, the back key and stray touches at any moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_CarCleanup.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using Level = Scene_CarCleanup;
using State = TaskLevel::ToolState;
using harness::countSince;
using levels::near;
using levels::sprite;
using levels::TooEarly;

constexpr const char* kScript = "level5_playthrough.qa";

constexpr eng::Vec2 kHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}};
eng::Vec2 home(int n) {
    return kHome[n - 1];
}
constexpr eng::Vec2 kDirtSpot1{340, 348};
constexpr eng::Vec2 kDoorSpots{350, 350};  // where the first two spots overlap
constexpr eng::Vec2 kGlueHome{190, 218};
constexpr eng::Vec2 kLightHome{450, 218};
constexpr eng::Vec2 kUnderTheLargeDirt{420, 110};  // the water lands 100 points higher, on the dirt
constexpr eng::Vec2 kPumpTarget{320, 198};
constexpr eng::Vec2 kFarAway{10320, 1548};

// The tools by their pictures, in the order the level adds them.
constexpr const char* kSpray = "scc_spray_1.png";
constexpr const char* kBrush = "scc_brush.png";
constexpr const char* kRepair = "scc_tool_3.png";
constexpr const char* kGlue = "scc_glue.png";
constexpr const char* kLight = "scc_light_ok.png";
constexpr const char* kShower = "soc_shower.png";
constexpr const char* kPump = "scc_pump_1.png";
constexpr const char* kTools[] = {kSpray, kBrush, kRepair, kGlue, kLight, kShower, kPump};

// Moments of the playthrough script, each with the level idle and waiting for that tool.
constexpr double kStory = 10.0;        // the dirt has landed, the bar has not come yet
constexpr double kToolsReady = 15.7;   // the spray is next
constexpr double kSprayed = 24.0;      // the brush is next
constexpr double kRubbed = 27.1;       // the repair tool is next
constexpr double kLightFitted = 34.5;  // the shower is next
constexpr double kWashed = 42.9;       // the pump is next
constexpr double kPanelAtRest = 58.4;

qa::Options options(const harness::TempFolder& folder) {
    return harness::options(folder.path(), "Scene_CarCleanup");
}

Level* level(qa::Session& s) {
    return harness::topLayer<Level>(s);
}

void playThrough(qa::Session& s) {
    harness::playScenario(s, kScript);
}

// ---- the whole level ------------------------------------------------------------------------------------

TEST(Level5Playthrough, EndsWithThePanelAtRestAfterEveryTask) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playThrough(s);
    Level* l = level(s);
    ASSERT_NE(l, nullptr);
    levels::expectPanelAtRest(l->completionPanel());
    ASSERT_EQ(l->toolStates().size(), std::size(kTools));
    for (const char* tool : kTools) EXPECT_TRUE(l->toolDone(tool)) << tool;
    for (State state : l->toolStates()) EXPECT_EQ(state, State::Done);
    EXPECT_EQ(sprite(s, "scc_dirt.png")->position(), kFarAway);
    EXPECT_FLOAT_EQ(l->meter().bar()->percentage(), 100.f);  // the pump's bar stays full
    EXPECT_EQ(s.count("host cacheSlot1"), 1);
    EXPECT_EQ(s.count("host showSlot1"), 2);  // in the story chain and from the completion
    EXPECT_EQ(s.count("host showSlotBT"), 0);
    EXPECT_TRUE(harness::eventsStartingWith(s, "save ").empty());
    EXPECT_EQ(s.count("sound m_scc_story.mp3"), 1);
    EXPECT_EQ(s.count("sound m_spray.mp3"), 8);  // two squeezes on each spot
    EXPECT_EQ(s.count("sound m_pump.mp3"), 4);
    EXPECT_EQ(s.count("sound m_scene_done.mp3"), 1);
}

class Level5PanelButtons : public levels::PanelButtonsTest<Level> {};

TEST_P(Level5PanelButtons, LeadWhereTheGameSays) {
    playThenPress(options(folder), kScript);
}

INSTANTIATE_TEST_SUITE_P(Buttons, Level5PanelButtons,
                         ::testing::ValuesIn(levels::panelButtons("Scene_CarCleanup")), harness::ByName());

// Everything a child must take or hit is at least 80 points across (its box is its picture's box); the
// shower waiting small in its slot too, clear of the pump's icon below.
TEST(Level5Targets, AreBigEnoughForAFinger) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.frames(1);
    levels::expectBigEnoughForAFinger(
        s, {"scc_tool_1.png", "scc_tool_2.png", "scc_tool_3.png", "scc_tool_4.png", "scc_tool_5.png",
            "scc_spray_1.png", "scc_brush.png", "scc_glue.png", "scc_light_ok.png", "scc_light_broken.png",
            "scc_pump_1.png", "scc_dirt_1.png", "scc_dirt_2.png", "scc_dirt_3.png", "scc_dirt_4.png",
            "scc_dirt.png", "soc_shower.png"});
    eng::Rect waiting = s.find("soc_shower.png")->boundingBox();
    EXPECT_GT(waiting.minY(), home(5).y + 52);
}

// ---- each tool only in its turn ---------------------------------------------------------------------------

TEST(Level5Story, TheSpraysIconWobblesBeforeTheBarHasComeButCannotBeTakenYet) {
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

class Level5Order : public ::testing::TestWithParam<TooEarly> {};

TEST_P(Level5Order, ToolsBeforeTheirTurnDoNothing) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    levels::expectTooEarlyDoesNothing<Level>(s, kScript, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Level5Order,
    ::testing::Values(TooEarly{"SprayDuringTheStory", kStory, home(1), kDirtSpot1},
                      TooEarly{"BrushBeforeTheSpray", kToolsReady, home(2), kDoorSpots},
                      TooEarly{"RepairBeforeTheBrush", kSprayed, home(3), home(3)},
                      TooEarly{"GlueBeforeTheCloseUp", kRubbed, kGlueHome, kGlueHome},
                      TooEarly{"ShowerBeforeTheLight", kRubbed, home(4), kUnderTheLargeDirt},
                      TooEarly{"PumpBeforeTheShower", kLightFitted, home(5), kPumpTarget}),
    harness::ByName());

// ---- the spray and the brush ----------------------------------------------------------------------------

TEST(Level5Spray, OnlyTheFirstSpotIsNeededAndTheSprayFoamsAllFourByItself) {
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

TEST(Level5Brush, OneMoveOverTwoSpotsRubsBothAndTheyKeepTheirProgressBetweenDrags) {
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

TEST(Level5Repair, TheGlueEndsFortyPointsAboveItsHomeAndAMissedLightFliesBack) {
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

TEST(Level5Shower, TheBarShowsTheProgressBeforeEachMoveAndTheSoundWaitsForTheSharedCount) {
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

TEST(Level5Pump, FourStrokesFillTheBarAQuarterEach) {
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

// ---- the back key and stray touches at any moment -------------------------------------------------------

class Level5BackAtAnyMoment : public harness::BackAtAnyMoment {};

TEST_P(Level5BackAtAnyMoment, LeadsHomeOnce) {
    qa::Session& s = playUntilTheMoment(options(folder), kScript);
    double pressed = harness::pressBack(s, 0.3);
    harness::expectLedHomeOnceSince(s, pressed);
    EXPECT_EQ(countSince(s, pressed, "host showSlot1"), 1);
}

// The story, the dirt landing, the spray at work, the brush in hand, the close-up, the glue, the light
// going in, the shower in hand, the pump, the ending and the panel.
INSTANTIATE_TEST_SUITE_P(Moments, Level5BackAtAnyMoment,
                         ::testing::Values(3.0, 9.0, 18.0, 25.0, 27.6, 29.0, 32.5, 38.0, 45.0, 51.0,
                                           kPanelAtRest));

TEST(Level5Touches, RandomTouchesAnywhereNeverCrashOrKeepTheBackKeyFromLeading) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    levels::randomTapsAndDrags(s, 5, 70);
    ASSERT_EQ(s.runningSceneName(), "Scene_CarCleanup");
    s.backKey();
    s.wait(2);
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
}

}  // namespace

// The idle hand: on every screen where a child acts it shows the next move after 3 s with nothing
// touched, again every 5 s, and goes at the first touch; never while the screen is busy, telling its
// story, under a popup or after the finish.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/scenes/levels/Scene_Bouquet.h"
#include "game/scenes/levels/TaskLevel.h"
#include "hosts/qa/QaSession.h"
#include "tests/game/support/GameHarness.h"

namespace {

using harness::TempFolder;

std::vector<harness::Event> hints(const qa::Session& s) {
    return harness::eventsStartingWith(s, "hint ");
}

// Whether an idle hand (the last picture of a hand the screen has) is on screen.
bool handShows(qa::Session& s) {
    auto hands = s.findAll("c_hand.png");
    return !hands.empty() && hands.back()->visible();
}

struct Idle {
    const char* name;
    const char* screen;
    std::vector<std::pair<std::string, int>> saved;
    const char* script;  // played up to `at` first; nullptr: the screen is only waited on
    double at;           // the child stops touching here (or the screen's wait starts)
    double firstHint;    // when the hand must appear
    const char* tool;    // "hint SCREEN TOOL"
};
void PrintTo(const Idle& c, std::ostream* os) {
    *os << c.name;
}

class IdleHintShows : public ::testing::TestWithParam<Idle> {};

TEST_P(IdleHintShows, TheNextMoveAfterThreeIdleSecondsThenEveryFive) {
    const Idle& c = GetParam();
    TempFolder folder;
    qa::Session s(harness::optionsWithSaved(folder.path(), c.screen, c.saved));
    if (c.script) harness::playScriptUntil(s, c.script, c.at);
    const double from = s.time();
    s.until(c.firstHint + 5.5);
    std::vector<harness::Event> shown;
    for (const auto& e : hints(s))
        if (e.time > from) shown.push_back(e);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, std::string("hint ") + c.screen + " " + c.tool);
    EXPECT_NEAR(shown[0].time, c.firstHint, 0.02);
    EXPECT_EQ(shown[1].text, shown[0].text);
    EXPECT_NEAR(shown[1].time - shown[0].time, 5.0, 0.02);
    // Nothing comes with it: no sound, no host message, nothing saved at the moment it appears.
    for (const auto& e : harness::events(s)) {
        if (e.text.rfind("hint ", 0) == 0) continue;
        for (const auto& h : shown) EXPECT_GT(std::abs(e.time - h.time), 0.001) << e.text;
    }
}

// From the start of each screen, where the child can act once its intro is over; and in the middle of
// levels 1 and 2, where the next task is another tool or a choice.
INSTANTIATE_TEST_SUITE_P(
    Screens, IdleHintShows,
    ::testing::Values(
        Idle{"Level1FirstTool", "Scene_Disturb_Teacher", {}, nullptr, 0, 18.6, "sdt_screwDriver_1.png"},
        Idle{"Level1NoteBoardAfterTheNut",
             "Scene_Disturb_Teacher",
             {},
             "level1_playthrough.qa",
             25.0,
             27.3,
             "sdt_tool_2.png"},
        Idle{"Level2FirstToolATap", "Scene_GirlCleanUp", {}, nullptr, 0, 18.9, "sgc_tool_1.png"},
        Idle{"Level3ShowerARub", "Scene_OutSideClass", {}, nullptr, 0, 16.0, "soc_shower.png"},
        Idle{"DoctorGlasses", "Scene_Doctor", {}, nullptr, 0, 14.4, "sdoc_tool_1.png"},
        Idle{"CarSpray", "Scene_CarCleanup", {}, nullptr, 0, 18.6, "scc_spray_1.png"},
        Idle{"RoomBasket", "Scene_RoomCleanUp", {}, nullptr, 0, 18.6, "src_bakset.png"},
        Idle{"DinnerFirstTableTool", "Scene_Dinner", {}, nullptr, 0, 9.0, "sdinner_tool_1.png"},
        Idle{"BouquetFirstCategory", "Scene_Bouquet", {}, nullptr, 0, 14.5, "sbouquet_btn_1.png"},
        Idle{"NoteBoardFirstCategory", "Scene_Disturb_Teacher_Pop", {}, nullptr, 0, 4.9, "sdpt_btn_1.png"},
        Idle{"MapFirstVisitLevel1", "Scene_Selection", {}, nullptr, 0, 7.2, "ss_level_1.png"},
        Idle{"MapAfterLevel3TheFourth", "Scene_Selection", {{"level", 2}}, nullptr, 0, 7.2, "ss_level_4.png"},
        Idle{"DailyBonusCollect", "Scene_DailyBonus", {{"DAY", 3}}, nullptr, 0, 3.0, "c_btn_collect.png"}),
    harness::ByName());

// The first hint comes exactly 3 s after a task level could first be acted on, which its own look
// (nextMove) tells, and again 5 s later.
TEST(IdleHintTiming, ComesThreeSecondsAfterTheChildCouldActAndAgainEveryFive) {
    for (const char* screen :
         {"Scene_OutSideClass", "Scene_Doctor", "Scene_CarCleanup", "Scene_RoomCleanUp"}) {
        TempFolder folder;
        qa::Session s(harness::options(folder.path(), screen));
        std::optional<double> couldAct;
        while (s.time() < 40 && !couldAct) {
            s.frames(1);
            auto* level = harness::topLayer<TaskLevel>(s);
            if (level && level->nextMove()) couldAct = s.time();
        }
        ASSERT_TRUE(couldAct) << screen;
        s.until(*couldAct + 8.5);
        auto shown = hints(s);
        ASSERT_EQ(shown.size(), 2u) << screen;
        EXPECT_NEAR(shown[0].time, *couldAct + 3.0, 0.02) << screen;
        EXPECT_NEAR(shown[1].time, *couldAct + 8.0, 0.02) << screen;
    }
}

// ---- when it does not show ----------------------------------------------------------------------------

TEST(IdleHintQuiet, NeverDuringTheStoryWhileAToolIsHeldOrAfterTheFinish) {
    TempFolder folder;
    qa::Session s(harness::options(folder.path(), "Scene_Disturb_Teacher"));
    s.until(15.5);  // the card has told its story, the bar is still coming: nothing to take yet
    EXPECT_TRUE(hints(s).empty());
    // The screwdriver held still in the finger for long: busy, no hand.
    s.until(16.0);
    s.down({85, 838});
    s.wait(8);
    EXPECT_TRUE(hints(s).empty());
    s.up({85, 838});
    // The whole level to its panel; once the finish is pressed no hand comes, however long it waits.
    TempFolder other;
    qa::Session whole(harness::options(other.path(), "Scene_Disturb_Teacher"));
    harness::playScriptWithoutDrawing(whole, "level1_playthrough.qa");
    const double end = whole.time();
    whole.wait(20);
    for (const auto& e : hints(whole)) EXPECT_LT(e.time, end) << e.text;
    auto finish = harness::eventsStartingWith(whole, "sound m_scene_done.mp3");
    ASSERT_FALSE(finish.empty());
}

TEST(IdleHintQuiet, NeverWhileTheCoinPopupIsOpen) {
    TempFolder folder;
    qa::Session s(harness::options(folder.path(), "Scene_Bouquet"));
    s.until(12.0);
    // The paper category's row, then a locked item: the coin popup opens over the bouquet.
    s.tap(Scene_Bouquet::kCategoryHomes[0] + eng::Vec2{0, -30});
    s.wait(0.5);
    s.tap(Scene_Bouquet::kItemSpots[3]);
    s.wait(0.5);
    const double open = s.time();
    s.wait(12);
    for (const auto& e : hints(s)) EXPECT_LT(e.time, open) << e.text;
}

TEST(IdleHintQuiet, GoesAtTheFirstTouchAndCountsAgainFromIt) {
    TempFolder folder;
    qa::Session s(harness::options(folder.path(), "Scene_GirlCleanUp"));
    s.until(19.8);
    ASSERT_EQ(hints(s).size(), 1u);
    ASSERT_TRUE(handShows(s));
    s.tap({600, 600});  // nothing there: not a tool, yet the hand goes at once
    const double touched = s.time();
    EXPECT_FALSE(handShows(s));
    s.until(touched + 3.5);
    auto shown = hints(s);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NEAR(shown[1].time, touched + 3.0, 0.05);
    EXPECT_TRUE(handShows(s));
}

}  // namespace

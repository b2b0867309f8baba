// The level map: buttons pop in, the pointer appears, one touch chooses, the pointer walks there.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>

#include "game/scenes/menu/Scene_Selection.h"
#include "tests/game/support/GameHarness.h"

namespace {

using harness::countSince;
using harness::eventsStartingWith;

// The tests touch at 4.25, just after this moment, because the map takes no choice before it: a
// touch at 3.9 is ignored.
constexpr double kChoiceOpens = 4.2;  // the pointer has popped in

// The index counts from 0 and is also the value saved, so button ss_level_1.png lies at spot(0)
// and the last of the seven at spot(6). There is no range check.
eng::Vec2 spot(int index) {
    return Scene_Selection::kLevelSpots[index];
}

// Each test starts a session on the map with its own fresh settings folder, so no saved level
// carries over from another test.
class Map : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<qa::Session>(harness::options(folder.path(), "Scene_Selection"));
    }
    qa::Session& s() { return *session; }
    eng::Node* pointer() { return s().find("ss_pointer.png"); }

    // Declared before the session so that it is destroyed after it: the settings folder is still
    // there while the session shuts down.
    harness::TempFolder folder;
    std::unique_ptr<qa::Session> session;
};

TEST_F(Map, ButtonsPopInOneAfterAnotherThenThePointer) {
    EXPECT_EQ(s().count("host cacheSlot1"), 1);
    s().until(kChoiceOpens + 0.1);
    // Seven buttons and the pointer, each with its two sounds.
    EXPECT_EQ(s().count("sound m_btn.mp3"), 8);
    EXPECT_EQ(s().count("sound m_popUp.mp3"), 8);
    auto pops = eventsStartingWith(s(), "sound m_btn.mp3");
    // Stops here on a wrong count, since the loop below indexes eight entries.
    ASSERT_EQ(pops.size(), 8u);
    // Buttons start at 1.4 and follow every 0.3 s, so the seventh comes at 1.4 + 6 * 0.3 = 3.2;
    // the pointer follows a second later.
    const double expected[] = {1.4, 1.7, 2.0, 2.3, 2.6, 2.9, 3.2, 4.2};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(pops[i].time, expected[i], 0.02) << i;
    for (int k = 1; k <= 7; ++k) {
        eng::Node* b = s().find("ss_level_" + std::to_string(k) + ".png");
        ASSERT_TRUE(b);
        EXPECT_NEAR(b->scaleX(), 1, 1e-4);
    }
    EXPECT_NEAR(pointer()->position().x, 270, 0.01);
    EXPECT_NEAR(pointer()->position().y, 298, 0.01);
}

TEST_F(Map, ATouchBeforeThePointerHasAppearedDoesNothing) {
    s().until(3.9);
    // Button 1 has been on screen since 1.4, so the touch is refused because of the timing and not
    // for lack of a button.
    ASSERT_TRUE(harness::pressable(s().find("ss_level_1.png")));
    s().tap(spot(0));
    s().wait(0.1);
    EXPECT_EQ(s().count("sound m_click.mp3"), 0);
    EXPECT_TRUE(eventsStartingWith(s(), "save ").empty());
    // The same touch now works, which shows that the early one did not use up the single choice.
    s().until(kChoiceOpens + 0.05);
    s().tap(spot(0));
    EXPECT_EQ(s().count("sound m_click.mp3"), 1);
    EXPECT_EQ(s().count("save level 0"), 1);
}

TEST_F(Map, TwoQuickTouchesOnDifferentButtonsChooseOnlyTheFirst) {
    s().until(kChoiceOpens + 0.05);
    s().tap(spot(2));
    s().tap(spot(4));
    // The walk to index 2 takes 3.7 s, so the third touch lands while the pointer is still under
    // way.
    s().wait(2);
    s().tap(spot(6));
    EXPECT_EQ(s().count("sound m_click.mp3"), 1);
    auto saves = eventsStartingWith(s(), "save ");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].text, "save level 2");
    EXPECT_TRUE(harness::waitForScene(s(), "Scene_Loading", 3));
}

TEST_F(Map, TouchesOutsideTheButtonsAreIgnored) {
    s().until(kChoiceOpens + 0.05);
    s().tap({600, 1050});
    s().tap({20, 20});
    EXPECT_EQ(s().count("sound m_click.mp3"), 0);
    // A real choice still works after the two misses.
    s().tap(spot(1));
    EXPECT_EQ(s().count("save level 1"), 1);
}

struct WalkCase {
    int index;
    double walk;  // seconds from the touch to the loading scene
};
// Cases print by what they are, not as raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << "level " << c.index;
}

// Map already derives from Test, so the parameter comes through WithParamInterface; TestWithParam
// would add a second Test base.
class MapWalk : public Map, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MapWalk, LevelIsSavedAtTheTouchAndTheLoadingSceneFollowsTheWalk) {
    const WalkCase c = GetParam();
    s().until(kChoiceOpens + 0.05);
    // Read before the tap, because tapping itself advances the session's time.
    double touched = s().time();
    s().tap(spot(c.index));
    std::string save = "save level " + std::to_string(c.index);
    EXPECT_NEAR(s().timeOf(save), touched, 0.02);
    ASSERT_TRUE(harness::waitForScene(s(), "Scene_Loading", c.walk + 1));
    EXPECT_NEAR(s().timeOf("scene Scene_Loading"), touched + c.walk, 0.05);
    // The default of -1 tells "nothing saved" apart from a saved level 0.
    EXPECT_EQ(s().engine().settings().getInt("level", -1), c.index);
}

// The walk lasts index + 1.7 s: one second for each spot, the first included, then a 0.7 s wait.
// Index 3 arrives at 4.0 and loads at 4.7.
INSTANTIATE_TEST_SUITE_P(Levels, MapWalk,
                         ::testing::Values(WalkCase{0, 1.7}, WalkCase{3, 4.7}, WalkCase{6, 7.7}));

TEST_F(Map, ChoosingLevelOneKeepsThePointerAtItsSpotThenWaits) {
    s().until(kChoiceOpens + 0.05);
    double touched = s().time();
    s().tap(spot(0));
    s().until(touched + 0.5);
    EXPECT_NEAR(pointer()->position().x, 270, 0.01);
    EXPECT_NEAR(pointer()->position().y, 298, 0.01);
    // 1.6 and 1.75 bracket the change expected at 1.7.
    s().until(touched + 1.6);
    EXPECT_EQ(s().runningSceneName(), "Scene_Selection");
    s().until(touched + 1.75);
    EXPECT_EQ(s().runningSceneName(), "Scene_Loading");
}

// The pointer stands 50 points above the spot it marks and reaches spot k at k + 1 seconds after
// the touch.
TEST_F(Map, PointerWalksAlongEverySpotToTheChosenOne) {
    s().until(kChoiceOpens + 0.05);
    double touched = s().time();
    s().tap(spot(3));
    for (int k = 0; k <= 3; ++k) {
        s().until(touched + k + 1.0);
        EXPECT_NEAR(pointer()->position().x, spot(k).x, 0.5) << k;
        EXPECT_NEAR(pointer()->position().y, spot(k).y + 50, 0.5) << k;
    }
}

TEST_F(Map, BackKeyGoesHomeOnceWithAnInterstitial) {
    // Buttons are still popping in at this time, so the back key works before a level can be
    // chosen.
    s().until(2.0);
    s().backKey();
    EXPECT_EQ(s().count("sound m_click.mp3"), 1);
    EXPECT_EQ(s().count("host showSlot1"), 1);
    EXPECT_EQ(s().runningSceneName(), "Scene_Home");
    // One more press at once and another half a second later must neither open home again nor show
    // a second interstitial.
    s().backKey();
    s().wait(0.5);
    s().backKey();
    EXPECT_EQ(s().count("scene Scene_Home"), 1);
    EXPECT_EQ(s().count("host showSlot1"), 1);
}

TEST_F(Map, BackKeyAfterAChoiceIsIgnored) {
    s().until(kChoiceOpens + 0.05);
    s().tap(spot(1));
    s().wait(0.5);
    s().backKey();
    EXPECT_EQ(s().count("scene Scene_Home"), 0);
    EXPECT_TRUE(harness::waitForScene(s(), "Scene_Loading", 3));
    // Leaves time for a late effect of the ignored key to show up after the loading scene has
    // opened.
    s().wait(1.5);
    EXPECT_EQ(s().runningSceneName(), "Scene_Loading");
}

// Where the path turns (levels 5 and 6) the buttons lie close, their boxes reaching into each other:
// the button the child sees at the point is chosen, and where neither draws, the one drawn on top.
struct OverlapTap {
    eng::Vec2 at;
    int level;  // saved index
    const char* where;
};
void PrintTo(const OverlapTap& c, std::ostream* os) {
    *os << c.where;
}

class MapOverlap : public Map, public ::testing::WithParamInterface<OverlapTap> {};

TEST_P(MapOverlap, TheButtonSeenAtThePointIsChosen) {
    s().until(kChoiceOpens + 0.05);
    s().tap(GetParam().at);
    // Exactly one click means the neighbour whose box also reaches the point did not react as
    // well.
    EXPECT_EQ(s().count("sound m_click.mp3"), 1);
    EXPECT_EQ(s().engine().settings().getInt("level", -1), GetParam().level);
}

// Expected levels are saved indexes, so 5 is button 6 and 4 is button 5. In the last case neither
// button draws at the point, and 6 wins as the one on top.
INSTANTIATE_TEST_SUITE_P(
    LevelsFiveAndSix, MapOverlap,
    ::testing::Values(OverlapTap{{360, 735}, 5, "on 6"}, OverlapTap{{285, 640}, 4, "on 5 away from 6"},
                      OverlapTap{{250, 688}, 4, "on 5 under an empty corner of its box"},
                      OverlapTap{{333, 692}, 5, "where both boxes reach and neither draws"}));

}  // namespace

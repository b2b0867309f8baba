// The daily bonus card: ticks of the days collected, one collection per visit, home after 1 s.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/DrawOrder.h"
#include "engine/core/Node.h"
#include "game/scenes/menu/Scene_DailyBonus.h"
#include "tests/game/support/GameHarness.h"

namespace {

using harness::countSince;
using harness::eventsStartingWith;

// Tap point of the collect button, in the same coordinates as the node positions checked below; it
// has to follow the button if the layout moves.
constexpr eng::Vec2 kCollect{490, 98};

// Each test gets its own folder and session. Either open() or a direct assignment to session must
// come before the first s(), which dereferences a pointer that starts out null.
class DailyBonus : public ::testing::Test {
protected:
    // The pairs go into the options before the session is built, so the scene starts from these
    // counters. An empty list stands for a fresh install.
    void open(std::vector<std::pair<std::string, int>> sets = {}) {
        auto o = harness::options(folder.path(), "Scene_DailyBonus");
        o.sets = std::move(sets);
        session = std::make_unique<qa::Session>(o);
        s().wait(0.1);
    }
    qa::Session& s() { return *session; }
    // One flag per tick in the order findAll returns them. Tests compare the whole vector, so that
    // order must follow the days, and a missing or extra tick fails as well.
    std::vector<bool> ticksShown() {
        std::vector<bool> shown;
        for (eng::Node* t : s().findAll("sdb_tick.png")) shown.push_back(t->visible());
        return shown;
    }
    // Keeps every event that begins with "save ", in order. Comparing the whole list therefore
    // checks the sequence of writes and that nothing else was written.
    std::vector<std::string> saves() {
        std::vector<std::string> out;
        for (auto& e : eventsStartingWith(s(), "save ")) out.push_back(e.text);
        return out;
    }
    // The default of -1 tells a key that was never saved from one saved as 0.
    int saved(const char* key) { return s().engine().settings().getInt(key, -1); }

    // Declared before session so that it is destroyed after it: members go in reverse order, and
    // the session works with this folder's path.
    harness::TempFolder folder;
    std::unique_ptr<qa::Session> session;
};

TEST_F(DailyBonus, TicksTheDaysAlreadyCollected) {
    open({{"DAY", 3}, {"ARRVAL", 3}});
    EXPECT_EQ(ticksShown(), (std::vector<bool>{true, true, true, false, false, false, false}));
}

TEST_F(DailyBonus, FreshInstallCollectsOneHundredForDayOne) {
    open();
    ASSERT_TRUE(harness::pressable(s().find("c_btn_collect.png")));
    double pressed = s().time();
    s().tap(kCollect);
    // The list fixes the order of the writes: the day count is reset first, then the two
    // collection counters go up, and the coins come last.
    EXPECT_EQ(saves(),
              (std::vector<std::string>{"save DBCOUNT 0", "save ARRVAL 1", "save DAY 1", "save coin 100"}));
    EXPECT_EQ(ticksShown(), (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_EQ(s().count("sound m_click.mp3"), 1);
    EXPECT_EQ(s().count("sound m_coin.mp3"), 1);
    ASSERT_TRUE(harness::waitForScene(s(), "Scene_Home", 1.5));
    // The scene changes on a frame, not at an exact instant, hence the margin of 0.05 s around one
    // second after the press.
    EXPECT_NEAR(s().timeOf("scene Scene_Home"), pressed + 1.0, 0.05);
    EXPECT_EQ(saved("coin"), 100);
    // The home then takes another second to fade in.
    s().until(pressed + 1.9);
    // The change comes 1 s after the press and the fade lasts 1 s, so it ends near 2.0 s; the two
    // checks sit 0.1 s on either side of that.
    EXPECT_TRUE(s().engine().director().inTransition());
    s().until(pressed + 2.1);
    EXPECT_FALSE(s().engine().director().inTransition());
}

TEST_F(DailyBonus, DaySixPaysFourHundredAndTicksTheSeventhDay) {
    // DAY holds the days already collected, so 6 means the seventh is paid now: 30 + 400 = 430.
    open({{"DAY", 6}, {"ARRVAL", 6}, {"DBCOUNT", 8}, {"coin", 30}});
    s().tap(kCollect);
    EXPECT_EQ(saves(),
              (std::vector<std::string>{"save DBCOUNT 0", "save ARRVAL 7", "save DAY 7", "save coin 430"}));
    EXPECT_EQ(ticksShown(), std::vector<bool>(7, true));
}

TEST_F(DailyBonus, ABalanceNearTheLimitStopsAtItInsteadOfWrapping) {
    // 2147483600 + 100 would pass the largest 32-bit int, 2147483647, by 53, so only 47 of the 100
    // coins are credited.
    open({{"coin", 2147483600}, {"DAY", 0}});
    s().tap(kCollect);
    EXPECT_EQ(saves(), (std::vector<std::string>{"save DBCOUNT 0", "save ARRVAL 1", "save DAY 1",
                                                 "save coin 2147483647"}));
}

TEST_F(DailyBonus, ACollectionCountAtTheLimitStopsAtIt) {
    open({{"ARRVAL", 2147483647}, {"DAY", 0}});
    s().tap(kCollect);
    // ARRVAL is missing from the list because its value cannot rise any further and no save is
    // reported for it; the day and the coins still move on.
    EXPECT_EQ(saves(), (std::vector<std::string>{"save DBCOUNT 0", "save DAY 1", "save coin 100"}));
    EXPECT_EQ(s().engine().settings().getInt("ARRVAL", 0), 2147483647);
}

// In the table below the reward grows by 50 with each day collected: 100 + 50 * day, so day 3 pays
// 250.
struct DayReward {
    int day;  // days collected before
    int reward;
};
// Cases print by what they are, not as raw bytes.
void PrintTo(const DayReward& c, std::ostream* os) {
    *os << "day " << c.day << " pays " << c.reward;
}

class DailyBonusRewards : public DailyBonus, public ::testing::WithParamInterface<DayReward> {};

TEST_P(DailyBonusRewards, PaysTheRewardOfTheNextDayOnTopOfTheBalance) {
    const DayReward c = GetParam();
    // Starting from 1000 tells adding from overwriting: with day 2 the balance must end at 1200,
    // not 200.
    open({{"DAY", c.day}, {"ARRVAL", c.day}, {"coin", 1000}});
    s().tap(kCollect);
    EXPECT_EQ(saved("coin"), 1000 + c.reward);
    EXPECT_EQ(saved("DAY"), c.day + 1);
    EXPECT_EQ(saved("ARRVAL"), c.day + 1);
    EXPECT_EQ(saved("DBCOUNT"), 0);
}

// Covers the days 0 to 6, one for each tick of the card. A full card, DAY 7, pays nothing and has
// its own test.
INSTANTIATE_TEST_SUITE_P(Days, DailyBonusRewards,
                         ::testing::Values(DayReward{0, 100}, DayReward{1, 150}, DayReward{2, 200},
                                           DayReward{3, 250}, DayReward{4, 300}, DayReward{5, 350},
                                           DayReward{6, 400}));

// The day collect pays now glows under its own card: in front of the card behind it, behind its card
// and the collect button, and clear of every other day; it goes once the day is collected.
class DailyBonusDueDay : public DailyBonus, public ::testing::WithParamInterface<int> {};

TEST_P(DailyBonusDueDay, GlowsUnderItsCardUntilCollected) {
    const int day = GetParam();
    open({{"DAY", day}, {"ARRVAL", day}});
    eng::Node* glow = s().find("sdb_glow.png");
    ASSERT_NE(glow, nullptr);
    ASSERT_TRUE(glow->visibleOnScreen());
    // The spots count from zero while the card pictures count from one: with DAY 0 the glow sits
    // on kDaySpots[0], under sdb_day_1.png.
    EXPECT_EQ(glow->position(), Scene_DailyBonus::kDaySpots[day]);
    eng::Node* card = s().find("sdb_day_" + std::to_string(day + 1) + ".png");
    eng::Node* button = s().find("c_btn_collect.png");
    ASSERT_NE(card, nullptr);
    ASSERT_NE(button, nullptr);
    std::vector<eng::Node*> nodes{glow, card, button};
    const std::vector<std::size_t> order = eng::frontToBack(nodes);
    // frontToBack returns indices into nodes, and the glow was put in at index 0, so finding 0 in
    // the last place means that both the card and the button are in front of it.
    EXPECT_EQ(order.back(), 0u) << "the glow is drawn in front of its card or the collect button";
    for (int k = 0; k < Scene_DailyBonus::kDays; ++k) {
        if (k == day) continue;
        eng::Node* other = s().find("sdb_day_" + std::to_string(k + 1) + ".png");
        eng::Rect box = other->boundingBox();
        // Samples the other card on a grid of 2 units, starting half a unit inside its edge. A
        // point counts only when both nodes are hit there, so overlapping boxes alone are no
        // failure.
        for (float y = box.minY() + 0.5f; y < box.maxY(); y += 2)
            for (float x = box.minX() + 0.5f; x < box.maxX(); x += 2)
                if (other->hitAt({x, y}) && glow->hitAt({x, y})) {
                    ADD_FAILURE() << "the glow of day " << day + 1 << " lies on day " << k + 1 << " at (" << x
                                  << ", " << y << ")";
                    // Moving y to the end of the box also stops the outer loop, since break leaves
                    // only the inner one. Each overlapped card then reports one failure, not one
                    // per shared point.
                    y = box.maxY();
                    break;
                }
    }
    s().tap(kCollect);
    s().frames(1);
    EXPECT_FALSE(glow->visibleOnScreen());
}

// The end of Range is exclusive, so the last case is kDays - 1, the last card still open.
INSTANTIATE_TEST_SUITE_P(EveryDay, DailyBonusDueDay, ::testing::Range(0, Scene_DailyBonus::kDays));

TEST_F(DailyBonus, AFullCardHasNoDayToGlow) {
    open({{"DAY", 7}, {"ARRVAL", 7}});
    eng::Node* glow = s().find("sdb_glow.png");
    // The node must exist even on a full card; otherwise the test could not tell a hidden glow
    // from a missing one.
    ASSERT_NE(glow, nullptr);
    EXPECT_FALSE(glow->visibleOnScreen());
}

TEST_F(DailyBonus, AFullCardPaysNothingButStillCountsTheCollectionAndGoesHome) {
    open({{"DAY", 7}, {"ARRVAL", 7}, {"DBCOUNT", 8}, {"coin", 500}});
    double pressed = s().time();
    s().tap(kCollect);
    EXPECT_EQ(s().count("sound m_click.mp3"), 1);
    EXPECT_EQ(s().count("sound m_coin.mp3"), 0);
    // Neither DAY nor coin is written, as no day is left to pay, but ARRVAL still goes from 7 to 8
    // and DBCOUNT back to 0.
    EXPECT_EQ(saves(), (std::vector<std::string>{"save DBCOUNT 0", "save ARRVAL 8"}));
    ASSERT_TRUE(s().find("c_coin.png"));
    EXPECT_FALSE(s().find("c_coin.png")->visible());
    ASSERT_TRUE(harness::waitForScene(s(), "Scene_Home", 1.5));
    EXPECT_NEAR(s().timeOf("scene Scene_Home"), pressed + 1.0, 0.05);
    EXPECT_EQ(saved("coin"), 500);
    EXPECT_EQ(saved("DAY"), 7);
}

// Counters that disagree with the card (a full card, yet a bonus due) must not send the player
// from home to the card and back for ever: the empty collection still moves the bonus on.
TEST_F(DailyBonus, AFullCardWithABonusDueLetsThePlayerReachTheMap) {
    // Built by hand because open() starts on the bonus card, while this trip has to begin at home.
    // ARRVAL 2 with DBCOUNT 4 makes a bonus due although DAY 7 says the card is full.
    session = std::make_unique<qa::Session>([&] {
        auto o = harness::options(folder.path(), "Scene_Home");
        o.sets = {{"DAY", 7}, {"ARRVAL", 2}, {"DBCOUNT", 4}, {"LASTDAY", 20240301}};
        return o;
    }());
    s().until(4.0);
    ASSERT_TRUE(harness::tapUntilSceneChanges(s(), {250, 548}, 1));
    ASSERT_EQ(s().runningSceneName(), "Scene_DailyBonus");
    // Outlasts the 1 s fade, during which the card ignores taps.
    s().wait(1.1);
    s().tap(kCollect);
    ASSERT_TRUE(harness::waitForScene(s(), "Scene_Home", 1.5));
    // The new home plays its intro again, and play cannot be pressed until that is over.
    s().wait(4.1);
    ASSERT_TRUE(harness::tapUntilSceneChanges(s(), {250, 548}, 1));
    // The empty collection left ARRVAL at 3 and DBCOUNT at 0, so no bonus is due any more and play
    // leads on to the map.
    EXPECT_EQ(s().runningSceneName(), "Scene_Selection");
}

TEST_F(DailyBonus, RapidTapsOnCollectPayOnce) {
    open();
    for (int i = 0; i < 5; ++i) s().tap(kCollect);
    // Half a second later the card is still up, waiting to go home, so this sixth tap tests that
    // the collection stays closed until the scene changes.
    s().wait(0.5);
    s().tap(kCollect);
    EXPECT_EQ(s().count("save coin 100"), 1);
    EXPECT_EQ(s().count("sound m_coin.mp3"), 1);
    EXPECT_EQ(s().count("sound m_click.mp3"), 1);
    EXPECT_EQ(saved("coin"), 100);
    ASSERT_TRUE(harness::waitForScene(s(), "Scene_Home", 1));
    EXPECT_EQ(s().count("scene Scene_Home"), 1);
}

TEST_F(DailyBonus, TheCoinFliesFromTheDayToTheLabel) {
    open({{"DAY", 2}, {"ARRVAL", 2}});
    s().tap(kCollect);
    eng::Node* coin = s().find("c_coin.png");
    ASSERT_TRUE(coin);
    EXPECT_TRUE(coin->visible());
    EXPECT_EQ(coin->position(), Scene_DailyBonus::kDaySpots[2]);
    // Long enough for the flight to end, yet short of the scene change at 1 s, so the coin node
    // can still be read.
    s().wait(0.6);
    EXPECT_FALSE(coin->visible());
    EXPECT_NEAR(coin->position().x, 350, 0.01);
    EXPECT_NEAR(coin->position().y, 978, 0.01);
}

TEST_F(DailyBonus, TouchesAndKeysDuringTheFadeInAreIgnored) {
    session = std::make_unique<qa::Session>(harness::options(folder.path(), "Scene_Home"));
    s().until(4.0);
    s().tap({250, 548});
    ASSERT_EQ(s().runningSceneName(), "Scene_DailyBonus");
    // The card already counts as the running scene while it fades in over 1 s; at 0.3 s both
    // inputs must be dropped.
    s().wait(0.3);
    s().tap(kCollect);
    s().backKey();
    EXPECT_EQ(s().count("save coin 100"), 0);
    EXPECT_EQ(s().count("host showSlot1"), 0);
    // Brings the total to 1.1 s, just past the fade. The same tap now pays, which shows that the
    // earlier one failed only because of its timing.
    s().wait(0.8);
    s().tap(kCollect);
    EXPECT_EQ(s().count("save coin 100"), 1);
}

TEST_F(DailyBonus, BackKeyGoesHomeWithoutCollecting) {
    open();
    s().backKey();
    EXPECT_EQ(s().count("sound m_click.mp3"), 1);
    EXPECT_EQ(s().count("host showSlot1"), 1);
    EXPECT_EQ(s().runningSceneName(), "Scene_Home");
    // Home is running by now, so a second back key or a tap where collect was must neither leave
    // the card again nor pay.
    s().backKey();
    s().tap(kCollect);
    EXPECT_EQ(s().count("host showSlot1"), 1);
    EXPECT_EQ(s().count("save coin 100"), 0);
    EXPECT_EQ(s().count("save ARRVAL 1"), 0);
}

TEST_F(DailyBonus, BackKeyAfterCollectingDoesNotGoHomeTwice) {
    open();
    s().tap(kCollect);
    // The trip home is already scheduled for 1 s after the tap; a back key in between must not
    // start a second one.
    s().wait(0.3);
    s().backKey();
    EXPECT_EQ(s().count("host showSlot1"), 0);
    ASSERT_TRUE(harness::waitForScene(s(), "Scene_Home", 1.5));
    // Leaves time for a second scene change to show up before the events are counted.
    s().wait(0.5);
    EXPECT_EQ(s().count("scene Scene_Home"), 1);
}

}  // namespace

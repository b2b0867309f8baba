// The level skeleton as every task level shows it, checked on level 1: what is built at creation,
// the locked tools during the story, the back key and its guard, the panel's store buttons, and
// touches anywhere at any time.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/nodes/Menu.h"
#include "tests/game/Level1TestSupport.h"

namespace {

using namespace level1;
using menutest::countSince;

struct PanelButtonSpec {
    const char* normal;
    const char* pressed;
    eng::Vec2 at;
};

TEST(LevelSkeleton, CreationSendsCacheSlotAndBuildsTheHiddenPanelAndFinishButton) {
    menutest::TempFolder folder;
    qa::Session s(options(folder));
    s.frames(1);
    EXPECT_EQ(s.count("host cacheSlot1"), 1);
    EXPECT_EQ(s.timeOf("host cacheSlot1"), 0.0);

    eng::Node* panel = level(s)->completionPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(s.find("c_complete.png"), panel);
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(panel->position(), (eng::Vec2{320, 1148}));
    EXPECT_EQ(panel->zOrder(), 500);
    ASSERT_EQ(panel->children().size(), 1u);
    auto* menu = dynamic_cast<eng::Menu*>(panel->children().front().get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->zOrder(), 500);
    const PanelButtonSpec buttons[] = {{"c_home.png", "c_home_p.png", {195, 698}},
                                       {"c_rate_us.png", "c_rate_us_p.png", {445, 698}},
                                       {"c_play_again.png", "c_play_again_p.png", {195, 578}},
                                       {"c_next.png", "c_next_p.png", {445, 578}},
                                       {"c_more_games.png", "c_more_games_p.png", {320, 458}}};
    ASSERT_EQ(menu->children().size(), 5u);
    for (const auto& b : buttons) {
        eng::Node* n = s.find(b.normal);
        ASSERT_NE(n, nullptr) << b.normal;
        EXPECT_EQ(n->parent(), menu) << b.normal;
        EXPECT_EQ(n->position(), b.at) << b.normal;
    }

    eng::Node* finish = s.find("c_btn_next.png");
    ASSERT_NE(finish, nullptr);
    EXPECT_FALSE(finish->visible());
    EXPECT_EQ(finish->parent()->zOrder(), 25);
    EXPECT_FLOAT_EQ(finish->scaleX(), 1.25f);
    // It bobs sideways while it waits.
    s.wait(0.3);
    EXPECT_NEAR(finish->position().x, 110, 1);

    EXPECT_EQ(s.find("sdt_story.jpg")->zOrder(), 60);
    EXPECT_EQ(s.find("sdt_story.jpg")->position(), (eng::Vec2{320, 1644}));
}

// Nothing can be picked before the bar has arrived: not during the card, not while the icons fly.
class SkeletonStoryLock : public ::testing::TestWithParam<double> {};

TEST_P(SkeletonStoryLock, ToolsAreDeadUntilTheBarHasArrived) {
    menutest::TempFolder folder;
    qa::Session s(options(folder));
    s.until(GetParam());
    double before = s.time();
    for (int n = 1; n <= 5; ++n) {
        drag(s, home(n), kNut);
        s.tap(home(n));
    }
    EXPECT_EQ(countSince(s, before, "sound m_click.mp3"), 0);
    EXPECT_FALSE(level(s)->busy());
    EXPECT_NE(s.find("sdt_chair_nut_1.png")->position(), (eng::Vec2{375, 318}));
}

INSTANTIATE_TEST_SUITE_P(Times, SkeletonStoryLock, ::testing::Values(0.1, 1.5, 4.0, 8.0, 13.0, 14.5));

TEST(LevelSkeleton, TheFirstTouchSendsTheBannerMessageOnce) {
    menutest::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(2);
    EXPECT_EQ(s.count("host showSlotBT"), 0);
    s.tap(kNowhere);
    s.tap(kNowhere);
    waitForTools(s);
    s.tap(home(1));
    EXPECT_EQ(s.count("host showSlotBT"), 1);
    EXPECT_NEAR(s.timeOf("host showSlotBT"), 2.0, 0.02);
}

TEST(LevelSkeleton, BackPressedTwiceQuicklyStartsOneExitHome) {
    menutest::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(5);
    s.backKey();
    s.backKey();
    s.frames(1);
    s.backKey();
    s.wait(0.5);
    s.backKey();
    s.wait(1.5);
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
    EXPECT_EQ(s.count("scene Scene_Home"), 1);
    EXPECT_EQ(s.count("host showSlot1"), 1);
    EXPECT_EQ(countSince(s, 0, "sound m_click.mp3"), 1);
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
}

TEST(LevelSkeleton, BackDuringADragLeavesAtOnce) {
    menutest::TempFolder folder;
    qa::Session s(options(folder));
    waitForTools(s);
    s.down(home(1));
    s.move({200, 500});
    s.backKey();
    s.up({200, 500});
    s.wait(1.2);
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
}

// The panel's store buttons only talk to the host; the panel stays.
struct StoreButton {
    const char* name;
    eng::Vec2 at;
    const char* message;
};

class SkeletonPanelMessages : public ::testing::TestWithParam<StoreButton> {};

TEST_P(SkeletonPanelMessages, SendTheirMessageAndStay) {
    menutest::TempFolder folder;
    qa::Session s(options(folder));
    playAllTasks(s);
    s.tap(kFinish);
    s.wait(kFinishToPanelAtRest + 0.2);
    double before = s.time();
    s.tap(GetParam().at);
    s.wait(1.5);
    EXPECT_EQ(countSince(s, before, std::string("host ") + GetParam().message), 1);
    EXPECT_EQ(countSince(s, before, "sound m_click.mp3"), 1);
    EXPECT_EQ(s.runningSceneName(), "Scene_Disturb_Teacher");
    EXPECT_TRUE(level(s)->completionPanel()->visible());
}

INSTANTIATE_TEST_SUITE_P(Buttons, SkeletonPanelMessages,
                         ::testing::Values(StoreButton{"RateUs", kPanelRate, "rateUs"},
                                           StoreButton{"MoreGames", kPanelMore, "moreGames"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A child's fingers: taps and drags anywhere (also off the design area), at any time, while the level
// is played through: during the story, the effects, the note board, the closing scene and on the
// panel. Nothing may crash or wedge: the level still reaches its panel.
class SkeletonFingers : public ::testing::TestWithParam<unsigned> {};

TEST_P(SkeletonFingers, TouchesAnywhereAtAnyTimeNeverBreakTheGame) {
    menutest::TempFolder folder;
    qa::Session s(options(folder));
    std::mt19937 rng(GetParam());
    // Half of the stray fingers land near the places that matter (the bar, the targets, the finish
    // and store buttons, the note board's rows and return button).
    const std::vector<eng::Vec2> places = {home(1),    home(2),    home(3),    home(4),    home(5),
                                           home(6),    kNut,       kBombSpot,  kCupMarker, kFinish,
                                           kPanelRate, kPanelMore, {160, 473}, {320, 473}, {480, 473},
                                           {140, 333}, {255, 333}, {380, 333}, {505, 333}, {120, 978}};
    std::uniform_real_distribution<float> x(-100, 740), y(-100, 1196), jitter(-25, 25);
    std::uniform_int_distribution<std::size_t> place(0, places.size() - 1);
    std::uniform_int_distribution<int> coin(0, 1), kind(0, 9), pause(1, 40), burst(0, 4);
    auto point = [&] {
        if (coin(rng)) return places[place(rng)] + eng::Vec2{jitter(rng), jitter(rng)};
        return eng::Vec2{x(rng), y(rng)};
    };
    auto stray = [&] {
        eng::Vec2 a = point(), b = point();
        switch (kind(rng)) {
            case 0:
            case 1:
            case 2:
                s.tap(a);
                break;
            case 3:
            case 4:
                s.drag(a, b, 8, 0.3);
                break;
            case 5:  // a finger that stays down a while
                s.down(a);
                s.wait(0.4);
                s.move(b);
                s.wait(0.2);
                s.up(b);
                break;
            default:
                break;
        }
        s.frames(pause(rng));
    };
    s.frames(1);
    Level* first = level(s);
    // Still the level this test began with (play again makes a new one), or its note board.
    auto inLevel = [&] {
        std::string name = s.runningSceneName();
        return (name == "Scene_Disturb_Teacher" && level(s) == first) || name == "Scene_Disturb_Teacher_Pop";
    };
    // The right move for each state of the level, tried whenever nothing is busy.
    struct Move {
        std::function<bool(Level&)> done;
        std::function<void()> act;
    };
    const std::vector<Move> moves = {
        {[](Level& l) { return l.toolDone(1); }, [&] { drag(s, home(1), kNut); }},
        {[&](Level&) { return s.count("scene Scene_Disturb_Teacher_Pop") > 0; }, [&] { s.tap(home(2)); }},
        {[](Level& l) { return l.toolDone(3); }, [&] { drag(s, home(3), kBombSpot); }},
        {[](Level& l) { return l.toolDone(4); }, [&] { drag(s, home(4), kCupMarker); }},
        {[](Level& l) { return l.toolDone(5); }, [&] { drag(s, home(4), kCupMarker); }},
        {[](Level& l) { return l.cushionsUnlocked(); }, [&] { s.tap(home(5)); }},
        {[&](Level&) { return s.find("c_btn_next.png")->visible(); }, [&] { s.tap(home(2)); }},
        {[&](Level& l) { return l.busy(); }, [&] { s.tap(kFinish); }},
    };
    while (s.time() < 300 && !s.ended() && (inLevel() || s.engine().director().inTransition())) {
        for (int i = burst(rng); i > 0; --i) stray();
        if (s.engine().director().inTransition()) continue;
        if (s.runningSceneName() == "Scene_Disturb_Teacher_Pop") {
            // The note board is left by its own return button; here it is simply closed.
            flow::pop(s.engine());
            s.frames(1);
            continue;
        }
        Level* l = level(s);
        if (!l || !l->storyOver() || l->busy()) continue;
        for (const Move& m : moves) {
            if (m.done(*l)) continue;
            m.act();
            break;
        }
    }
    EXPECT_FALSE(s.ended());
    ASSERT_FALSE(s.runningSceneName().empty());
    // The level got through to its completion sequence, once.
    EXPECT_EQ(s.count("sound m_scene_done.mp3"), 1) << "seed " << GetParam();
    // A stray finger on a panel button may have left the level (or begun it anew); otherwise its
    // panel is up.
    if (inLevel()) {
        s.wait(25);
        ASSERT_NE(level(s), nullptr);
        EXPECT_TRUE(level(s)->completionPanel()->visible()) << "seed " << GetParam() << " at " << s.time();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SkeletonFingers, ::testing::Range(1u, 13u));

// Fingers that play the level right while others poke around: the level still reaches its end.
TEST(LevelSkeleton, StrayTapsBetweenTheTasksDoNotStopTheLevel) {
    menutest::TempFolder folder;
    qa::Session s(options(folder));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(150, 640), y(0, 1096);
    auto poke = [&] {
        for (int i = 0; i < 5; ++i) s.tap({x(rng), y(rng)});
    };
    waitForTools(s);
    poke();
    loosenNut(s);
    poke();
    visitNoteBoard(s);
    poke();
    hideBomb(s);
    poke();
    serveTea(s);
    poke();
    pourSalt(s);
    poke();
    bringCushions(s);
    s.tap(home(2));
    s.wait(0.5);
    s.tap(kFinish);
    s.wait(kFinishToPanelAtRest + 0.2);
    EXPECT_TRUE(level(s)->completionPanel()->visible());
}

}  // namespace

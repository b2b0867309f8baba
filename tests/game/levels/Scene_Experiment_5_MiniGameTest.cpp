// The sorting mini-game: the same seed and script give the same game, the boxes and the column it
// deals, right and wrong swipes, the upper boxes, the release delays, the end at the 28th second, and
// touches of every kind at every moment, the back key pressed twice. Its playthrough, panel and back key
// at any moment are in LevelConformanceTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_Experiment_5_MiniGame.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using harness::countSince;
using harness::eventsStartingWith;
using Game = Scene_Experiment_5_MiniGame;

constexpr eng::Vec2 kStage{320, 378};  // on the current tool, inside the stage
constexpr eng::Vec2 kLeft{60, 378};
constexpr eng::Vec2 kRight{580, 378};
using levels::kPanelAgain;
using levels::kPanelHome;
using levels::kPanelNext;
// The playthrough script's seed.
constexpr std::uint64_t kSeed = 7;

qa::Options options(const harness::TempFolder& folder, std::uint64_t seed = kSeed) {
    auto o = harness::options(folder.path(), "Scene_Experiment_5_MiniGame");
    o.seed = seed;
    return o;
}

Game* game(qa::Session& s) {
    return harness::topLayer<Game>(s);
}

bool leftSide(const eng::Node* tool) {
    return tool->tag() % 2 == 0;
}

// A finger from the stage to one side, one move a frame, then lifted.
void swipe(qa::Session& s, eng::Vec2 to) {
    s.down(kStage);
    s.frames(1);
    s.move((kStage + to) * 0.5f);
    s.frames(1);
    s.move(to);
    s.frames(1);
    s.up(to);
}

void swipeRight(qa::Session& s) {
    swipe(s, leftSide(game(s)->currentTool()) ? kLeft : kRight);
}

void swipeWrong(qa::Session& s) {
    swipe(s, leftSide(game(s)->currentTool()) ? kRight : kLeft);
}

// Right swipes, each waiting for the next tool to stand on the stage.
void sortRight(qa::Session& s, int swipes) {
    for (int k = 0; k < swipes; ++k) {
        swipeRight(s);
        s.wait(0.3);
    }
}

std::vector<eng::Vec2> columnPositions(qa::Session& s) {
    std::vector<eng::Vec2> out;
    for (const auto& n : s.engine().director().top()->children().front()->children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(n.get());
        if (sprite && sprite->pictureName().rfind("se5_mg_tool_", 0) == 0) out.push_back(sprite->position());
    }
    return out;
}

void playThrough(qa::Session& s) {
    harness::playScenario(s, "minigame_playthrough.qa");
}

// ---- the whole game -----------------------------------------------------------------------------

TEST(MiniGameReplay, TheSameSeedAndScriptGiveTheSameTrace) {
    harness::TempFolder first, second;
    qa::Session a(options(first));
    qa::Session b(options(second));
    playThrough(a);
    playThrough(b);
    EXPECT_EQ(a.trace(), b.trace());
}

// ---- what a new game deals ----------------------------------------------------------------------

class MiniGameDeal : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(MiniGameDeal, FourKindsOfBoxAndTheFirstEightToolsForTheLowerBoxes) {
    harness::TempFolder folder;
    qa::Session s(options(folder, GetParam()));
    s.frames(1);
    Game* g = game(s);
    std::set<int> kinds;
    for (int k = 0; k < Game::kBoxes; ++k) {
        ASSERT_GE(g->toolKind(k), 0);
        ASSERT_LT(g->toolKind(k), Game::kKinds);
        kinds.insert(g->toolKind(k));
        EXPECT_EQ(static_cast<eng::Sprite*>(g->box(k))->pictureName(),
                  "se5_mg_box_tool_" + std::to_string(g->toolKind(k)) + ".png");
    }
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_FLOAT_EQ(g->box(2)->scaleX(), 0.f);
    EXPECT_FLOAT_EQ(g->box(3)->scaleX(), 0.f);
    // Swiping through the first eight tools: each belongs to a lower box and shows its kind.
    for (int k = 0; k < 8; ++k) {
        eng::Sprite* tool = g->currentTool();
        EXPECT_LT(tool->tag(), 2) << k;
        EXPECT_EQ(tool->pictureName(), "se5_mg_tool_" + std::to_string(g->toolKind(tool->tag())) + ".png")
            << k;
        sortRight(s, 1);
    }
    EXPECT_EQ(g->score(), 16);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MiniGameDeal, ::testing::Values(1u, 2u, 3u, 7u, 99u));

// ---- swipes -------------------------------------------------------------------------------------

TEST(MiniGameSwipes, TheUpperBoxesComeOutWithTheSixthRightSwipeAndNotBefore) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(0.5);
    sortRight(s, 5);
    s.wait(0.5);
    EXPECT_EQ(game(s)->score(), 10);
    EXPECT_FLOAT_EQ(game(s)->box(2)->scaleX(), 0.f);
    EXPECT_FLOAT_EQ(game(s)->box(3)->scaleX(), 0.f);
    sortRight(s, 1);
    s.wait(0.2);
    EXPECT_FLOAT_EQ(game(s)->box(2)->scaleX(), 1.f);
    EXPECT_FLOAT_EQ(game(s)->box(3)->scaleX(), 1.f);
}

TEST(MiniGameSwipes, TheUsedToolComesBackUprightAtTheTopAsANewToolAndTheColumnMovesDown) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(0.5);
    Game* g = game(s);
    eng::Sprite* used = g->currentTool();
    auto before = columnPositions(s);
    swipeRight(s);
    s.wait(0.4);
    EXPECT_EQ(used->position(), (eng::Vec2{320, 378 + 120 * 9}));
    EXPECT_FLOAT_EQ(used->rotation(), 0.f);
    EXPECT_EQ(used->pictureName(), "se5_mg_tool_" + std::to_string(g->toolKind(used->tag())) + ".png");
    EXPECT_EQ(g->currentTool()->position(), kStage);
    // Every slot still holds one tool.
    auto after = columnPositions(s);
    std::sort(before.begin(), before.end(), [](auto a, auto b) { return a.y < b.y; });
    std::sort(after.begin(), after.end(), [](auto a, auto b) { return a.y < b.y; });
    EXPECT_EQ(after, before);
}

TEST(MiniGameSwipes, AWrongSwipeBlinksAndLeavesScoreColumnAndToolAsTheyWere) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(0.5);
    sortRight(s, 2);
    Game* g = game(s);
    eng::Sprite* tool = g->currentTool();
    auto column = columnPositions(s);
    swipeWrong(s);
    bool blinked = false;
    for (int f = 0; f < 10; ++f) {
        s.frames(1);
        blinked = blinked || !tool->visible();
    }
    s.wait(0.2);
    EXPECT_TRUE(blinked);
    EXPECT_TRUE(tool->visible());
    EXPECT_EQ(g->score(), 4);
    EXPECT_EQ(g->currentTool(), tool);
    EXPECT_EQ(columnPositions(s), column);
    // The same tool goes the right way with a new touch.
    swipeRight(s);
    s.wait(0.3);
    EXPECT_EQ(g->score(), 6);
    EXPECT_NE(g->currentTool(), tool);
}

TEST(MiniGameSwipes, KeepingTheFingerDownAfterASwipeDoesNothingMore) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(0.5);
    Game* g = game(s);
    eng::Vec2 right = leftSide(g->currentTool()) ? kLeft : kRight;
    eng::Vec2 wrong = leftSide(g->currentTool()) ? kRight : kLeft;
    s.down(kStage);
    s.frames(1);
    s.move(right);
    s.wait(0.5);
    for (int k = 0; k < 30; ++k) {
        s.move(k % 2 ? right : wrong);
        s.frames(1);
    }
    EXPECT_EQ(g->score(), 2);
    EXPECT_TRUE(g->currentTool()->visible());
    s.up(right);
    EXPECT_EQ(g->score(), 2);
}

TEST(MiniGameSwipes, ATouchOutsideTheStageOnlyClicks) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(0.5);
    double before = s.time();
    for (eng::Vec2 start :
         {eng::Vec2{320, 900}, eng::Vec2{140, 298}, eng::Vec2{500, 478}, eng::Vec2{320, 60}}) {
        s.drag(start, kLeft, 6, 0.1);
        s.drag(start, kRight, 6, 0.1);
    }
    s.wait(0.3);
    EXPECT_EQ(countSince(s, before, "sound m_click.mp3"), 8);
    EXPECT_EQ(game(s)->score(), 0);
    EXPECT_FALSE(game(s)->busy());
}

struct Release {
    const char* name;
    bool toTheLeft;
    double notBefore, by;  // seconds after the finger reached the zone
};
void PrintTo(const Release& c, std::ostream* os) {
    *os << c.name;
}

class MiniGameRelease : public ::testing::TestWithParam<Release> {};

// After a right swipe the next may start 0.11 s later for a right box, 0.2 s for a left one.
TEST_P(MiniGameRelease, TheNextSwipeWaitsForItsSide) {
    const Release& c = GetParam();
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(0.5);
    Game* g = game(s);
    // The first tool of the wanted side.
    while (leftSide(g->currentTool()) != c.toTheLeft) sortRight(s, 1);
    s.down(kStage);
    s.frames(1);
    s.move(c.toTheLeft ? kLeft : kRight);
    double reached = s.time();
    s.frames(1);
    ASSERT_TRUE(g->busy());
    ASSERT_TRUE(harness::waitUntil(
        s, [g] { return !g->busy(); }, 1));
    EXPECT_GE(s.time() - reached, c.notBefore);
    EXPECT_LE(s.time() - reached, c.by);
    s.up(c.toTheLeft ? kLeft : kRight);
}

INSTANTIATE_TEST_SUITE_P(Sides, MiniGameRelease,
                         ::testing::Values(Release{"Left", true, 0.19, 0.22},
                                           Release{"Right", false, 0.1, 0.13}),
                         harness::ByName());

// ---- the end ------------------------------------------------------------------------------------

TEST(MiniGameEnd, TheTwentyEighthSecondEndsItWhateverThePlayerDoes) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    // Swiping on and on, right and wrong, as fast as the frames allow.
    int k = 0;
    while (s.time() < 27.9) {
        if (k++ % 3 == 0)
            swipeWrong(s);
        else
            swipeRight(s);
    }
    Game* g = game(s);
    EXPECT_LT(g->elapsed(), 100.f);
    int score = g->score();
    EXPECT_GT(score, 20);
    s.until(28.1);
    EXPECT_GE(g->elapsed(), 100.f);
    // Nothing moves any more, and the stage takes no swipe.
    for (int n = 0; n < 20; ++n) swipeRight(s);
    EXPECT_EQ(g->score(), score);
    s.until(30);
    EXPECT_NEAR(s.timeOf("sound m_scene_done.mp3"), 29.3, 0.02);
    EXPECT_EQ(g->score(), score);
    s.until(33.2);
    EXPECT_EQ(g->completionPanel()->position(), (eng::Vec2{320, 548}));
    EXPECT_FLOAT_EQ(g->completionPanel()->scaleX(), 1.f);
}

struct HeldOverTheEnd {
    const char* name;
    double downAt;  // the finger went down on the stage then, and stayed down past the 28th second
    bool toItsSide;
};
void PrintTo(const HeldOverTheEnd& c, std::ostream* os) {
    *os << c.name;
}

class MiniGameHeldOverTheEnd : public ::testing::TestWithParam<HeldOverTheEnd> {};

// A finger already on the stage when the time runs out swipes no more: the column stays, the score
// stays, the tool neither flies nor blinks.
TEST_P(MiniGameHeldOverTheEnd, SwipesNoMore) {
    const HeldOverTheEnd& c = GetParam();
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.until(c.downAt);
    Game* g = game(s);
    eng::Sprite* tool = g->currentTool();
    const eng::Vec2 to = leftSide(tool) == c.toItsSide ? kLeft : kRight;
    s.down(kStage);
    s.until(28.1);
    ASSERT_GE(g->elapsed(), 100.f);
    const std::vector<eng::Vec2> column = columnPositions(s);
    s.move((kStage + to) * 0.5f);
    s.frames(1);
    s.move(to);
    s.frames(1);
    EXPECT_FALSE(g->busy());
    EXPECT_EQ(tool->runningActions(), 0u);
    EXPECT_FLOAT_EQ(tool->scaleX(), 1.f);
    s.wait(0.5);
    EXPECT_EQ(g->score(), 0);
    EXPECT_EQ(g->currentTool(), tool);
    EXPECT_EQ(tool->position(), kStage);
    EXPECT_TRUE(tool->visible());
    EXPECT_EQ(columnPositions(s), column);
    s.up(to);
}

INSTANTIATE_TEST_SUITE_P(Moments, MiniGameHeldOverTheEnd,
                         ::testing::Values(HeldOverTheEnd{"JustBeforeToItsSide", 27.95, true},
                                           HeldOverTheEnd{"JustBeforeToTheOtherSide", 27.95, false},
                                           HeldOverTheEnd{"LongBeforeToItsSide", 20.0, true}),
                         harness::ByName());

TEST(MiniGameEnd, ThePanelIsOutOfReachWhileItWaitsAtScaleZero) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(1);
    for (eng::Vec2 button : {kPanelHome, kPanelAgain, kPanelNext}) s.tap(button);
    s.until(31.9);  // the panel has just started to grow
    for (eng::Vec2 button : {kPanelHome, kPanelAgain, kPanelNext}) s.tap(button);
    s.wait(1.5);
    EXPECT_EQ(s.runningSceneName(), "Scene_Experiment_5_MiniGame");
    EXPECT_EQ(eventsStartingWith(s, "scene ").size(), 1u);
}

// Touches anywhere, of every length, at every moment: nothing gets stuck, the score only grows by
// two, and the game ends with its panel.
TEST(MiniGameTouches, AnywhereAtAnyMomentNeverStickIt) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    std::uint32_t lcg = 12345;
    auto next = [&lcg](int n) {
        lcg = lcg * 1664525u + 1013904223u;
        return static_cast<int>((lcg >> 8) % static_cast<std::uint32_t>(n));
    };
    Game* g = game(s);
    int last = 0;
    auto touchFor = [&](double until) {
        while (s.time() < until) {
            eng::Vec2 from{static_cast<float>(next(640)), static_cast<float>(next(1096))};
            if (next(3) == 0) from = kStage;
            eng::Vec2 to{static_cast<float>(next(640)), static_cast<float>(next(1096))};
            s.drag(from, to, 1 + next(8), next(4) * 0.05);
            if (next(4) == 0) s.wait(next(10) * 0.05);
            ASSERT_EQ(g->score() % 2, 0);
            ASSERT_GE(g->score(), last);
            last = g->score();
            ASSERT_EQ(s.runningSceneName(), "Scene_Experiment_5_MiniGame");
        }
    };
    touchFor(27.4);
    s.wait(0.3);
    EXPECT_FALSE(g->busy());
    EXPECT_GT(g->score(), 0);
    // On through the time-out, the rain and the panel coming in.
    touchFor(31.5);
    s.until(33.5);
    EXPECT_FLOAT_EQ(g->completionPanel()->scaleX(), 1.f);
    EXPECT_EQ(eventsStartingWith(s, "scene ").size(), 1u);
}

// ---- the back key -------------------------------------------------------------------------------

TEST(MiniGameBackKey, PressedTwiceQuicklyLeavesOnce) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.wait(2);
    double pressed = harness::pressBack(s, 0.2);
    harness::expectLedHomeOnceSince(s, pressed);
    EXPECT_EQ(countSince(s, pressed, "host showSlot1"), 1);
}

}  // namespace

// Level 7: the room clean-up, played by its script and stage by stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>

#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_RoomCleanUp.h"
#include "game/scenes/levels/pieces/RubbedStains.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using Level = Scene_RoomCleanUp;
using State = TaskLevel::ToolState;
using harness::countSince;

constexpr eng::Vec2 kToolHome[] = {{545, 838}, {555, 708}, {550, 573}, {545, 468}, {550, 338}};
eng::Vec2 home(int n) {
    return kToolHome[n - 1];
}
constexpr eng::Vec2 kDirtySpot[] = {{100, 748}, {100, 648}, {336, 778}, {335, 678}};
constexpr eng::Vec2 kRubbishSpot[] = {{140, 378}, {340, 378}, {130, 168}, {280, 168}};
constexpr eng::Vec2 kObjectPlace[] = {{140, 388}, {240, 388}, {340, 388}};
constexpr eng::Vec2 kDropZone{460, 248};
constexpr eng::Vec2 kBareWall{220, 900};  // top left between the mirror and the window: no spot
constexpr eng::Vec2 kFinish{540, 128};
// The bar and its five tools have arrived 15.6 s after creation.
constexpr double kToolsReady = 15.7;
constexpr int kStepsToClean = 46;

// The tools by their pictures, in the order the level adds them.
constexpr const char* kBasket = "src_bakset.png";
constexpr const char* kRubbish[] = {"src_trash_1.png", "src_trash_2.png", "src_trash_3.png",
                                    "src_trash_4.png"};
constexpr const char* kDuster = "src_duster.png";
constexpr const char* kObjects[] = {"src_item_1.png", "src_item_2.png", "src_item_3.png"};

const char* kScript = "level7_playthrough.qa";

qa::Options options(const harness::TempFolder& folder) {
    return harness::options(folder.path(), "Scene_RoomCleanUp");
}

Level* level(qa::Session& s) {
    return harness::topLayer<Level>(s);
}

bool idle(qa::Session& s, double limit = 8) {
    s.frames(1);
    return harness::waitUntil(
        s, [&s] { return level(s) && !level(s)->busy(); }, limit);
}

// Rubbing steps over spot k (0-based), a little to one side and the other of its middle.
void rubSpot(qa::Session& s, int k, int steps) {
    for (int i = 0; i < steps; ++i)
        s.move(kDirtySpot[k] + eng::Vec2{i % 2 ? 20.f : -20.f, i % 2 ? 15.f : -15.f});
}

void bringDustbin(qa::Session& s) {
    s.until(kToolsReady);
    s.tap(home(1));
    ASSERT_TRUE(idle(s));
}

void throwRubbish(qa::Session& s) {
    for (eng::Vec2 from : kRubbishSpot) {
        s.drag(from, kDropZone);
        ASSERT_TRUE(idle(s));
    }
    ASSERT_TRUE(harness::waitUntil(
        s, [&s] { return level(s)->toolState(kDuster) == State::Ready; }, 3));
}

void dust(qa::Session& s) {
    s.down(home(2));
    for (int k = 0; k < 4; ++k) rubSpot(s, k, kStepsToClean);
    s.up(kDirtySpot[3]);
    ASSERT_TRUE(idle(s));
}

void upToTheDuster(qa::Session& s) {
    bringDustbin(s);
    throwRubbish(s);
}

// ---- the whole level ---------------------------------------------------------------------------------

TEST(RoomCleanUpPlaythrough, TheScriptEndsWithThePanelAtRestInTheMiddle) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    ASSERT_NO_FATAL_FAILURE(harness::playScenario(s, kScript));
    Level* l = level(s);
    ASSERT_NE(l, nullptr);
    levels::expectPanelAtRest(l->completionPanel());
    EXPECT_EQ(s.count("scene Scene_RoomCleanUp"), 1);
    for (const char* once :
         {"host cacheSlot1", "host showSlotBT", "sound m_src_story_1.mp3", "sound m_scene_done.mp3"})
        EXPECT_EQ(s.count(once), 1) << once;
    // Once after the story card has left, once from the completion.
    EXPECT_EQ(s.count("host showSlot1"), 2);
    EXPECT_NEAR(s.timeOf("host showSlot1"), 8.4, 0.05);
    EXPECT_EQ(s.count("sound m_trash.mp3"), 4);
    // 4 x 46 rubbing steps, the sound on every 15th.
    EXPECT_EQ(s.count("sound m_towel.mp3"), 13);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(l->spotOpacity(k), 0) << k;
    EXPECT_EQ(harness::eventsStartingWith(s, "save ").size(), 0u);
}

class RoomCleanUpPanel : public levels::PanelButtonsTest<Level> {};

TEST_P(RoomCleanUpPanel, ButtonsLeadWhereTheGameSays) {
    playThenPress(options(folder), kScript);
}

INSTANTIATE_TEST_SUITE_P(Buttons, RoomCleanUpPanel,
                         ::testing::ValuesIn(levels::panelButtons("Scene_RoomCleanUp")), harness::ByName());

// ---- locks -----------------------------------------------------------------------------------------------

TEST(RoomCleanUpLocks, NothingCanBePickedDuringTheStory) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    for (double at : {5.0, 13.5, 15.0}) {
        s.until(at);
        for (eng::Vec2 p : kToolHome) s.tap(p);
        for (eng::Vec2 p : kRubbishSpot) s.drag(p, kDropZone);
    }
    EXPECT_EQ(s.count("sound m_click.mp3"), 0);
    EXPECT_EQ(s.count("host showSlotBT"), 1);
    EXPECT_FALSE(level(s)->busy());
}

struct Early {
    const char* name;
    eng::Vec2 from;
    eng::Vec2 to;
};
void PrintTo(const Early& c, std::ostream* os) {
    *os << c.name;
}

class RoomCleanUpBeforeItsTurn : public ::testing::TestWithParam<Early> {};

// With the bar in, only the basket may be taken: rubbish, duster and objects do nothing yet.
TEST_P(RoomCleanUpBeforeItsTurn, DoesNothing) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.until(kToolsReady);
    double from = s.time();
    s.drag(GetParam().from, GetParam().to);
    s.wait(0.5);
    EXPECT_EQ(countSince(s, from, "sound m_click.mp3"), 0);
    EXPECT_EQ(countSince(s, from, "sound m_trash.mp3"), 0);
    EXPECT_FALSE(level(s)->busy());
    EXPECT_EQ(level(s)->toolState(kBasket), State::Ready);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(level(s)->spotOpacity(k), 255);
}

INSTANTIATE_TEST_SUITE_P(Pieces, RoomCleanUpBeforeItsTurn,
                         ::testing::Values(Early{"Rubbish", kRubbishSpot[0], kDropZone},
                                           Early{"Duster", kToolHome[1], kDirtySpot[2]},
                                           Early{"Object", kToolHome[2], kObjectPlace[0]}),
                         harness::ByName());

// ---- the duster ------------------------------------------------------------------------------------------

TEST(RoomCleanUpDuster, ASpotGoesOnItsFortySixthStepAndCannotBeRubbedAgain) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToTheDuster(s);
    eng::Node* spot = s.find("src_dirt_3.png");
    eng::Node* duster = s.find("src_duster.png");
    s.down(home(2));
    EXPECT_FLOAT_EQ(duster->scaleX(), 1.f) << "full size in the hand";
    // Beside the spots nothing changes.
    for (int i = 0; i < 20; ++i) s.move(kBareWall);
    EXPECT_EQ(level(s)->spotOpacity(3), 255);
    rubSpot(s, 2, kStepsToClean - 1);
    EXPECT_EQ(level(s)->spotOpacity(3), 30);
    EXPECT_EQ(spot->opacity(), 30) << "faintly visible";
    EXPECT_EQ(spot->position(), kDirtySpot[2]);
    rubSpot(s, 2, 1);
    EXPECT_EQ(level(s)->spotOpacity(3), 0);
    EXPECT_EQ(spot->position(), RubbedStains::kFarAway);
    // More rubbing there changes nothing; the other spots are untouched.
    int sounds = s.count("sound m_towel.mp3");
    rubSpot(s, 2, 20);
    EXPECT_EQ(s.count("sound m_towel.mp3"), sounds);
    for (int k : {1, 2, 4}) EXPECT_EQ(level(s)->spotOpacity(k), 255) << k;
    s.up(kBareWall);
}

TEST(RoomCleanUpDuster, LetGoEarlyItRestsSmallAtHomeAndTheDustStaysRubbed) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToTheDuster(s);
    eng::Node* duster = s.find("src_duster.png");
    s.down(home(2));
    rubSpot(s, 0, 20);
    s.up(kBareWall);
    s.wait(0.35);
    EXPECT_NEAR(duster->position().x, home(2).x, 0.5);
    EXPECT_FLOAT_EQ(duster->scaleX(), 0.7f);
    EXPECT_FALSE(level(s)->busy());
    s.wait(0.3);
    EXPECT_NE(duster->rotation(), 0.f) << "it wobbles again";
    EXPECT_EQ(level(s)->spotOpacity(1), 155);
    // Picked again, the rubbing goes on from there: 26 more steps clean the spot.
    s.down(home(2));
    rubSpot(s, 0, kStepsToClean - 20);
    EXPECT_EQ(level(s)->spotOpacity(1), 0);
    for (int k = 1; k < 4; ++k) rubSpot(s, k, kStepsToClean);
    s.up(kDirtySpot[3]);
    ASSERT_TRUE(idle(s));
    EXPECT_EQ(level(s)->toolState(kDuster), State::Done);
    for (const char* object : kObjects) EXPECT_EQ(level(s)->toolState(object), State::Ready) << object;
}

// ---- the objects -----------------------------------------------------------------------------------------

TEST(RoomCleanUpObjects, AMissGoesBackAndTheFinishButtonComesOnlyAfterTheThird) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToTheDuster(s);
    dust(s);
    eng::Node* finish = s.find("c_btn_next.png");
    eng::Node* book = s.findAll("src_item_1.png").front();
    s.drag(home(3), {300, 600});
    s.wait(0.35);
    EXPECT_EQ(book->position().x, home(3).x);
    EXPECT_NEAR(book->position().y, home(3).y, 5.01) << "back at its home, wobbling";
    EXPECT_EQ(level(s)->toolState(kObjects[0]), State::Ready);
    for (int k = 0; k < 2; ++k) {
        s.drag(home(k + 3), kObjectPlace[k]);
        ASSERT_TRUE(idle(s));
    }
    EXPECT_FALSE(finish->visible());
    s.drag(home(5), kObjectPlace[2]);
    ASSERT_TRUE(idle(s));
    EXPECT_TRUE(harness::pressable(finish));
    EXPECT_EQ(book->position(), kObjectPlace[0]);
    double press = s.time();
    s.tap(kFinish);
    s.wait(5);
    EXPECT_EQ(s.find("src_bar.png")->position(), (eng::Vec2{1188, 548}));
    EXPECT_EQ(countSince(s, press, "host showSlot1"), 1);
    EXPECT_EQ(level(s)->completionPanel()->position(), (eng::Vec2{320, 548}));
}

// ---- touches anywhere, at any moment ------------------------------------------------------------------

// Plays whatever task is next, until the finish button has been pressed; false if the level got
// stuck on the way.
bool finishFromHere(qa::Session& s) {
    for (int round = 0; round < 30; ++round) {
        if (!idle(s, 10)) return false;
        Level* l = level(s);
        auto ready = [l](const char* tool) { return l->toolState(tool) == State::Ready; };
        // The first of a group that may be taken, -1 for none.
        auto firstReady = [&ready](const auto& tools) {
            auto it = std::find_if(std::begin(tools), std::end(tools), ready);
            return it == std::end(tools) ? -1 : static_cast<int>(it - std::begin(tools));
        };
        bool played = true;
        if (ready(kBasket)) {
            s.tap(home(1));
        } else if (int k = firstReady(kRubbish); k >= 0) {
            s.drag(kRubbishSpot[k], kDropZone);
        } else if (ready(kDuster)) {
            s.down(home(2));
            for (int spot = 0; spot < 4; ++spot) rubSpot(s, spot, kStepsToClean);
            s.up(kBareWall);
        } else if (int j = firstReady(kObjects); j >= 0) {
            s.drag(home(j + 3), kObjectPlace[j]);
        } else {
            played = false;
            if (harness::pressable(s.find("c_btn_next.png"))) {
                s.tap(kFinish);
                return true;
            }
        }
        s.wait(played ? 0.2 : 1.0);
    }
    return false;
}

class RoomCleanUpTouches : public ::testing::TestWithParam<unsigned> {};

TEST_P(RoomCleanUpTouches, AnywhereAtAnyMomentNeverStopTheLevelFromBeingFinished) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    std::vector<eng::Vec2> spots(std::begin(kToolHome), std::end(kToolHome));
    spots.insert(spots.end(), std::begin(kDirtySpot), std::end(kDirtySpot));
    spots.insert(spots.end(), std::begin(kRubbishSpot), std::end(kRubbishSpot));
    spots.insert(spots.end(), std::begin(kObjectPlace), std::end(kObjectPlace));
    spots.push_back(kDropZone);
    // Everything but the finish button, which would end the level.
    eng::Rect finish{{440, 60}, {200, 140}};
    harness::Fingers fingers(GetParam(), spots, finish);
    levels::expectFingersLeaveItFinishable<Level>(s, fingers, 250, finishFromHere, 5);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoomCleanUpTouches, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// ---- the back key at any moment ----------------------------------------------------------------------

class RoomCleanUpBackAtAnyMoment : public harness::BackAtAnyMoment {};

TEST_P(RoomCleanUpBackAtAnyMoment, LeadsHomeOnce) {
    qa::Session& s = playUntilTheMoment(options(folder), kScript);
    harness::expectBackLeadsHomeOnce(s, 0.1);  // a second press within the guard starts nothing
}

// The story, the dust landing, the bar, the basket, the rubbish, the bins leaving, dusting, the
// objects, the finish, the completion and the panel.
INSTANTIATE_TEST_SUITE_P(Moments, RoomCleanUpBackAtAnyMoment,
                         ::testing::Values(3.0, 10.5, 14.4, 16.1, 17.5, 21.8, 22.9, 23.7, 24.9, 26.6, 27.8,
                                           28.9, 31.0));

}  // namespace

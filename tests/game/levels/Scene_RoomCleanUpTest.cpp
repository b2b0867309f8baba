// Level 7: the room clean-up, stage by stage: the locks during the story, the duster's 46 steps per
// spot, the objects onto the shelf and the finish. Its playthrough, panel, tool order, back key and
// fingers anywhere are in LevelConformanceTest.cpp.
#include <gtest/gtest.h>

#include <vector>

#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_RoomCleanUp.h"
#include "game/scenes/levels/pieces/RubbedStains.h"
#include "tests/game/levels/LevelPlaces.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using namespace room;
using Level = Scene_RoomCleanUp;
using State = TaskLevel::ToolState;
using harness::countSince;

constexpr const char* kBasket = "src_bakset.png";
constexpr const char* kRubbish[] = {"src_trash_1.png", "src_trash_2.png", "src_trash_3.png",
                                    "src_trash_4.png"};
constexpr const char* kDuster = "src_duster.png";
constexpr const char* kObjects[] = {"src_item_1.png", "src_item_2.png", "src_item_3.png"};

qa::Options options(const harness::TempFolder& folder) {
    return harness::options(folder.path(), "Scene_RoomCleanUp");
}

Level* level(qa::Session& s) {
    return harness::topLayer<Level>(s);
}

// The names this file gives the tools are the level's own, in its order: each is done after the whole
// playthrough, and there are no others (a misspelt picture would read as a tool never unlocked).
TEST(RoomCleanUpToolNames, AreEveryToolOfTheLevelAndEachIsDoneAfterThePlaythrough) {
    const std::vector<const char*> tools = {kBasket, kRubbish[0], kRubbish[1], kRubbish[2], kRubbish[3],
                                            kDuster, kObjects[0], kObjects[1], kObjects[2]};
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptWithoutDrawing(s, "level7_playthrough.qa");
    Level* l = level(s);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->toolStates().size(), tools.size());
    for (const char* tool : tools) EXPECT_TRUE(l->toolDone(tool)) << tool;
}

// Runs one frame before the first look, so that a touch sent just before has a frame to make the
// level busy. False if the level is still busy, or is not the top layer, when the limit runs out.
bool idle(qa::Session& s, double limit = 8) {
    s.frames(1);
    return harness::waitUntil(
        s, [&s] { return level(s) && !level(s)->busy(); }, limit);
}

// Rubbing steps over spot k (0-based), a little to one side and the other of its middle.
void rubSpot(qa::Session& s, int k, int steps) {
    // Even steps go 20 left and 15 down, odd ones 20 right and 15 up, so each step is a real move.
    // The duster must already be in hand: this only moves the finger.
    for (int i = 0; i < steps; ++i)
        s.move(kDirtySpot[k] + eng::Vec2{i % 2 ? 20.f : -20.f, i % 2 ? 15.f : -15.f});
}

// Waits for an absolute time, so it belongs at the start of a session. A failed ASSERT here
// returns from this helper only; the calling test runs on.
void bringDustbin(qa::Session& s) {
    s.until(kToolsReady);
    s.tap(home(1));
    ASSERT_TRUE(idle(s));
}

// The level must come to rest after each piece, as the next cannot be taken while it is busy.
void throwRubbish(qa::Session& s) {
    for (eng::Vec2 from : kRubbishSpot) {
        s.drag(from, kDropZone);
        ASSERT_TRUE(idle(s));
    }
    // An idle level does not yet mean that the duster's turn has come, so its state is awaited
    // separately.
    ASSERT_TRUE(harness::waitUntil(
        s, [&s] { return level(s)->toolState(kDuster) == State::Ready; }, 3));
}

// One long press cleans all four spots: the finger goes down on the duster's slot and lifts only
// after the last spot.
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

// ---- locks -----------------------------------------------------------------------------------------------

TEST(RoomCleanUpLocks, NothingCanBePickedDuringTheStory) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    // Absolute times in rising order, all before the bar's arrival at 15.6 s; at each one every
    // slot and every piece of rubbish is tried.
    for (double at : {5.0, 13.5, 15.0}) {
        s.until(at);
        for (eng::Vec2 p : kToolHome) s.tap(p);
        for (eng::Vec2 p : kRubbishSpot) s.drag(p, kDropZone);
    }
    // The click sound is the sign of something being picked up, so none may be heard. The
    // "showSlotBT" message still goes out, once for all these touches.
    EXPECT_EQ(s.count("sound m_click.mp3"), 0);
    EXPECT_EQ(s.count("host showSlotBT"), 1);
    EXPECT_FALSE(level(s)->busy());
}

// ---- the duster ------------------------------------------------------------------------------------------

TEST(RoomCleanUpDuster, ASpotGoesOnItsFortySixthStepAndCannotBeRubbedAgain) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToTheDuster(s);
    eng::Node* spot = s.find("src_dirt_3.png");
    eng::Node* duster = s.find("src_duster.png");
    // The finger stays down until the end of the test, so all the rubbing below belongs to one
    // carry.
    s.down(home(2));
    EXPECT_FLOAT_EQ(duster->scaleX(), 1.f) << "full size in the hand";
    // Beside the spots nothing changes.
    for (int i = 0; i < 20; ++i) s.move(kBareWall);
    EXPECT_EQ(level(s)->spotOpacity(3), 255);
    // One step short of clean: 255 - 45 x 5 = 30.
    rubSpot(s, 2, kStepsToClean - 1);
    EXPECT_EQ(level(s)->spotOpacity(3), 30);
    EXPECT_EQ(spot->opacity(), 30) << "faintly visible";
    EXPECT_EQ(spot->position(), kDirtySpot[2]);
    rubSpot(s, 2, 1);
    EXPECT_EQ(level(s)->spotOpacity(3), 0);
    EXPECT_EQ(spot->position(), RubbedStains::kFarAway);
    // More rubbing there changes nothing; the other spots are untouched.
    int sounds = s.count("sound m_towel.mp3");
    // Twenty steps are more than the 15 between two towel sounds, so if they still counted at
    // least one more would be heard.
    rubSpot(s, 2, 20);
    EXPECT_EQ(s.count("sound m_towel.mp3"), sounds);
    for (int k : {1, 2, 4}) EXPECT_EQ(level(s)->spotOpacity(k), 255) << k;
    s.up(kBareWall);
}

// In the bar the duster sits on a round tile like every other tool; the child holds the duster alone.
TEST(RoomCleanUpDuster, WaitsOnItsTileAndIsHeldWithoutIt) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToTheDuster(s);
    auto* duster = dynamic_cast<eng::Sprite*>(s.find("src_duster.png"));
    ASSERT_NE(duster, nullptr);
    s.down(home(2));
    EXPECT_EQ(duster->pictureName(), "src_duster_held.png");
    s.move(kBareWall);
    s.up(kBareWall);
    s.wait(0.35);
    EXPECT_EQ(duster->pictureName(), "src_duster.png") << "back on its tile";
    EXPECT_FLOAT_EQ(duster->scaleX(), 0.7f);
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

}  // namespace

// Level 2: the girl's clean-up, task by task: the locks during the story and while the hair grows,
// painting and washing the mask, the bag, the rubbish and the dresses. Its playthrough, panel, tool
// order, back key and fingers anywhere are in LevelConformanceTest.cpp.
#include <gtest/gtest.h>

#include <vector>

#include <string>

#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_GirlCleanUp.h"
#include "tests/game/levels/LevelPlaces.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using namespace girl;
using Level = Scene_GirlCleanUp;
using State = TaskLevel::ToolState;
using harness::countSince;

// The tools by their pictures, in the order of the tasks.
constexpr const char* kHair = "sgc_tool_1.png";
constexpr const char* kBrush = "sgc_brush.png";
constexpr const char* kShower = "sgc_shower.png";
constexpr const char* kBag = "sgc_tool_4.png";
constexpr const char* kItems[] = {"sgc_item_1.png", "sgc_item_2.png", "sgc_item_3.png"};
constexpr const char* kDustbinTool = "sgc_tool_5.png";
constexpr const char* kTrash[] = {"src_trash_1.png", "src_trash_2.png", "src_trash_3.png", "src_trash_4.png"};
constexpr const char* kDressTool = "sgc_tool_6.png";

qa::Options options(const harness::TempFolder& folder) {
    return harness::options(folder.path(), "Scene_GirlCleanUp");
}

Level* level(qa::Session& s) {
    return harness::topLayer<Level>(s);
}

// The names this file gives the tools are the level's own, in its order: each is done after the whole
// playthrough, and there are no others (a misspelt picture would read as a tool never unlocked).
TEST(GirlCleanUpToolNames, AreEveryToolOfTheLevelAndEachIsDoneAfterThePlaythrough) {
    const std::vector<const char*> tools = {kHair,     kBrush,    kShower,      kBag,      kItems[0],
                                            kItems[1], kItems[2], kDustbinTool, kTrash[0], kTrash[1],
                                            kTrash[2], kTrash[3], kDressTool};
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptWithoutDrawing(s, "level2_playthrough.qa");
    Level* l = level(s);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->toolStates().size(), tools.size());
    for (const char* tool : tools) EXPECT_TRUE(l->toolDone(tool)) << tool;
}

bool idle(qa::Session& s, double limit = 12) {
    s.frames(1);
    return harness::waitUntil(
        s, [&s] { return level(s) && !level(s)->busy(); }, limit);
}

// Picks the tool resting at `from` and strokes `moves` times over her face (no lift).
void strokeFace(qa::Session& s, eng::Vec2 from, int moves) {
    s.down(from);
    for (int i = 0; i < moves; ++i) s.move(i % 2 ? kCheekRight : kCheekLeft);
}

void newHair(qa::Session& s) {
    s.until(kToolsReady);
    s.tap(home(1));
    ASSERT_TRUE(idle(s));
}

void paintMask(qa::Session& s) {
    strokeFace(s, home(2), kMovesToFill);
    s.up(kCheekRight);
    ASSERT_TRUE(idle(s));
}

void washMask(qa::Session& s) {
    strokeFace(s, home(3), kMovesToFill);
    s.up(kCheekRight);
    ASSERT_TRUE(idle(s));
}

void openBag(qa::Session& s) {
    s.tap(home(4));
    ASSERT_TRUE(idle(s));
}

void packItem(qa::Session& s, int k) {
    s.drag(kItemStart[k], kSlot[k]);
    ASSERT_TRUE(idle(s));
}

void packBag(qa::Session& s) {
    openBag(s);
    for (int k = 0; k < 3; ++k) packItem(s, k);
    ASSERT_TRUE(harness::waitUntil(
        s, [&s] { return level(s)->toolState(kDustbinTool) == State::Ready; }, 3));
}

void binRubbish(qa::Session& s) {
    s.tap(home(5));
    ASSERT_TRUE(idle(s));
    for (eng::Vec2 from : kFloor) {
        s.drag(from, kDropZone);
        ASSERT_TRUE(idle(s));
    }
    ASSERT_TRUE(harness::waitUntil(
        s, [&s] { return level(s)->toolState(kDressTool) == State::Ready; }, 3));
}

void bringDresses(qa::Session& s) {
    s.tap(home(6));
    ASSERT_TRUE(harness::waitUntil(
        s, [&s] { return level(s)->dressesUnlocked(); }, 12));
}

// Every task before the one a test looks at.
void upToPainting(qa::Session& s) {
    newHair(s);
}
void upToTheBag(qa::Session& s) {
    newHair(s);
    paintMask(s);
    washMask(s);
}
void upToTheRubbish(qa::Session& s) {
    upToTheBag(s);
    packBag(s);
}
void upToTheDresses(qa::Session& s) {
    upToTheRubbish(s);
    binRubbish(s);
    bringDresses(s);
}

// ---- locks: nothing during the story, each tool only in its turn -------------------------------------

TEST(GirlCleanUpLocks, NothingCanBePickedDuringTheStory) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    for (double at : {5.0, 12.5, 15.0}) {
        s.until(at);
        for (eng::Vec2 p : kHome) s.tap(p);
        for (eng::Vec2 p : kFloor) s.tap(p);
    }
    EXPECT_EQ(s.count("sound m_click.mp3"), 0);
    EXPECT_EQ(s.count("host showSlotBT"), 1);
    EXPECT_FALSE(level(s)->busy());
    for (State state : level(s)->toolStates()) EXPECT_NE(state, State::InHand);
}

TEST(GirlCleanUpLocks, TheNextToolWaitsWhileTheHairGrows) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.until(kToolsReady);
    s.tap(home(1));
    s.tap(home(1));
    s.wait(0.5);
    s.tap(home(2));
    EXPECT_EQ(s.count("sound m_click.mp3"), 1);
    ASSERT_TRUE(idle(s));
    EXPECT_EQ(level(s)->toolState(kBrush), State::Ready);
}

// ---- painting and washing ---------------------------------------------------------------------------

TEST(GirlCleanUpMask, OnlyMovesOnHerFaceCountAndProgressStaysWhenTheFingerLifts) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToPainting(s);
    // Beside her head nothing changes.
    s.down(home(2));
    for (int i = 0; i < 50; ++i) s.move(kBesideHead);
    EXPECT_FLOAT_EQ(level(s)->progress(), 0.f);
    EXPECT_EQ(s.find("sgc_mask.png")->opacity(), 0);
    // 100 moves on her face, lifted early: the brush goes home, the progress stays.
    for (int i = 0; i < 100; ++i) s.move(i % 2 ? kCheekRight : kCheekLeft);
    s.up(kBesideHead);
    ASSERT_TRUE(idle(s));
    EXPECT_NEAR(level(s)->progress(), 30.f, 0.01);
    EXPECT_NEAR(s.find("sgc_mask.png")->opacity(), 70, 1);
    EXPECT_EQ(level(s)->toolState(kBrush), State::Ready);
    // 233 more make 333: not yet; the 334th fills the bar.
    strokeFace(s, home(2), kMovesToFill - 101);
    EXPECT_LT(level(s)->progress(), 100.f);
    EXPECT_EQ(level(s)->toolState(kBrush), State::InHand);
    s.move(kCheekLeft);
    EXPECT_EQ(level(s)->toolState(kBrush), State::Working);
    EXPECT_EQ(s.find("sgc_mask.png")->opacity(), 255);
    s.up(kCheekLeft);
    ASSERT_TRUE(idle(s));
    EXPECT_EQ(level(s)->toolState(kBrush), State::Done);
    EXPECT_EQ(level(s)->toolState(kShower), State::Ready);
}

TEST(GirlCleanUpMask, WashingStartsFromZeroAndTheStrokeSoundRunsOnFromPainting) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToPainting(s);
    paintMask(s);
    EXPECT_FLOAT_EQ(level(s)->progress(), 0.f);
    EXPECT_EQ(s.count("sound m_towel.mp3"), 23);  // strokes 0, 30 ... 660 of 0 .. 666
    // Painting left the stroke count at 668: the next sound comes at 690, on the 12th wash.
    strokeFace(s, home(3), 11);
    EXPECT_EQ(s.count("sound m_towel.mp3"), 23);
    s.move(kCheekRight);
    EXPECT_EQ(s.count("sound m_towel.mp3"), 24);
    for (int i = 12; i < kMovesToFill; ++i) s.move(i % 2 ? kCheekRight : kCheekLeft);
    s.up(kCheekRight);
    ASSERT_TRUE(idle(s));
    EXPECT_EQ(s.find("sgc_mask.png")->opacity(), 0);
    EXPECT_EQ(level(s)->toolState(kBag), State::Ready);
}

TEST(GirlCleanUpMask, TheShowerPickedRightAwayKeepsTheProgressFrameInView) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToPainting(s);
    paintMask(s);
    eng::Node* frame = s.find("sdt_bar_bg_1.png");
    ASSERT_NE(frame, nullptr);
    // The frame is about to slide away (1 s wait, 1 s move) when the shower is taken.
    s.wait(0.5);
    s.down(home(3));
    s.move(kCheekLeft);
    s.wait(2.5);
    EXPECT_EQ(frame->position(), (eng::Vec2{320, 548}));
    s.up(kCheekLeft);
}

// ---- the bag --------------------------------------------------------------------------------------------

TEST(GirlCleanUpBag, AThingOnAnotherThingsSlotIsRefusedAndTheBagShutsAfterTheThird) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToTheBag(s);
    openBag(s);
    eng::Node* book = s.find("sgc_item_1.png");
    // The book let go over the set square's slot (right of its own): back to its start.
    s.drag(kItemStart[0], {392, 560});
    s.wait(0.4);
    EXPECT_EQ(book->position().x, kItemStart[0].x);
    EXPECT_NEAR(book->position().y, kItemStart[0].y, 5.01) << "back at its start, wobbling";
    EXPECT_EQ(level(s)->toolState(kItems[0]), State::Ready);
    EXPECT_EQ(s.findAll("src_item_1.png").front()->opacity(), 60);
    packItem(s, 0);
    packItem(s, 1);
    s.wait(1.5);
    eng::Node* popup = s.find("sgc_popUp_bg.png");
    EXPECT_FLOAT_EQ(popup->scaleX(), 1.f) << "two things in: the bag stays open";
    EXPECT_EQ(level(s)->toolState(kDustbinTool), State::Locked);
    packItem(s, 2);
    s.wait(1.5);
    EXPECT_FLOAT_EQ(popup->scaleX(), 0.f);
    EXPECT_NE(s.find("sgc_bag_close.png"), nullptr);
    EXPECT_EQ(level(s)->toolState(kDustbinTool), State::Ready);
}

// ---- the rubbish ---------------------------------------------------------------------------------------

TEST(GirlCleanUpRubbish, APieceLetGoOutsideTheDropZoneGoesBackAndWobbles) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToTheRubbish(s);
    s.tap(home(5));
    ASSERT_TRUE(idle(s));
    eng::Node* paper = s.find("src_trash_2.png");
    s.drag(kFloor[1], {300, 600});
    s.wait(0.35);
    EXPECT_NEAR(paper->position().x, kFloor[1].x, 0.5);
    EXPECT_FALSE(level(s)->busy());
    s.wait(0.3);
    EXPECT_NE(paper->rotation(), 0.f) << "it wobbles again";
    // Three in, the dustbin stays; the fourth sends it away.
    for (int k : {0, 2, 3}) {
        s.drag(kFloor[k], kDropZone);
        ASSERT_TRUE(idle(s));
    }
    s.wait(2);
    EXPECT_EQ(s.find("src_dustbin_2.png")->position(), (eng::Vec2{500, 128}));
    EXPECT_EQ(level(s)->toolState(kDressTool), State::Locked);
    s.drag(kFloor[1], kDropZone);
    ASSERT_TRUE(idle(s));
    s.wait(1.5);
    EXPECT_EQ(s.find("src_dustbin_2.png")->position(), (eng::Vec2{1120, 348}));
    EXPECT_EQ(level(s)->toolState(kDressTool), State::Ready);
}

// ---- the dresses ----------------------------------------------------------------------------------------

TEST(GirlCleanUpDresses, TheDressToolStartsOneSwapAndTheButtonsWorkAgainAndAgain) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToTheRubbish(s);
    binRubbish(s);
    double tapped = s.time();
    s.tap(home(6));
    s.wait(0.3);
    s.tap(home(6));
    ASSERT_TRUE(harness::waitUntil(
        s, [&s] { return level(s)->dressesUnlocked(); }, 12));
    EXPECT_EQ(countSince(s, tapped, "sound m_click.mp3"), 1);
    EXPECT_EQ(countSince(s, tapped, "sound m_btn.mp3"), 12) << "six icons out, six buttons in";
    double chosen = s.time();
    for (int n : {2, 2, 4}) {
        s.tap(home(n));
        s.wait(0.3);
    }
    EXPECT_EQ(countSince(s, chosen, "sound m_click.mp3"), 3);
    EXPECT_EQ(countSince(s, chosen, "sound m_sparking.mp3"), 3);
    EXPECT_NE(s.find("sgc_dress_4.png"), nullptr);
    EXPECT_TRUE(harness::pressable(s.find("c_btn_next.png")));
    s.tap(home(4));
    s.wait(0.3);
    EXPECT_TRUE(harness::pressable(s.find("c_btn_next.png")));
}

TEST(GirlCleanUpDresses, TheFinishButtonLeadsToThePanel) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    upToTheDresses(s);
    s.tap(home(1));
    s.wait(0.3);
    double press = s.time();
    s.tap(kFinish);
    s.tap(home(3));  // the dress buttons are leaving: no more choices
    s.wait(10);
    EXPECT_EQ(countSince(s, press, "sound m_popUp.mp3"), 6);
    EXPECT_EQ(countSince(s, press, "sound m_click.mp3"), 1);
    EXPECT_EQ(countSince(s, press, "host showSlot1"), 1);
    EXPECT_EQ(level(s)->completionPanel()->position(), (eng::Vec2{320, 548}));
}

}  // namespace

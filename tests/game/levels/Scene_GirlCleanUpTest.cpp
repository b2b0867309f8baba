// Level 2: the girl's clean-up, played by its script and task by task.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_GirlCleanUp.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using Level = Scene_GirlCleanUp;
using State = TaskLevel::ToolState;
using harness::countSince;

constexpr eng::Vec2 kHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}, {80, 208}};
eng::Vec2 home(int n) {
    return kHome[n - 1];
}
constexpr eng::Vec2 kFloor[] = {{545, 313}, {300, 298}, {130, 118}, {280, 168}};
constexpr eng::Vec2 kItemStart[] = {{150, 338}, {320, 338}, {490, 338}};
constexpr eng::Vec2 kSlot[] = {{280, 558}, {320, 558}, {360, 558}};
// Two points on her face (the mask zone) and one beside her head, outside it.
constexpr eng::Vec2 kCheekLeft{410, 850};
constexpr eng::Vec2 kCheekRight{470, 895};
constexpr eng::Vec2 kBesideHead{560, 960};
constexpr eng::Vec2 kDropZone{460, 248};
constexpr eng::Vec2 kFinish{100, 118};
// The six icons have landed and bounced 16.5 s after creation.
constexpr double kToolsReady = 16.6;
constexpr int kMovesToFill = 334;

// The tools by their pictures, in the order of the tasks.
constexpr const char* kHair = "sgc_tool_1.png";
constexpr const char* kBrush = "sgc_brush.png";
constexpr const char* kShower = "sgc_shower.png";
constexpr const char* kBag = "sgc_tool_4.png";
constexpr const char* kItems[] = {"sgc_item_1.png", "sgc_item_2.png", "sgc_item_3.png"};
constexpr const char* kDustbinTool = "sgc_tool_5.png";
constexpr const char* kTrash[] = {"src_trash_1.png", "src_trash_2.png", "src_trash_3.png", "src_trash_4.png"};
constexpr const char* kDressTool = "sgc_tool_6.png";

const char* kScript = "level2_playthrough.qa";

qa::Options options(const harness::TempFolder& folder) {
    return harness::options(folder.path(), "Scene_GirlCleanUp");
}

Level* level(qa::Session& s) {
    return harness::topLayer<Level>(s);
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

// ---- the whole level ---------------------------------------------------------------------------------

TEST(GirlCleanUpPlaythrough, TheScriptEndsWithThePanelAtRestInTheMiddle) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    ASSERT_NO_FATAL_FAILURE(harness::playScenario(s, kScript));
    Level* l = level(s);
    ASSERT_NE(l, nullptr);
    levels::expectPanelAtRest(l->completionPanel());
    EXPECT_EQ(s.count("scene Scene_GirlCleanUp"), 1);
    for (const char* once : {"host cacheSlot1", "host showSlotBT", "host showSlot1",
                             "sound m_sgc_story_1.mp3", "sound m_scene_done.mp3"})
        EXPECT_EQ(s.count(once), 1) << once;
    EXPECT_EQ(s.count("sound m_trash.mp3"), 4);
    // 668 counted strokes over the mask, the sound on every 15th: the 1st, 16th ... 661st.
    EXPECT_EQ(s.count("sound m_towel.mp3"), 45);
    int hairShown = 0;
    for (eng::Node* hair : s.findAll("sgc_hairs_2.png")) hairShown += hair->visible() ? 1 : 0;
    EXPECT_EQ(hairShown, 1) << "her new hair, and the piece that grew into it gone";
    EXPECT_EQ(s.find("sgc_mask.png")->opacity(), 0);
    EXPECT_EQ(harness::eventsStartingWith(s, "save ").size(), 0u);
}

class GirlCleanUpPanel : public levels::PanelButtonsTest<Level> {};

TEST_P(GirlCleanUpPanel, ButtonsLeadWhereTheGameSays) {
    playThenPress(options(folder), kScript);
}

INSTANTIATE_TEST_SUITE_P(Buttons, GirlCleanUpPanel,
                         ::testing::ValuesIn(levels::panelButtons("Scene_GirlCleanUp")), harness::ByName());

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
    std::vector<State> states = level(s)->toolStates();
    EXPECT_EQ(states.size(), 13u);
    for (std::size_t n = 0; n < states.size(); ++n) EXPECT_NE(states[n], State::InHand) << n;
}

class GirlCleanUpToolTurn : public ::testing::TestWithParam<int> {};

// Right after the bar has arrived only the hair tool may be taken: a tap or a drag from any other
// icon does nothing.
TEST_P(GirlCleanUpToolTurn, AnotherIconDoesNothingBeforeItsTurn) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.until(kToolsReady);
    double from = s.time();
    s.tap(home(GetParam()));
    s.drag(home(GetParam()), kCheekLeft);
    s.wait(0.5);
    EXPECT_EQ(countSince(s, from, "sound m_click.mp3"), 0);
    EXPECT_FALSE(level(s)->busy());
    EXPECT_EQ(level(s)->toolState(kHair), State::Ready);
    EXPECT_FALSE(s.find("sgc_brush.png")->visible());
}

INSTANTIATE_TEST_SUITE_P(Icons, GirlCleanUpToolTurn, ::testing::Values(2, 3, 4, 5, 6));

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

// ---- touches anywhere, at any moment ------------------------------------------------------------------

// Plays whatever task is next, until the finish button has been pressed; false if the level got
// stuck on the way.
bool finishFromHere(qa::Session& s) {
    for (int round = 0; round < 40; ++round) {
        if (!idle(s, 15)) return false;
        Level* l = level(s);
        auto ready = [l](const char* tool) { return l->toolState(tool) == State::Ready; };
        // The first of a group that may be taken, -1 for none.
        auto firstReady = [&ready](const auto& tools) {
            auto it = std::find_if(std::begin(tools), std::end(tools), ready);
            return it == std::end(tools) ? -1 : static_cast<int>(it - std::begin(tools));
        };
        bool played = true;
        if (ready(kHair)) {
            s.tap(home(1));
        } else if (ready(kBrush) || ready(kShower)) {
            strokeFace(s, home(ready(kBrush) ? 2 : 3), kMovesToFill);
            s.up(kCheekLeft);
        } else if (ready(kBag)) {
            s.tap(home(4));
        } else if (int k = firstReady(kItems); k >= 0) {
            s.drag(kItemStart[k], kSlot[k]);
        } else if (ready(kDustbinTool)) {
            s.tap(home(5));
        } else if (int j = firstReady(kTrash); j >= 0) {
            s.drag(kFloor[j], kDropZone);
        } else if (ready(kDressTool)) {
            s.tap(home(6));
        } else {
            played = false;
            if (l->dressesUnlocked()) {
                s.tap(home(2));
                s.wait(0.2);
                s.tap(kFinish);
                return true;
            }
        }
        s.wait(played ? 0.2 : 1.0);
    }
    return false;
}

class GirlCleanUpTouches : public ::testing::TestWithParam<unsigned> {};

TEST_P(GirlCleanUpTouches, AnywhereAtAnyMomentNeverStopTheLevelFromBeingFinished) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    std::vector<eng::Vec2> spots(std::begin(kHome), std::end(kHome));
    spots.insert(spots.end(), std::begin(kFloor), std::end(kFloor));
    spots.insert(spots.end(), std::begin(kItemStart), std::end(kItemStart));
    spots.insert(spots.end(), std::begin(kSlot), std::end(kSlot));
    spots.insert(spots.end(), {kCheekLeft, kCheekRight, kDropZone, {320, 678}});
    // Everything but the finish button, which would end the level.
    eng::Rect finish{{0, 40}, {200, 160}};
    // Through the story and the first tasks, then on whatever is next, twice.
    harness::Fingers fingers(GetParam(), spots, finish);
    levels::expectFingersLeaveItFinishable<Level>(s, fingers, 250, finishFromHere, 10);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GirlCleanUpTouches, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// ---- the back key at any moment ----------------------------------------------------------------------

class GirlCleanUpBackAtAnyMoment : public harness::BackAtAnyMoment {};

TEST_P(GirlCleanUpBackAtAnyMoment, LeadsHomeOnce) {
    qa::Session& s = playUntilTheMoment(options(folder), kScript);
    harness::expectBackLeadsHomeOnce(s, 0.1);  // a second press within the guard starts nothing
}

// The story, the bar, the hair, painting, washing, the bag opening and closing, the dustbin, the
// rubbish, the bins leaving, the swap, the dresses, the finish, the completion and the panel.
INSTANTIATE_TEST_SUITE_P(Moments, GirlCleanUpBackAtAnyMoment,
                         ::testing::Values(3.0, 14.6, 17.0, 18.5, 21.0, 23.3, 26.9, 28.6, 29.9, 33.5, 34.9,
                                           37.0, 42.0, 45.6, 47.0, 50.5, 52.5, 56.0));

}  // namespace

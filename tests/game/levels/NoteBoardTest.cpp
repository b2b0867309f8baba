// Level 1's note board: the intro, choosing and applying notes, stickers and designs, locked items
// bought through the coin store, the return button, the back key, and touches at any moment.
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "game/app/SceneFlow.h"
#include "hosts/qa/QaScript.h"
#include "tests/game/levels/CoinStoreTestSupport.h"

namespace {

using harness::countSince;
using harness::events;
using harness::TempFolder;
using storetest::Board;
using storetest::board;
using storetest::categorySpot;
using storetest::chooseItem;
using storetest::itemSpot;
using storetest::kBuy;
using storetest::kIntroOver;
using storetest::savedOnDisk;

// These tests play the note board through a QA session: they tap fixed spots, let the game clock
// run, then compare nodes, the trace of sounds, scenes and saves, and the settings on disk. Each
// test has its own temporary folder, so coins and purchases start from what the test passes in.
// Touches count only once the intro is over, which is why nearly all wait for kIntroOver first.
// Tests about leaving need a scene under the board and build one with boardOverLevelOne. The
// random touches at the end check that no sequence loses or makes up coins.
constexpr int kNote = 0, kSticker = 1, kDesign = 2;

// Applies a free item of category c and waits for it to land on the board.
void applyFreeItem(qa::Session& s, int c, int n = 0) {
    // Item numbers count from 0, while picture names count from 1: item 0 of the stickers lands as
    // sdtp_stiker_1.png.
    chooseItem(s, c, n);
    // Callers look at the applied picture or the return button right after this, and neither
    // changes until the choice has landed.
    s.wait(0.1);
}

TEST(NoteBoard, CategoryButtonsDropInOneAfterAnotherAndTheBalanceShows) {
    TempFolder dir;
    qa::Session s(storetest::boardOptions(dir.path(), {{"coin", 75}}));
    Board* b = board(s);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->store().coinLabel()->text(), "75");
    // The screen's middle is at (320, 548), so its top edge is at y 1096. A larger y means the
    // button still waits above the screen.
    for (int c = 0; c < Board::kCategories; ++c) EXPECT_GT(b->categoryButton(c)->position().y, 1096);
    s.until(kIntroOver);
    std::vector<double> drops;
    for (auto& e : events(s))
        if (e.text == "sound m_btn.mp3") drops.push_back(e.time);
    // Comparing the whole list checks the number of drops, their order and the 0.3 second gap at
    // once. An extra or missing sound fails as surely as a late one.
    EXPECT_EQ(drops, (std::vector<double>{1.3, 1.6, 1.9}));
    for (int c = 0; c < Board::kCategories; ++c)
        EXPECT_EQ(b->categoryButton(c)->position(), categorySpot(c)) << "category " << c;
    EXPECT_EQ(s.count("host cacheSlot1"), 0);
    EXPECT_FALSE(b->returnButton()->visible());
    EXPECT_FALSE(b->completionPanel()->visible());
}

TEST(NoteBoard, TouchesBeforeTheButtonsHaveArrivedDoNothing) {
    TempFolder dir;
    qa::Session s(storetest::boardOptions(dir.path()));
    // Half a second is well before the first button drops at 1.3 seconds.
    s.wait(0.5);
    // The size of the whole trace is compared, so a sound, a save or a scene change set off by
    // these taps would show.
    std::size_t before = s.trace().size();
    for (int c = 0; c < Board::kCategories; ++c) s.tap(categorySpot(c));
    for (int n = 0; n < Board::kItems; ++n) s.tap(itemSpot(n));
    EXPECT_EQ(s.trace().size(), before);
    for (int n = 0; n < Board::kItems; ++n) EXPECT_FALSE(board(s)->itemButton(0, n)->visible());
}

TEST(NoteBoard, OpeningACategoryShowsOnlyItsRow) {
    TempFolder dir;
    qa::Session s(storetest::boardOptions(dir.path()));
    s.until(kIntroOver);
    Board* b = board(s);
    // Two categories are opened in turn, so the check below also proves that the sticker row was
    // put away and not just covered.
    storetest::openCategory(s, kSticker);
    storetest::openCategory(s, kDesign);
    for (int c = 0; c < Board::kCategories; ++c)
        for (int n = 0; n < Board::kItems; ++n)
            EXPECT_EQ(b->itemButton(c, n)->visible(), c == kDesign) << c << "/" << n;
    // Tapping the open category again does nothing.
    double again = s.time();
    // An accepted tap is heard as m_click.mp3, so no click since `again` means the tap was
    // ignored.
    s.tap(categorySpot(kDesign));
    EXPECT_EQ(countSince(s, again, "sound m_click.mp3"), 0);
}

// --- applying -------------------------------------------------------------------------------------------

class NoteBoardReturnButton : public ::testing::TestWithParam<std::vector<int>> {};

// Follows the category list given as the parameter, applying one item per entry and keeping its
// own record of which categories are done, then compares the button with that record.
TEST_P(NoteBoardReturnButton, ShowsOnlyOnceEveryCategoryHasAnItemOnTheBoard) {
    TempFolder dir;
    qa::Session s(storetest::boardOptions(dir.path()));
    s.until(kIntroOver);
    Board* b = board(s);
    std::vector<bool> done(Board::kCategories, false);
    for (int c : GetParam()) {
        // Checked before each choice, so the button must still be hidden when the last entry is
        // about to be applied.
        EXPECT_FALSE(b->returnButton()->visible());
        // The game clock picks item 0 or 1, both free: at 3.4 seconds, 3 % 2 gives item 1. A
        // locked item would open the popup instead of landing.
        applyFreeItem(s, c, static_cast<int>(s.time()) % 2);
        done[c] = true;
        EXPECT_TRUE(b->appliedPicture(c)->visible());
    }
    // Repeating a category does not count twice: note, note, sticker, sticker leaves done[2]
    // false, so the button must stay hidden.
    bool all = done[0] && done[1] && done[2];
    EXPECT_EQ(b->returnButton()->visible(), all);
}

// A list may not go on after its third different category. With note, sticker, design, note the
// button would already show before the fourth choice and the check inside the loop would fail.
INSTANTIATE_TEST_SUITE_P(Orders, NoteBoardReturnButton,
                         ::testing::Values(std::vector<int>{kNote, kSticker, kDesign},
                                           std::vector<int>{kDesign, kNote, kSticker},
                                           std::vector<int>{kSticker, kDesign, kNote},
                                           std::vector<int>{kNote, kNote, kSticker, kSticker},
                                           std::vector<int>{kDesign, kDesign}));

TEST(NoteBoard, AChoiceFliesToTheBoardAndAnotherOneReplacesIt) {
    TempFolder dir;
    qa::Session s(storetest::boardOptions(dir.path()));
    s.until(kIntroOver);
    Board* b = board(s);
    storetest::openCategory(s, kSticker);
    s.tap(itemSpot(1));
    // Half a second into the flight the picture is on its way as a sprite of its own, while the
    // applied picture on the board is still hidden.
    s.wait(0.5);
    auto* flying = s.find("sdtp_stiker_2.png");
    ASSERT_NE(flying, nullptr);
    EXPECT_TRUE(flying->visible());
    EXPECT_FALSE(b->appliedPicture(kSticker)->visible());
    // This makes 1.05 seconds since the tap, by which time the choice has landed.
    s.wait(0.55);
    EXPECT_TRUE(b->appliedPicture(kSticker)->visible());
    EXPECT_EQ(b->appliedPicture(kSticker)->pictureName(), "sdtp_stiker_2.png");
    EXPECT_EQ(b->appliedPicture(kSticker)->position(), Board::kBoardCentre);
    // The row closes when the choice lands.
    for (int n = 0; n < Board::kItems; ++n) EXPECT_FALSE(b->itemButton(kSticker, n)->visible());
    // The second choice needs its row opened again, since landing closed it. It takes over the
    // same applied picture.
    applyFreeItem(s, kSticker, 0);
    EXPECT_EQ(b->appliedPicture(kSticker)->pictureName(), "sdtp_stiker_1.png");
}

TEST(NoteBoard, NothingReactsWhileAChoiceIsFlying) {
    TempFolder dir;
    qa::Session s(storetest::boardOptions(dir.path()));
    s.until(kIntroOver);
    storetest::openCategory(s, kNote);
    s.tap(itemSpot(0));
    // The flight is still under way here, as it lasts longer than half a second.
    s.wait(0.3);
    double flying = s.time();
    s.tap(itemSpot(1));
    s.tap(categorySpot(kDesign));
    s.tap(itemSpot(3));
    EXPECT_EQ(countSince(s, flying, "sound m_click.mp3"), 0);
    // 0.3 and 0.8 seconds make 1.1, past the landing. The first choice must be the one on the
    // board, and the design row must not have opened late from a tap kept back.
    s.wait(0.8);
    EXPECT_EQ(board(s)->appliedPicture(kNote)->pictureName(), "sdtp_note_1.png");
    EXPECT_FALSE(board(s)->itemButton(kDesign, 0)->visible());
}

// --- locked items ------------------------------------------------------------------------------------------

TEST(NoteBoard, LockTagsShowOnlyOnItemsNotPaidFor) {
    TempFolder dir;
    // Key number 1 of a row belongs to its third item and number 2 to its fourth. So note1 = 50
    // frees the third note, sticker2 = 60 the fourth sticker, and design1 = 5 is too small to
    // count as paid.
    qa::Session s(storetest::boardOptions(dir.path(), {{"note1", 50}, {"sticker2", 60}, {"design1", 5}}));
    s.until(kIntroOver);
    Board* b = board(s);
    struct Expect {
        int category;
        // Whether the tag is expected on the third item (index 2) and on the fourth (index 3).
        bool third, fourth;
    };
    // Design has to come last: its row stays open after the loop, and the tap that follows relies
    // on it to hit the third design.
    for (Expect e :
         {Expect{kNote, false, true}, Expect{kSticker, true, false}, Expect{kDesign, false, true}}) {
        storetest::openCategory(s, e.category);
        EXPECT_EQ(b->lockTag(e.category, 2)->visible(), e.third) << e.category;
        EXPECT_EQ(b->lockTag(e.category, 3)->visible(), e.fourth) << e.category;
        EXPECT_EQ(b->lockTag(e.category, 2)->position(), itemSpot(2));
        EXPECT_FLOAT_EQ(b->lockTag(e.category, 2)->scaleX(), 0.7f);
    }
    // A value below 10 shows no tag but is not a purchase: the popup still asks for the price.
    s.tap(itemSpot(2));
    // Gives the popup time to come in before it is looked at.
    s.wait(1.05);
    EXPECT_TRUE(b->store().coinPopup()->visible());
    EXPECT_EQ(b->store().priceLabel()->text(), "50");
}

TEST(NoteBoard, FortyNineCoinsAreTooFewForAFiftyCoinNote) {
    TempFolder dir;
    // One coin short of the price of 50, the closest balance that must still be refused.
    qa::Session s(storetest::boardOptions(dir.path(), {{"coin", 49}}));
    s.until(kIntroOver);
    chooseItem(s, kNote, 2);
    Board* b = board(s);
    ASSERT_TRUE(b->store().coinPopup()->visible());
    EXPECT_EQ(b->store().priceLabel()->text(), "50");
    // Taken after the popup opened, so only sounds that answer the buy button are counted.
    double pressed = s.time();
    s.tap(kBuy);
    s.wait(1.05);
    EXPECT_EQ(countSince(s, pressed, "sound m_wrong.mp3"), 1);
    EXPECT_TRUE(b->store().miniStore()->visible());
    // The refusal must leave the disk alone: the balance keeps its 49 coins, and note1, never
    // written, reads as 0.
    EXPECT_EQ(savedOnDisk(dir.path(), "coin"), 49);
    EXPECT_EQ(savedOnDisk(dir.path(), "note1"), 0);
    // Nothing of the board reacts behind the mini store.
    double behind = s.time();
    s.tap(itemSpot(0));
    // Longer than a flight, so a free note chosen through the store would have landed by the check
    // below.
    s.wait(1.1);
    EXPECT_EQ(countSince(s, behind, "sound m_click.mp3"), 0);
    EXPECT_FALSE(b->appliedPicture(kNote)->visible());
}

TEST(NoteBoard, APurchaseUnlocksTheItemAndSurvivesARestart) {
    TempFolder dir;
    {
        // The first session lives in a block of its own, so it is gone before the second one opens
        // the same folder.
        qa::Session s(storetest::boardOptions(dir.path(), {{"coin", 60}}));
        s.until(kIntroOver);
        chooseItem(s, kSticker, 3);
        s.tap(kBuy);
        // One frame is enough for the tag and the popup to go. The balance label is read only
        // after a further wait.
        s.frames(1);
        Board* b = board(s);
        EXPECT_FALSE(b->lockTag(kSticker, 3)->visible());
        EXPECT_FALSE(b->store().coinPopup()->visible());
        s.wait(0.6);
        EXPECT_EQ(b->store().coinLabel()->text(), "0");
        // The fourth sticker costs 60, so 60 - 60 leaves 0, and the price paid is what is stored
        // under sticker2.
        EXPECT_EQ(savedOnDisk(dir.path(), "coin"), 0);
        EXPECT_EQ(savedOnDisk(dir.path(), "sticker2"), 60);
    }
    // No coins or purchases are passed in this time, so an unlocked sticker can only come from
    // what the first session saved.
    qa::Session again(storetest::boardOptions(dir.path()));
    again.until(kIntroOver);
    Board* b = board(again);
    storetest::openCategory(again, kSticker);
    // The third sticker was not bought and keeps its tag: a purchase unlocks one item, not the
    // row.
    EXPECT_TRUE(b->lockTag(kSticker, 2)->visible());
    EXPECT_FALSE(b->lockTag(kSticker, 3)->visible());
    again.tap(itemSpot(3));
    again.wait(1.1);
    EXPECT_FALSE(b->store().coinPopup()->visible());
    EXPECT_EQ(b->appliedPicture(kSticker)->pictureName(), "sdtp_stiker_4.png");
    EXPECT_TRUE(b->appliedPicture(kSticker)->visible());
}

// --- leaving -----------------------------------------------------------------------------------------------

// Level 1 stands below the note board as it does in the game.
std::unique_ptr<qa::Session> boardOverLevelOne(const TempFolder& dir) {
    // The session is held by pointer so that the helper can set it up and hand it over to the
    // test.
    auto s = std::make_unique<qa::Session>(harness::options(dir.path(), "Scene_Splash"));
    // A plain scene with level 1's name is enough, because the tests ask only for the name of the
    // running scene and the depth of the stack.
    auto below = std::make_unique<eng::Scene>(s->engine(), "Scene_Disturb_Teacher");
    // Replacing without a transition leaves one scene on the stack, so after the push there are
    // two and a return must bring it back to one.
    s->engine().director().replace(std::move(below), eng::Transition::none());
    flow::push(s->engine(), flow::create(s->engine(), screens::kNoteBoard), eng::Transition::crossFade(1_s));
    s->frames(1);
    return s;
}

TEST(NoteBoard, TheReturnButtonGoesBackToLevelOne) {
    TempFolder dir;
    auto s = boardOverLevelOne(dir);
    // Waits for the length of the intro counted from now, since the helper has already let a frame
    // pass.
    s->wait(kIntroOver);
    for (int c = 0; c < Board::kCategories; ++c) applyFreeItem(*s, c);
    ASSERT_TRUE(board(*s)->returnButton()->visible());
    double pressed = s->time();
    s->tap(storetest::kReturn);
    // The second tap comes while the board is already leaving. It must add neither a click nor
    // another scene change.
    s->tap(storetest::kReturn);
    EXPECT_EQ(s->runningSceneName(), "Scene_Disturb_Teacher");
    // Depth 1 shows that the board was taken off the stack. Pushing level 1 anew would have the
    // same scene name but a greater depth.
    EXPECT_EQ(s->engine().director().stackDepth(), 1u);
    EXPECT_EQ(countSince(*s, pressed, "sound m_click.mp3"), 1);
    EXPECT_EQ(countSince(*s, pressed, "scene Scene_Disturb_Teacher"), 1);
}

// The return button, like the menus, waits while a choice flies or a popup is open, and works after.
class NoteBoardReturnWaits : public ::testing::TestWithParam<storetest::WaitingMoment> {};

TEST_P(NoteBoardReturnWaits, WhileAChoiceFliesOrAPopupIsOpenAndWorksAfter) {
    TempFolder dir;
    auto s = boardOverLevelOne(dir);
    s->wait(kIntroOver);
    for (int c = 0; c < Board::kCategories; ++c) applyFreeItem(*s, c);
    ASSERT_TRUE(board(*s)->returnButton()->visible());
    // Starts the moment under test, a flight or an open popup; end() further down brings the board
    // back to rest.
    GetParam().begin(*s);
    double pressed = s->time();
    s->tap(storetest::kReturn);
    // Longer than a flight, so a press that was held back and carried out later would be caught as
    // well.
    s->wait(1.5);
    EXPECT_EQ(countSince(*s, pressed, "sound m_click.mp3"), 0);
    ASSERT_EQ(s->runningSceneName(), "Scene_Disturb_Teacher_Pop");
    EXPECT_TRUE(board(*s)->returnButton()->visible());
    GetParam().end(*s);
    // Starts the count afresh, so the single click expected below belongs to the second press.
    pressed = s->time();
    s->tap(storetest::kReturn);
    EXPECT_EQ(countSince(*s, pressed, "sound m_click.mp3"), 1);
    EXPECT_EQ(s->runningSceneName(), "Scene_Disturb_Teacher");
}

INSTANTIATE_TEST_SUITE_P(Moments, NoteBoardReturnWaits, ::testing::ValuesIn(storetest::waitingMoments()),
                         harness::ByName());

TEST(NoteBoard, BackKeyGoesHomeOnceWithTheBoardStandingStill) {
    TempFolder dir;
    auto s = boardOverLevelOne(dir);
    s->wait(kIntroOver);
    Board* b = board(*s);
    storetest::openCategory(*s, kNote);
    s->tap(itemSpot(0));  // a choice in flight
    // The flight must have begun but be far from over when the back key comes.
    s->frames(2);
    double pressed = s->time();
    s->backKey();
    // A second press during the departure must not show the slot or change the scene again.
    s->backKey();
    EXPECT_EQ(countSince(*s, pressed, "host showSlot1"), 1);
    EXPECT_EQ(countSince(*s, pressed, "scene Scene_Home"), 1);
    // Cleaned up before the fade: the flight stops and the coin refresh no longer runs.
    EXPECT_EQ(b->returnButton()->runningActions(), 0u);
    // While the coin refresh runs, it moves COINS into the balance and sets it back to 0. A value
    // of 100 still there after 0.45 seconds proves that the refresh has stopped.
    s->engine().settings().setInt("COINS", 100);
    s->wait(0.45);
    EXPECT_EQ(savedOnDisk(dir.path(), "COINS"), 100);
}

// The note board's part of level 1's playthrough script: a purchase paid for with a reward video.
TEST(NoteBoard, TheLevelOnePlaythroughBuysANoteWithAVideosCoins) {
    TempFolder dir;
    // Starts in the real level 1, not the plain scene used above, because the script plays its way
    // to the board.
    qa::Session s(harness::options(dir.path(), "Scene_Disturb_Teacher"));
    std::ifstream in(std::string(CHALK_SCENARIOS) + "/level1_playthrough.qa");
    ASSERT_TRUE(in);
    std::string error;
    auto script = qa::parseScript(in, "level1_playthrough.qa", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(qa::runScript(s, *script, "level1_playthrough.qa", error), 0) << error;
    // The order of saves matters: the video's 100 coins arrive in COINS, are added to the balance,
    // and only then is COINS cleared. The purchase then leaves 100 - 50 = 50 and records the 50
    // paid.
    EXPECT_EQ(storetest::saves(s),
              (std::vector<std::string>{"save COINS 100", "save coin 100", "save COINS 0", "save coin 50",
                                        "save note1 50"}));
    EXPECT_EQ(s.count("sound m_wrong.mp3"), 1);
    EXPECT_EQ(s.count("scene Reward_Video"), 1);
    EXPECT_EQ(savedOnDisk(dir.path(), "coin"), 50);
    EXPECT_EQ(savedOnDisk(dir.path(), "note1"), 50);
}

// --- touches anywhere, at any moment
// ------------------------------------------------------------------------

struct FuzzCase {
    // Seeds the random generator, so a failing case can be run again with the same touches.
    unsigned seed;
    // The balance at the start, which the final sum is measured against.
    int coins;
};
// Cases print by what they are, not as raw bytes.
void PrintTo(const FuzzCase& c, std::ostream* os) {
    *os << "seed " << c.seed << ", " << c.coins << " coins";
}

// Each case is one long run of random touches on a single set of settings.
class NoteBoardTouches : public ::testing::TestWithParam<FuzzCase> {};

TEST_P(NoteBoardTouches, AnywhereAtAnyMomentKeepTheCoinsRight) {
    TempFolder dir;
    auto s = boardOverLevelOne(dir);
    // Set after the board has been pushed, so the balance is changed through the engine's settings
    // and not through the session's options.
    s->engine().settings().setInt("coin", GetParam().coins);
    std::mt19937 rng(GetParam().seed);
    // Mostly where something is, sometimes anywhere.
    const std::vector<eng::Vec2> spots = {categorySpot(0),       categorySpot(1),
                                          categorySpot(2),       itemSpot(0),
                                          itemSpot(1),           itemSpot(2),
                                          itemSpot(3),           kBuy,
                                          storetest::kCancel,    storetest::kStoreVideo,
                                          storetest::kStoreHint, storetest::kStoreClose,
                                          storetest::kReturn};
    auto pick = [&] {
        // x runs from -30 to 669 and y from -30 to 1129, so some touches fall just off the 640 by
        // 1096 screen. The braces make x be drawn before y.
        if (rng() % 4 == 0)
            return eng::Vec2{static_cast<float>(rng() % 700) - 30.f, static_cast<float>(rng() % 1160) - 30.f};
        return spots[rng() % spots.size()];
    };
    for (int step = 0; step < 400 && !s->ended(); ++step) {
        // The return button may have led away, so a new board is pushed. During a transition this
        // waits for a later step, and coins and purchases carry over in the settings.
        if (s->runningSceneName() != "Scene_Disturb_Teacher_Pop" && !s->engine().director().inTransition())
            flow::push(s->engine(), flow::create(s->engine(), screens::kNoteBoard),
                       eng::Transition::crossFade(1_s));
        // Four of the six values fall to the default, so about two thirds of the touches are plain
        // taps.
        switch (rng() % 6) {
            case 0:
                s->drag(pick(), pick(), 1 + static_cast<int>(rng() % 6), 0.05 * (rng() % 8));
                break;
            case 1:
                s->down(pick());
                s->frames(static_cast<int>(rng() % 20));
                // The finger is usually lifted at a different spot from where it went down.
                s->up(pick());
                break;
            default:
                s->tap(pick());
        }
        // A pause of 0 to 39 frames lets the next touch fall into flights, fades and half-open
        // popups.
        s->frames(static_cast<int>(rng() % 40));
        // Checked after every step, so a balance below zero is caught near the touch that caused
        // it, even if a video would later make up for it.
        ASSERT_GE(s->engine().settings().getInt("coin", 0), 0);
    }
    // Lets the coin refresh move a last reward from COINS into the balance, as the check on COINS
    // below expects.
    s->wait(0.3);
    // Every coin is either still in the balance or paid for an item; only reward videos add coins.
    int paid = 0;
    for (const char* row : {"note", "sticker", "design"})
        for (int k = 1; k <= 2; ++k) {
            // Builds the keys note1 to design2. A bought item stores its price, so adding up the
            // values gives the coins spent.
            int v = savedOnDisk(dir.path(), std::string(row) + std::to_string(k));
            EXPECT_TRUE(v == 0 || v == (k == 1 ? 50 : 60)) << row << k << " = " << v;
            paid += v;
        }
    int credits = s->count("save COINS 100");
    // For example, 110 coins, one video and the purchases note1 and sticker2 leave 100: 100 + 110
    // paid equals 110 + 100 credited.
    EXPECT_EQ(savedOnDisk(dir.path(), "coin") + paid, GetParam().coins + 100 * credits);
    EXPECT_EQ(savedOnDisk(dir.path(), "COINS"), 0);
    EXPECT_FALSE(s->ended());
}

// The balances sit around the prices: 0 needs a video, 49 is one short of 50, 60 just pays for the
// dearer item, and 110 buys both locked items of a row.
INSTANTIATE_TEST_SUITE_P(Seeds, NoteBoardTouches,
                         ::testing::Values(FuzzCase{1, 0}, FuzzCase{2, 49}, FuzzCase{3, 110}, FuzzCase{4, 60},
                                           FuzzCase{5, 230}, FuzzCase{6, 0}));

}  // namespace

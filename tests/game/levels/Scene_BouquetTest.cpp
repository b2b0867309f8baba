// Level 6, the bouquet: the story and the bar entry, categories and items, locks and purchases, the
// card, and touches anywhere at any moment that never lose or make up a coin. Its playthrough, panel and
// back key are in LevelConformanceTest.cpp.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "game/app/SceneFlow.h"
#include "tests/game/levels/BouquetTestSupport.h"
#include "tests/game/levels/LevelTestSupport.h"

namespace {

using namespace bouquet;
using harness::countSince;
using harness::TempFolder;

// These tests play the bouquet level through a QA session, from its story to the finish button, by
// tapping known spots and then reading the level's nodes, the counted sounds and the settings on
// disk. A chosen item flies onto the layer of its category; once every category has one, the card
// can be taken, and the card brings the finish button. The order counts, so the tests wait for
// kIntroOver and build on helpers that open, choose and decorate. A tap that must be ignored is
// recognised by the click count staying the same. The last test checks the sum of coins after
// random touches.
const char* picture(eng::Sprite* s) {
    return s->pictureName().c_str();
}

// ---- story and bar entry --------------------------------------------------------------------------------

TEST(BouquetStory, TwoCaptionsThenTheBarAndItsButtonsRiseIntoPlace) {
    TempFolder folder;
    // 75 is passed in so that the label is seen to show the saved balance.
    qa::Session s(options(folder, {{"coin", 75}}));
    Level* l = level(s);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->store().coinLabel()->text(), "75");
    // The captions are looked for 3 and 6 seconds into the story, each by its picture.
    s.wait(3.0);
    EXPECT_NE(s.find("sbouquet_text_1.png"), nullptr);
    s.wait(3.0);
    EXPECT_NE(s.find("sbouquet_text_2.png"), nullptr);
    s.until(kIntroOver);
    EXPECT_EQ(s.count("host showSlot1"), 1);
    // One sound for each category button; the card button adds none.
    EXPECT_EQ(s.count("sound m_btn.mp3"), Level::kCategories);
    for (int c = 0; c < Level::kCategories; ++c)
        EXPECT_EQ(l->categoryButton(c)->position(), categorySpot(c)) << c;
    EXPECT_EQ(l->cardButton()->position(), kCardButton);
    EXPECT_FALSE(l->finishButton()->visible());
    EXPECT_FALSE(l->completionPanel()->visible());
}

// ---- categories and items -----------------------------------------------------------------------------

TEST(BouquetItems, ASecondCategorySwitchesTheRowAndTheOpenOneTappedAgainDoesNothing) {
    TempFolder folder;
    qa::Session s(options(folder));
    s.until(kIntroOver);
    Level* l = level(s);
    openCategory(s, kFlowers);
    EXPECT_TRUE(l->picker().open(kFlowers));
    // Counted after the row has opened, so the click of the first opening is already included.
    int clicks = s.count("sound m_click.mp3");
    openCategory(s, kFlowers);
    EXPECT_EQ(s.count("sound m_click.mp3"), clicks);
    EXPECT_TRUE(l->picker().itemButton(kFlowers, 0)->visible());
    // Goes straight from one open row to another, without closing the first or choosing from it.
    openCategory(s, kRibbon);
    EXPECT_FALSE(l->picker().open(kFlowers));
    for (int n = 0; n < Level::kItems; ++n) {
        EXPECT_FALSE(l->picker().itemButton(kFlowers, n)->visible()) << n;
        EXPECT_TRUE(l->picker().itemButton(kRibbon, n)->visible()) << n;
        EXPECT_FLOAT_EQ(l->picker().itemButton(kRibbon, n)->scaleX(), 0.7f) << n;
    }
}

// Items 1 and 2 are free in every category; a lock tag shows only on an item not paid for.
class BouquetLocks : public ::testing::TestWithParam<int> {};

TEST_P(BouquetLocks, ShowOnlyOnItemsNotPaidFor) {
    const int c = GetParam();
    // The key of each category's fourth item, in the order of the category numbers. crown12 is the
    // row name crown1 followed by 2, not a twelfth crown.
    const char* keys[Level::kCategories] = {"blush2", "eye_shade2", "crown12", "stick12"};
    TempFolder folder;
    qa::Session s(options(folder, {{keys[c], 60}}));  // the fourth item of the category is bought
    s.until(kIntroOver);
    Level* l = level(s);
    openCategory(s, c);
    // A free item has no tag at all, not a hidden one, so asking it for visible() would go through
    // a null pointer. That is why the loop below starts at 2.
    EXPECT_EQ(l->picker().lockTag(c, 0), nullptr);
    EXPECT_EQ(l->picker().lockTag(c, 1), nullptr);
    // Only item 3 was paid for in the settings, so its tag alone must be hidden.
    for (int n = 2; n < Level::kItems; ++n) EXPECT_EQ(l->picker().lockTag(c, n)->visible(), n != 3) << n;
    // A free item and the bought one fly onto the bouquet without the popup.
    for (int n : {0, 1, 3}) {
        chooseItem(s, c, n);
        EXPECT_FALSE(l->store().coinPopup()->visible()) << n;
        // The category is done from the first pass on; later passes show that replacing the item
        // keeps it so.
        EXPECT_TRUE(l->picker().done(c));
    }
    // The third item was never paid for, so the same steps must now end at the popup. It comes
    // last because an open popup blocks the menus.
    chooseItem(s, c, 2);
    EXPECT_TRUE(l->store().coinPopup()->visible());
}

INSTANTIATE_TEST_SUITE_P(Categories, BouquetLocks, ::testing::Range(0, Level::kCategories));

TEST(BouquetItems, TheThirdRibbonBoughtForFiftyOpensWithoutATagAfterARestart) {
    TempFolder folder;
    {
        // Exactly the price of the third ribbon, so the purchase has to go through and leave
        // nothing.
        qa::Session s(options(folder, {{"coin", 50}}));
        s.until(kIntroOver);
        chooseItem(s, kRibbon, 2);
        s.tap(storetest::kBuy);
        s.wait(1.0);
        // The list holds every save of the session in order: first the reduced balance, then the
        // price paid under crown11. A second charge would add entries.
        EXPECT_EQ(storetest::saves(s), (std::vector<std::string>{"save coin 0", "save crown11 50"}));
        EXPECT_FALSE(level(s)->picker().lockTag(kRibbon, 2)->visible());
    }
    EXPECT_EQ(storetest::savedOnDisk(folder.path(), "crown11"), 50);
    // Opened on the folder as the first session left it, with no settings passed in that could
    // stand in for the saved purchase.
    qa::Session again(harness::options(folder.path(), "Scene_Bouquet"));
    again.until(kIntroOver);
    Level* l = level(again);
    openCategory(again, kRibbon);
    EXPECT_FALSE(l->picker().lockTag(kRibbon, 2)->visible());
    chooseItem(again, kRibbon, 2);
    EXPECT_FALSE(l->store().coinPopup()->visible());
    EXPECT_STREQ(picture(l->layer(kRibbon)), "sbouquet_ribbon_3.png");
}

TEST(BouquetItems, NothingElseReactsWhileAChoiceFliesOrTheCoinPopupIsOpen) {
    TempFolder folder;
    qa::Session s(options(folder));
    s.until(kIntroOver);
    Level* l = level(s);
    openCategory(s, kPaper);
    s.tap(itemSpot(0));
    // Stops in the middle of the flight; the clicks are counted only now, after those of opening
    // and choosing.
    s.wait(0.3);
    int clicks = s.count("sound m_click.mp3");
    // Mid-flight: another item, another category, the card button.
    for (eng::Vec2 p : {itemSpot(1), categorySpot(kFlowers), kCardButton}) s.tap(p);
    EXPECT_EQ(s.count("sound m_click.mp3"), clicks);
    // A whole flight time on top of the 0.3 seconds already gone, so the first choice has surely
    // landed. Its picture shows that the tap on item 1 did not take its place.
    s.wait(kFlight);
    EXPECT_STREQ(picture(l->layer(kPaper)), "sbouquot_buqet_1.png");
    // The coin popup of a locked item: the menus wait until it is closed.
    chooseItem(s, kPattern, 4);
    ASSERT_TRUE(l->store().coinPopup()->visible());
    // Counted again, because choosing the locked pattern added clicks of its own.
    clicks = s.count("sound m_click.mp3");
    s.tap(categorySpot(kRibbon));
    s.tap(itemSpot(0));
    EXPECT_EQ(s.count("sound m_click.mp3"), clicks);
    EXPECT_FALSE(l->picker().open(kRibbon));
    s.tap(storetest::kCancel);
    // Gives the popup a frame to close before the next category is tapped.
    s.frames(1);
    openCategory(s, kRibbon);
    // The same kind of tap that was refused a moment ago now works, so it was the popup that held
    // it back.
    EXPECT_TRUE(l->picker().open(kRibbon));
}

// ---- the card ---------------------------------------------------------------------------------------------

// The card button does nothing until every category has an applied item.
class BouquetCard : public ::testing::TestWithParam<int> {};

// Applies the first few categories, as many as the parameter says, and then tries the card button.
TEST_P(BouquetCard, WaitsForEveryCategory) {
    const int applied = GetParam();
    TempFolder folder;
    qa::Session s(options(folder));
    s.until(kIntroOver);
    Level* l = level(s);
    // With 3 applied, categories 0 to 2 are done and only the last is missing, the closest the
    // card may come without being given.
    for (int c = 0; c < applied; ++c) chooseItem(s, c, 1);
    int clicks = s.count("sound m_click.mp3");
    s.tap(kCardButton);
    // Longer than a flight, so a card that had set off would have arrived by now. A scale of 0
    // shows that it never appeared.
    s.wait(kFlight + 0.1);
    EXPECT_EQ(s.count("sound m_click.mp3"), clicks);
    EXPECT_FALSE(l->cardTaken());
    EXPECT_FLOAT_EQ(l->card()->scaleX(), 0.f);
    EXPECT_FALSE(l->finishButton()->visible());
}

// The range ends before kCategories, so at least one category is missing in every case; the full
// set is tested below.
INSTANTIATE_TEST_SUITE_P(Applied, BouquetCard, ::testing::Range(0, Level::kCategories));

TEST(BouquetCardTaken, LandsOnceAndTheCategoriesCanStillChange) {
    TempFolder folder;
    qa::Session s(options(folder));
    s.until(kIntroOver);
    Level* l = level(s);
    // Everything the card needs is applied first; the card then lands and brings the finish
    // button.
    decorateAndTakeTheCard(s);
    EXPECT_TRUE(l->cardTaken());
    EXPECT_EQ(l->card()->position(), Level::kBouquetCentre);
    EXPECT_TRUE(l->finishButton()->visible());
    // The card can be taken only once, so another tap on its button must not click.
    int clicks = s.count("sound m_click.mp3");
    s.tap(kCardButton);
    s.frames(2);
    EXPECT_EQ(s.count("sound m_click.mp3"), clicks);
    // A new choice replaces the old one; the finish button stays.
    chooseItem(s, kFlowers, 1);
    // Only the picture on the flowers' layer changes. Having the card does not lock the
    // categories, and changing one does not take the finish back.
    EXPECT_STREQ(picture(l->layer(kFlowers)), "sbouquet_flower_2.png");
    EXPECT_TRUE(l->finishButton()->visible());
    EXPECT_EQ(l->cardButton()->runningActions(), 0u) << "it wobbles no more";
}

// The finish, like every other button, waits while a choice flies or a popup is open, and works after.
class BouquetFinishWaits : public ::testing::TestWithParam<storetest::WaitingMoment> {};

TEST_P(BouquetFinishWaits, WhileAChoiceFliesOrAPopupIsOpenAndWorksAfter) {
    TempFolder folder;
    qa::Session s(options(folder));
    s.until(kIntroOver);
    Level* l = level(s);
    decorateAndTakeTheCard(s);
    ASSERT_TRUE(l->finishButton()->visible());
    // Begins the flight or opens the popup that the finish button has to wait for.
    GetParam().begin(s);
    double pressed = s.time();
    s.tap(kFinish);
    // As long as the panel needs to come in, so a panel opened by mistake would be in view when it
    // is checked.
    s.wait(kPanelIn);
    EXPECT_EQ(countSince(s, pressed, "sound m_click.mp3"), 0);
    EXPECT_EQ(countSince(s, pressed, "sound m_scene_done.mp3"), 0);
    // The refused press must not reach the host either, besides staying silent.
    EXPECT_EQ(countSince(s, pressed, "host showSlot1"), 0);
    EXPECT_TRUE(l->finishButton()->visible());
    EXPECT_FALSE(l->completionPanel()->visible());
    GetParam().end(s);
    // Stops here if a popup is still open, since the second press would then be refused for the
    // same reason as the first.
    ASSERT_FALSE(l->store().popupOpen());
    // A new starting time keeps the two presses apart, so exactly one click and one finishing
    // sound may follow.
    pressed = s.time();
    s.tap(kFinish);
    s.wait(kPanelIn);
    EXPECT_EQ(countSince(s, pressed, "sound m_click.mp3"), 1);
    EXPECT_EQ(countSince(s, pressed, "sound m_scene_done.mp3"), 1);
    EXPECT_FALSE(l->finishButton()->visible());
    EXPECT_TRUE(l->completionPanel()->visible());
}

// The moments are built for this level's type, so the same waiting cases serve both the note board
// and the bouquet.
INSTANTIATE_TEST_SUITE_P(Moments, BouquetFinishWaits, ::testing::ValuesIn(storetest::waitingMoments<Level>()),
                         harness::ByName());

// ---- touches anywhere, at any moment ------------------------------------------------------------------

struct FuzzCase {
    // Decides which touches are made, so a failing case can be repeated.
    unsigned seed;
    // Coins in the balance before the first touch.
    int coins;
};
void PrintTo(const FuzzCase& c, std::ostream* os) {
    *os << "seed " << c.seed << ", " << c.coins << " coins";
}

class BouquetTouches : public ::testing::TestWithParam<FuzzCase> {};

TEST_P(BouquetTouches, AnywhereAtAnyMomentNeverDoubleBuyNorGoBelowZero) {
    TempFolder folder;
    qa::Session s(options(folder, {{"coin", GetParam().coins}}));
    // Spots that do something when touched. Those of the popups are touched even when nothing is
    // open there, and categories and items are added below.
    std::vector<eng::Vec2> spots = {kCardButton,
                                    kFinish,
                                    storetest::kBuy,
                                    storetest::kCancel,
                                    storetest::kStoreVideo,
                                    storetest::kStoreHint,
                                    storetest::kStoreClose};
    for (int c = 0; c < Level::kCategories; ++c) spots.push_back(categorySpot(c));
    for (int n = 0; n < Level::kItems; ++n) spots.push_back(itemSpot(n));
    harness::Fingers fingers(GetParam().seed, spots);
    // Starts two seconds before the intro ends, so the first touches meet buttons that may still
    // be moving.
    s.until(kIntroOver - 2);
    for (int step = 0; step < 400 && !s.ended(); ++step) {
        // The panel's buttons lead away: come back to a fresh bouquet on the same settings.
        if (s.runningSceneName() != "Scene_Bouquet" && s.runningSceneName() != "Reward_Video" &&
            !s.engine().director().inTransition()) {
            // A reward video is left alone by the condition above, so it is not cut off before its
            // coins are counted. Purchases survive the new scene because they are in the settings.
            flow::replace(s.engine(), flow::create(s.engine(), screens::kBouquet), 0.1_s);
            s.wait(kIntroOver);
        }
        harness::tapDragOrHold(s, fingers, {.kinds = 5, .dragSteps = 6, .pauseFrames = 40});
        // Checked at every step, because a later reward could hide a balance that had gone below
        // zero.
        ASSERT_GE(s.engine().settings().getInt("coin", 0), 0);
    }
    s.wait(0.3);
    // Every coin is either in the balance or paid for an item, at its price; only videos add coins.
    const char* rows[Level::kCategories] = {"blush", "eye_shade", "crown1", "stick1"};
    // Prices by key number, not by item number: key 1 is the third item, since the first two are
    // free. So stick1 followed by 3 is the fifth item and costs 80.
    const int prices[] = {50, 60, 80, 100};
    int paid = 0;
    for (const char* row : rows)
        for (int k = 1; k <= 4; ++k) {
            int v = storetest::savedOnDisk(folder.path(), std::string(row) + std::to_string(k));
            // Nothing but 0 or the exact price may be stored; anything else would mean a wrong
            // charge.
            EXPECT_TRUE(v == 0 || v == prices[k - 1]) << row << k << " = " << v;
            paid += v;
        }
    // COINS is added because a reward may not have reached the balance yet. For example, 130 coins
    // and one video, with items for 50 and 80 bought, leave 100: 100 + 130 equals 130 + 100.
    EXPECT_EQ(
        storetest::savedOnDisk(folder.path(), "coin") + storetest::savedOnDisk(folder.path(), "COINS") + paid,
        GetParam().coins + 100 * s.count("save COINS 100"));
    // The loop also stops when the session ends, so this makes sure the run was not cut short.
    EXPECT_FALSE(s.ended());
}

// 49 is one coin short of the cheapest item, 130 pays for the 50 and the 80, and 290 buys all four
// locked items of a category.
INSTANTIATE_TEST_SUITE_P(Seeds, BouquetTouches,
                         ::testing::Values(FuzzCase{1, 0}, FuzzCase{2, 49}, FuzzCase{3, 130},
                                           FuzzCase{4, 290}));

}  // namespace

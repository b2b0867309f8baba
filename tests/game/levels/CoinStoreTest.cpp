// The coin store on a bare layer with the bouquet's table (four categories, six items, prices up to
// 100), inside the real headless game: purchases, the mini store and the coin refresh.
#include "game/scenes/levels/CoinStore.h"

#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/SettingsStore.h"
#include "game/common/GameLayer.h"
#include "tests/game/levels/CoinStoreTestSupport.h"

namespace {

using harness::countSince;
using storetest::kBuy;
using storetest::kCancel;
using storetest::kPopupIn;
using storetest::kStoreClose;
using storetest::kStoreHint;
using storetest::kStoreVideo;
using storetest::savedOnDisk;

// A decoration level reduced to its store, with the bouquet's key table.
class ShopLayer : public GameLayer {
public:
    using GameLayer::GameLayer;
    // The first two items of a row are free, so the saved key of a locked item is two columns to
    // the left of its index: item 2 of row 0 uses "blush1" and item 5 uses "blush4".
    bool init() override {
        CoinStore::Setup setup;
        setup.keyRows = {{"blush1", "blush2", "blush3", "blush4", "blush5", "blush6"},
                         {"eye_shade1", "eye_shade2", "eye_shade3", "eye_shade4", "eye_shade5", "eye_shade6"},
                         {"crown11", "crown12", "crown13", "crown14", "crown15", "crown16"},
                         {"stick11", "stick12", "stick13", "stick14", "stick15", "stick16"}};
        setup.itemSpot = [](int n) { return eng::Vec2{80.f + 96.f * static_cast<float>(n), 98}; };
        // Each call of the callback is recorded, so a test can check that the level was told
        // exactly once, or not at all.
        setup.itemBought = [this](int c, int n) { bought.emplace_back(c, n); };
        // The store needs the layer itself, so it is built here in init and not with the members;
        // that is why the field is optional. Nothing may use it before init has run.
        store.emplace(*this, std::move(setup));
        return true;
    }
    std::optional<CoinStore> store;
    std::vector<std::pair<int, int>> bought;  // what the level was told
};

// Runs ShopLayer as the top scene of a headless session. Each test must call open with its
// starting settings before it touches the store or the session.
class CoinStoreShop : public ::testing::Test {
protected:
    void open(std::vector<std::pair<std::string, int>> sets) {
        // The session needs a real scene to start with; the splash is replaced by the shop layer
        // at once, without a transition that would hold up the first taps.
        auto o = harness::options(folder.path(), "Scene_Splash");
        o.sets = std::move(sets);
        session = std::make_unique<qa::Session>(o);
        session->engine().director().replace(makeScreen<ShopLayer>(session->engine(), "ShopLayer"),
                                             eng::Transition::none());
        // One frame runs before the new layer is looked up on the stage.
        session->frames(1);
        shop = storetest::topLayer<ShopLayer>(*session);
        ASSERT_NE(shop, nullptr);
    }
    CoinStore& store() { return *shop->store; }
    // The level taps a locked item; the popup comes to rest.
    void offer(int c, int n) {
        // Calls the store directly, since the bare layer has no item pictures to tap. The wait is
        // a little longer than the popup's entrance, so the next tap finds the buttons in their
        // final places.
        store().offer(c, n);
        session->wait(kPopupIn + 0.05);
    }
    // Reads the settings folder and not the running game's copy, so a passing check means the
    // value has really been written.
    int saved(const std::string& key) { return savedOnDisk(folder.path(), key); }

    // Declared before the session so that it is destroyed after it: the session still has its
    // settings folder while it shuts down.
    harness::TempFolder folder;
    std::unique_ptr<qa::Session> session;
    // Not owned; it points into the session's scene. Tests that visit the reward scene go on using
    // it, so they rely on the same layer coming back.
    ShopLayer* shop = nullptr;
};

// --- buying --------------------------------------------------------------------------------------------

struct PurchaseCase {
    int category, item, balance;
    const char* key;
    bool bought;
    // The coins expected on disk after one press of buy: balance less price when bought, unchanged
    // when refused.
    int balanceAfter;
};
// Has to stay in the namespace of the type, or googletest does not find it and prints the raw
// bytes of the case.
void PrintTo(const PurchaseCase& c, std::ostream* os) {
    *os << c.key << " at " << c.balance << " coins";
}

// The fixture is already a Test, so the parameter comes through WithParamInterface; TestWithParam
// would bring in a second Test base.
class CoinStorePurchase : public CoinStoreShop, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(CoinStorePurchase, PaysExactlyWhenTheBalanceCoversThePrice) {
    const PurchaseCase& p = GetParam();
    open({{"coin", p.balance}});
    offer(p.category, p.item);
    EXPECT_EQ(store().priceLabel()->text(), std::to_string(CoinStore::priceOf(p.item)));
    // Taken before the tap, so the sound counts below cover this press alone.
    double pressed = session->time();
    session->tap(kBuy);
    // A single frame must be enough for payment, lock and callback: none of them may wait for the
    // popup's animation.
    session->frames(1);

    EXPECT_EQ(saved("coin"), p.balanceAfter);
    // The saved value of an item is the price paid for it, not a flag: item 2 stores 50. The kill
    // test counts on this when it adds up a player's coins.
    EXPECT_EQ(saved(p.key), p.bought ? CoinStore::priceOf(p.item) : 0);
    EXPECT_EQ(store().isBought(p.category, p.item), p.bought);
    EXPECT_EQ(shop->bought.size(), p.bought ? 1u : 0u);
    EXPECT_EQ(countSince(*session, pressed, "sound m_wrong.mp3"), p.bought ? 0 : 1);
    // One coin sound for one purchase: two in the same frame would only sound louder.
    EXPECT_EQ(countSince(*session, pressed, "sound m_coin.mp3"), p.bought ? 1 : 0);
    // Only a purchase has to hide the popup at once; after a refusal it may still be falling away
    // in this frame, and is checked again after the wait.
    EXPECT_FALSE(store().coinPopup()->visible() && p.bought);
    // Too few coins: the mini store comes in and the level stays blocked until it is closed.
    session->wait(kPopupIn);
    EXPECT_EQ(store().miniStore()->visible(), !p.bought);
    EXPECT_EQ(store().popupOpen(), !p.bought);
    EXPECT_FALSE(store().coinPopup()->visible());
    EXPECT_EQ(store().coinLabel()->text(), std::to_string(p.balanceAfter));
}

// Each price is tried with exactly enough coins and with one coin less: 50, 60, 80 and 100 for
// items 2 to 5. The last two rows cover change left over (250 - 50 = 200) and an empty purse.
INSTANTIATE_TEST_SUITE_P(PricesAndBalances, CoinStorePurchase,
                         ::testing::Values(PurchaseCase{0, 2, 50, "blush1", true, 0},
                                           PurchaseCase{0, 2, 49, "blush1", false, 49},
                                           PurchaseCase{1, 3, 60, "eye_shade2", true, 0},
                                           PurchaseCase{1, 3, 59, "eye_shade2", false, 59},
                                           PurchaseCase{2, 4, 80, "crown13", true, 0},
                                           PurchaseCase{2, 4, 79, "crown13", false, 79},
                                           PurchaseCase{3, 5, 100, "stick14", true, 0},
                                           PurchaseCase{3, 5, 99, "stick14", false, 99},
                                           PurchaseCase{2, 2, 250, "crown11", true, 200},
                                           PurchaseCase{0, 5, 0, "blush4", false, 0}));

TEST_F(CoinStoreShop, FreeItemsAreNeverSoldAndBoughtOnesAreNotOfferedAgain) {
    open({{"coin", 500}, {"crown12", 60}, {"stick13", 9}});
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(store().isBought(c, 0));
        EXPECT_TRUE(store().isBought(c, 1));
    }
    EXPECT_TRUE(store().isBought(2, 3));
    EXPECT_FALSE(store().isBought(3, 4));  // below 10 is not a purchase
    // Four offers that must do nothing: a free item, a bought one, an item index past the row (13)
    // and a category that does not exist (7).
    store().offer(0, 1);
    store().offer(2, 3);
    store().offer(2, 3 + 10);
    store().offer(7, 2);
    session->wait(kPopupIn);
    EXPECT_FALSE(store().coinPopup()->visible());
    EXPECT_TRUE(storetest::saves(*session).empty());
}

TEST_F(CoinStoreShop, CancelLeavesTheBalanceAndTheLockAlone) {
    open({{"coin", 70}});
    offer(0, 3);
    double pressed = session->time();
    session->tap(kCancel);
    session->wait(0.3);
    EXPECT_FALSE(store().coinPopup()->visible());
    EXPECT_FALSE(store().popupOpen());
    EXPECT_FALSE(store().isBought(0, 3));
    EXPECT_EQ(saved("coin"), 70);
    EXPECT_EQ(countSince(*session, pressed, "sound m_click.mp3"), 1);
    // Not even an unchanged balance may be written again on cancel.
    EXPECT_TRUE(storetest::saves(*session).empty());
}

TEST_F(CoinStoreShop, RapidTapsOnBuyPayOnce) {
    open({{"coin", 200}});
    offer(1, 2);
    // 200 coins would pay for four items at 50, so every extra press that got through would show
    // as a balance below 150.
    for (int i = 0; i < 12; ++i) session->tap(kBuy);
    session->wait(0.5);
    EXPECT_EQ(saved("coin"), 150);
    EXPECT_EQ(saved("eye_shade1"), 50);
    int purchases = 0;
    // Matches from the start of the line, and the space after the key keeps longer keys that begin
    // the same way from counting.
    for (auto& line : storetest::saves(*session)) purchases += line.rfind("save eye_shade1 ", 0) == 0;
    EXPECT_EQ(purchases, 1);
}

TEST_F(CoinStoreShop, RapidTapsWithTooFewCoinsOfferTheMiniStoreOnce) {
    open({{"coin", 10}});
    offer(1, 2);
    double pressed = session->time();
    for (int i = 0; i < 12; ++i) session->tap(kBuy);
    session->wait(kPopupIn);
    EXPECT_EQ(countSince(*session, pressed, "sound m_wrong.mp3"), 1);
    EXPECT_TRUE(store().miniStore()->visible());
    // Resting place and full size together show that the repeated presses did not start the
    // entrance again or leave it half way.
    EXPECT_EQ(store().miniStore()->position(), (eng::Vec2{320, 548}));
    EXPECT_FLOAT_EQ(store().miniStore()->scaleX(), 1.f);
    EXPECT_EQ(saved("coin"), 10);
}

TEST_F(CoinStoreShop, AnOfferWhileTheLastPopupStillFallsAwayStaysOpen) {
    open({{"coin", 0}});
    offer(0, 2);
    session->tap(kBuy);
    session->wait(0.2);  // the popup is falling away; the level lets the player pick again
    // Lifts the block that the refused purchase put on the level, while the old popup is still
    // moving. The new offer has to replace that movement, or its end would hide the popup just
    // opened.
    store().setPopupOpen(false);
    store().offer(0, 3);
    // Long enough for the old fall to have ended as well, so a late hide would be caught here.
    session->wait(kPopupIn + 0.2);
    EXPECT_TRUE(store().coinPopup()->visible());
    EXPECT_EQ(store().coinPopup()->position(), (eng::Vec2{320, 548}));
    EXPECT_FLOAT_EQ(store().coinPopup()->scaleX(), 1.f);
    EXPECT_EQ(store().priceLabel()->text(), "60");
}

// --- the mini store ----------------------------------------------------------------------------------------

class CoinStoreMiniStore : public CoinStoreShop {
protected:
    // 20 coins do not cover item 2 at 50, so pressing buy brings in the mini store. Each test
    // below starts with it open and the level blocked.
    void SetUp() override {
        open({{"coin", 20}});
        offer(0, 2);
        session->tap(kBuy);
        session->wait(kPopupIn + 0.05);
        ASSERT_TRUE(store().miniStore()->visible());
    }
};

TEST_F(CoinStoreMiniStore, TheSecondButtonOnlyClicks) {
    // Comparing the length of the whole trace rules out any other event too: no scene change, host
    // message or save, just the one click.
    std::size_t before = session->trace().size();
    session->tap(kStoreHint);
    session->wait(0.5);
    ASSERT_EQ(session->trace().size(), before + 1);
    EXPECT_NE(session->trace().back().find("sound m_click.mp3"), std::string::npos);
    EXPECT_TRUE(store().miniStore()->visible());
    EXPECT_TRUE(store().popupOpen());
}

TEST_F(CoinStoreMiniStore, TheThirdButtonClosesIt) {
    session->tap(kStoreClose);
    session->frames(1);
    EXPECT_FALSE(store().miniStore()->visible());
    EXPECT_FALSE(store().popupOpen());
}

// The close button sits at (610, 808), 30 points from the right edge: what it draws stays on screen,
// its box stays big enough for a child's finger, and it is hit up to the screen's edge.
TEST_F(CoinStoreMiniStore, TheCloseButtonIsDrawnOnScreenAndKeepsAFingerSizedBox) {
    eng::Node* close = session->find("c_btn_store_3.png");
    ASSERT_TRUE(close);
    // The picture's own box taken through its full transform, so scaling counts and the size is
    // the one on screen.
    const eng::Rect box = eng::transformRect(close->nodeToWorld(), {{0, 0}, close->contentSize()});
    EXPECT_GE(box.size.width, 80.f);
    EXPECT_GE(box.size.height, 80.f);
    // Hits reach a few points past what a picture draws (one cell of its ink map, at most 8 points).
    for (float y = box.origin.y; y <= box.origin.y + box.size.height; y += 2) {
        // The screen is 640 wide. If the box ends before 648 the loop has nothing to test, which
        // is fine.
        for (float x = 640 + 8; x <= box.origin.x + box.size.width; x += 1)
            EXPECT_FALSE(close->hitAt({x, y})) << "draws off screen at " << x << ", " << y;
    }
    EXPECT_TRUE(close->hitAt({632, 808})) << "hit up to the edge";
    EXPECT_TRUE(close->hitAt({575, 808}));
}

TEST_F(CoinStoreMiniStore, EveryRewardVideoAddsAHundredEvenWhenWatchedBackToBack) {
    for (int round = 1; round <= 3; ++round) {
        // Set anew each round, so the counts below belong to this visit alone.
        double pressed = session->time();
        session->tap(kStoreVideo);
        EXPECT_EQ(countSince(*session, pressed, "scene Reward_Video"), 1);
        EXPECT_EQ(countSince(*session, pressed, "host showSlot1"), 2);
        ASSERT_TRUE(harness::waitForScene(*session, "ShopLayer", 1.0));
        // Straight back to the video, before the refresh had a chance to fold the credit in.
        if (round < 3) continue;
        session->wait(0.2);
    }
    // 20 + 3 * 100 = 320. A reward that replaced a credit still waiting, where it should add to
    // it, would leave the total short.
    EXPECT_EQ(store().coinLabel()->text(), "320");
    EXPECT_EQ(saved("coin"), 320);
    EXPECT_EQ(saved("COINS"), 0);
}

TEST_F(CoinStoreMiniStore, ACreditShowsWithinAFifthOfASecondOfComingBack) {
    session->tap(kStoreVideo);
    ASSERT_TRUE(harness::waitForScene(*session, "ShopLayer", 1.0));
    // Steps frame by frame to find the moment the label changes; the one second limit ends the
    // loop if it never does.
    double back = session->time();
    while (store().coinLabel()->text() != "120" && session->time() < back + 1) session->frames(1);
    // The small allowance is for rounding in the summed frame times.
    EXPECT_LE(session->time() - back, 0.2 + 1e-6);
    EXPECT_EQ(saved("COINS"), 0);
    EXPECT_FALSE(session->engine().director().inTransition());
    // The store is still open over the level, and the purchase can go ahead now.
    session->tap(kStoreClose);
    session->frames(1);
    offer(0, 2);
    session->tap(kBuy);
    session->frames(1);
    // 20 + 100 - 50 = 70.
    EXPECT_EQ(saved("coin"), 70);
    EXPECT_EQ(saved("blush1"), 50);
}

// --- the coin refresh
// ---------------------------------------------------------------------------------------

struct FoldCase {
    const char* name;
    int balance, pending;
    int balanceAfter;
};
// Cases print by what they are, not as raw bytes.
void PrintTo(const FoldCase& c, std::ostream* os) {
    *os << c.name;
}

class CoinStoreFold : public CoinStoreShop, public ::testing::WithParamInterface<FoldCase> {};

// Starts from an unrelated balance of 5 and lets the refresh run for a while, so the new values
// must be picked up by a running store and not by its first look at the settings.
TEST_P(CoinStoreFold, APendingCreditJoinsTheBalanceWithinOneRefresh) {
    const FoldCase& f = GetParam();
    open({{"coin", 5}});
    session->wait(0.5);
    {
        // Both values go in as one group, so the refresh cannot act on the new balance with the
        // old credit. The braces end the group before time moves on.
        eng::SettingsStore::Group both(session->engine().settings());
        session->engine().settings().setInt("coin", f.balance);
        session->engine().settings().setInt("COINS", f.pending);
    }
    session->wait(0.2);
    EXPECT_EQ(saved("coin"), f.balanceAfter);
    // The credit is cleared in every case, a negative one included, or it would be looked at again
    // on each refresh.
    EXPECT_EQ(saved("COINS"), 0);
    EXPECT_EQ(store().balance(), f.balanceAfter);
    EXPECT_EQ(store().coinLabel()->text(), std::to_string(f.balanceAfter));
}

// A negative credit of -40 leaves 44 alone, and a balance of -30 counts as 0, giving 100 and not
// 70. INT_MAX - 50 + 100 does not fit an int, so the sum stops at INT_MAX.
INSTANTIATE_TEST_SUITE_P(Credits, CoinStoreFold,
                         ::testing::Values(FoldCase{"reward", 30, 100, 130}, FoldCase{"noCredit", 44, 0, 44},
                                           FoldCase{"negativeCreditIsNoCredit", 44, -40, 44},
                                           FoldCase{"negativeBalanceCountsAsNone", -30, 100, 100},
                                           FoldCase{"neverWrapsAround", INT_MAX - 50, 100, INT_MAX}),
                         harness::ByName());

TEST_F(CoinStoreShop, NothingIsFoldedWhileTheLevelIsCleanedUp) {
    open({{"coin", 5}});
    // After cleanup the refresh must stay still. The wait is five refresh periods long, and the
    // credit has to remain in COINS untouched, so it is not lost.
    shop->cleanup();
    session->engine().settings().setInt("COINS", 100);
    session->wait(1);
    EXPECT_EQ(saved("coin"), 5);
    EXPECT_EQ(saved("COINS"), 100);
}

}  // namespace

#pragma once
#include <array>
#include <functional>
#include <vector>

#include "engine/core/Geometry.h"

namespace eng {
class Engine;
class ImageButton;
class Label;
class Menu;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace eng

// The coin shop both decoration levels share: the balance in the corner, the coin popup that sells a
// locked item, the mini store that offers more coins (the reward video), and the 0.2 s refresh that
// folds coins credited elsewhere into the balance.
//
// A decoration level owns one, built in its creation routine on its own layer. The store adds its nodes
// to that layer and schedules its refresh there, so the level's clean-up stops it like everything else.
// The level's category and item menus (a DecorationPicker, pieces/DecorationPicker.h) ask the store
// whether an item is locked, open the coin popup for a locked one with `offer`, and hide the lock tag
// when told an item was bought. The store's popup-open flag is the level's too: while it is set, the
// level's menus do not react.
//
// A decoration level (a LevelBase) is put together like this:
//
//   bool init() override {
//       listenForTouches();
//       buildCompletionPanel();                       // its buttons send "rateUs" / "moreGames" as is
//       ... background, category and item menus ...
//       CoinStore::Setup setup;
//       setup.keyRows = {{"blush1", ..., "blush6"}, ...};       // one row of six names per category
//       setup.itemSpot = [](int n) { return kItemSpots[n]; };    // the coin of a purchase flies from there
//       setup.itemBought = [this](int c, int n) { picker_->itemBought(c, n); };
//       store_.emplace(*this, std::move(setup));      // std::optional<CoinStore> store_;
//       ... the picker on the store (see the note board), done button, particles, story after 1 s ...
//       listenForBackKey();           // backExit_ = BackExit::StandStill in its constructor
//       return true;
//   }
class CoinStore {
public:
    // Items 0 and 1 of a category are always free; items 2..5 are sold.
    static constexpr int kFreeItems = 2;
    static constexpr int kMaxItems = 6;
    // Saved keys of one category: name k is the key of item k + 2 (the third item uses the first name;
    // the last two names belong to no item).
    using KeyRow = std::array<const char*, kMaxItems>;

    struct Setup {
        std::vector<KeyRow> keyRows;  // one row per category
        // Where the level shows item n of the open category: the bought coin starts its flight there.
        std::function<eng::Vec2(int item)> itemSpot;
        // Told after a purchase has been saved, so the level can take the item's lock tag away.
        std::function<void(int category, int item)> itemBought;
        eng::Vec2 counterSpot{320, 1018};
        eng::Vec2 labelSpot{345, 1016};
    };

    CoinStore(eng::Node& level, Setup setup);
    CoinStore(const CoinStore&) = delete;
    CoinStore& operator=(const CoinStore&) = delete;

    // Price of item n, 0 for a free item (or one that is not for sale).
    static int priceOf(int item);

    // A popup is open or a choice is flying: the level's menus wait until it is clear.
    bool popupOpen() const { return popupOpen_; }
    void setPopupOpen(bool open) { popupOpen_ = open; }

    int balance() const { return balance_; }
    // The saved value of an item: 0 until bought, then the price paid.
    int boughtValue(int category, int item) const;
    // Free items and items whose saved value is 10 or more can be applied.
    bool isBought(int category, int item) const;
    bool isLocked(int category, int item) const { return !isBought(category, item); }

    // The player tapped a locked item: the coin popup comes in with its price. Free, bought or unknown
    // items are not for sale and leave everything as it is.
    void offer(int category, int item);
    int currentCategory() const { return category_; }
    int selectedItem() const { return selected_; }

    // Coin popup buttons (buy, cancel).
    void buyCoin(eng::ImageButton* pressed);
    // Mini store buttons (reward video, daily bonus hint, close).
    void playMiniStore(eng::ImageButton* pressed);
    // Folds a pending credit into the balance and shows a changed balance.
    void coinCollect(float sinceLastCall);

    // The store's pictures, for the level's layout and for tests.
    eng::Sprite* coinPopup() const { return coinPopup_; }
    eng::Sprite* miniStore() const { return miniStore_; }
    eng::Label* coinLabel() const { return coinLabel_; }
    eng::Label* priceLabel() const { return priceLabel_; }
    eng::Sprite* flyingCoin() const { return flyingCoin_; }

private:
    void buildCounter();
    void buildCoinPopup();
    void buildMiniStore();
    void readBoughtValues();
    void buySelectedItem();
    void offerMoreCoins();
    void watchRewardVideo();
    void enableCoinPopupButtons(bool enabled);
    int savedBalance() const;
    bool validItem(int category, int item) const;
    const char* keyOf(int category, int item) const;
    int playSound(const char* name);

    eng::Node& level_;
    eng::Engine& engine_;
    Setup setup_;

    eng::Sprite* counterIcon_ = nullptr;
    eng::Label* coinLabel_ = nullptr;
    eng::Sprite* flyingCoin_ = nullptr;
    eng::ParticleSystem* coinParticles_ = nullptr;
    eng::Sprite* coinPopup_ = nullptr;
    eng::Label* priceLabel_ = nullptr;
    eng::ImageButton* buyButton_ = nullptr;
    eng::ImageButton* cancelButton_ = nullptr;
    eng::Sprite* miniStore_ = nullptr;
    eng::ImageButton* storeButtons_[3] = {};

    int balance_ = 0;
    int lastShown_ = 0;
    int category_ = 0;
    int selected_ = 0;
    bool popupOpen_ = false;
    std::vector<std::array<int, kMaxItems>> bought_;
};

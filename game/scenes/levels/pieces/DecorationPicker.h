#pragma once
// The category and item picker of the decoration levels. A row of category buttons (the level builds
// them and makes their entry); touching one opens its row of items, with a lock tag on every item not
// bought yet. A free or bought item flies from its button onto the decoration, growing, and then
// shows on the category's own layer with a sparkle; a locked one is offered in the coin store's popup.
// While a popup is open or a choice flies, nothing else reacts (the store's popup-open flag).
//
//   DecorationPicker::Setup p;
//   p.categories = {{noteButton, noteLayer, "sdtp_note_", {320, 698}}, ...};
//   p.itemPrefix = "sdpt_btn_";          // item n of category c: prefix + (c + 1) + "_" + (n + 1) + ".png"
//   p.itemSpots = {...};  p.centre = kBoardCentre;  p.flying = flying_;  p.sparkle = sparkle_;
//   p.store = &*store_;  p.applied = [this](int, int) { if (picker_->allDone()) showReturn(); };
//   picker_.emplace(*this, std::move(p));
//   ... onSceneTouchBegan(p):  picker_->touch(p);
//   ... the store's itemBought(c, n):  picker_->itemBought(c, n);
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/common/IdleHint.h"

class CoinStore;
class GameLayer;
namespace eng {
class ParticleSystem;
class Sprite;
}  // namespace eng

class DecorationPicker {
public:
    struct Category {
        eng::Sprite* button = nullptr;  // the category's button
        eng::Sprite* layer = nullptr;   // shows the choice on the decoration
        std::string choicePrefix;       // the picture of choice n: prefix + (n + 1) + ".png"
        eng::Vec2 sparkleSpot;
        float itemScale = 1.f;  // of its item buttons
    };
    struct Setup {
        std::vector<Category> categories;
        std::string itemPrefix;  // item buttons: prefix + (c + 1) + "_" + (n + 1) + ".png"
        std::vector<eng::Vec2> itemSpots;
        int itemZ = 5;
        int lockTagZ = 20;
        float lockTagScale = 1.f;  // lock tag of item n: "c_coin_" + (n - 1) + ".png"
        eng::Vec2 centre;          // where a choice flies to
        eng::Sprite* flying = nullptr;
        eng::Sprite* itemBar = nullptr;  // shown while a row is open (optional)
        eng::ParticleSystem* sparkle = nullptr;
        CoinStore* store = nullptr;
        // After a choice has been applied to category c (its layer shows item n).
        std::function<void(int c, int n)> applied;
    };

    // Builds the item buttons and lock tags on `layer`, hidden.
    DecorationPicker(GameLayer& layer, Setup setup);

    // A touch began at p: a category button first, then an item of the open row. True if one reacted.
    bool touch(eng::Vec2 p);
    // The store has sold item n of category c: its tag goes.
    void itemBought(int c, int n);

    int categoryCount() const { return static_cast<int>(setup_.categories.size()); }
    int itemCount() const { return static_cast<int>(setup_.itemSpots.size()); }
    bool open(int c) const { return state(c).open; }
    bool done(int c) const { return state(c).done; }
    int chosen(int c) const { return state(c).chosen; }
    bool allDone() const;
    int currentCategory() const { return current_; }
    // What the idle hand shows: the first category without a choice, its button or, once its row is
    // open, its first item; none once every category has one, or while a button is still coming in.
    std::optional<IdleHint::Move> nextMove() const;
    eng::Sprite* itemButton(int c, int n) const;
    eng::Sprite* lockTag(int c, int n) const;  // nullptr for a free item

private:
    struct State {
        bool open = false, done = false;
        int chosen = 0;
        std::vector<eng::Sprite*> items;
        std::vector<eng::Sprite*> tags;  // nullptr for free items
    };
    const State& state(int c) const { return states_.at(static_cast<std::size_t>(c)); }
    bool touchCategory(eng::Vec2 p);
    bool touchItem(eng::Vec2 p);
    void openCategory(int c);
    void chooseItem(int n);
    void flyToDecoration(int c, int n);
    void applyChoice(int c, int n);
    void closeRows();
    std::string choicePicture(int c, int n) const;

    GameLayer& layer_;
    Setup setup_;
    std::vector<State> states_;
    int current_ = 0;
};

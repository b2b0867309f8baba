/*
 * Lets the child decorate by category: a tap on a category button shows its row of items, and a
 * tap on an item flies its picture to the centre and then puts it on the category's layer. Control
 * runs from touch() through openCategory() or chooseItem() to flyToDecoration() and, when the
 * flight lands, applyChoice(). The store's popup flag is the shared gate: while it is set, touches
 * open and choose nothing. A locked item goes to the store's offer instead of flying.
 */
#include "game/scenes/levels/pieces/DecorationPicker.h"

#include <vector>

#include "engine/core/DrawOrder.h"

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "game/common/Animations.h"
#include "game/common/GameLayer.h"
#include "game/common/MyClass.h"
#include "game/scenes/levels/CoinStore.h"
#include "game/scenes/levels/pieces/LevelMoves.h"

// setup_ must be declared before states_, which takes its size from it. itemSpots needs at least
// itemCount() entries, as the indexing is unchecked.
DecorationPicker::DecorationPicker(GameLayer& layer, Setup setup)
    : layer_(layer), setup_(std::move(setup)), states_(setup_.categories.size()) {
    for (int c = 0; c < categoryCount(); ++c) {
        State& s = states_[static_cast<std::size_t>(c)];
        for (int n = 0; n < itemCount(); ++n) {
            eng::Vec2 spot = setup_.itemSpots[static_cast<std::size_t>(n)];
            // File names count from 1: c = 0, n = 2 gives the prefix followed by "1_3.png".
            eng::Sprite* item = layer.addSprite(
                setup_.itemPrefix + std::to_string(c + 1) + "_" + std::to_string(n + 1) + ".png", spot,
                setup_.itemZ);
            item->setScale(setup_.categories[static_cast<std::size_t>(c)].itemScale);
            item->setVisible(false);
            s.items.push_back(item);
            eng::Sprite* tag = nullptr;
            if (n >= CoinStore::kFreeItems) {
                tag = layer.addSprite("c_coin_" + std::to_string(n - 1) + ".png", spot, setup_.lockTagZ);
                tag->setScale(setup_.lockTagScale);
                tag->setVisible(false);
            }
            // Free items push a null tag so that tags and items share the same index.
            s.tags.push_back(tag);
        }
    }
}

eng::Sprite* DecorationPicker::itemButton(int c, int n) const {
    return state(c).items.at(static_cast<std::size_t>(n));
}

eng::Sprite* DecorationPicker::lockTag(int c, int n) const {
    return state(c).tags.at(static_cast<std::size_t>(n));
}

std::string DecorationPicker::choicePicture(int c, int n) const {
    return setup_.categories[static_cast<std::size_t>(c)].choicePrefix + std::to_string(n + 1) + ".png";
}

bool DecorationPicker::allDone() const {
    for (const State& s : states_)
        if (!s.done) return false;
    return true;
}

// Follows category order and looks only at the first one not done. If its button is missing,
// moving or off screen there is no hint, even when a later category could be tapped.
std::optional<IdleHint::Move> DecorationPicker::nextMove() const {
    for (int c = 0; c < categoryCount(); ++c) {
        if (done(c)) continue;
        if (open(c)) {
            eng::Sprite* item = itemButton(c, 0);
            return IdleHint::Move{item->pictureName(), IdleHint::Gesture::Tap, item->boundingBox(), {}};
        }
        eng::Sprite* button = setup_.categories[static_cast<std::size_t>(c)].button;
        if (!button || button->runningActions() > 0 || !GameLayer::onScreen(button->position()))
            return std::nullopt;
        return IdleHint::Move{button->pictureName(), IdleHint::Gesture::Tap, button->boundingBox(), {}};
    }
    return std::nullopt;
}

bool DecorationPicker::touch(eng::Vec2 p) {
    return touchCategory(p) || touchItem(p);
}

bool DecorationPicker::touchCategory(eng::Vec2 p) {
    std::vector<eng::Node*> buttons;
    for (int c = 0; c < categoryCount(); ++c)
        buttons.push_back(setup_.categories[static_cast<std::size_t>(c)].button);
    // Where buttons overlap, the one drawn on top takes the touch.
    for (std::size_t i : eng::frontToBack(buttons)) {
        const int c = static_cast<int>(i);
        eng::Node* button = buttons[i];
        // An open category's button lets the touch through to the items. A done category is not
        // skipped, so its choice can be changed.
        if (!button || !button->boundingBox().contains(p) || open(c) || setup_.store->popupOpen()) continue;
        openCategory(c);
        return true;
    }
    return false;
}

bool DecorationPicker::touchItem(eng::Vec2 p) {
    if (!open(current_) || setup_.store->popupOpen()) return false;
    std::vector<eng::Node*> items;
    for (int n = 0; n < itemCount(); ++n) items.push_back(itemButton(current_, n));
    for (std::size_t i : eng::frontToBack(items)) {
        const int n = static_cast<int>(i);
        if (!items[i]->boundingBox().contains(p)) continue;
        chooseItem(n);
        return true;
    }
    return false;
}

void DecorationPicker::openCategory(int c) {
    setup_.store->setPopupOpen(true);
    layer_.playSound("m_click.mp3");
    current_ = c;
    if (setup_.itemBar) setup_.itemBar->setVisible(true);
    // Must come before the new row is shown, because it hides all rows and clears each open flag.
    closeRows();
    State& s = states_[static_cast<std::size_t>(c)];
    s.open = true;
    for (eng::Sprite* item : s.items) item->setVisible(true);
    for (int n = CoinStore::kFreeItems; n < itemCount(); ++n)
        if (setup_.store->boughtValue(c, n) == 0) lockTag(c, n)->setVisible(true);
    setup_.store->setPopupOpen(false);
}

void DecorationPicker::chooseItem(int n) {
    layer_.playSound("m_click.mp3");
    // Stays set through the whole flight, so no second choice can start; applyChoice() clears it.
    setup_.store->setPopupOpen(true);
    const int c = current_;
    if (setup_.store->isLocked(c, n)) {
        setup_.store->offer(c, n);
        return;
    }
    states_[static_cast<std::size_t>(c)].chosen = n;
    flyToDecoration(c, n);
}

void DecorationPicker::flyToDecoration(int c, int n) {
    eng::Sprite* flying = setup_.flying;
    flying->stopAllActions();
    flying->setScale(0.f);
    flying->setPosition(setup_.itemSpots[static_cast<std::size_t>(n)]);
    Animations::changetexture(flying, choicePicture(c, n));
    flying->setVisible(true);
    // Move and growth both take 1 s, and applyChoice() runs when the move ends. The callback holds
    // `this`, so the picker must outlive the flight.
    flying->run(together(seq(eng::moveTo(1_s, setup_.centre), eng::call([this, c, n] { applyChoice(c, n); })),
                         eng::scaleTo(1_s, 1.f)));
}

void DecorationPicker::applyChoice(int c, int n) {
    const Category& category = setup_.categories[static_cast<std::size_t>(c)];
    setup_.flying->setVisible(false);
    category.layer->setVisible(true);
    Animations::changetexture(category.layer, choicePicture(c, n));
    setup_.sparkle->setPosition(category.sparkleSpot);
    MyClass::Sparking(setup_.sparkle, 6);
    states_[static_cast<std::size_t>(c)].done = true;
    if (setup_.itemBar) setup_.itemBar->setVisible(false);
    closeRows();
    // Runs after done is set and the rows are closed, so the callback already sees this category
    // counted in allDone(). The popup flag is cleared afterwards, whatever the callback did to it.
    if (setup_.applied) setup_.applied(c, n);
    setup_.store->setPopupOpen(false);
}

// Leaves `done` and `chosen` alone, and the item bar to the callers.
void DecorationPicker::closeRows() {
    for (State& s : states_) {
        for (eng::Sprite* item : s.items) item->setVisible(false);
        for (eng::Sprite* tag : s.tags)
            if (tag) tag->setVisible(false);
        s.open = false;
    }
}

// Only hides the tag now; openCategory() asks the store again at each opening. Free items have no
// tag.
void DecorationPicker::itemBought(int c, int n) {
    if (eng::Sprite* tag = lockTag(c, n)) tag->setVisible(false);
}

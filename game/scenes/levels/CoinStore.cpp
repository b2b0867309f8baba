#include "game/scenes/levels/CoinStore.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/Audio.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Coins.h"
#include "game/app/SavedKeys.h"
#include "game/app/SceneFlow.h"
#include "game/common/GameLayer.h"
#include "game/common/MyClass.h"

using namespace eng::literals;

namespace {

constexpr int kPrices[CoinStore::kMaxItems] = {0, 0, 50, 60, 80, 100};
// A saved value this high means the item was paid for.
constexpr int kBoughtFrom = 10;

constexpr eng::Vec2 kScreenCentre{320, 548};
constexpr int kPopupZ = 500;
constexpr int kCounterZ = 50;
constexpr int kLabelZ = 55;
constexpr int kFlyingCoinZ = 51;
constexpr int kCoinParticlesZ = 50;

// Inside the coin popup (its own coordinates, bottom-left corner at (0, 0)).
constexpr eng::Vec2 kBuySpot{100, 58};
constexpr eng::Vec2 kCancelSpot{260, 58};
constexpr eng::Vec2 kPriceSpot{220, 188};
constexpr float kPriceScale = 1.3f;

// Inside the mini store, a full-screen picture: reward video, daily bonus hint, close.
constexpr eng::Vec2 kStoreButtonSpots[3] = {{320, 668}, {320, 468}, {610, 808}};

const eng::Color kBlack{0, 0, 0, 255};
const eng::Color kWhite{255, 255, 255, 255};

template <class T>
T* addTo(eng::Node& parent, std::unique_ptr<T> node, eng::Vec2 at, int z) {
    node->setPosition(at);
    return parent.addChild(std::move(node), z);
}

eng::Sprite* addSprite(eng::Node& parent, const char* picture, eng::Vec2 at, int z) {
    return addTo(parent, eng::Sprite::fromPicture(parent.engine(), picture), at, z);
}

eng::Menu* addMenu(eng::Node& parent, int z) {
    return addTo(parent, std::make_unique<eng::Menu>(parent.engine()), {0, 0}, z);
}

}  // namespace

CoinStore::CoinStore(eng::Node& level, Setup setup)
    : level_(level), engine_(level.engine()), setup_(std::move(setup)) {
    buildCounter();
    buildCoinPopup();
    buildMiniStore();
    readBoughtValues();
    balance_ = savedBalance();
    lastShown_ = balance_;
    coinLabel_->setText(std::to_string(balance_));
    level_.schedule([this] { coinCollect(0.2f); }, 0.2_s);
}

int CoinStore::priceOf(int item) {
    return item >= 0 && item < kMaxItems ? kPrices[item] : 0;
}

void CoinStore::buildCounter() {
    counterIcon_ = addSprite(level_, "c_coin_menu.png", setup_.counterSpot, kCounterZ);
    coinLabel_ = addTo(
        level_, std::make_unique<eng::Label>(engine_, "0", "f_DalelandsUncialCondensed.otf", 32, kBlack),
        setup_.labelSpot, kLabelZ);
    flyingCoin_ = addSprite(level_, "c_coin.png", kScreenCentre, kFlyingCoinZ);
    flyingCoin_->setVisible(false);
    coinParticles_ = addTo(level_, eng::ParticleSystem::fromDefinition(engine_, "p_coin.plist"),
                           kScreenCentre, kCoinParticlesZ);
    coinParticles_->stop();
}

void CoinStore::buildCoinPopup() {
    coinPopup_ = addSprite(level_, "c_coin_bg.png", kScreenCentre, kPopupZ);
    coinPopup_->setVisible(false);
    coinPopup_->setModal(true);
    eng::Menu* menu = addMenu(*coinPopup_, 1);
    auto buy = [this](eng::ImageButton* b) { buyCoin(b); };
    buyButton_ = menu->addButton("c_coin_buy.png", "c_coin_buy_p.png", kBuySpot, buy);
    cancelButton_ = menu->addButton("c_coin_cancel.png", "c_coin_cancel.png", kCancelSpot, buy);
    priceLabel_ =
        addTo(*coinPopup_, std::make_unique<eng::Label>(engine_, "0", "f_MarkerFelt.ttf", 32, kWhite),
              kPriceSpot, 2);
    priceLabel_->setScale(kPriceScale);
}

void CoinStore::buildMiniStore() {
    miniStore_ = addSprite(level_, "c_store_bg.png", kScreenCentre, kPopupZ);
    miniStore_->setVisible(false);
    miniStore_->setModal(true);
    eng::Menu* menu = addMenu(*miniStore_, 1);
    for (int n = 0; n < 3; ++n) {
        std::string name = "c_btn_store_" + std::to_string(n + 1);
        storeButtons_[n] = menu->addButton(name + ".png", name + "_p.png", kStoreButtonSpots[n],
                                           [this](eng::ImageButton* b) { playMiniStore(b); });
    }
}

void CoinStore::readBoughtValues() {
    bought_.assign(setup_.keyRows.size(), {});
    for (int c = 0; c < static_cast<int>(bought_.size()); ++c)
        for (int n = kFreeItems; n < kMaxItems; ++n)
            if (const char* key = keyOf(c, n)) bought_[c][n] = engine_.settings().getInt(key, 0);
}

bool CoinStore::validItem(int category, int item) const {
    return category >= 0 && category < static_cast<int>(bought_.size()) && item >= 0 && item < kMaxItems;
}

const char* CoinStore::keyOf(int category, int item) const {
    if (category < 0 || category >= static_cast<int>(setup_.keyRows.size())) return nullptr;
    if (item < kFreeItems || item >= kMaxItems) return nullptr;
    return setup_.keyRows[category][item - kFreeItems];
}

int CoinStore::boughtValue(int category, int item) const {
    return validItem(category, item) ? bought_[category][item] : 0;
}

bool CoinStore::isBought(int category, int item) const {
    if (item >= 0 && item < kFreeItems) return true;
    return boughtValue(category, item) >= kBoughtFrom;
}

// A balance written from outside the game may be anything; the store never works with less than 0.
int CoinStore::savedBalance() const {
    return std::max(0, engine_.settings().getInt(keys::kCoin, 0));
}

int CoinStore::playSound(const char* name) {
    return GameLayer::playSoundFrom(level_, name);
}

void CoinStore::offer(int category, int item) {
    if (!validItem(category, item) || !keyOf(category, item) || isBought(category, item)) return;
    category_ = category;
    selected_ = item;
    popupOpen_ = true;
    priceLabel_->setText(std::to_string(priceOf(item)));
    enableCoinPopupButtons(true);
    // A popup still falling away from an earlier offer would otherwise hide this one at the end of its fall.
    coinPopup_->stopAllActions();
    MyClass::buyCoins(coinPopup_);
}

void CoinStore::enableCoinPopupButtons(bool enabled) {
    buyButton_->setEnabled(enabled);
    cancelButton_->setEnabled(enabled);
}

void CoinStore::buyCoin(eng::ImageButton* pressed) {
    playSound("m_click.mp3");
    if (pressed == cancelButton_) {
        coinPopup_->setVisible(false);
        popupOpen_ = false;
        return;
    }
    if (pressed != buyButton_) return;
    popupOpen_ = false;
    if (selected_ < kFreeItems || selected_ >= kMaxItems) return;
    balance_ = savedBalance();
    if (balance_ < priceOf(selected_)) return offerMoreCoins();
    buySelectedItem();
}

// Too few coins: the coin popup falls away and the mini store comes in.
void CoinStore::offerMoreCoins() {
    playSound("m_wrong.mp3");
    // The falling popup no longer sells anything: a second tap on it must not start another swap.
    enableCoinPopupButtons(false);
    miniStore_->stopAllActions();
    MyClass::miniGameBtn(miniStore_, coinPopup_);
    popupOpen_ = true;
}

void CoinStore::buySelectedItem() {
    const int category = category_, item = selected_, price = priceOf(item);
    const char* key = keyOf(category, item);
    if (!key) return;
    // Paid for already (an item can only be offered while locked, but never take its price twice).
    if (isBought(category, item)) {
        coinPopup_->setVisible(false);
        return;
    }
    if (setup_.itemSpot) flyingCoin_->setPosition(setup_.itemSpot(item));
    const int newBalance = balance_ - price;
    MyClass::coins(flyingCoin_, coinLabel_, newBalance);
    {
        // The coins and the item change together or not at all, whenever the game is stopped.
        eng::SettingsStore::Group oneWrite(engine_.settings());
        engine_.settings().setInt(keys::kCoin, newBalance);
        engine_.settings().setInt(key, price);
    }
    balance_ = savedBalance();
    bought_[category][item] = engine_.settings().getInt(key, 0);
    coinPopup_->setVisible(false);
    if (setup_.itemBought) setup_.itemBought(category, item);
    // The coin's flight above already rang "m_coin.mp3": a second ring in the same frame only
    // doubles its loudness.
}

void CoinStore::playMiniStore(eng::ImageButton* pressed) {
    playSound("m_click.mp3");
    if (pressed == storeButtons_[0]) {
        watchRewardVideo();
    } else if (pressed == storeButtons_[2]) {
        miniStore_->setVisible(false);
        popupOpen_ = false;
    }
    // The second button only tells about the daily bonus.
}

void CoinStore::watchRewardVideo() {
    // The reward scene sets the pending credit rather than adding to it: a credit not folded in yet
    // would be overwritten, so fold it first.
    coinCollect(0.f);
    flow::push(engine_, flow::create(engine_, screens::kRewardVideo), eng::Transition::fade(1_s));
}

void CoinStore::coinCollect(float) {
    eng::SettingsStore& settings = engine_.settings();
    const int pending = settings.getInt(keys::kCoins, 0);
    const int saved = settings.getInt(keys::kCoin, 0);
    if (pending != 0 || saved < 0) {
        // Folding and clearing the credit are one write, so no restart can fold the same credit twice.
        eng::SettingsStore::Group oneWrite(settings);
        settings.setInt(keys::kCoin, coins::credited(saved, pending));
        settings.setInt(keys::kCoins, 0);
    }
    balance_ = savedBalance();
    if (balance_ != lastShown_) {
        lastShown_ = balance_;
        coinLabel_->setText(std::to_string(balance_));
    }
}

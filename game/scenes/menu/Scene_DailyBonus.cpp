#include "game/scenes/menu/Scene_DailyBonus.h"

#include <climits>

#include "engine/services/SettingsStore.h"
#include "game/app/Coins.h"
#include "game/app/SavedKeys.h"
#include "game/app/SceneFlow.h"
#include "game/common/MyClass.h"

std::unique_ptr<eng::Scene> Scene_DailyBonus::createScene(eng::Engine& engine) {
    return makeScreen<Scene_DailyBonus>(engine, screens::kDailyBonus);
}

bool Scene_DailyBonus::init() {
    // Claims every touch the collect button does not take, so nothing reaches behind the card.
    listenForTouches();
    listenForKeys();
    balance_ = savedInt(keys::kCoin, 0);
    flyingCoin_ = addSprite("c_coin.png", {0, 0}, 20);
    flyingCoin_->setVisible(false);
    coinLabel_ = addLabel(std::to_string(savedInt(keys::kCoins, 0)), "f_DalelandsUncialCondensed.otf", 32,
                          {0, 0, 0, 255}, {350, 978}, 20);
    coinLabel_->setVisible(false);
    coinSparkle_ = addParticles("p_coin.plist", {90, 948}, 20);
    menu_ = addMenu(2);
    collectButton_ = menu_->addButton("c_btn_collect.png", "c_btn_collect_p.png", {490, 98},
                                      [this](eng::ImageButton* b) { menuCloseCallback(b); });
    buildCard();
    showCollectedDays();
    // The idle hand points at the collect button until it is pressed.
    hint_.emplace(*this, [this]() -> std::optional<IdleHint::Move> {
        if (collected_ || leaving_) return std::nullopt;
        return IdleHint::Move{"c_btn_collect.png", IdleHint::Gesture::Tap, collectButton_->boundingBox(), {}};
    });
    return true;
}

void Scene_DailyBonus::buildCard() {
    addSprite("sh_bg.jpg", {320, 548}, 0);
    addSprite("sdb_bg.png", {320, 548}, 0);
    // Under the cards: the glow that marks the day to collect now (placed by showCollectedDays).
    dueGlow_ = addSprite("sdb_glow.png", kDaySpots[0], 0);
    dueGlow_->setVisible(false);
    for (int k = 0; k < kDays; ++k) {
        dayPictures_[k] = addSprite("sdb_day_" + std::to_string(k + 1) + ".png", kDaySpots[k], k);
        ticks_[k] = addSprite("sdb_tick.png", kDaySpots[k], k);
        ticks_[k]->setVisible(false);
    }
}

void Scene_DailyBonus::showCollectedDays() {
    daysCollected_ = savedInt(keys::kDay, 0);
    for (int k = 0; k < kDays && k < daysCollected_; ++k) ticks_[k]->setVisible(true);
    // The day that collect pays glows and breathes, so a child sees where the coins come from.
    if (daysCollected_ >= 0 && daysCollected_ < kDays) {
        dueGlow_->setPosition(kDaySpots[daysCollected_]);
        dueGlow_->setVisible(true);
        dueGlow_->run(eng::forever(seq(eng::scaleTo(0.6_s, 1.04f), eng::scaleTo(0.6_s, 0.97f))));
    }
}

void Scene_DailyBonus::menuCloseCallback(eng::ImageButton* button) {
    if (button != collectButton_ || collected_ || leaving_) return;
    collected_ = true;
    dueGlow_->stopAllActions();
    dueGlow_->setVisible(false);
    int day = daysCollected_;  // 0-based index of the day being collected
    // The counters and the balance change together or not at all.
    {
        eng::SettingsStore::Group oneWrite(engine().settings());
        // Counted even when there is nothing left to pay: otherwise a bonus that is due on a full
        // card would bring the player back here from home every time play is pressed.
        saveInt(keys::kDbcount, 0);
        // Saturates like every other counter: one past the integer limit would wrap round.
        const int collected = savedInt(keys::kArrval, 0);
        saveInt(keys::kArrval, collected < INT_MAX ? collected + 1 : collected);
        playSound("m_click.mp3");
        // Once the card is full (or the saved day is not one of the card's) there is nothing to pay.
        if (day >= 0 && day < kDays) payBonus(day);
    }
    balance_ = savedInt(keys::kCoin, 0);
    goHomeSoon();
}

void Scene_DailyBonus::payBonus(int day) {
    saveInt(keys::kDay, day + 1);
    flyingCoin_->setPosition(kDaySpots[day]);
    balance_ = coins::credited(balance_, kRewards[day]);
    MyClass::coins(flyingCoin_, coinLabel_, coinSparkle_, kRewards[day]);
    saveInt(keys::kCoin, balance_);
    ticks_[day]->setVisible(true);
}

void Scene_DailyBonus::goHomeSoon() {
    run(seq(eng::wait(1_s), eng::call([this] { flow::goHome(engine(), 1_s); })));
}

void Scene_DailyBonus::onKeyReleased(eng::Key key) {
    // After a collection the screen is already on its way home.
    if (key != eng::Key::Back || collected_ || leaving_) return;
    leaving_ = leaveByBackKey(backKeyGuard_);
}

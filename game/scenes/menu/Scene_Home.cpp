#include "game/scenes/menu/Scene_Home.h"

#include "engine/services/Audio.h"
#include "engine/services/SettingsStore.h"
#include "game/app/MusicState.h"
#include "game/app/SavedKeys.h"
#include "game/app/SceneFlow.h"
#include "game/common/Animations.h"
#include "game/common/MyClass.h"

namespace {

constexpr eng::Vec2 kCentre{320, 548};
constexpr eng::Vec2 kGameIconSpots[4] = {{210, 678}, {430, 678}, {210, 458}, {430, 458}};

// Side buttons breathe: a little wider, rest, back, rest.
eng::ActionPtr breathe() {
    return eng::forever(
        seq(eng::scaleTo(0.5_s, 1.1f, 1.0f), eng::wait(1_s), eng::scaleTo(0.5_s, 1.f), eng::wait(1_s)));
}

}  // namespace

std::unique_ptr<eng::Scene> Scene_Home::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Home>(engine, screens::kHome);
}

bool Scene_Home::bonusDue(int bonusIndex, int bonusCount) {
    // Only an edited file holds a count past the threshold; read as the threshold, the bonus comes due
    // instead of never again.
    return bonusIndex >= 0 && bonusIndex <= 6 && bonusCount >= kBonusThresholds[bonusIndex];
}

int Scene_Home::musicLoopId(eng::Engine& engine) {
    return engine.audio().musicId();
}

bool Scene_Home::init() {
    stopEarlierMusic();
    buildExitPopup();
    startMusic();
    background_ = addSprite("sh_bg.jpg", kCentre, 0);
    buildTitle();
    buildButtons();
    buildSoundSwitch();
    buildPrivacyButton();
    buildCharacter();
    run(seq(eng::wait(1_s), eng::call([this] { prank(); }), eng::wait(0.7_s)));
    countToday();
    readBonusState();
    listenForKeys();
    return true;
}

// The music outlives the home scene that started it (it plays on under the daily bonus, the map and
// the levels); the next home scene stops it before starting its own.
void Scene_Home::stopEarlierMusic() {
    engine().audio().stopMusic();
}

void Scene_Home::buildExitPopup() {
    exitPopup_ = addMenu(515);
    auto pick = [this](eng::ImageButton* b) { backMenuCallback(b); };
    yesButton_ = exitPopup_->addButton("e_btn_yes.png", "e_btn_yes_p.png", {215, 308}, pick);
    noButton_ = exitPopup_->addButton("e_btn_no.png", "e_btn_no_p.png", {425, 308}, pick);
    for (int k = 0; k < 4; ++k) {
        std::string icon = "sh_moreGames" + std::to_string(k + 1) + ".png";
        gameIcons_[k] = exitPopup_->addButton(icon, icon, kGameIconSpots[k], pick);
        Animations::scaleUpDown2(gameIcons_[k]);
    }
    exitPopup_->setVisible(false);
    popupPicture_ = addSprite("e_overlay.png", kCentre, 513);
    popupPicture_->setVisible(false);
    popupDimmer_ = addSprite("e_overlay_black.png", kCentre, 512);
    popupDimmer_->setOpacity(200);
    popupDimmer_->setVisible(false);
    // A finger held on play or rate when the popup opens must not press them on release.
    popupDimmer_->setModal(true);
    // While the popup is up, a finger that misses its buttons lands on the dimmer and stops there:
    // the play, store and sound buttons behind it must not react.
    eng::TouchListener swallowAll;
    swallowAll.began = [](const eng::Touch&) { return true; };
    popupDimmer_->setTouchListener(std::move(swallowAll));
}

void Scene_Home::startMusic() {
    // With the sound switched off nothing plays at all, the music included.
    engine().audio().setMuted(getMusicState() == 0);
    engine().audio().playMusic("m_bg.mp3");
}

void Scene_Home::buildTitle() {
    title_ = addSprite("sh_name.png", {230, 928}, 20);
    title_->setScale(0.f);
    title_->run(seq(eng::wait(1_s), eng::rotateBy(1_s, 360), eng::call([this] { playSound("m_name.mp3"); })));
    title_->run(seq(eng::wait(1_s), eng::scaleTo(1_s, 1.f)));
}

void Scene_Home::buildButtons() {
    menu_ = addMenu(25);
    auto press = [this](eng::ImageButton* b) { eventHandler(b); };
    playButton_ = menu_->addButton("sh_btn_play.png", "sh_btn_play_p.png", {250, 548}, press);
    playButton_->setScale(0.f);

    moreGamesButton_ = menu_->addButton("sh_more_games.png", "sh_more_games_p.png", {550, -412}, press);
    moreGamesButton_->run(eng::moveTo(2_s, {550, 98}));
    moreGamesButton_->run(breathe());

    rateButton_ = menu_->addButton("sh_btn_rate.png", "sh_btn_rate_p.png", {780, 368}, press);
    rateButton_->run(eng::moveTo(2_s, {550, 368}));
    rateButton_->run(breathe());
}

void Scene_Home::buildSoundSwitch() {
    auto flip = [this](eng::ImageButton*) { soundSwitchCallback(); };
    soundButton_ = menu_->addButton("sh_btn_sound.png", "sh_btn_sound.png", {780, 228}, flip);
    soundButton_->run(eng::moveTo(2_s, {550, 228}));
    soundButton_->run(eng::forever(seq(eng::rotateTo(1_s, 45), eng::rotateTo(1_s, -45))));
    muteButton_ = menu_->addButton("sh_btn_mute.png", "sh_btn_mute.png", {780, 228}, flip);
    muteButton_->run(eng::moveTo(2_s, {550, 228}));
    bool off = getMusicState() == 0;
    soundButton_->setVisible(!off);
    muteButton_->setVisible(off);
}

void Scene_Home::buildPrivacyButton() {
    // Built, but in no menu: it is never shown and never pressed.
    auto button =
        std::make_unique<eng::ImageButton>(engine(), "pos_privacyPolicy.png", "pos_privacyPolicy.png",
                                           [this](eng::ImageButton*) { message("privacyPolicy"); });
    button->setPosition({350, 198});
    button->setVisible(false);
    privacyButton_ = addChild(std::move(button));
}

void Scene_Home::buildCharacter() {
    character_ = addSprite("sh_chr.png", kCentre, 3);
    eyes_ = addSprite("sh_eyes_open.png", kCentre, 3, character_);
    MyClass::eyeOpenClose(eyes_, "sh_eyes_open.png", "sh_eyes_close.png");
    lips_ = addSprite("sh_lips.png", kCentre, 3, character_);
    rope_ = addSprite("sh_rope.png", kCentre, 3);
    bucket_ = addSprite("sh_bucket_1.png", kCentre, 3);
    floorWater_ = addSprite("sh_floor_water.png", kCentre, 3);
    floorWater_->setOpacity(0);
}

void Scene_Home::prank() {
    playSound("m_splash.mp3");
    Animations::changetexture(bucket_, "sh_bucket_2.png");
    Animations::changetexture(lips_, "sh_lips_1.png");
    floorWater_->run(eng::fadeIn(1_s));
    // The play button stays at scale 0 (not pressable) until 3 s after creation, full size at 4 s.
    playButton_->run(seq(eng::wait(2_s), eng::rotateBy(1_s, 360)));
    playButton_->run(seq(eng::wait(2_s), eng::scaleTo(1_s, 1.f), eng::forever(eng::rotateBy(6_s, 360))));
}

void Scene_Home::countToday() {
    // A bonus comes due after a number of calendar days the game was started on; each new day counts
    // once, up to the threshold of the next bonus, and not at all after the last one.
    // Only a day later than the last one counted is new: a clock set back (or two dates in turn) must
    // not pay the bonuses out again.
    int today = engine().today().yyyymmdd();
    if (today <= savedInt(keys::kLastDay, 0)) return;
    eng::SettingsStore::Group together(engine().settings());
    saveInt(keys::kLastDay, today);
    int index = savedInt(keys::kArrval, 0);
    if (index < 0 || index > 6) return;
    int count = savedInt(keys::kDbcount, 0);
    if (count < kBonusThresholds[index]) saveInt(keys::kDbcount, count + 1);
}

void Scene_Home::readBonusState() {
    bonusCount_ = savedInt(keys::kDbcount, 0);
    bonusIndex_ = savedInt(keys::kArrval, 0);
}

void Scene_Home::eventHandler(eng::ImageButton* button) {
    if (leaving_) return;
    playSound("m_click.mp3");
    if (button == playButton_) {
        leaving_ = true;
        cleanup();
        ScreenName next = bonusDue(bonusIndex_, bonusCount_) ? screens::kDailyBonus : screens::kSelection;
        flow::replace(engine(), flow::create(engine(), next), 1_s);
    } else if (button == moreGamesButton_) {
        message("moreGames");
    } else if (button == rateButton_) {
        message("rateUs");
    }
}

void Scene_Home::soundSwitchCallback() {
    if (leaving_) return;
    bool turnOn = muteButton_->visible();
    // Turning the sound on is heard: unmute before the click. Turning it off still clicks.
    if (turnOn) engine().audio().setMuted(false);
    playSound("m_click.mp3");
    setMusicState(turnOn ? 1 : 0);
    muteButton_->setVisible(!turnOn);
    soundButton_->setVisible(turnOn);
    if (turnOn) {
        engine().audio().playMusic("m_bg.mp3");
    } else {
        stopEarlierMusic();
        engine().audio().setMuted(true);
    }
}

void Scene_Home::onKeyReleased(eng::Key key) {
    if (key != eng::Key::Back || backKeyGuard_ || leaving_) return;
    backKeyGuard_ = true;
    playSound("m_click.mp3");
    showExitPopup(!popupOpen_);
    run(seq(eng::wait(1_s), eng::call([this] { backKeyGuard_ = false; })));
}

void Scene_Home::showExitPopup(bool open) {
    exitPopup_->setVisible(open);
    popupPicture_->setVisible(open);
    popupDimmer_->setVisible(open);
    popupOpen_ = open;
}

void Scene_Home::backMenuCallback(eng::ImageButton* button) {
    if (leaving_) return;
    playSound("m_click.mp3");
    if (button == yesButton_) {
        leaving_ = true;
        flow::endGame(engine());
    } else if (button == noButton_) {
        showExitPopup(false);
    } else {
        for (int k = 0; k < 4; ++k)
            if (button == gameIcons_[k]) message("icon" + std::to_string(k + 1));
    }
}

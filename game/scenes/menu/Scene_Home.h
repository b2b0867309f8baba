#pragma once
#include "game/common/GameLayer.h"

// The title screen: background music, the teacher with a bucket of water that tips over on her, and
// the play, more games and rate buttons. Play leads to the daily bonus when one is due, else to the
// map. The back key opens an exit popup.
class Scene_Home : public GameLayer {
public:
    using GameLayer::GameLayer;
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);
    bool init() override;

    // Days to count after each collected bonus before the next one is offered, by bonus index.
    static constexpr int kBonusThresholds[7] = {0, 3, 4, 5, 6, 7, 8};
    static bool bonusDue(int bonusIndex, int bonusCount);
    // The id of the home music loop playing now (0: none).
    static int musicLoopId(eng::Engine& engine);

    bool exitPopupOpen() const { return popupOpen_; }

private:
    void stopEarlierMusic();
    void buildExitPopup();
    void startMusic();
    void buildTitle();
    void buildButtons();
    void buildSoundSwitch();
    void buildPrivacyButton();
    void buildCharacter();
    void prank();
    void countToday();
    void readBonusState();

    void eventHandler(eng::ImageButton* button);
    void backMenuCallback(eng::ImageButton* button);
    void soundSwitchCallback();
    void onKeyReleased(eng::Key key) override;
    void showExitPopup(bool open);

    eng::Sprite* background_ = nullptr;
    eng::Sprite* title_ = nullptr;
    eng::Sprite* character_ = nullptr;
    eng::Sprite* eyes_ = nullptr;
    eng::Sprite* lips_ = nullptr;
    eng::Sprite* rope_ = nullptr;
    eng::Sprite* bucket_ = nullptr;
    eng::Sprite* floorWater_ = nullptr;
    eng::Menu* menu_ = nullptr;
    eng::ImageButton* playButton_ = nullptr;
    eng::ImageButton* moreGamesButton_ = nullptr;
    eng::ImageButton* rateButton_ = nullptr;
    eng::ImageButton* soundButton_ = nullptr;
    eng::ImageButton* muteButton_ = nullptr;
    eng::ImageButton* privacyButton_ = nullptr;
    eng::Menu* exitPopup_ = nullptr;
    eng::ImageButton* yesButton_ = nullptr;
    eng::ImageButton* noButton_ = nullptr;
    eng::ImageButton* gameIcons_[4] = {};
    eng::Sprite* popupPicture_ = nullptr;
    eng::Sprite* popupDimmer_ = nullptr;

    bool popupOpen_ = false;
    bool backKeyGuard_ = false;
    bool leaving_ = false;  // play or "yes" was pressed: nothing else may happen on this screen
    int bonusCount_ = 0;
    int bonusIndex_ = 0;
};

#pragma once
#include <optional>

#include "game/common/GameLayer.h"
#include "game/common/IdleHint.h"

// A card of seven bonus days: the days already collected are ticked, and one button collects the
// next day's coins; the screen then goes home by itself.
class Scene_DailyBonus : public GameLayer {
public:
    using GameLayer::GameLayer;
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);
    bool init() override;
    eng::Sprite* dueGlow() const { return dueGlow_; }

    static constexpr int kDays = 7;
    static constexpr eng::Vec2 kDaySpots[kDays] = {{180, 798}, {460, 798}, {180, 598}, {460, 598},
                                                   {180, 398}, {460, 398}, {320, 198}};
    static constexpr int kRewards[kDays] = {100, 150, 200, 250, 300, 350, 400};

private:
    void buildCard();
    void showCollectedDays();
    void menuCloseCallback(eng::ImageButton* button);
    void payBonus(int day);
    void goHomeSoon();
    void onKeyReleased(eng::Key key) override;

    int daysCollected_ = 0;
    int balance_ = 0;
    eng::Sprite* flyingCoin_ = nullptr;
    eng::Label* coinLabel_ = nullptr;
    eng::ParticleSystem* coinSparkle_ = nullptr;
    eng::Menu* menu_ = nullptr;
    eng::ImageButton* collectButton_ = nullptr;
    eng::Sprite* dayPictures_[kDays] = {};
    eng::Sprite* ticks_[kDays] = {};
    eng::Sprite* dueGlow_ = nullptr;  // under the day collect pays now; hidden once it is collected
    bool collected_ = false;
    bool leaving_ = false;  // on the way home by the back key
    bool backKeyGuard_ = false;
    std::optional<IdleHint> hint_;
};

#pragma once
#include "game/common/GameLayer.h"

// Between the map and a level: preloads an ad, shows it halfway, fills its bar and after 7 s starts
// the level whose index the map saved.
class Scene_Loading : public GameLayer {
public:
    using GameLayer::GameLayer;
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);
    bool init() override;

    eng::ProgressBar* bar() const { return bar_; }

private:
    eng::ActionPtr step();
    void startLevel();

    int progress_ = 0;
    eng::Sprite* background_ = nullptr;
    eng::Sprite* title_ = nullptr;
    eng::Sprite* barFrame_ = nullptr;
    eng::ProgressBar* bar_ = nullptr;
};

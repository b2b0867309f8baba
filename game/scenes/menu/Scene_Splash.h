#pragma once
#include "game/common/GameLayer.h"

// The first screen of every run: the title picture and a bar that fills in 2.5 s; home after 3 s.
class Scene_Splash : public GameLayer {
public:
    using GameLayer::GameLayer;
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);
    bool init() override;

    eng::ProgressBar* bar() const { return bar_; }

private:
    void fillStep();

    int progress_ = 0;
    eng::Sprite* background_ = nullptr;
    eng::ProgressBar* bar_ = nullptr;
};

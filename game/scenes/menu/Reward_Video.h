#pragma once
#include "game/common/GameLayer.h"

// The coin reward behind the mini store's video button: asks the host for an ad, credits 100 coins as a
// pending credit and goes back to the level that pushed it, whose coin refresh folds the credit in.
// It draws nothing and takes no input.
class Reward_Video : public GameLayer {
public:
    using GameLayer::GameLayer;
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);
    bool init() override;

    static constexpr int kReward = 100;

private:
    void creditAndGoBack();
};

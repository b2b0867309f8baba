#pragma once
#include <optional>

#include "game/common/GameLayer.h"
#include "game/common/IdleHint.h"

// The level map: seven level buttons pop in along a winding path, then a pointer above the first.
// Touching a level saves its index, walks the pointer there and opens the loading screen.
class Scene_Selection : public GameLayer {
public:
    using GameLayer::GameLayer;
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);
    bool init() override;

    static constexpr int kLevels = 7;
    // Spot 6 stands off to the right of spot 5, a button's width away: stacked straight above it the
    // two buttons drew over each other and a finger between them could not tell which it meant.
    static constexpr eng::Vec2 kLevelSpots[kLevels] = {{270, 248}, {190, 378}, {320, 428}, {170, 568},
                                                       {290, 648}, {360, 735}, {170, 788}};
    // The pointer hovers this far above a spot.
    static constexpr eng::Vec2 kPointerLift{0, 50};

    bool choiceOpen() const { return !hitRects_[0].empty(); }
    // The level button a touch at a point chooses, or -1.
    int levelAt(eng::Vec2 at) const;

private:
    eng::ActionPtr popIn(std::function<void()> popped);
    void revealNextButton();
    void revealPointer();
    void takeHitRectangles();
    bool onTouchBegan(eng::Vec2 at) override;
    void chooseLevel(int index, eng::Vec2 at);
    void walkPointerTo(int index);
    void onKeyReleased(eng::Key key) override;
    std::optional<IdleHint::Move> nextLevelButton() const;

    eng::Sprite* background_ = nullptr;
    eng::Sprite* path_ = nullptr;
    eng::Sprite* pointer_ = nullptr;
    eng::Sprite* levelButtons_[kLevels] = {};
    eng::Rect hitRects_[kLevels] = {};
    eng::ParticleSystem* trailSparkle_ = nullptr;
    int revealCounter_ = -1;
    bool chosen_ = false;
    bool leaving_ = false;  // on the way home by the back key
    bool backKeyGuard_ = false;
    std::optional<IdleHint> hint_;
};

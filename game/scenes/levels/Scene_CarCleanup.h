#pragma once
#include <optional>
#include <vector>

#include "game/scenes/levels/TaskLevel.h"
#include "game/scenes/levels/pieces/ProgressMeter.h"
#include "game/scenes/levels/pieces/RubbedStains.h"

// Level 5: a muddy car at the car wash. The spray foams its four dirt spots, the brush rubs them away,
// a close-up lets the player glue in a new headlight, the shower washes the large dirt off while the
// progress bar fills, and four strokes of the pump fill it again.
class Scene_CarCleanup : public TaskLevel {
public:
    explicit Scene_CarCleanup(eng::Engine& engine);
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);

    // A look from outside (tests, QA).
    const RubbedStains& dirtSpots() const { return *spots_; }
    const ProgressMeter& meter() const { return *meter_; }

protected:
    bool buildLevel() override;
    void playEnding() override;

private:
    void buildCar();
    void buildTools();
    void buildCloseUp();

    // During the story.
    void dirtArrives();
    void dirtLanded();

    // The tasks, in the order they unlock.
    void sprayAllSpots();
    eng::ActionPtr puff();
    void foam(int n);
    void spotsRubbedAway();
    void openCloseUp();
    void glueTheSocket();
    void fitTheLight();
    void closeTheCloseUp();
    bool showerOverLargeDirt(eng::Vec2 p);
    void largeDirtWashed();
    void pumpTheTyre();
    eng::ActionPtr pumpStroke();

    std::vector<eng::Sprite*> dirt_;
    eng::Sprite* largeDirt_ = nullptr;
    eng::Sprite* spray_ = nullptr;
    eng::ParticleSystem* mist_ = nullptr;
    eng::Sprite* brush_ = nullptr;
    eng::Sprite* closeUp_ = nullptr;
    eng::Sprite* glue_ = nullptr;
    eng::Sprite* light_ = nullptr;
    eng::Sprite* brokenLight_ = nullptr;
    eng::Sprite* shower_ = nullptr;
    eng::ParticleSystem* water_ = nullptr;
    eng::Sprite* pump_ = nullptr;

    ToolId sprayTool_;
    ToolId brushTool_;
    ToolId repairTool_;
    ToolId glueTool_;
    ToolId lightTool_;
    ToolId showerTool_;
    ToolId pumpTool_;

    std::optional<RubbedStains> spots_;
    std::optional<ProgressMeter> meter_;
    eng::Rect largeDirtBox_;  // taken at creation, and again when the dirt has gone far away
    float largeDirtOpacity_ = 255;
    eng::Rect pumpTarget_;
};

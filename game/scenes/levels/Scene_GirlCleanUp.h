#pragma once
#include <optional>
#include <vector>

#include "game/scenes/levels/TaskLevel.h"
#include "game/scenes/levels/pieces/ProgressMeter.h"
#include "game/scenes/levels/pieces/RubbishBin.h"

// Level 2: the girl gets ready for school. New hair, a face mask painted on with a brush and washed
// off with the shower, her school bag packed, the rubbish thrown into the dustbin, and a dress of
// her choice.
class Scene_GirlCleanUp : public TaskLevel {
public:
    explicit Scene_GirlCleanUp(eng::Engine& engine);
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);

    // A look from outside (tests, QA).
    bool dressesUnlocked() const { return dressesUnlocked_; }
    float progress() const { return meter_ ? meter_->progress() : 0.f; }

protected:
    bool buildLevel() override;
    void playEnding() override;
    void onSceneTouchBegan(eng::Vec2 p) override;

private:
    void buildRoom();
    void buildGirl();
    void buildToolBar();
    void buildBag();
    void buildRubbish();
    void buildTools();

    // The tasks, in the order they unlock.
    void trashComesIn();
    void newHair();
    bool paint(eng::Vec2 p);
    bool wash(eng::Vec2 p);
    void maskFinished(ToolId used, ToolId next);
    void openBag();
    void packItem(int k);
    void closeBag();
    void bringDustbin();
    void throwAway(int k);
    void swapBarForDresses();
    void dressesComeIn();
    void chooseDress(int n);

    eng::Sprite* girl_ = nullptr;
    eng::Sprite* eyes_ = nullptr;
    eng::Sprite* dress_ = nullptr;
    eng::Sprite* hair_ = nullptr;
    eng::Sprite* hairPiece_ = nullptr;
    eng::Sprite* mask_ = nullptr;
    eng::Sprite* spareBar_ = nullptr;
    eng::Sprite* brush_ = nullptr;
    eng::Sprite* shower_ = nullptr;
    eng::Sprite* basket_ = nullptr;
    eng::Sprite* popup_ = nullptr;
    eng::Sprite* bagBack_ = nullptr;
    eng::Sprite* bagFront_ = nullptr;
    std::vector<eng::Sprite*> dressButtons_;
    std::vector<eng::Sprite*> trash_;
    std::vector<eng::Sprite*> items_;
    std::vector<eng::Sprite*> slots_;
    std::optional<ProgressMeter> meter_;
    std::optional<RubbishBin> bin_;

    ToolId hairTool_;
    ToolId brushTool_;
    ToolId showerTool_;
    ToolId bagTool_;
    std::vector<ToolId> itemTools_;
    ToolId dustbinTool_;
    std::vector<ToolId> trashTools_;
    ToolId dressTool_;

    float paintOpacity_ = 0;
    float washOpacity_ = 255;
    int itemsPacked_ = 0;
    int trashBinned_ = 0;
    bool dressesUnlocked_ = false;
};

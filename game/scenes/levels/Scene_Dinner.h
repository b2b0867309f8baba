#pragma once
#include <array>

#include "game/scenes/levels/TaskLevel.h"

// The dinner: a girl and a boy at the table. The player lays the table with four tools in any order,
// picks one of six salads for the bowl, sends the salads away with the first finish button and puts
// the vase on the table, which opens the bouquet level over the dinner. Back from the bouquet, the
// second finish button ends the dinner. The map does not offer it; its play again makes a new one.
class Scene_Dinner : public TaskLevel {
public:
    explicit Scene_Dinner(eng::Engine& engine);
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);

    static constexpr int kTableTools = 4;
    static constexpr int kSalads = 6;
    static constexpr int kVase = 5;  // the fifth tool
    static constexpr eng::Vec2 kToolHomes[kTableTools] = {{90, 198}, {220, 198}, {350, 198}, {480, 198}};
    static constexpr eng::Vec2 kToolTargets[kTableTools] = {{160, 488}, {280, 548}, {410, 458}, {320, 498}};
    static constexpr eng::Vec2 kSaladSlots[kSalads] = {{90, 198},  {180, 198}, {270, 198},
                                                       {360, 198}, {450, 198}, {540, 198}};
    static constexpr eng::Vec2 kVaseStart{560, -362};
    static constexpr eng::Vec2 kVaseBarSpot{300, 198};
    static constexpr eng::Vec2 kVaseTarget{435, 548};
    static constexpr eng::Vec2 kFinishSpot{520, 1018};

    // A look from outside (tests, QA).
    eng::Sprite* tablePiece(int n) const { return icon(n); }  // tools 1..5
    eng::Sprite* outline(int n) const { return outlines_[n - 1]; }
    eng::Sprite* salad(int j) const { return salads_[j - 1]; }
    eng::Label* coinLabel() const { return coinLabel_; }
    eng::ParticleSystem* touchTrail() const { return trail_; }
    bool saladsCanBeTapped() const {
        return saladPhase_ == SaladPhase::Choosing || saladPhase_ == SaladPhase::Going;
    }

protected:
    bool buildLevel() override;
    void story() override;
    void onToolMissed(ToolId tool) override;
    void finishPressed(int k) override;
    void onSceneTouchBegan(eng::Vec2 p) override;
    void onAnyTouchBegan(eng::Vec2 p) override;
    void onAnyTouchMoved(eng::Vec2 p) override;
    void onAnyTouchEnded(eng::Vec2 p) override;

private:
    void buildRoom();
    void buildTools();
    void buildSalads();
    void buildChildren();
    void buildEffects();
    void buildCoins();

    void barEntry();
    void toolsArrive();
    void placeTool(int n);
    void toolPlaced(int n);
    void saladsArrive();
    void chooseSalad(int j);
    void saladsLeave();
    void saladLeaves(int j);
    void vaseArrives();
    void placeVase();
    void vasePlaced();
    void dinnerEnds();
    void showBalance();
    void growInHand(int n);

    std::array<eng::Sprite*, kVase> outlines_{};  // tools 1..4 and the vase
    std::array<eng::Sprite*, kSalads> salads_{};
    eng::ParticleSystem* dinnerBurst_ = nullptr;
    std::array<eng::ParticleSystem*, 2> sideBursts_{};
    eng::ParticleSystem* trail_ = nullptr;
    eng::Label* coinLabel_ = nullptr;

    std::array<ToolId, kTableTools> tableTools_;
    ToolId vaseTool_;
    enum class SaladPhase {
        LayingTheTable,  // the salads have not come yet
        Choosing,        // they can be tapped
        Going,           // finish button 1 was pressed: they leave one by one, still tappable
        Gone,            // the vase has started to come in: they can no longer be tapped
    };
    SaladPhase saladPhase_ = SaladPhase::LayingTheTable;
    bool trailOn_ = false;
};

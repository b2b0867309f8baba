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

    // Both finish buttons.
    void MenuCloseCallback(eng::ImageButton* sender);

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
    eng::ImageButton* finishButton(int n) const { return n == 1 ? finishOne_ : finishTwo_; }
    eng::Label* coinLabel() const { return coinLabel_; }
    eng::ParticleSystem* touchTrail() const { return trail_; }
    bool saladsCanBeTapped() const { return saladPhase_ && !saladLock_; }

protected:
    bool buildLevel() override;
    void story() override;
    void onToolMissed(int tool) override;
    void onSceneTouchBegan(eng::Vec2 p) override;
    void onAnyTouchBegan(eng::Vec2 p) override;
    void onAnyTouchMoved(eng::Vec2 p) override;
    void onAnyTouchEnded(eng::Vec2 p) override;

private:
    void buildFinishButtons();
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
    void nextSaladLeaves();
    void vaseArrives();
    void placeVase();
    void vasePlaced();
    void dinnerEnds();
    void showBalance();
    void growInHand(int n);

    eng::Menu* finishMenu_ = nullptr;
    eng::ImageButton* finishOne_ = nullptr;
    eng::ImageButton* finishTwo_ = nullptr;
    std::array<eng::Sprite*, kVase> outlines_{};  // tools 1..4 and the vase
    std::array<eng::Sprite*, kSalads> salads_{};
    eng::ParticleSystem* dinnerBurst_ = nullptr;
    std::array<eng::ParticleSystem*, 2> sideBursts_{};
    eng::ParticleSystem* trail_ = nullptr;
    eng::Label* coinLabel_ = nullptr;

    bool saladPhase_ = false;  // the salads can be tapped
    bool saladLock_ = false;   // no longer
    bool saladsSent_ = false;  // finish button 1 was pressed
    bool trailOn_ = false;
    int toolEntry_ = -1;
    int saladEntry_ = -1;
    int saladExit_ = -1;
};

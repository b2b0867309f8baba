#pragma once
#include "game/scenes/levels/TaskLevel.h"

// Level 1: a prank in the empty classroom. Loosen the chair's nut, write on the note board, hide a
// bomb on the chair, put a cup of tea on the table and salt it, choose an air-bag cushion; then the
// teacher comes in, sits down, and the chair breaks under her with a bang.
class Scene_Disturb_Teacher : public TaskLevel {
public:
    explicit Scene_Disturb_Teacher(eng::Engine& engine);
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);

    bool cushionsUnlocked() const { return cushionsUnlocked_; }

protected:
    bool buildLevel() override;
    void playEnding() override;
    void onSceneTouchBegan(eng::Vec2 p) override;

private:
    void buildRoom();
    void buildTeacher();
    void buildTools();
    void buildCushionBar();

    // The tasks, in the order the flags allow.
    void loosenNut();
    void openNoteBoard();
    void hideBomb();
    void serveTea();
    void pourSalt();
    void swapBarForCushions();
    void chooseCushion(int n);

    // The closing scene.
    void teacherWalksIn();
    void teacherSits();
    void bombExplodes();
    void teacherScreams();
    void teacherOnTheFloor();

    eng::ActionPtr turnScrewdriver();
    eng::ActionPtr teacherWalk();
    void taskDone(eng::Node* used, ToolId tool);

    eng::Sprite* background_ = nullptr;
    eng::Sprite* chair_ = nullptr;
    eng::Sprite* table_ = nullptr;
    eng::Sprite* nut_ = nullptr;
    eng::Sprite* cushion_ = nullptr;
    eng::Sprite* bombMarker_ = nullptr;
    eng::Sprite* teacher_ = nullptr;
    eng::Sprite* eyes_ = nullptr;
    eng::Sprite* lips_ = nullptr;
    eng::Sprite* cupMarker_ = nullptr;
    eng::Sprite* fallingSalt_ = nullptr;
    eng::Sprite* hand_ = nullptr;
    eng::Sprite* screwdriver_ = nullptr;
    eng::Sprite* bomb_ = nullptr;
    eng::Sprite* cup_ = nullptr;
    eng::Sprite* salt_ = nullptr;
    eng::Sprite* cushionBar_ = nullptr;
    std::vector<eng::Sprite*> cushionButtons_;
    eng::ParticleSystem* blast_ = nullptr;
    eng::ParticleSystem* blast2_ = nullptr;

    ToolId screwdriverTool_;
    ToolId noteBoardTool_;
    ToolId bombTool_;
    ToolId cupTool_;
    ToolId saltTool_;
    ToolId cushionTool_;

    eng::Rect bombTarget_;  // taken once, where the bomb marker stands
    bool cushionStepInProgress_ = false;
    bool cushionsUnlocked_ = false;
};

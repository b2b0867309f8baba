#pragma once
#include "game/scenes/levels/TaskLevel.h"

// Level 4: the hurt teacher at the doctor's. New glasses for her broken ones (a tap), an ice bag on the
// bump on her cheek, tweezers that pull the glass splinters out of both knees, a bandage on each cut
// in either order, the stethoscope on her heart; then the bar clears and the sorting mini-game comes.
class Scene_Doctor : public TaskLevel {
public:
    explicit Scene_Doctor(eng::Engine& engine);
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);

protected:
    bool buildLevel() override;
    void playEnding() override;

private:
    void buildRoom();
    void buildTeacher();
    void buildTools();

    // The tasks, in the order the tools unlock.
    void putOnNewGlasses();
    void coolTheBump();
    void pullOutSplinters();
    void putOnBandage(int n);
    void bothBandagesOn();
    void listenToTheHeart();

    eng::ActionPtr pinch();
    eng::ActionPtr splinterFalls(eng::Sprite* splinter);
    void lips(const char* picture);
    void startTheMiniGame();

    eng::Sprite* teacher_ = nullptr;
    eng::Sprite* eyes_ = nullptr;
    eng::Sprite* lips_ = nullptr;
    eng::Sprite* glasses_ = nullptr;     // the broken pair on her face, mended by task 1
    eng::Sprite* newGlasses_ = nullptr;  // the pair that flies in from the bar
    eng::Sprite* injury_ = nullptr;
    eng::Sprite* cuts_[2] = {};
    eng::Sprite* splinters_[2] = {};
    eng::Sprite* iceBag_ = nullptr;
    eng::Sprite* tweezers_ = nullptr;
    eng::Sprite* bandages_[2] = {};
    eng::Rect heartTarget_;  // taken once, where the stethoscope goes

    ToolId glassesTool_;
    ToolId iceBagTool_;
    ToolId tweezersTool_;
    ToolId bandageTools_[2];
    ToolId stethoscopeTool_;

    int bandagesOn_ = 0;
};

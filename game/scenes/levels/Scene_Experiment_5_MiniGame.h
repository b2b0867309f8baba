#pragma once
#include <array>
#include <optional>

#include "game/common/IdleHint.h"
#include "game/scenes/levels/LevelBase.h"

namespace eng {
class ProgressBar;
}

// The sorting game after level 4: a column of ten tools comes down the middle; the player swipes the
// lowest one, from the stage, to the side whose box shows the same kind of tool. A right swipe sends
// it into the box and the column moves down; the used tool comes back at the top as a new random one.
// A wrong swipe makes it blink. After 28 s the time bar is full and the completion panel grows in the
// middle. The score is kept only here; from its sixth right swipe on, the two upper boxes are out.
class Scene_Experiment_5_MiniGame : public LevelBase {
public:
    static constexpr int kBoxes = 4;
    static constexpr int kKinds = 8;
    static constexpr int kColumn = 10;

    explicit Scene_Experiment_5_MiniGame(eng::Engine& engine);
    static std::unique_ptr<eng::Scene> createScene(eng::Engine& engine);

    bool init() override;

    // A look from outside (tests, QA).
    int score() const { return score_; }
    float elapsed() const { return elapsed_; }
    bool busy() const { return busy_; }
    int toolKind(int box) const { return toolKinds_[static_cast<std::size_t>(box)]; }
    // The tool standing in the lowest slot, on the stage; its tag is the number of its box.
    eng::Sprite* currentTool() const { return tools_[static_cast<std::size_t>(current_)]; }
    eng::Sprite* box(int n) const { return boxes_[static_cast<std::size_t>(n)]; }

protected:
    // Play again on the panel starts the doctor level, not another round of sorting.
    std::unique_ptr<eng::Scene> recreate() override;

private:
    void buildBoxes();
    void buildColumn();
    void buildZones();
    void buildTimeBar();
    void toolSlector();
    int randomGenerator();

    // A touch on the stage may swipe; every touch clicks.
    bool claimTouch(eng::Vec2 p) override;
    void claimedTouchMoved(eng::Vec2 p) override;
    void claimedTouchEnded(eng::Vec2 p) override;

    // The steps of a swipe.
    void intoTheBox(eng::Sprite* tool);
    void nextTool();
    void release();

    void timer();
    void endStep();
    std::optional<IdleHint::Move> swipeToShow() const;

    std::array<int, kBoxes> toolKinds_{-1, -1, -1, -1};
    std::array<bool, kKinds> kindUsed_{};
    std::array<eng::Sprite*, kBoxes> boxes_{};
    std::array<eng::Sprite*, kColumn> tools_{};
    int current_ = 0;
    std::array<int, kColumn - 1> columnOrder_{1, 2, 3, 4, 5, 6, 7, 8, 9};
    int score_ = 0;
    float elapsed_ = 0;
    bool busy_ = false;
    bool touchActive_ = false;
    bool timeUp_ = false;

    eng::Sprite* stage_ = nullptr;
    eng::Sprite* leftZone_ = nullptr;
    eng::Sprite* rightZone_ = nullptr;
    eng::ProgressBar* timeBar_ = nullptr;
    eng::ParticleSystem* finalBurst_ = nullptr;
    eng::ParticleSystem* finalRain_ = nullptr;
    std::optional<IdleHint> hint_;
};

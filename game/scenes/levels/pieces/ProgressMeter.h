#pragma once
// The progress frame and bar that a rubbing or washing tool fills. The frame waits parked to the
// right; it slides into view when the tool is picked and goes back once the task is done. The bar
// fills upwards from its bottom edge and never moves.
//
//   meter_.emplace(*this);                // in the creation routine
//   picked:  meter_->showFrame();
//   rub:     return meter_->fill(0.3);    // true once it is full
//   done:    meter_->frameLeaves();       // the bar back at 0, the frame's "done" picture, away
#include "engine/core/Geometry.h"

class GameLayer;
namespace eng {
class ProgressBar;
class Sprite;
}  // namespace eng

class ProgressMeter {
public:
    static constexpr eng::Vec2 kParked{520, 548};
    static constexpr eng::Vec2 kShown{320, 548};
    static constexpr eng::Vec2 kBarSpot{582, 448};

    explicit ProgressMeter(GameLayer& layer, int frameZ = 13, int barZ = 12);

    // The frame with its "working" picture in view.
    void showFrame();
    // One counted move: the bar shows the progress so far, then `step` is added (in double precision,
    // kept as float). True once it has reached 100: then progress and the bar stay at 100.
    bool fill(double step);
    float progress() const { return progress_; }
    // Back to 0 for the next tool, the frame's "done" picture, and after 1 s the frame slides back by
    // (200, 0) in 1 s.
    void frameLeaves();

    eng::Sprite* frame() const { return frame_; }
    eng::ProgressBar* bar() const { return bar_; }

private:
    eng::Sprite* frame_ = nullptr;
    eng::ProgressBar* bar_ = nullptr;
    float progress_ = 0;
};

/*
 * Moves a frame picture and an upward-filling bar through show, fill and reset, with progress_
 * carrying the amount from one call to the next.
 */
#include "game/scenes/levels/pieces/ProgressMeter.h"

#include "engine/nodes/ProgressBar.h"
#include "game/common/Animations.h"
#include "game/common/GameLayer.h"

ProgressMeter::ProgressMeter(GameLayer& layer, int frameZ, int barZ) {
    frame_ = layer.addSprite("sdt_bar_bg.png", kParked, frameZ);
    auto bar = std::make_unique<eng::ProgressBar>(layer.engine(), "sdt_bar.png");
    bar->setAnchor({0, 0});
    bar->setBarChangeRate({0, 1});
    bar->setMidpoint({0, 0});
    bar->setPercentage(0);
    bar->setPosition(kBarSpot);
    bar_ = layer.addChild(std::move(bar), barZ);
}

void ProgressMeter::showFrame() {
    // A tool picked while the frame is still leaving after the last one: the frame stays in view.
    frame_->stopAllActions();
    Animations::changetexture(frame_, "sdt_bar_bg.png");
    frame_->setPosition(kShown);
}

bool ProgressMeter::fill(double step) {
    // Drawn before the step is added, so the bar trails by one move: with step 0.3 the first call
    // draws 0, the second 0.3.
    bar_->setPercentage(progress_);
    progress_ = static_cast<float>(static_cast<double>(progress_) + step);
    if (progress_ < 100) return false;
    progress_ = 100;
    bar_->setPercentage(100);
    return true;
}

void ProgressMeter::frameLeaves() {
    progress_ = 0;
    bar_->setPercentage(0);
    Animations::changetexture(frame_, "sdt_bar_bg_1.png");
    // The move is relative: from kShown's x of 320 it ends at 520, which is kParked.
    frame_->run(seq(eng::wait(1_s), eng::moveBy(1_s, {200, 0})));
}

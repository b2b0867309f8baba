#pragma once
// Stains, dirt or dusty spots that a tool rubs away move by move: every counted move over a stain
// takes `step` off its opacity (255 at the start); at `cleanAt` or less it is gone: fully
// transparent, sent far off screen so it can no longer be hit, and reported once.
//
//   RubbedStains::Setup s;
//   s.stains = {dirt1_, dirt2_};
//   s.rubbed = [this](int i) { placeSparkle(kStain[i]); strokeSound("m_towel.mp3"); };
//   s.cleaned = [this](int) { sparkle(5); };
//   stains_.emplace(std::move(s));
//   ... in the tool's rub callback:  return stains_->rub(p);   // true when the last one went
#include <functional>
#include <vector>

#include "engine/core/Geometry.h"

namespace eng {
class Sprite;
}

class RubbedStains {
public:
    static constexpr eng::Vec2 kFarAway{10320, 1548};

    struct Setup {
        std::vector<eng::Sprite*> stains;
        int step = 5;
        int cleanAt = 29;
        // The box a move must hit on stain i; empty: its current bounding box (which follows it far
        // away once it is clean).
        std::function<eng::Rect(int)> box;
        std::function<void(int)> rubbed;   // a counted move on stain i, after its opacity dropped
        std::function<void(int)> cleaned;  // stain i has just gone
    };

    explicit RubbedStains(Setup setup);

    // One move of the tool at p: rubs every stain still there whose box holds p. True when this move
    // cleaned the last one.
    bool rub(eng::Vec2 p);
    bool clean(int i) const { return clean_.at(static_cast<std::size_t>(i)); }
    bool allClean() const;
    // Where the tool should rub next: the box of the first stain still there (empty once all are clean).
    eng::Rect nextArea() const;
    int opacityOf(int i) const { return opacity_.at(static_cast<std::size_t>(i)); }
    int count() const { return static_cast<int>(setup_.stains.size()); }

private:
    eng::Rect boxOf(int i) const;

    Setup setup_;
    std::vector<int> opacity_;
    std::vector<bool> clean_;
};

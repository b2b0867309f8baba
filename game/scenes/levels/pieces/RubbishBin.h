#pragma once
// The dustbin that a tapped basket brings and rubbish is thrown into. Its back and front pictures
// stand at the bin's spot, hidden until it comes, so a piece thrown in falls between them; above it
// lies the invisible drop zone "sc_rect.jpg", whose box (taken once) is where a piece must be
// dragged. After the last piece the bin slides away.
//
//   bin_.emplace(*this);                                   // in the creation routine
//   basket tapped:   bin_->comeWith(basket_, basketGone, [this] { ...rubbish may be taken... });
//   a piece's target: bin_->dropZone()
//   a piece dropped:  bin_->throwIn(piece, [this] { ...sparkle, count it...; bin_->leave(next); });
#include <functional>

#include "engine/core/Geometry.h"

class GameLayer;
namespace eng {
class Node;
class Sprite;
}  // namespace eng

class RubbishBin {
public:
    static constexpr eng::Vec2 kSpot{500, 128};      // the bin's opening
    static constexpr eng::Vec2 kHandOff{500, 268};   // where a piece pauses above it
    static constexpr eng::Vec2 kDropZone{460, 248};  // the drop zone's centre
    static constexpr eng::Vec2 kGone{1120, 348};     // off screen to the right

    explicit RubbishBin(GameLayer& layer, int backZ = 6, int frontZ = 8, int dropZoneZ = 1);

    eng::Rect dropZone() const { return dropZone_; }

    // The bin appears; the basket that brought it waits 0.7 s and leaves to `basketGone` in 0.3 s,
    // then `arrived` runs.
    void comeWith(eng::Node* basket, eng::Vec2 basketGone, std::function<void()> arrived);
    // A piece goes in: after 0.1 s to the hand-off point in 0.3 s, then "m_trash.mp3" and into the
    // opening in 0.3 s while it turns once; then it is hidden and `inside` runs.
    void throwIn(eng::Sprite* piece, std::function<void()> inside);
    // Both pictures wait 1 s and slide off in 0.3 s; then `gone` runs once.
    void leave(std::function<void()> gone);

    eng::Sprite* back() const { return back_; }
    eng::Sprite* front() const { return front_; }

private:
    GameLayer& layer_;
    eng::Sprite* back_ = nullptr;
    eng::Sprite* front_ = nullptr;
    eng::Rect dropZone_;
};

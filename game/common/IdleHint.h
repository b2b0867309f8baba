#pragma once
// The hand that shows a child who has stopped what to do next. While the screen waits for the child
// (the screen says so every frame through `next`) and nothing has been touched for 3 s, a hand appears
// at the next thing to take, presses it and shows the move: along the drag to where it goes, rubbing
// over the area, or a second press for a tap. It comes again every 5 s while the child stays idle and
// goes the moment a touch begins, wherever it lands. It is only a picture: no sound, no host message,
// nothing saved. The QA runner traces each appearance: "hint SCREEN PICTURE".
//
//   hint_.emplace(*this, [this] { return waitingForTheChild() ? std::optional(move) : std::nullopt; });
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Time.h"

class GameLayer;
namespace eng {
class Sprite;
}

class IdleHint {
public:
    enum class Gesture { Tap, Drag, Rub };
    struct Move {
        std::string picture;  // what it points at, by its picture (the trace names it)
        Gesture gesture = Gesture::Tap;
        eng::Rect from;  // the thing to take
        eng::Rect to;    // where it goes (a drag) or what it rubs
    };
    // The move the child could make now; none while the screen is not waiting for the child (a story
    // telling, something busy, a popup or the completion panel open, the screen being left).
    using NextMove = std::function<std::optional<Move>()>;

    // Over the screen's own things and popups, under the completion panel.
    static constexpr int kZ = 450;
    static constexpr eng::Duration kFirstAfter = eng::Duration::seconds(3);
    static constexpr eng::Duration kAgainEvery = eng::Duration::seconds(5);

    IdleHint(GameLayer& layer, NextMove next, int z = kZ);

    // Whether the hand is on screen (tests, QA).
    bool showing() const;

private:
    void everyFrame();
    void watchTouches();
    void childTouched();
    void show(const Move& m);
    void hide();
    eng::Sprite* hand();

    GameLayer& layer_;
    NextMove next_;
    int z_;
    eng::Sprite* hand_ = nullptr;  // made the first time it is needed
    eng::Duration idle_{};
    eng::Duration nextShow_ = kFirstAfter;
    bool watching_ = false;
};

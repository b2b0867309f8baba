#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "hosts/qa/QaScript.h"

// A scenario script as the desktop game plays it on its own clock: every touch and key of the script
// at the frame of game time the QA runner gives it, so a window plays the same game as the runner.
// `shot` and `stats` lines become named moments; nothing is drawn or written for them.
class ScriptedPlay {
public:
    enum class Kind { Down, Move, Up, Back, Background, Foreground, Moment, Quit };
    struct Action {
        long frame = 0;  // happens after this many frames of game time, before the next one
        Kind kind = Kind::Moment;
        eng::Vec2 at;
        std::string name;  // of a moment
    };

    explicit ScriptedPlay(const qa::Script& script);

    // The actions due once `framesDone` frames have passed, each handed out once.
    std::vector<Action> due(long framesDone);
    // Whether every action has been handed out.
    bool finished() const { return next_ >= actions_.size(); }
    // The frame of the last action.
    long lastFrame() const { return actions_.empty() ? 0 : actions_.back().frame; }

private:
    std::vector<Action> actions_;
    std::size_t next_ = 0;
};

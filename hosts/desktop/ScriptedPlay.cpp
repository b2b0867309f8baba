/*
 * Turns a parsed scenario script into a flat list of touches, keys and named moments, each stamped
 * with a frame number at 60 frames a second. The constructor walks the commands once with a
 * running frame counter that waits, taps and drags move forward, so the list comes out in time
 * order. Handing actions out then takes a single cursor that moves through the list as the game's
 * frame count grows.
 */
#include "hosts/desktop/ScriptedPlay.h"

#include <algorithm>
#include <cmath>

namespace {

// As the QA runner counts them.
long framesFor(double seconds) {
    return std::lround(seconds * 60.0);
}

}  // namespace

ScriptedPlay::ScriptedPlay(const qa::Script& script) {
    long frame = 0;
    auto add = [&](Kind kind, eng::Vec2 at = {}, std::string name = {}) {
        // The counter is read at the time of the call, so a command must move it before adding
        // what happens later.
        actions_.push_back({frame, kind, at, std::move(name)});
    };
    auto point = [](const qa::Command& c, std::size_t i) {
        return eng::Vec2{static_cast<float>(c.numbers[i]), static_cast<float>(c.numbers[i + 1])};
    };
    for (const qa::Command& c : script.commands) {
        const std::string& n = c.name;
        if (n == "wait") {
            frame += std::max(0L, framesFor(c.numbers[0]));
        } else if (n == "until") {
            // Frames until game time reaches the mark (a frame is 1/60 s).
            while (static_cast<double>(frame) / 60.0 + 1e-9 < c.numbers[0]) ++frame;
        } else if (n == "tap") {
            add(Kind::Down, point(c, 0));
            ++frame;
            add(Kind::Up, point(c, 0));
        } else if (n == "down") {
            add(Kind::Down, point(c, 0));
        } else if (n == "move") {
            add(Kind::Move, point(c, 0));
        } else if (n == "up") {
            add(Kind::Up, point(c, 0));
        } else if (n == "drag") {
            const eng::Vec2 from = point(c, 0), to = point(c, 2);
            // At least one step, since the step count is a divisor below.
            const int steps = std::max(c.numbers.size() >= 5 ? static_cast<int>(c.numbers[4]) : 20, 1);
            const long total = framesFor(c.numbers.size() >= 6 ? c.numbers[5] : 0.5);
            add(Kind::Down, from);
            const long start = frame;
            for (int i = 1; i <= steps; ++i) {
                // Each step is rounded from the start of the drag, so rounding errors do not add
                // up: 30 frames in 20 steps puts the moves at 2, 3, 5 and so on, the last exactly
                // at 30.
                frame = start + std::lround(static_cast<double>(total) * i / steps);
                float k = static_cast<float>(i) / static_cast<float>(steps);
                add(Kind::Move, from + (to - from) * k);
            }
            add(Kind::Up, to);
        } else if (n == "key") {
            add(Kind::Back);
        } else if (n == "background") {
            add(Kind::Background);
        } else if (n == "foreground") {
            add(Kind::Foreground);
        } else if (n == "shot") {
            add(Kind::Moment, {}, c.text);
        } else if (n == "stats") {
            add(Kind::Moment, {}, "stats");
        } else if (n == "quit") {
            add(Kind::Quit);
            break;
        }
    }
}

std::vector<ScriptedPlay::Action> ScriptedPlay::due(long framesDone) {
    std::vector<Action> now;
    while (next_ < actions_.size() && actions_[next_].frame <= framesDone) now.push_back(actions_[next_++]);
    return now;
}

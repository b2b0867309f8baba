#pragma once

#include <string>

// One icon of the set, aliases already folded in: its SVG body, the box the body is drawn in, and the
// flips / quarter turns an alias asks for.
struct EmojiIcon {
    std::string body;
    double left = 0;
    double top = 0;
    double width = 32;
    double height = 32;
    bool hFlip = false;
    bool vFlip = false;
    int quarterTurns = 0;  // clockwise, 0..3
};

#pragma once
#include "engine/core/Geometry.h"

namespace eng {

// Input and lifecycle events of a platform, already stripped of SDL types.
struct PlatformEvent {
    enum class Kind {
        PointerDown,  // the finger (mouse button) went down at `pixel`
        PointerMove,
        PointerUp,
        BackKey,      // the back key was released (Escape / Backspace on desktop)
        OtherKey,     // any other key released
        ToggleStats,  // F3 on desktop: frame statistics on/off
        Background,   // minimised or lost focus
        Foreground,   // restored
        Quit,         // window closed
        Resized,
    };
    Kind kind = Kind::Quit;
    Vec2 pixel;  // output pixels, top-left origin (pointer events only)
};

}  // namespace eng

#pragma once
#include <SDL.h>

#include <optional>

#include "engine/platform/PlatformEvent.h"

namespace eng {

// Turns SDL events into the engine's platform events. The left mouse button and the first finger on
// the screen are the one finger: while either is down, other fingers are ignored. Positions come out
// in output pixels. Background and foreground are sent only when the state really changes.
class SdlEventTranslator {
public:
    // How window coordinates map to output pixels (they differ on high-density displays).
    struct Viewport {
        float pixelsPerPointX = 1, pixelsPerPointY = 1;
        int outputWidth = 0, outputHeight = 0;
    };

    std::optional<PlatformEvent> translate(const SDL_Event& event, const Viewport& view);

private:
    enum class Finger { None, Mouse, Touch };

    std::optional<PlatformEvent> mouse(const SDL_Event& event, const Viewport& view);
    std::optional<PlatformEvent> touch(const SDL_Event& event, const Viewport& view);
    std::optional<PlatformEvent> keyReleased(const SDL_KeyboardEvent& key);
    std::optional<PlatformEvent> window(const SDL_WindowEvent& event);
    std::optional<PlatformEvent> lifecycleChange();
    std::optional<PlatformEvent> quit();

    Finger finger_ = Finger::None;
    SDL_TouchID touchDevice_ = 0;
    SDL_FingerID touchFinger_ = 0;
    bool minimized_ = false;
    bool focused_ = true;
    bool background_ = false;
    bool quitSent_ = false;
};

}  // namespace eng

#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/platform/PlatformEvent.h"
#include "engine/platform/sdl/SdlEventTranslator.h"
#include "engine/render/Renderer.h"

namespace eng {

class SdlRenderer;

// The desktop game's window: portrait, at the game's design aspect, resizable, sharp on high-density
// displays. Owns the SDL window, its renderer and the engine renderer drawing into it.
class DesktopWindow {
public:
    static constexpr int kDesignWidth = 640;
    static constexpr int kDesignHeight = 1096;

    // nullptr with `error` set when there is no display or no renderer can be made.
    static std::unique_ptr<DesktopWindow> open(const std::string& title, std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    Renderer& renderer();
    // Takes the next event the game cares about; false when there is none left for now.
    bool poll(PlatformEvent& event);
    // Seconds since the window opened, from the high-resolution counter.
    double seconds() const;

private:
    DesktopWindow();
    bool create(const std::string& title, std::string& error);
    SdlEventTranslator::Viewport viewport() const;

    bool videoStarted_ = false;
    bool ttfStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    SdlEventTranslator translator_;
    Uint64 start_ = 0;
    double frequency_ = 1;
};

}  // namespace eng

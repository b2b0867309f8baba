/*
 * Opens the game's window and feeds its events to the engine. open() makes an empty object and
 * lets create() start video, fonts, window and renderers in that order; if a step fails, the
 * destructor undoes just the steps that were recorded. After that poll() passes SDL events through
 * the translator together with the current viewport, and seconds() measures from the moment of
 * construction.
 */
#include "engine/platform/sdl/DesktopWindow.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "engine/platform/sdl/SdlRenderer.h"

namespace eng {

namespace {

// The window takes most of the usable display height and keeps the design's portrait shape.
SDL_Point windowSize() {
    // The design size remains as the fallback when neither query fills in the bounds.
    SDL_Rect usable{0, 0, DesktopWindow::kDesignWidth, DesktopWindow::kDesignHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    // The tighter side decides. With 1920 x 1040 usable, height gives 0.9 * 1040 / 1096, about
    // 0.854, and width gives 2.7, so the window becomes 546 wide and about 936 high.
    double scale =
        std::min(0.9 * usable.h / DesktopWindow::kDesignHeight, 0.9 * usable.w / DesktopWindow::kDesignWidth);
    if (scale <= 0) scale = 1;
    return {std::max(1, static_cast<int>(DesktopWindow::kDesignWidth * scale)),
            std::max(1, static_cast<int>(DesktopWindow::kDesignHeight * scale))};
}

// With no display SDL quietly falls back to drivers that show nothing; a game in such a window would
// run unseen. They count as a display only when asked for by name (tests, CI).
bool showsAWindow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    bool invisible =
        !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "evdev");
    if (!invisible) return SDL_GetNumVideoDisplays() > 0;
    // The hint may be a list such as "x11,dummy", so finding the driver's name anywhere in it
    // counts as asking for it.
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return requested && std::strstr(requested, driver) != nullptr;
}

}  // namespace

DesktopWindow::DesktopWindow()
    : start_(SDL_GetPerformanceCounter()), frequency_(static_cast<double>(SDL_GetPerformanceFrequency())) {}

std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, std::string& error) {
    std::unique_ptr<DesktopWindow> window(new DesktopWindow());
    if (!window->create(title, error)) return nullptr;
    return window;
}

// Sets `error` on each failing path. Members are filled in as soon as their step succeeds, because
// the destructor relies on them to know what to undo.
bool DesktopWindow::create(const std::string& title, std::string& error) {
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!started || !showsAWindow()) {
        // The driver's name has to be read while the video subsystem is still running, before the
        // quit below.
        std::string reason = started ? std::string("only the invisible \"") + SDL_GetCurrentVideoDriver() +
                                           "\" video driver is available"
                                     : SDL_GetError();
        error = "no display found; use chalkstorm --headless to run without a window (" + reason + ")";
        // videoStarted_ is not set yet, so the destructor would not balance this start.
        if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    videoStarted_ = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;

    SDL_Point size = windowSize();
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer the game still runs, drawn by the CPU.
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_, true);
    return true;
}

// Tears down in the reverse order of create(); each check allows for a window that was only partly
// built.
DesktopWindow::~DesktopWindow() {
    renderer_.reset();  // closes its fonts and lets go of its textures before SDL frees them
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (ttfStarted_) TTF_Quit();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Renderer& DesktopWindow::renderer() {
    return *renderer_;
}

// Relates window points, the unit of SDL's mouse positions, to output pixels. A window 640 points
// wide with 1280 pixels of output gives 2 pixels per point.
SdlEventTranslator::Viewport DesktopWindow::viewport() const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
    SdlEventTranslator::Viewport view;
    view.outputWidth = ow;
    view.outputHeight = oh;
    // A window reporting no size would mean dividing by zero; the viewport's default ratios stay
    // then.
    if (ww > 0 && wh > 0) {
        view.pixelsPerPointX = static_cast<float>(ow) / static_cast<float>(ww);
        view.pixelsPerPointY = static_cast<float>(oh) / static_cast<float>(wh);
    }
    return view;
}

// Events the translator has no use for are skipped within the same call, so false means SDL's
// queue is empty. The viewport is read afresh for each event, which keeps positions right after a
// resize.
bool DesktopWindow::poll(PlatformEvent& event) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (auto translated = translator_.translate(e, viewport())) {
            event = *translated;
            return true;
        }
    }
    return false;
}

double DesktopWindow::seconds() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - start_) / frequency_;
}

}  // namespace eng

/*
 * Turns one SDL event at a time into at most one engine event, or nothing when the event adds no
 * news. Dispatch is by event type, and each branch checks the event against state left by earlier
 * ones: which device holds the pointer, whether the game counts as in the background, whether a
 * quit has gone out. Moves and releases are therefore judged against the press before them, so
 * events must reach the same translator in the order they happened.
 */
#include "engine/platform/sdl/SdlEventTranslator.h"

namespace eng {

namespace {

PlatformEvent pointer(PlatformEvent::Kind kind, Vec2 pixel) {
    PlatformEvent e;
    e.kind = kind;
    e.pixel = pixel;
    return e;
}

PlatformEvent simple(PlatformEvent::Kind kind) {
    PlatformEvent e;
    e.kind = kind;
    return e;
}

}  // namespace

std::optional<PlatformEvent> SdlEventTranslator::translate(const SDL_Event& event, const Viewport& view) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            return mouse(event, view);
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return touch(event, view);
        // Only releases are translated, so a key held down and auto-repeating gives one event,
        // when it is let go.
        case SDL_KEYUP:
            return keyReleased(event.key);
        case SDL_WINDOWEVENT:
            return window(event.window);
        // The app-level events set the same flag as the window's minimise and restore, so if both
        // report one change, the second yields nothing.
        case SDL_APP_WILLENTERBACKGROUND:
            minimized_ = true;
            return lifecycleChange();
        case SDL_APP_DIDENTERFOREGROUND:
            minimized_ = false;
            return lifecycleChange();
        case SDL_QUIT:
            return quit();
        default:
            return std::nullopt;
    }
}

std::optional<PlatformEvent> SdlEventTranslator::mouse(const SDL_Event& event, const Viewport& view) {
    using Kind = PlatformEvent::Kind;
    // Touch screens also produce mouse events; the finger events already carry those touches.
    if (event.type == SDL_MOUSEMOTION) {
        // Motion counts only while an accepted left press is held: plain hovering produces no move
        // events.
        if (event.motion.which == SDL_TOUCH_MOUSEID || finger_ != Finger::Mouse) return std::nullopt;
        // Mouse positions arrive in window points: at 2 pixels per point, (100, 50) becomes (200,
        // 100).
        Vec2 at{event.motion.x * view.pixelsPerPointX, event.motion.y * view.pixelsPerPointY};
        return pointer(Kind::PointerMove, at);
    }
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return std::nullopt;
    Vec2 at{event.button.x * view.pixelsPerPointX, event.button.y * view.pixelsPerPointY};
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (finger_ == Finger::Touch) return std::nullopt;
        finger_ = Finger::Mouse;
        return pointer(Kind::PointerDown, at);
    }
    // Drops the release of a press that was never accepted, such as a click made while a touch
    // held the pointer.
    if (finger_ != Finger::Mouse) return std::nullopt;
    finger_ = Finger::None;
    return pointer(Kind::PointerUp, at);
}

std::optional<PlatformEvent> SdlEventTranslator::touch(const SDL_Event& event, const Viewport& view) {
    const SDL_TouchFingerEvent& t = event.tfinger;
    // The mouse may be mirrored as a touch device; the mouse events already carry it.
    if (t.touchId == SDL_MOUSE_TOUCHID) return std::nullopt;
    using Kind = PlatformEvent::Kind;
    // Finger positions are fractions of the window, so they scale by the output size instead: 0.5
    // across a 1920-pixel output is 960.
    Vec2 at{t.x * static_cast<float>(view.outputWidth), t.y * static_cast<float>(view.outputHeight)};
    // Device and finger must both match the accepted press, otherwise a second finger lifting
    // would end the first one's drag.
    bool ours = finger_ == Finger::Touch && t.touchId == touchDevice_ && t.fingerId == touchFinger_;
    if (event.type == SDL_FINGERDOWN) {
        if (finger_ != Finger::None) return std::nullopt;
        finger_ = Finger::Touch;
        touchDevice_ = t.touchId;
        touchFinger_ = t.fingerId;
        return pointer(Kind::PointerDown, at);
    }
    if (!ours) return std::nullopt;
    if (event.type == SDL_FINGERMOTION) return pointer(Kind::PointerMove, at);
    finger_ = Finger::None;
    return pointer(Kind::PointerUp, at);
}

std::optional<PlatformEvent> SdlEventTranslator::keyReleased(const SDL_KeyboardEvent& key) {
    using Kind = PlatformEvent::Kind;
    switch (key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return simple(Kind::BackKey);
        case SDLK_F3:
            return simple(Kind::ToggleStats);
        default:
            return simple(Kind::OtherKey);
    }
}

std::optional<PlatformEvent> SdlEventTranslator::window(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            return lifecycleChange();
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimized_ = false;
            return lifecycleChange();
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            return lifecycleChange();
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            return lifecycleChange();
        // The event carries no size, so the receiver has to look up the new one itself.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return simple(PlatformEvent::Kind::Resized);
        case SDL_WINDOWEVENT_CLOSE:
            return quit();
        default:
            return std::nullopt;
    }
}

// The game is in the background while the window is minimised or has lost the focus, and comes back
// only when neither holds any more.
std::optional<PlatformEvent> SdlEventTranslator::lifecycleChange() {
    // Minimising and then losing focus sends Background once. Restoring alone changes nothing
    // while focus is still away; regaining focus then sends Foreground.
    bool background = minimized_ || !focused_;
    if (background == background_) return std::nullopt;
    background_ = background;
    return simple(background ? PlatformEvent::Kind::Background : PlatformEvent::Kind::Foreground);
}

// Closing the window produces both a close and a quit event; the game hears it once.
std::optional<PlatformEvent> SdlEventTranslator::quit() {
    // The flag is never cleared here, so a translator reports Quit once in its lifetime.
    if (quitSent_) return std::nullopt;
    quitSent_ = true;
    return simple(PlatformEvent::Kind::Quit);
}

}  // namespace eng

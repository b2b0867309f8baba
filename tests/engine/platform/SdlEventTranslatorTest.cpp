/*
 * Tests how SdlEventTranslator turns raw SDL events into the engine's platform events. The helpers
 * build events with only the fields the tests need, and a table of scenarios lists event sequences
 * with the result expected after each one. Every scenario runs on one fresh translator, since the
 * answer depends on what came before: which pointer is down, whether the window is in the
 * background, whether closing was already reported. An event that means nothing to the engine must
 * give an empty optional.
 */
#include "engine/platform/sdl/SdlEventTranslator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using eng::PlatformEvent;
using eng::SdlEventTranslator;
using eng::Vec2;
using Kind = PlatformEvent::Kind;

// The which field names the mouse the event comes from; SDL_TOUCH_MOUSEID there marks an event SDL
// made from a touch, while the default 0 stands for an ordinary mouse.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}
SDL_Event mouseDown(int x, int y) {
    return mouseButton(SDL_MOUSEBUTTONDOWN, x, y);
}
SDL_Event mouseUp(int x, int y) {
    return mouseButton(SDL_MOUSEBUTTONUP, x, y);
}
SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1, unlike the mouse's whole points.
// A finger is known by device and id together, hence both parameters.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// Only the key symbol is set, so scancode, modifiers and repeat stay 0.
SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}
SDL_Event window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    return e;
}
SDL_Event quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// Events without a position leave pixel at its default, and the comparison then demands the same
// default from the translator.
struct Expected {
    Kind kind;
    Vec2 pixel{};
};

struct Step {
    SDL_Event event;
    std::optional<Expected> expected;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// Window of 320 x 548 points shown at 640 x 1096 output pixels, as on a high-density display.
SdlEventTranslator::Viewport highDensity() {
    // Mouse points are multiplied by the scale, finger fractions by the output size: a click at
    // (10, 20) becomes (20, 40), a finger at (0.5, 0.25) becomes (320, 274).
    return {2, 2, 640, 1096};
}

TEST(SdlEventTranslatorTest, Scenarios) {
    // Order within a scenario matters. With finger 7 down, finger 8 and the mouse are ignored
    // until 7 lifts, and only a new press of 8 becomes a pointer. After losing focus and being
    // minimised, regaining focus is not enough: the Foreground event waits for the restore.
    const std::vector<Scenario> scenarios = {
        {"mouse drag in output pixels",
         {{mouseMove(5, 5), std::nullopt},  // hovering is not touching
          {mouseDown(10, 20), Expected{Kind::PointerDown, {20, 40}}},
          {mouseMove(15, 25), Expected{Kind::PointerMove, {30, 50}}},
          {mouseUp(16, 26), Expected{Kind::PointerUp, {32, 52}}},
          {mouseMove(17, 27), std::nullopt},
          {mouseUp(16, 26), std::nullopt}}},
        {"only the left button touches",
         {{mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT), std::nullopt},
          {mouseMove(2, 2), std::nullopt},
          {mouseButton(SDL_MOUSEBUTTONUP, 1, 1, SDL_BUTTON_RIGHT), std::nullopt}}},
        {"mouse events made from touches are ignored",
         {{mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), std::nullopt},
          {mouseMove(2, 2, SDL_TOUCH_MOUSEID), std::nullopt},
          {mouseButton(SDL_MOUSEBUTTONUP, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), std::nullopt}}},
        {"first finger is the finger",
         {{finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Expected{Kind::PointerDown, {320, 274}}},
          {finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), std::nullopt},
          {finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), std::nullopt},
          {mouseDown(1, 1), std::nullopt},
          {finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f), Expected{Kind::PointerMove, {160, 548}}},
          {finger(SDL_FINGERUP, 8, 0.2f, 0.2f), std::nullopt},
          {finger(SDL_FINGERUP, 7, 0.25f, 0.5f), Expected{Kind::PointerUp, {160, 548}}},
          {finger(SDL_FINGERDOWN, 8, 0, 1), Expected{Kind::PointerDown, {0, 1096}}}}},
        {"same finger id on another device is another finger",
         {{finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1), Expected{Kind::PointerDown, {320, 548}}},
          {finger(SDL_FINGERUP, 1, 0.5f, 0.5f, 2), std::nullopt},
          {finger(SDL_FINGERUP, 1, 0.5f, 0.5f, 1), Expected{Kind::PointerUp, {320, 548}}}}},
        {"fingers wait while the mouse is down",
         {{mouseDown(1, 1), Expected{Kind::PointerDown, {2, 2}}},
          {finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), std::nullopt},
          {finger(SDL_FINGERUP, 3, 0.5f, 0.5f), std::nullopt},
          {mouseUp(1, 1), Expected{Kind::PointerUp, {2, 2}}}}},
        {"touches mirrored from the mouse are ignored",
         {{finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), std::nullopt}}},
        {"keys act when released",
         {{key(SDL_KEYDOWN, SDLK_ESCAPE), std::nullopt},
          {key(SDL_KEYUP, SDLK_ESCAPE), Expected{Kind::BackKey}},
          {key(SDL_KEYUP, SDLK_BACKSPACE), Expected{Kind::BackKey}},
          {key(SDL_KEYUP, SDLK_AC_BACK), Expected{Kind::BackKey}},
          {key(SDL_KEYUP, SDLK_F3), Expected{Kind::ToggleStats}},
          {key(SDL_KEYUP, SDLK_a), Expected{Kind::OtherKey}},
          {key(SDL_KEYUP, SDLK_RETURN), Expected{Kind::OtherKey}}}},
        {"background only on change",
         {{window(SDL_WINDOWEVENT_FOCUS_GAINED), std::nullopt},  // already in front
          {window(SDL_WINDOWEVENT_FOCUS_LOST), Expected{Kind::Background}},
          {window(SDL_WINDOWEVENT_MINIMIZED), std::nullopt},
          {window(SDL_WINDOWEVENT_FOCUS_GAINED), std::nullopt},  // still minimised
          {window(SDL_WINDOWEVENT_RESTORED), Expected{Kind::Foreground}},
          {window(SDL_WINDOWEVENT_RESTORED), std::nullopt},
          {window(SDL_WINDOWEVENT_MINIMIZED), Expected{Kind::Background}},
          {window(SDL_WINDOWEVENT_RESTORED), Expected{Kind::Foreground}}}},
        {"closing is heard once",
         {{window(SDL_WINDOWEVENT_SIZE_CHANGED), Expected{Kind::Resized}},
          {window(SDL_WINDOWEVENT_MOVED), std::nullopt},
          {window(SDL_WINDOWEVENT_CLOSE), Expected{Kind::Quit}},
          {quit(), std::nullopt}}},
    };
    for (const auto& scenario : scenarios) {
        SdlEventTranslator translator;
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            // Steps count from 1 in the trace, so a failure names the row of the table.
            SCOPED_TRACE(std::string(scenario.name) + ", step " + std::to_string(i + 1));
            const Step& step = scenario.steps[i];
            auto got = translator.translate(step.event, highDensity());
            // Has to hold before got and step.expected are dereferenced below; when both are empty
            // the step is already proved and the loop moves on.
            ASSERT_EQ(got.has_value(), step.expected.has_value());
            if (!got) continue;
            EXPECT_EQ(got->kind, step.expected->kind);
            EXPECT_EQ(got->pixel, step.expected->pixel);
        }
    }
}

}  // namespace

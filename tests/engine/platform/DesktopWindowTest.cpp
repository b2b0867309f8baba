/*
 * Tests DesktopWindow on SDL's dummy video driver: its aspect, its clock, the events it polls and
 * the error it gives when no display can be opened. The fixture chooses the driver through
 * ScopedEnvironment before each test body, and tests that need another environment change it
 * through the same object. Its destructor restores the variables when the fixture goes, so no test
 * passes its settings on to the next.
 */
#include "engine/platform/sdl/DesktopWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using eng::DesktopWindow;
using eng::PlatformEvent;

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    void set(const char* name, const char* value) {
        remember(name);
        ::setenv(name, value, 1);
    }
    void unset(const char* name) {
        remember(name);
        ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        // Backwards, because a variable changed twice is saved twice and the oldest value must
        // win: unset, then dummy, then no-such-driver saves {none, dummy}, so dummy is put back
        // first and the variable is unset last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    void remember(const char* name) {
        // Copied into a string at once, since a later setenv or unsetenv may invalidate getenv's
        // pointer; nullopt keeps an unset variable apart from an empty one.
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class DesktopWindowTest : public ::testing::Test {
protected:
    // Never open a real window on a developer's desktop.
    void SetUp() override { env_.set("SDL_VIDEODRIVER", "dummy"); }
    ScopedEnvironment env_;
};

TEST_F(DesktopWindowTest, OpensPortraitAtTheDesignAspect) {
    std::string error;
    auto window = DesktopWindow::open("Chalkstorm", error);
    ASSERT_NE(window, nullptr) << error;
    int w = window->renderer().outputWidth(), h = window->renderer().outputHeight();
    ASSERT_GT(w, 0);
    EXPECT_NEAR(static_cast<double>(w) / h, 640.0 / 1096.0, 0.01);

    window->renderer().beginFrame({0, 0, 0, 255});
    window->renderer().endFrame();
    double t0 = window->seconds();
    EXPECT_GE(t0, 0);
    EXPECT_GE(window->seconds(), t0);
}

TEST_F(DesktopWindowTest, PollTranslatesQueuedEvents) {
    std::string error;
    auto window = DesktopWindow::open("Chalkstorm", error);
    ASSERT_NE(window, nullptr) << error;
    PlatformEvent event;
    // Opening a window can queue events of its own; they are drained so that the two pushed below
    // are the next ones polled.
    while (window->poll(event)) {
    }
    SDL_Event keyUp{};
    keyUp.type = SDL_KEYUP;
    keyUp.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&keyUp);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    ASSERT_TRUE(window->poll(event));
    EXPECT_EQ(event.kind, PlatformEvent::Kind::BackKey);
    ASSERT_TRUE(window->poll(event));
    EXPECT_EQ(event.kind, PlatformEvent::Kind::Quit);
    EXPECT_FALSE(window->poll(event));
}

TEST_F(DesktopWindowTest, WithoutADisplayItPointsToHeadless) {
    env_.set("SDL_VIDEODRIVER", "no-such-driver");
    std::string error;
    auto window = DesktopWindow::open("Chalkstorm", error);
    EXPECT_EQ(window, nullptr);
    // rfind from position 0 matches only at the start, so the message may go on after this text.
    EXPECT_EQ(error.rfind("no display found; use chalkstorm --headless", 0), 0u) << error;
}

TEST_F(DesktopWindowTest, InvisibleFallbackDriversDoNotCountAsADisplay) {
    // Left to itself SDL would pick its off-screen driver here and the game would run unseen.
    env_.unset("SDL_VIDEODRIVER");
    env_.unset("DISPLAY");
    env_.unset("WAYLAND_DISPLAY");
    env_.unset("XDG_RUNTIME_DIR");
    std::string error;
    auto window = DesktopWindow::open("Chalkstorm", error);
    if (window) GTEST_SKIP() << "this machine has a display without a window system (console graphics)";
    EXPECT_EQ(error.rfind("no display found; use chalkstorm --headless", 0), 0u) << error;
}

}  // namespace

#pragma once
// The one harness of the game tests: a throw-away settings folder, the built assets, session options,
// a look at the trace as (time, event) pairs, the layer of the screen on top, and waiting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/services/SettingsStore.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"

using namespace eng::literals;

namespace harness {

namespace fs = std::filesystem;

// A fresh folder under the temporary directory, removed again at the end of the test.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> serial{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "-" + info->name() : "menus";
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() /
                ("chalk-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The asset folder the build made; CHALK_TEST_ASSETS overrides it (for a build without assets).
inline fs::path assetFolder() {
    if (const char* env = std::getenv("CHALK_TEST_ASSETS")) return env;
    return CHALK_TEST_ASSET_DIR;
}

inline qa::Options options(const fs::path& settings, const std::string& start,
                           eng::Date date = {2024, 3, 1}) {
    qa::Options o;
    o.assets = assetFolder();
    o.settings = settings;
    o.start = start;
    o.date = date;
    o.shots = settings / "shots";
    return o;
}

// The same, with values saved before start-up ({"coin", 130}).
inline qa::Options optionsWithSaved(const fs::path& settings, const std::string& start,
                                    std::vector<std::pair<std::string, int>> saved) {
    qa::Options o = options(settings, start);
    o.sets = std::move(saved);
    return o;
}

struct Event {
    double time;
    std::string text;  // "sound m_click.mp3"
};

inline std::vector<Event> events(const qa::Session& s) {
    std::vector<Event> out;
    for (const auto& line : s.trace()) {
        auto space = line.find(' ');
        if (space == std::string::npos) continue;
        out.push_back({std::stod(line.substr(0, space)), line.substr(space + 1)});
    }
    return out;
}

// Events whose text starts with `prefix` ("save ", "sound m_random_").
inline std::vector<Event> eventsStartingWith(const qa::Session& s, std::string_view prefix) {
    std::vector<Event> out;
    for (auto& e : events(s))
        if (std::string_view(e.text).substr(0, prefix.size()) == prefix) out.push_back(e);
    return out;
}

// Trace times are rounded to the millisecond, so an event of the very moment `from` counts.
inline int countSince(const qa::Session& s, double from, std::string_view event) {
    int n = 0;
    for (auto& e : events(s))
        if (e.time >= from - 0.0005 && e.text == event) ++n;
    return n;
}

// Names a case of a parameterised test by its `name` (CI and people read it).
struct ByName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// Whether a finger on this node would reach it: on screen and of some size.
inline bool pressable(const eng::Node* n) {
    return n && n->visibleOnScreen() && !n->boundingBox().empty();
}

// Advances frame by frame until the running scene is `name` (or the time limit has passed).
inline bool waitForScene(qa::Session& s, const std::string& name, double limit) {
    double end = s.time() + limit;
    while (s.runningSceneName() != name && s.time() < end && !s.ended()) s.frames(1);
    return s.runningSceneName() == name;
}

// Taps `at` every frame until the running scene changes away from the current one.
inline bool tapUntilSceneChanges(qa::Session& s, eng::Vec2 at, double limit) {
    std::string now = s.runningSceneName();
    double end = s.time() + limit;
    while (s.runningSceneName() == now && s.time() < end && !s.ended()) s.tap(at);
    return s.runningSceneName() != now;
}

// The layer of the screen on top, if it is a T.
template <class T>
T* topLayer(qa::Session& s) {
    eng::Scene* scene = s.engine().director().top();
    if (!scene || scene->children().empty()) return nullptr;
    return dynamic_cast<T*>(scene->children().front().get());
}

// Advances frame by frame until `done` says yes (or the time limit has passed); whether it did.
template <class Pred>
bool waitUntil(qa::Session& s, Pred done, double limit) {
    double end = s.time() + limit;
    while (!done() && s.time() < end && !s.ended()) s.frames(1);
    return done();
}

// Advances until no scene change is under way (or the time limit has passed).
inline bool waitUntilIdle(qa::Session& s, double limit = 5) {
    return waitUntil(
        s, [&s] { return !s.engine().director().inTransition(); }, limit);
}

// A script of tests/scenarios by its file name.
inline fs::path scenario(const std::string& name) {
    return fs::path(CHALK_SCENARIOS) / name;
}

// Runs a script of tests/scenarios in the session; false (with the reason) when it fails.
inline bool runScenario(qa::Session& s, const std::string& name, std::string& error) {
    std::ifstream in(scenario(name));
    if (!in) {
        error = "cannot open " + scenario(name).string();
        return false;
    }
    auto script = qa::parseScript(in, name, error);
    return script && qa::runScript(s, *script, name, error) == 0;
}

// Plays a whole script of tests/scenarios; a fatal failure (with the reason) when it fails.
inline void playScenario(qa::Session& s, const std::string& name) {
    std::string error;
    ASSERT_TRUE(runScenario(s, name, error)) << error;
}

// A script names its first screen and saved values in its leading comments ("# start: CLASS",
// "# set: KEY=VALUE"); they go into the options a session for it starts with.
inline void applyScriptHeader(qa::Options& options, const fs::path& script) {
    std::ifstream head(script);
    for (std::string line; std::getline(head, line) && line.rfind("#", 0) == 0;) {
        if (line.rfind("# start: ", 0) == 0) options.start = line.substr(9);
        if (auto eq = line.find('='); line.rfind("# set: ", 0) == 0 && eq != std::string::npos)
            options.sets.emplace_back(line.substr(7, eq - 7), std::stoi(line.substr(eq + 1)));
    }
}

// Options for a session that plays the script `name` of tests/scenarios as it expects to be played.
inline qa::Options optionsForScript(const fs::path& settings, const std::string& name) {
    qa::Options o = options(settings, "Scene_Splash");
    applyScriptHeader(o, scenario(name));
    return o;
}

// Plays a script of tests/scenarios up to its shot `shot` (its other shots and statistics only draw).
inline void playScriptUpToShot(qa::Session& s, const std::string& name, const std::string& shot) {
    std::ifstream in(scenario(name));
    ASSERT_TRUE(in) << name;
    std::string error;
    auto script = qa::parseScript(in, name, error);
    ASSERT_TRUE(script) << error;
    for (const qa::Command& c : script->commands) {
        if (c.name == "shot" && c.text == shot) return;
        if (c.name == "shot" || c.name == "stats") continue;
        ASSERT_EQ(qa::runScript(s, qa::Script{{c}}, name, error), 0) << error;
    }
    FAIL() << name << " has no shot " << shot;
}

// Plays a script of tests/scenarios up to `at` seconds (a wait or until that would pass it stops
// there; shots and frame statistics, which only draw, are left out).
inline void playScriptUntil(qa::Session& s, const std::string& name, double at) {
    std::ifstream in(scenario(name));
    ASSERT_TRUE(in) << scenario(name);
    std::string error;
    auto script = qa::parseScript(in, name, error);
    ASSERT_TRUE(script) << error;
    for (const qa::Command& c : script->commands) {
        if (s.time() >= at - 1e-9) break;
        double end = c.name == "until" ? c.numbers.at(0) : c.name == "wait" ? s.time() + c.numbers.at(0) : 0;
        if (end > at) {
            s.until(at);
            break;
        }
        if (c.name == "shot" || c.name == "stats") continue;
        ASSERT_EQ(qa::runScript(s, qa::Script{{c}}, name, error), 0) << error;
    }
    if (std::isfinite(at)) s.until(at);
}

// Plays a whole script of tests/scenarios as a player would, without its shots and frame statistics
// (what they draw is the frame statistics tests' business).
inline void playScriptWithoutDrawing(qa::Session& s, const std::string& name) {
    playScriptUntil(s, name, std::numeric_limits<double>::infinity());
}

// Presses the back key as soon as no scene change is under way (one takes no key), and again
// `secondPressAfter` seconds later if given; the moment of the first press.
inline double pressBack(qa::Session& s, std::optional<double> secondPressAfter = std::nullopt) {
    while (s.engine().director().inTransition()) s.frames(1);
    double pressed = s.time();
    s.backKey();
    if (secondPressAfter) {
        s.wait(*secondPressAfter);
        s.backKey();
    }
    return pressed;
}

// After a back key pressed at `pressed`: home is the only screen left, it opened once, right away,
// and nothing the level had under way opened another screen afterwards.
inline void expectLedHomeOnceSince(qa::Session& s, double pressed) {
    s.wait(2.5);
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
    EXPECT_EQ(countSince(s, pressed, "scene Scene_Home"), 1);
    auto changes = eventsStartingWith(s, "scene ");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().text, "scene Scene_Home");
    EXPECT_LE(changes.back().time, pressed + 0.02);
}

// The back key pressed at a moment of a script (and, if given, a second press that soon after,
// which starts nothing): it leads home once, right away, and nothing opens afterwards.
inline void expectBackLeadsHomeOnce(qa::Session& s, std::optional<double> secondPressAfter = std::nullopt) {
    expectLedHomeOnceSince(s, pressBack(s, secondPressAfter));
}

// A child's fingers land mostly where something is (`spots`), sometimes anywhere, even a little off
// the screen, and never inside `avoid` (a button that would end the level).
class Fingers {
public:
    Fingers(unsigned seed, std::vector<eng::Vec2> spots, eng::Rect avoid = {})
        : rng_(seed), spots_(std::move(spots)), avoid_(avoid) {}

    eng::Vec2 pick() {
        for (;;) {
            eng::Vec2 p = rng_() % 4 == 0 ? eng::Vec2{static_cast<float>(rng_() % 700) - 30.f,
                                                      static_cast<float>(rng_() % 1160) - 30.f}
                                          : spots_[rng_() % spots_.size()];
            if (!avoid_.contains(p)) return p;
        }
    }
    // The dice for what the finger does and for how long.
    unsigned roll() { return static_cast<unsigned>(rng_()); }

private:
    std::mt19937 rng_;
    std::vector<eng::Vec2> spots_;
    eng::Rect avoid_;
};

// How a plainer child touches: one of `kinds` choices is a drag of up to `dragSteps` steps, one a long
// press, the rest taps; then a pause of up to `pauseFrames` frames.
struct TouchMix {
    unsigned kinds;
    unsigned dragSteps;
    unsigned pauseFrames;
};

inline void tapDragOrHold(qa::Session& s, Fingers& fingers, TouchMix mix) {
    auto pick = [&] { return fingers.pick(); };
    auto roll = [&] { return fingers.roll(); };
    switch (roll() % mix.kinds) {
        case 0:
            s.drag(pick(), pick(), 1 + static_cast<int>(roll() % mix.dragSteps), 0.05 * (roll() % 8));
            break;
        case 1:
            s.down(pick());
            s.frames(static_cast<int>(roll() % 20));
            s.up(pick());
            break;
        default:
            s.tap(pick());
    }
    s.frames(static_cast<int>(roll() % mix.pauseFrames));
}

// `steps` taps, drags, long presses, a second finger while one is down, and now and then the app in
// the background, where `fingers` land. Stops early if the screen changes.
inline void touchesAnywhere(qa::Session& s, Fingers& fingers, int steps) {
    auto pick = [&] { return fingers.pick(); };
    auto roll = [&] { return fingers.roll(); };
    std::string level = s.runningSceneName();
    for (int step = 0; step < steps && !s.ended() && s.runningSceneName() == level; ++step) {
        switch (roll() % 8) {
            case 0:
            case 1:
                s.drag(pick(), pick(), 1 + static_cast<int>(roll() % 12), 0.05 * (roll() % 8));
                break;
            case 2:
                s.down(pick());
                s.frames(static_cast<int>(roll() % 30));
                s.up(pick());
                break;
            case 3: {
                eng::Vec2 first = pick();
                s.down(first);
                s.move(pick());
                s.tap(pick());  // a second finger
                s.up(first);
                break;
            }
            case 4:
                if (roll() % 4 == 0) {
                    s.down(pick());
                    s.background();
                    s.foreground();
                    break;
                }
                [[fallthrough]];
            default:
                s.tap(pick());
        }
        s.frames(static_cast<int>(roll() % 40));
    }
}

}  // namespace harness

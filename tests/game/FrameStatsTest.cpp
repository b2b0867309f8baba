// The frame statistics of every frame of every scenario script, drawn as a running game draws every
// frame: draw calls and screens of fill within the goals, counted, never timed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"
#include "tests/game/support/GameHarness.h"

namespace {

namespace fs = std::filesystem;

struct Goal {
    int draws;
    double fill;  // screens
};
constexpr Goal kSteady{8, 2.0};
constexpr Goal kCompletionPanel{12, 2.0};
constexpr Goal kTransition{12, 3.5};
// Level 5's close-up (a full-screen popup picture with the car's close-up on it) while it scales in
// and out: scaled, the popup cannot be drawn in parts around the close-up's opaque middle on the
// software renderer, whose scaler rounds every part on its own, so it is drawn whole for these 14
// frames (up to 2.12 screens). Known and measured; a GPU cuts it.
constexpr Goal kScalingPopup{8, 2.15};

std::vector<std::string> scenarioNames() {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(CHALK_TEST_SCENARIOS))
        if (entry.path().extension() == ".qa") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool showing(const qa::Session& s, const std::string& picture) {
    for (eng::Node* n : s.findAll(picture)) {
        if (!n->visibleOnScreen()) continue;
        const eng::Affine world = n->nodeToWorld();
        const eng::Size size = n->contentSize();
        eng::Vec2 centre = world.apply({size.width / 2, size.height / 2});
        if (centre.x < 0 || centre.x > 640 || centre.y < 0 || centre.y > 1096) continue;
        // A panel waiting at scale 0 (or still a speck) shows nothing yet.
        eng::Vec2 o = world.apply({0, 0}), right = world.apply({size.width, 0}),
                  up = world.apply({0, size.height});
        const float area = std::fabs((right.x - o.x) * (up.y - o.y) - (right.y - o.y) * (up.x - o.x));
        if (area >= 0.05f * size.width * size.height) return true;
    }
    return false;
}

// What the frame shows, as the goals tell moments apart.
std::string moment(const qa::Session& s) {
    std::string scene = s.runningSceneName();
    const eng::Director& director = const_cast<qa::Session&>(s).engine().director();
    if (director.inTransition()) return "transition to " + scene;
    if (director.lifting()) return "lift from black after a pop to " + scene;
    if (showing(s, "e_overlay.png")) return scene + " with the exit popup";
    if (showing(s, "c_complete.png")) return scene + " with the completion panel";
    for (eng::Node* n : s.findAll("soc_popUp.png"))
        if (n->visibleOnScreen() && n->scaleX() != 1.f && n->scaleX() > 0.f)
            return scene + " with the close-up popup scaling";
    return scene;
}

struct Measured {
    std::string moment;
    double time = 0;
    int draws = 0;
    double fill = 0;
    bool inTransition = false;
};

class FrameStats : public ::testing::TestWithParam<std::string> {};

TEST_P(FrameStats, EveryMeasuredFrameIsWithinItsGoals) {
    const fs::path file = fs::path(CHALK_TEST_SCENARIOS) / GetParam();
    harness::TempFolder dir;
    auto options = harness::options(dir.path(), "Scene_Splash");
    harness::applyScriptHeader(options, file);
    std::vector<Measured> measured;
    qa::Session* session = nullptr;
    // Every frame the game advances is drawn and measured, as a running game draws every frame.
    options.afterFrame = [&] {
        if (!session || session->ended()) return;
        eng::Engine& engine = session->engine();
        engine.render();
        const eng::RenderStats stats = engine.renderer().lastFrameStats();
        Measured m;
        m.time = session->time();
        m.draws = stats.draws;
        m.fill = stats.fillPixels / (640.0 * 1096.0);
        m.moment = moment(*session);
        m.inTransition = engine.director().inTransition() || engine.director().lifting();
        measured.push_back(m);
    };
    qa::Session s(options);
    session = &s;
    std::ifstream in(file);
    std::string error;
    auto script = qa::parseScript(in, GetParam(), error);
    ASSERT_TRUE(script) << error;
    // Shots are frames like any other: measured, not written.
    for (qa::Command& c : script->commands)
        if (c.name == "shot") c = {"stats", {}, {}, c.line};
    ASSERT_EQ(qa::runScript(s, *script, GetParam(), error), 0) << error;
    if (measured.empty()) GTEST_SKIP() << GetParam() << " advances no frame";

    // The busiest frames of each kind, for the record.
    const Measured* busiest = &measured.front();
    for (const Measured& m : measured)
        if (m.fill > busiest->fill) busiest = &m;
    std::printf("%s: %zu frames, busiest fill %.2f (%d draws) at %.3f s, %s\n", GetParam().c_str(),
                measured.size(), busiest->fill, busiest->draws, busiest->time, busiest->moment.c_str());
    for (const Measured& m : measured) {
        SCOPED_TRACE(m.moment + " at " + std::to_string(m.time) + " s");
        Goal goal = m.inTransition
                        ? kTransition
                        : (m.moment.find("completion panel") != std::string::npos ? kCompletionPanel
                           : m.moment.find("popup scaling") != std::string::npos  ? kScalingPopup
                                                                                  : kSteady);
        EXPECT_LE(m.draws, goal.draws);
        EXPECT_LE(m.fill, goal.fill);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, FrameStats, ::testing::ValuesIn(scenarioNames()),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

}  // namespace

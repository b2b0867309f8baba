// The frame statistics of every screen at the moments its scenario script measures or shoots (its
// `stats` and `shot` lines): draw calls and screens of fill within the goals, counted, never timed. The
// runner draws the frame before each measured one too, as a running game draws every frame.
#include <gtest/gtest.h>

#include <algorithm>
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
        eng::Vec2 centre = n->nodeToWorld().apply({n->contentSize().width / 2, n->contentSize().height / 2});
        if (centre.x >= 0 && centre.x <= 640 && centre.y >= 0 && centre.y <= 1096) return true;
    }
    return false;
}

// What the frame shows, as the goals tell moments apart.
std::string moment(const qa::Session& s) {
    std::string scene = s.runningSceneName();
    if (const_cast<qa::Session&>(s).engine().director().inTransition()) return "transition to " + scene;
    if (showing(s, "e_overlay.png")) return scene + " with the exit popup";
    if (showing(s, "c_complete.png")) return scene + " with the completion panel";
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
    // The statistics line is traced while its frame is current: the moment is read off the game then.
    options.traceSink = [&](const std::string& line) {
        Measured m;
        char event[16] = {};
        if (std::sscanf(line.c_str(), "%lf %15s draws %d fill %lf", &m.time, event, &m.draws, &m.fill) != 4 ||
            std::string(event) != "stats" || !session)
            return;
        m.moment = moment(*session);
        m.inTransition = session->engine().director().inTransition();
        measured.push_back(m);
    };
    qa::Session s(options);
    session = &s;
    std::ifstream in(file);
    std::string error;
    auto script = qa::parseScript(in, GetParam(), error);
    ASSERT_TRUE(script) << error;
    // Every shot is a moment worth measuring too: measured instead of written.
    for (qa::Command& c : script->commands)
        if (c.name == "shot") c = {"stats", {}, {}, c.line};
    ASSERT_EQ(qa::runScript(s, *script, GetParam(), error), 0) << error;
    if (measured.empty()) GTEST_SKIP() << GetParam() << " measures no frame";

    for (const Measured& m : measured) {
        SCOPED_TRACE(m.moment + " at " + std::to_string(m.time) + " s");
        Goal goal =
            m.inTransition
                ? kTransition
                : (m.moment.find("completion panel") != std::string::npos ? kCompletionPanel : kSteady);
        EXPECT_LE(m.draws, goal.draws);
        EXPECT_LE(m.fill, goal.fill);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, FrameStats, ::testing::ValuesIn(scenarioNames()),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

}  // namespace

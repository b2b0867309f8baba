// The tool bar is the child's tray of tools: what lies in the room (dirt on the car, the leaves, the
// rubbish, the dustbin) never lies on it, and a bar holding five tools shows no sixth, empty slot a
// child would try to fill. Each case plays a scenario script up to one of its shots and looks at what
// the bar and the room's pictures really draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"
#include "tests/game/support/DrawnInk.h"
#include "tests/game/support/GameHarness.h"

namespace {

struct Moment {
    const char* name;
    const char* script;                  // of tests/scenarios
    const char* shot;                    // played up to this shot
    const char* bar;                     // the bar's picture
    std::vector<const char*> lying;      // pictures lying in the room at that moment
    std::optional<eng::Vec2> emptySlot;  // where a sixth slot would be, on a five-tool bar
};

void PrintTo(const Moment& m, std::ostream* os) {
    *os << m.name;
}

const std::vector<Moment>& moments() {
    static const std::vector<Moment> table = {
        {"Level1", "level1_playthrough.qa", "level1_wobble", "src_bar.png", {}, eng::Vec2{80, 208}},
        {"Level2Rubbish",
         "level2_playthrough.qa",
         "level2_tools",
         "sgc_bar.png",
         {"src_trash_1.png", "src_trash_2.png", "src_trash_3.png", "src_trash_4.png"},
         std::nullopt},
        {"Level3Leaves",
         "level3_playthrough.qa",
         "level3_bar",
         "src_bar.png",
         {"soc_leaves.png"},
         eng::Vec2{80, 208}},
        {"Level3LeavesSweptAway",
         "level3_playthrough.qa",
         "level3_sweeping",
         "src_bar.png",
         {"soc_leaves.png"},
         std::nullopt},
        {"DoctorBar", "doctor_playthrough.qa", "doctor_bar", "src_bar.png", {}, eng::Vec2{80, 208}},
        {"Level5Dirt",
         "level5_playthrough.qa",
         "level5_bar",
         "src_bar.png",
         {"scc_dirt_1.png", "scc_dirt_2.png", "scc_dirt_3.png", "scc_dirt_4.png", "scc_dirt.png"},
         eng::Vec2{80, 208}},
        {"Level7Rubbish",
         "level7_playthrough.qa",
         "level7_tools",
         "src_bar.png",
         {"src_trash_1.png", "src_trash_2.png", "src_trash_3.png", "src_trash_4.png"},
         eng::Vec2{550, 208}},
        {"Level7Dustbin",
         "level7_playthrough.qa",
         "level7_rubbish_half",
         "src_bar.png",
         {"src_dustbin_1.png", "src_dustbin_2.png"},
         std::nullopt},
    };
    return table;
}

qa::Options optionsFor(const harness::TempFolder& folder, const Moment& m) {
    return harness::optionsForScript(folder.path(), m.script);
}

void playUpToShot(qa::Session& s, const Moment& m) {
    harness::playScriptUpToShot(s, m.script, m.shot);
}

const eng::Node* shownBar(qa::Session& s, const char* picture) {
    for (const eng::Node* n : s.findAll(picture))
        if (n->visibleOnScreen() && harness::worldBox(n).intersects({{0, 0}, {640, 1096}})) return n;
    return nullptr;
}

class ToolBar : public ::testing::TestWithParam<Moment> {};

TEST_P(ToolBar, HasNothingLyingOnIt) {
    const Moment& m = GetParam();
    harness::TempFolder folder;
    qa::Session s(optionsFor(folder, m));
    playUpToShot(s, m);
    if (HasFatalFailure()) return;
    const eng::Node* bar = shownBar(s, m.bar);
    ASSERT_NE(bar, nullptr) << m.bar << " is not on screen at " << m.shot;
    for (const char* picture : m.lying) {
        auto nodes = s.findAll(picture);
        EXPECT_FALSE(nodes.empty()) << picture;
        for (const eng::Node* n : nodes) {
            if (!n->visibleOnScreen() || n->opacity() == 0) continue;
            if (auto at = harness::sharedInk(bar, n))
                ADD_FAILURE() << m.shot << ": " << picture << " lies on " << m.bar << " at (" << at->x << ", "
                              << at->y << ")";
        }
    }
}

class FiveToolBar : public ::testing::TestWithParam<Moment> {};

TEST_P(FiveToolBar, ShowsNoSlotWithoutATool) {
    const Moment& m = GetParam();
    harness::TempFolder folder;
    qa::Session s(optionsFor(folder, m));
    playUpToShot(s, m);
    if (HasFatalFailure()) return;
    const eng::Node* bar = shownBar(s, m.bar);
    ASSERT_NE(bar, nullptr) << m.bar << " is not on screen at " << m.shot;
    // The slot's middle and a ring around it, as far as a slot reaches.
    for (float dy : {-40.f, 0.f, 40.f})
        for (float dx : {-30.f, 0.f, 30.f}) {
            eng::Vec2 p{m.emptySlot->x + dx, m.emptySlot->y + dy};
            EXPECT_FALSE(bar->hitAt(p)) << m.bar << " draws at (" << p.x << ", " << p.y << ")";
        }
}

std::string nameOf(const ::testing::TestParamInfo<Moment>& info) {
    return info.param.name;
}

std::vector<Moment> withFiveTools() {
    std::vector<Moment> out;
    for (const Moment& m : moments())
        if (m.emptySlot) out.push_back(m);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, ToolBar, ::testing::ValuesIn(moments()), nameOf);
INSTANTIATE_TEST_SUITE_P(Levels, FiveToolBar, ::testing::ValuesIn(withFiveTools()), nameOf);

}  // namespace

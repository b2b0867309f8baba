// No two things a child can touch at the same moment draw over each other: on every screen, at the
// moments its scenario script shows it at rest, every button and every picture the child takes or taps
// is walked pairwise, and a point where both would take the finger (what they draw, with the few points
// to spare a finger gets) is a fault. Where two of them overlap, a tap meant for one may do the other's
// work: end the level instead of choosing a cushion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/DrawOrder.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/TaskLevel.h"
#include "hosts/qa/QaScript.h"
#include "hosts/qa/QaSession.h"
#include "tests/game/support/DrawnInk.h"
#include "tests/game/support/GameHarness.h"

namespace {

struct Moment {
    const char* name;    // names the case
    const char* script;  // of tests/scenarios
    const char* shot;    // the script is played up to this shot of it
    // Pictures (by the start of their names) a child takes or taps at that moment, besides the
    // buttons of menus, which always count.
    std::vector<std::string> touchable;
};

const std::vector<Moment>& moments() {
    static const std::vector<Moment> table = {
        {"MapButtons", "menus_map_shots.qa", "map_pointer", {"ss_level_"}},
        {"HomeButtons", "menus_home_shots.qa", "home_idle", {}},
        {"HomeExitPopup", "menus_home_shots.qa", "home_exit_popup", {}},
        {"DailyBonus", "menus_bonus_shots.qa", "bonus_three_ticked", {}},
        {"Level1Tools", "level1_playthrough.qa", "level1_wobble", {"sdt_tool_"}},
        {"Level1CushionsAndFinish", "level1_playthrough.qa", "level1_finish_button", {"sdt_airGas_btn_"}},
        {"NoteBoard", "level1_playthrough.qa", "level1_noteboard", {"sdpt_btn_"}},
        {"Level2Tools", "level2_playthrough.qa", "level2_tools", {"sgc_tool_"}},
        {"Level2DressesAndFinish", "level2_playthrough.qa", "level2_dress_5", {"sgc_dress_btn_"}},
        {"Level3Tools", "level3_playthrough.qa", "level3_bar", {"soc_tool_"}},
        {"Level3Finish", "level3_playthrough.qa", "level3_finish_button", {"soc_tool_"}},
        {"DoctorTools", "doctor_playthrough.qa", "doctor_bar", {"sdoc_tool_"}},
        {"DoctorFinish", "doctor_playthrough.qa", "doctor_finish_button", {"sdoc_tool_"}},
        {"Level5Tools", "level5_playthrough.qa", "level5_bar", {"scc_tool_"}},
        {"Level5Finish", "level5_playthrough.qa", "level5_finish_button", {"scc_tool_"}},
        {"BouquetFlowers", "bouquet_playthrough.qa", "bouquet_flowers_row", {"sbouquet_btn_"}},
        {"BouquetCard", "bouquet_playthrough.qa", "bouquet_card", {"sbouquet_btn_", "sbouquet_card_btn"}},
        {"Level7Tools", "level7_playthrough.qa", "level7_tools", {"src_bakset", "src_duster", "src_item_"}},
        {"Level7Finish", "level7_playthrough.qa", "level7_tidy", {}},
        {"DinnerTools", "dinner_playthrough.qa", "dinner_tools", {"sdinner_tool_"}},
        {"DinnerSaladsAndFinish",
         "dinner_playthrough.qa",
         "dinner_salad_chosen",
         {"sdinner_tool_", "sdinner_salad_"}},
    };
    return table;
}

qa::Options optionsFor(const harness::TempFolder& folder, const Moment& m) {
    return harness::optionsForScript(folder.path(), m.script);
}

void playUpToShot(qa::Session& s, const Moment& m) {
    harness::playScriptUpToShot(s, m.script, m.shot);
}

struct Target {
    const eng::Node* node;
    std::string picture;
};

// Seen by the child: shown, and not a faint outline marking where something goes.
bool shownOnScreen(const eng::Node* n) {
    for (const eng::Node* p = n; p; p = p->parent())
        if (!p->visible() || p->opacity() < 128) return false;
    return !n->boundingBox().empty();
}

std::optional<std::string> pictureOf(const eng::Node* n) {
    if (auto* b = dynamic_cast<const eng::ImageButton*>(n)) return b->normalPicture();
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(n)) return sprite->pictureName();
    return std::nullopt;
}

// The popup in front, if one shows: what it covers takes no touch.
const eng::Node* modalInFront(const eng::Node* n) {
    if (!n->visible()) return nullptr;
    const eng::Node* found = n->modal() ? n : nullptr;
    for (const auto& child : n->children())
        if (const eng::Node* m = modalInFront(child.get())) found = m;
    return found;
}

// Only what is drawn in front of the popup, when one shows.
std::vector<Target> inFrontOf(const eng::Node* popup, std::vector<Target> targets) {
    if (!popup) return targets;
    std::vector<eng::Node*> nodes{const_cast<eng::Node*>(popup)};
    for (const Target& t : targets) nodes.push_back(const_cast<eng::Node*>(t.node));
    std::vector<Target> front;
    for (std::size_t k : eng::frontToBack(nodes)) {
        if (k == 0) break;
        front.push_back(targets[k - 1]);
    }
    return front;
}

void collect(const eng::Node* n, const Moment& m, const TaskLevel* level, std::vector<Target>& out) {
    if (!n->visible()) return;
    if (auto picture = pictureOf(n); picture && shownOnScreen(n)) {
        auto* b = dynamic_cast<const eng::ImageButton*>(n);
        bool listed = std::any_of(m.touchable.begin(), m.touchable.end(),
                                  [&](const std::string& prefix) { return picture->rfind(prefix, 0) == 0; });
        // A tool whose work is done stays where it was used, as part of the room.
        bool used = level && level->toolState(*picture) == TaskLevel::ToolState::Done;
        if ((b && b->enabled()) || (listed && !used)) out.push_back({n, *picture});
    }
    for (const auto& child : n->children()) collect(child.get(), m, level, out);
}

class TouchTargets : public ::testing::TestWithParam<Moment> {};

TEST_P(TouchTargets, DoNotDrawOverEachOther) {
    const Moment& m = GetParam();
    harness::TempFolder folder;
    qa::Session s(optionsFor(folder, m));
    playUpToShot(s, m);
    if (HasFatalFailure()) return;
    eng::Scene* scene = s.engine().director().top();
    ASSERT_NE(scene, nullptr);
    std::vector<Target> all;
    collect(scene, m, harness::topLayer<TaskLevel>(s), all);
    const std::vector<Target> targets = inFrontOf(modalInFront(scene), all);
    for (const std::string& prefix : m.touchable)
        EXPECT_TRUE(std::any_of(targets.begin(), targets.end(),
                                [&](const Target& t) { return t.picture.rfind(prefix, 0) == 0; }))
            << "no " << prefix << "* to touch at " << m.shot;
    EXPECT_FALSE(targets.empty()) << "nothing to touch at " << m.shot;
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = i + 1; j < targets.size(); ++j)
            if (auto at = harness::sharedInk(targets[i].node, targets[j].node))
                ADD_FAILURE() << m.shot << ": " << targets[i].picture << " and " << targets[j].picture
                              << " both take a finger at (" << at->x << ", " << at->y << ")";
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, TouchTargets, ::testing::ValuesIn(moments()),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

// The whole road of a new player through the menus, played by the QA scripts the runner uses, and
// the daily bonus coming due again after three more days of play on the same settings.
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hosts/qa/QaScript.h"
#include "tests/game/support/GameHarness.h"

namespace {

using harness::eventsStartingWith;
namespace fs = std::filesystem;

std::string scenario(const std::string& name) {
    return std::string(CHALK_TEST_SCENARIOS) + "/" + name;
}

// Runs a QA script in a fresh session on `date`; returns the session for the checks.
std::unique_ptr<qa::Session> play(const harness::TempFolder& settings, const std::string& script,
                                  eng::Date date) {
    auto session = std::make_unique<qa::Session>(harness::options(settings.path(), "Scene_Splash", date));
    std::ifstream in(scenario(script));
    EXPECT_TRUE(in) << scenario(script);
    std::string error;
    auto parsed = qa::parseScript(in, script, error);
    EXPECT_TRUE(parsed) << error;
    if (parsed) {
        EXPECT_EQ(qa::runScript(*session, *parsed, script, error), 0) << error;
    }
    return session;
}

std::vector<std::string> scenes(const qa::Session& s) {
    std::vector<std::string> out;
    for (auto& e : eventsStartingWith(s, "scene ")) out.push_back(e.text.substr(6));
    return out;
}

bool has(const qa::Session& s, const std::string& event) {
    return s.count(event) > 0;
}

TEST(MenuRoad, FreshInstallReachesLevelOneThroughTheFirstBonus) {
    harness::TempFolder settings;
    auto s = play(settings, "menus_road.qa", {2024, 3, 1});
    EXPECT_EQ(scenes(*s),
              (std::vector<std::string>{"Scene_Splash", "Scene_Home", "Scene_DailyBonus", "Scene_Home",
                                        "Scene_Selection", "Scene_Loading", "Scene_Disturb_Teacher"}));
    for (const char* save :
         {"save coin 100", "save DAY 1", "save ARRVAL 1", "save DBCOUNT 0", "save level 0"})
        EXPECT_TRUE(has(*s, save)) << save;
    EXPECT_EQ(s->count("save coin 100"), 1);
}

TEST(MenuRoad, PlayAsSoonAsItCanBePressedOpensTheFirstBonus) {
    harness::TempFolder settings;
    qa::Session s(harness::options(settings.path(), "Scene_Splash"));
    ASSERT_TRUE(harness::waitForScene(s, "Scene_Home", 3.5));
    ASSERT_TRUE(harness::tapUntilSceneChanges(s, {250, 548}, 5));
    EXPECT_EQ(s.runningSceneName(), "Scene_DailyBonus");
    // Three seconds after the home appeared, give or take the frame it took to grow from nothing.
    EXPECT_NEAR(s.timeOf("scene Scene_DailyBonus") - s.timeOf("scene Scene_Home"), 3.0, 0.05);
}

TEST(MenuRoad, TheSecondBonusComesDueOnTheThirdLaterDay) {
    harness::TempFolder settings;
    play(settings, "menus_road.qa", {2024, 3, 1});

    // Two later days: counted, but not enough yet; play leads to the map.
    for (int day : {2, 3}) {
        auto s = play(settings, "menus_return.qa", {2024, 3, day});
        EXPECT_EQ(scenes(*s), (std::vector<std::string>{"Scene_Splash", "Scene_Home", "Scene_Selection"}))
            << day;
        EXPECT_TRUE(has(*s, "save DBCOUNT " + std::to_string(day - 1))) << day;
    }
    // Starting twice on one day counts it once.
    {
        auto s = play(settings, "menus_return.qa", {2024, 3, 3});
        EXPECT_TRUE(eventsStartingWith(*s, "save ").empty());
    }
    auto s = play(settings, "menus_return.qa", {2024, 3, 4});
    EXPECT_EQ(scenes(*s),
              (std::vector<std::string>{"Scene_Splash", "Scene_Home", "Scene_DailyBonus", "Scene_Home"}));
    EXPECT_TRUE(has(*s, "save DBCOUNT 3"));
    EXPECT_TRUE(has(*s, "save DAY 2"));
    EXPECT_TRUE(has(*s, "save ARRVAL 2"));
    EXPECT_TRUE(has(*s, "save coin 250")) << "100 from day 1 and 150 for day 2";
}

struct ShotScript {
    const char* script;
    const char* start;
    std::vector<std::pair<std::string, int>> sets;
    std::vector<std::string> shots;
};
// Cases print by what they are, not as raw bytes.
void PrintTo(const ShotScript& c, std::ostream* os) {
    *os << c.script;
}

class MenuShots : public ::testing::TestWithParam<ShotScript> {};

// The scripts that render the menu screens for a look keep running and keep producing their pictures.
TEST_P(MenuShots, ScriptRunsAndWritesItsPictures) {
    const ShotScript& c = GetParam();
    harness::TempFolder settings;
    auto o = harness::options(settings.path(), c.start);
    o.sets = c.sets;
    qa::Session session(o);
    std::ifstream in(scenario(c.script));
    std::string error;
    auto parsed = qa::parseScript(in, c.script, error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(qa::runScript(session, *parsed, c.script, error), 0) << error;
    for (auto& shot : c.shots) EXPECT_TRUE(fs::exists(o.shots / (shot + ".png"))) << shot;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, MenuShots,
    ::testing::Values(ShotScript{"menus_home_shots.qa",
                                 "Scene_Home",
                                 {},
                                 {"home_before_prank", "home_prank", "home_idle", "home_exit_popup"}},
                      ShotScript{"menus_map_shots.qa",
                                 "Scene_Selection",
                                 {},
                                 {"map_revealing", "map_pointer", "map_walking"}},
                      ShotScript{"menus_bonus_shots.qa",
                                 "Scene_DailyBonus",
                                 {{"DAY", 3}, {"ARRVAL", 3}},
                                 {"bonus_three_ticked", "bonus_coin_flying", "bonus_four_ticked"}}),
    [](const auto& info) {
        std::string name = info.param.script;
        return name.substr(0, name.find('.'));
    });

}  // namespace

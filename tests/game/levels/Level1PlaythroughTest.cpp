// Level 1 played by its QA script from the story card to the completion panel, and where the
// panel's buttons lead from there.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/levels/Level1TestSupport.h"

namespace {

using namespace level1;
using harness::eventsStartingWith;

std::vector<std::string> scenes(const qa::Session& s) {
    std::vector<std::string> out;
    for (auto& e : eventsStartingWith(s, "scene ")) out.push_back(e.text.substr(6));
    return out;
}

// Plays the script; the panel is at rest when it ends.
void playThrough(qa::Session& s) {
    harness::playScenario(s, "level1_playthrough.qa");
}

TEST(Level1Playthrough, TheScriptEndsWithThePanelAtRestInTheMiddle) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playThrough(s);
    // Level 1, its note board (with whatever the visit opens over the board), level 1 again.
    auto order = scenes(s);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), "Scene_Disturb_Teacher");
    EXPECT_EQ(order[1], "Scene_Disturb_Teacher_Pop");
    EXPECT_EQ(order.back(), "Scene_Disturb_Teacher");
    EXPECT_EQ(std::count(order.begin(), order.end(), "Scene_Disturb_Teacher"), 2);
    Level* l = level(s);
    ASSERT_NE(l, nullptr);
    levels::expectPanelAtRest(l->completionPanel());
    EXPECT_FLOAT_EQ(l->completionPanel()->scaleY(), 1.f);
    // Level 1's own messages: "cacheSlot1" at creation, "showSlotBT" on the first touch, and after
    // the note board only the completion sequence's "showSlot1". It grants no coins and saves nothing.
    EXPECT_EQ(s.count("host cacheSlot1"), 1);
    EXPECT_EQ(s.count("host showSlotBT"), 1);
    double back = eventsStartingWith(s, "scene ").back().time;
    std::vector<std::string> after;
    for (auto& e : harness::events(s))
        if (e.time >= back && (e.text.rfind("host ", 0) == 0 || e.text.rfind("save ", 0) == 0))
            after.push_back(e.text);
    EXPECT_EQ(after, (std::vector<std::string>{"host showSlot1"}));
    for (const char* sound : {"sound m_sdt_story_1.mp3", "sound m_morning.mp3", "sound m_tha.mp3",
                              "sound m_explosion.mp3", "sound m_scream.mp3", "sound m_scene_done.mp3"})
        EXPECT_EQ(s.count(sound), 1) << sound;
}

class Level1PanelButtons : public levels::PanelButtonsTest<Level> {};

TEST_P(Level1PanelButtons, LeadWhereTheGameSays) {
    playThenPress(options(folder), "level1_playthrough.qa");
}

INSTANTIATE_TEST_SUITE_P(Buttons, Level1PanelButtons,
                         ::testing::ValuesIn(levels::panelButtons("Scene_Disturb_Teacher")),
                         harness::ByName());

TEST(Level1Playthrough, PlayAgainStartsTheLevelFromTheBeginning) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playThrough(s);
    Level* old = level(s);
    s.tap(kPanelAgain);
    s.wait(1.2);
    Level* fresh = level(s);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(fresh->storyOver());
    EXPECT_FALSE(fresh->completionPanel()->visible());
    EXPECT_EQ(s.count("host cacheSlot1"), 2);
    // The story runs again: the narration 1 s + 0.6 s after the new level was made.
    double made = eventsStartingWith(s, "scene Scene_Disturb_Teacher").back().time;
    s.wait(1.0);
    EXPECT_EQ(s.count("sound m_sdt_story_1.mp3"), 2);
    EXPECT_NEAR(eventsStartingWith(s, "sound m_sdt_story_1.mp3").back().time - made, 1.6, 0.05);
}

}  // namespace

// Level 1: the prank tasks, the animations that carry them and the closing scene, checked on the
// running game. Its playthrough, panel, tool order and back key are in LevelConformanceTest.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/levels/Level1TestSupport.h"

namespace {

using namespace level1;
using harness::countSince;
using harness::events;

eng::Sprite* sprite(qa::Session& s, const std::string& picture) {
    return dynamic_cast<eng::Sprite*>(s.find(picture));
}

bool near(eng::Vec2 a, eng::Vec2 b, float tolerance = 0.5f) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// The time of the first event `text` at or after `from`, or -1.
double firstSince(const qa::Session& s, double from, const std::string& text) {
    for (auto& e : events(s))
        if (e.time >= from - 1e-9 && e.text == text) return e.time;
    return -1;
}

// Whether the icon rocks (its rotation changes) over the next half second.
bool wobbles(qa::Session& s, eng::Node* icon) {
    float before = icon->rotation();
    s.wait(0.25);
    float after = icon->rotation();
    return std::fabs(after - before) > 0.5f;
}

TEST(DisturbTeacherStory, CardNarratesLeavesAndTheBarBringsFiveIconsWithTheScrewdriverWobbling) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.until(3);
    eng::Node* card = sprite(s, "sdt_story.jpg");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(near(card->position(), {320, 548}));
    EXPECT_NEAR(s.timeOf("sound m_sdt_story_1.mp3"), 1.6, 0.02);
    s.until(7.2);
    EXPECT_TRUE(near(card->position(), {320, -548}));
    EXPECT_FALSE(level(s)->storyOver());

    waitForTools(s);
    EXPECT_TRUE(level(s)->storyOver());
    EXPECT_EQ(s.count("sound m_popUp.mp3"), 6);  // the bar and five icons
    for (int n = 1; n <= 5; ++n) {
        eng::Node* icon = s.find("sdt_tool_" + std::to_string(n) + ".png");
        ASSERT_NE(icon, nullptr) << n;
        EXPECT_TRUE(near(icon->position(), home(n), 6)) << n;
    }
    EXPECT_TRUE(wobbles(s, s.find("sdt_tool_1.png")));
    EXPECT_FALSE(wobbles(s, s.find("sdt_tool_2.png")));
}

TEST(DisturbTeacherTasks, TheScrewdriverTurnsTheNutOutAndComesBack) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    waitForTools(s);
    eng::Node* hand = s.find("c_hand.png");
    eng::Node* screwdriver = s.find("sdt_screwDriver_1.png");
    s.down(home(1));
    s.frames(1);
    EXPECT_TRUE(hand->visible());
    EXPECT_TRUE(screwdriver->visible());
    s.move({300, 500});
    s.frames(1);
    EXPECT_TRUE(near(screwdriver->position(), {300, 500}));
    s.move(kNut);
    s.frames(1);
    s.up(kNut);
    EXPECT_FALSE(hand->visible());
    double start = s.time();
    s.wait(0.7);
    EXPECT_TRUE(near(screwdriver->position(), {400, 243}, 1));
    s.wait(2.0);
    // Turning: the picture swaps every 0.2 s.
    auto* driver = dynamic_cast<eng::Sprite*>(screwdriver);
    std::string a = driver->pictureName();
    s.wait(0.2);
    EXPECT_NE(driver->pictureName(), a);
    ASSERT_TRUE(waitUntilIdle(s));
    EXPECT_NEAR(s.time() - start, 7.7, 0.1);
    EXPECT_FALSE(screwdriver->visible());
    EXPECT_TRUE(near(s.find("sdt_chair_nut_1.png")->position(), {375, 318}));
    // The burst is started by the same callback; its sound may come with the next frame.
    s.frames(1);
    EXPECT_EQ(countSince(s, start, "sound m_sparking.mp3"), 1);
    // The hand waits at the bomb's seat, bobbing; the note board is next.
    EXPECT_NEAR(hand->position().x, 270, 0.5);
    EXPECT_GE(hand->position().y, 233 - 0.5);
    EXPECT_LE(hand->position().y, 244 + 0.5);
    EXPECT_TRUE(wobbles(s, s.find("sdt_tool_2.png")));
}

TEST(DisturbTeacherTasks, ADroppedToolFliesHomeInAThirdOfASecondAndWobblesAgain) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    waitForTools(s);
    eng::Node* screwdriver = s.find("sdt_screwDriver_1.png");
    drag(s, home(1), kNowhere);
    EXPECT_TRUE(level(s)->busy());
    s.wait(0.15);
    EXPECT_TRUE(level(s)->busy());
    EXPECT_TRUE(screwdriver->visible());
    s.wait(0.2);
    EXPECT_FALSE(level(s)->busy());
    EXPECT_FALSE(screwdriver->visible());
    EXPECT_TRUE(near(screwdriver->position(), home(1)));
    EXPECT_TRUE(wobbles(s, s.find("sdt_tool_1.png")));
    // And it can be tried again.
    loosenNut(s);
    EXPECT_TRUE(near(s.find("sdt_chair_nut_1.png")->position(), {375, 318}));
}

TEST(DisturbTeacherTasks, EveryTapOnTheNoteBoardOpensItAndTheBombWaitsForTheFirst) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    waitForTools(s);
    loosenNut(s);
    double tap = s.time();
    s.tap(home(2));
    ASSERT_TRUE(harness::waitForScene(s, "Scene_Disturb_Teacher_Pop", 2));
    EXPECT_NEAR(s.timeOf("scene Scene_Disturb_Teacher_Pop") - tap, 0.45, 0.04);
    EXPECT_EQ(s.engine().director().stackDepth(), 2u);
    s.wait(1.1);
    flow::pop(s.engine());
    s.frames(1);
    EXPECT_TRUE(wobbles(s, s.find("sdt_tool_3.png")));
    visitNoteBoard(s);
    EXPECT_EQ(s.count("scene Scene_Disturb_Teacher_Pop"), 2);
    hideBomb(s);
    // The bomb stays on the seat.
    eng::Node* bomb = s.findAll("sdt_bomb.png").back();
    EXPECT_TRUE(bomb->visible());
    EXPECT_TRUE(near(bomb->position(), kBombSpot));
}

TEST(DisturbTeacherTasks, SaltPoursIntoTheCupOnlyAfterTheCupIsOnTheTable) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playTasks(s, 3);
    eng::Node* salt = s.find("sdt_salt.png");
    // Icon 4 first gives the cup, which stays on the table.
    drag(s, home(4), kCupMarker);
    EXPECT_FALSE(salt->visible());
    ASSERT_TRUE(waitUntilIdle(s));
    eng::Node* cup = s.findAll("sdt_tea_cup.png").back();
    EXPECT_TRUE(cup->visible());
    EXPECT_TRUE(near(cup->position(), {270, 358}));
    // Then the salt: tipped over the cup at the pouring spot, the grains fall in.
    drag(s, home(4), kCupMarker);
    EXPECT_TRUE(salt->visible());
    double start = s.time();
    s.wait(1.3);
    EXPECT_TRUE(near(salt->position(), {335, 448}, 30));
    EXPECT_NEAR(salt->rotation(), -115, 0.5);
    EXPECT_TRUE(s.find("sdt_salt_falling.png")->visible());
    ASSERT_TRUE(waitUntilIdle(s));
    EXPECT_NEAR(s.time() - start, 2.9, 0.15);
    EXPECT_FALSE(salt->visible());
    EXPECT_NEAR(salt->rotation(), 0, 0.01);
}

TEST(DisturbTeacherTasks, TheCushionToolSwapsTheBarForSixCushionButtons) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playTasks(s, 5);
    double start = s.time();
    s.tap(home(5));
    ASSERT_TRUE(waitUntilIdle(s, 15));
    EXPECT_NEAR(s.time() - start, 8.7, 0.15);
    EXPECT_TRUE(level(s)->cushionsUnlocked());
    for (int n = 1; n <= 5; ++n)
        EXPECT_LT(s.find("sdt_tool_" + std::to_string(n) + ".png")->position().x, 0) << n;
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(near(s.find("sdt_airGas_btn_" + std::to_string(n) + ".png")->position(), home(n))) << n;
    // Five icons out, six buttons in.
    EXPECT_EQ(countSince(s, start, "sound m_popUp.mp3"), 11);
}

TEST(DisturbTeacherTasks, EachCushionReplacesTheLastAndSparklesTheFinishButtonStays) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playAllTasks(s);
    eng::Node* finish = s.find("c_btn_next.png");
    EXPECT_TRUE(finish->visible());
    auto* cushion = dynamic_cast<eng::Sprite*>(s.find("sdt_airabag_1.png"));
    ASSERT_NE(cushion, nullptr);
    EXPECT_TRUE(cushion->visible());
    double before = s.time();
    s.tap(home(3));
    s.wait(0.5);
    EXPECT_EQ(cushion->pictureName(), "sdt_airabag_3.png");
    EXPECT_EQ(countSince(s, before, "sound m_sparking.mp3"), 1);
    EXPECT_TRUE(finish->visible());
}

TEST(DisturbTeacherEnding, FinishPlaysTheClosingSceneOnceAndEndsInThePanel) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playAllTasks(s);
    double press = s.time();
    s.tap(kFinish);
    s.frames(2);
    s.tap(kFinish);  // hidden already
    s.tap(home(2));  // a cushion during the ending changes nothing
    s.wait(kFinishToPanelAtRest + 0.5);

    struct Beat {
        const char* event;
        double after;  // seconds after the press
    };
    for (Beat b :
         {Beat{"sound m_morning.mp3", 7.5}, Beat{"sound m_tha.mp3", 9.6}, Beat{"sound m_explosion.mp3", 11.6},
          Beat{"sound m_scream.mp3", 13.6}, Beat{"sound m_scene_done.mp3", 20.4}}) {
        EXPECT_EQ(countSince(s, press, b.event), 1) << b.event;
        EXPECT_NEAR(firstSince(s, press, b.event) - press, b.after, 0.1) << b.event;
    }
    EXPECT_EQ(countSince(s, press, "host showSlot1"), 1);
    // After the bang: the broken chair, the teacher on the floor, no bomb, no face parts.
    EXPECT_NE(s.find("sdt_chair_broken.png"), nullptr);
    EXPECT_NE(s.find("sdt_chr.png"), nullptr);
    EXPECT_FALSE(s.find("sdt_chr_lips.png")->visible());
    for (eng::Node* bomb : s.findAll("sdt_bomb.png")) EXPECT_FALSE(bomb->visible() && bomb->opacity() > 0);

    eng::Node* panel = level(s)->completionPanel();
    EXPECT_TRUE(panel->visible());
    EXPECT_TRUE(near(panel->position(), {320, 548}));
    EXPECT_FLOAT_EQ(panel->scaleX(), 1.f);
}

TEST(DisturbTeacherEnding, TheTeacherWalksInBobbingAndStopsInTheMiddle) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playAllTasks(s);
    eng::Node* teacher = s.find("sdt_standing_chr.png");
    s.tap(kFinish);
    s.wait(4.5 + 1.0);
    // Halfway across and between two bobs.
    EXPECT_NEAR(teacher->position().x, 960 - 640 * 0.5, 8);
    EXPECT_GE(teacher->position().y, 548 - 0.01);
    EXPECT_LE(teacher->position().y, 558 + 0.01);
    s.wait(1.0);
    EXPECT_NEAR(teacher->position().x, 320, 0.5);
    s.wait(1.1);
    EXPECT_TRUE(near(teacher->position(), {320, 548}));
}

}  // namespace

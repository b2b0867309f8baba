// Level 4, the doctor: no icon wobbling when the bar has arrived, what a missed tool does, the tweezers'
// two splinters, the bandages in either order and the finish into the mini-game. Its playthrough, tool
// order, back key and fingers anywhere are in LevelConformanceTest.cpp.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_Doctor.h"
#include "tests/game/levels/LevelPlaces.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using namespace doctor;
using harness::countSince;
using harness::eventsStartingWith;
using levels::sprite;
using levels::wobbles;
using Doctor = Scene_Doctor;
using State = Doctor::ToolState;

// The tools by their pictures; the two bandages share icon 4, so each goes by its own picture.
constexpr const char* kGlasses = "sdoc_tool_1.png";
// The ice bag and the tweezers go by the picture that is dragged, not by their icons in the bar:
// toolState and toolDone take these names, while the wobble of a waiting icon is looked up under
// sdoc_tool_N.png.
constexpr const char* kIceBag = "sdoc_iceBag.png";
constexpr const char* kTweezers = "sdoc_tweewzer_open.png";
// Index 0 or 1 means the same bandage here, in kBandagePick and in kCut; the numbers in the
// picture names are one higher.
constexpr const char* kBandages[] = {"sdoc_bandage_1.png", "sdoc_bandage_2.png"};
constexpr const char* kStethoscope = "sdoc_tool_5.png";

qa::Options options(const harness::TempFolder& folder) {
    return harness::options(folder.path(), "Scene_Doctor");
}

// Null while another scene is on top, so a caller that may run across a scene change has to check
// it.
Doctor* level(qa::Session& s) {
    return harness::topLayer<Doctor>(s);
}

void drag(qa::Session& s, eng::Vec2 from, eng::Vec2 to) {
    s.drag(from, to, 20, 0.5);
}

// One frame runs before the first look, so that the input just sent can take effect and an idle
// state from before it is not taken for the end of the task. With no doctor on top the condition
// stays false and the wait runs out at the limit instead of reading a null level.
bool idle(qa::Session& s, double limit = 8) {
    s.frames(1);
    return harness::waitUntil(
        s, [&s] { return level(s) && !level(s)->busy(); }, limit);
}

// The tasks in their order; `upTo` of them are played (the bandages count as two).
void playTasks(qa::Session& s, int upTo, int firstBandage = 0) {
    // A failed ASSERT_TRUE in this helper leaves only the helper: later tasks are skipped, but the
    // calling test goes on with its own checks.
    s.until(kToolsReady);
    if (upTo >= 1) {
        s.tap(home(1));
        ASSERT_TRUE(idle(s));
    }
    if (upTo >= 2) {
        drag(s, home(2), kInjury);
        ASSERT_TRUE(idle(s));
    }
    if (upTo >= 3) {
        // One drag to the first splinter is enough, because from there the tweezers pull out both
        // by themselves.
        drag(s, home(3), kCut[0]);
        ASSERT_TRUE(idle(s));
    }
    // Bandage k is task 4 + k. With upTo 4 and firstBandage 1 only bandage 1 is put on; with 5 or
    // more, bandage 0 follows, since n becomes 1 - 1 = 0.
    for (int k = 0; k < 2 && upTo >= 4 + k; ++k) {
        int n = k == 0 ? firstBandage : 1 - firstBandage;
        drag(s, kBandagePick[n], kCut[n]);
        ASSERT_TRUE(idle(s));
    }
    if (upTo >= 6) {
        drag(s, home(5), kHeart);
        ASSERT_TRUE(idle(s));
    }
}

// ---- the story -------------------------------------------------------------------------------

TEST(DoctorStory, NoIconWobblesWhenTheBarHasArrivedAndATapStartsTheGlasses) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.until(kToolsReady);
    ASSERT_TRUE(level(s)->storyOver());
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(wobbles(s, s.find("sdoc_tool_" + std::to_string(n) + ".png"))) << n;
    eng::Node* glasses = s.find("sdoc_glasses.png");
    // Taken before the tap, so that its click falls inside the counted span.
    double tap = s.time();
    s.tap(home(1));
    EXPECT_EQ(countSince(s, tap, "sound m_click.mp3"), 1);
    s.wait(1.1);
    // They fly onto her face growing, the broken pair is mended, and 0.5 s later the ice bag is next.
    EXPECT_FALSE(glasses->visible());
    EXPECT_EQ(sprite(s, "sdoc_glasses_broken.png"), nullptr);
    EXPECT_EQ(countSince(s, tap, "sound m_sparking.mp3"), 1);
    // The level stays busy until the ice bag has been unlocked, so its icon can be checked only
    // after this wait.
    ASSERT_TRUE(idle(s));
    EXPECT_TRUE(level(s)->toolDone(kGlasses));
    EXPECT_TRUE(wobbles(s, s.find("sdoc_tool_2.png")));
}

// ---- misses -------------------------------------------------------------------------------------

TEST(DoctorMisses, AMissedIceBagRestsSmallOnItsIconAndWobblesThenWorksAgain) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playTasks(s, 1);
    drag(s, home(2), kNowhere);
    s.wait(0.4);
    eng::Node* bag = s.find("sdoc_iceBag.png");
    EXPECT_FALSE(level(s)->busy());
    EXPECT_TRUE(bag->visible());
    EXPECT_FLOAT_EQ(bag->scaleX(), 0.7f);
    // The bag is already moving on its icon, so its place is compared within a tolerance, wider in
    // y than in x.
    EXPECT_NEAR(bag->position().x, home(2).x, 1);
    EXPECT_NEAR(bag->position().y, home(2).y, 6);
    EXPECT_TRUE(wobbles(s, bag));
    double again = s.time();
    drag(s, home(2), kInjury);
    EXPECT_EQ(countSince(s, again, "sound m_cry.mp3"), 1);
    ASSERT_TRUE(idle(s));
    EXPECT_TRUE(level(s)->toolDone(kIceBag));
    EXPECT_FALSE(bag->visible());
}

// Unlike the ice bag, a missed bandage is hidden again and the shared icon 4 does the wobbling. It
// was picked up at kBandagePick[0] but returns to home(4), and being still it can be compared
// exactly.
TEST(DoctorMisses, AMissedBandageGoesBackIntoItsIconWhichWobbles) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playTasks(s, 3);
    drag(s, kBandagePick[0], kNowhere);
    s.wait(0.4);
    eng::Node* bandage = s.find("sdoc_bandage_1.png");
    EXPECT_FALSE(level(s)->busy());
    EXPECT_FALSE(bandage->visible());
    EXPECT_EQ(bandage->position(), home(4));
    EXPECT_TRUE(wobbles(s, s.find("sdoc_tool_4.png")));
}

TEST(DoctorMisses, TweezersLetGoStayWhereTheyAreAndTheNextTouchCarriesThemOn) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playTasks(s, 2);
    drag(s, home(3), kNowhere);
    s.wait(0.5);
    eng::Node* tweezers = s.find("sdoc_tweewzer_open.png");
    EXPECT_TRUE(tweezers->visible());
    // The tweezers are held 20 points above the finger, and they keep that offset after it lifts.
    EXPECT_EQ(tweezers->position(), (kNowhere + eng::Vec2{0, 20}));
    // A tool in hand keeps the level busy, so idle() would time out here; that is why a fixed wait
    // comes before these checks.
    EXPECT_TRUE(level(s)->busy());
    // Still in hand: the next touch, wherever it starts, moves them on, and picks nothing else.
    double next = s.time();
    drag(s, {500, 900}, kCut[0]);
    s.wait(0.4);
    EXPECT_EQ(countSince(s, next, "sound m_click.mp3"), 0);
    EXPECT_EQ(countSince(s, next, "sound m_cry.mp3"), 1);
    ASSERT_TRUE(idle(s));
    EXPECT_TRUE(level(s)->toolDone(kTweezers));
}

// ---- the splinters and the bandages -------------------------------------------------------------

TEST(DoctorTweezers, StartOnlyOnTheFirstSplinterAndThenPullOutBoth) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playTasks(s, 2);
    eng::Node* first = s.find("sdoc_glass_1.png");
    eng::Node* second = s.find("sdoc_glass_2.png");
    double start = s.time();
    s.down(home(3));
    s.frames(1);
    for (int k = 1; k <= 20; ++k) {
        // Step k covers k/20 of the way: k = 10 is halfway and k = 20 lands exactly on the
        // splinter.
        s.move(home(3) + (kCut[1] - home(3)) * (static_cast<float>(k) / 20));
        s.frames(1);
    }
    // Resting on the second splinter gives the tweezers time to react, so the silence and the
    // unmoved splinter show that this spot does not start them.
    s.wait(0.5);
    EXPECT_EQ(countSince(s, start, "sound m_cry.mp3"), 0);
    EXPECT_EQ(second->position(), kCut[1]);
    for (int k = 1; k <= 20; ++k) {
        s.move(kCut[1] + (kCut[0] - kCut[1]) * (static_cast<float>(k) / 20));
        s.frames(1);
    }
    s.up(kCut[0]);
    ASSERT_TRUE(idle(s));
    s.wait(0.7);  // the second splinter is still falling
    EXPECT_EQ(countSince(s, start, "sound m_cry.mp3"), 3);
    // y grows upwards, so a splinter that has dropped out ends more than 700 points below its cut.
    EXPECT_LT(first->position().y, kCut[0].y - 700);
    EXPECT_LT(second->position().y, kCut[1].y - 700);
    EXPECT_FALSE(s.find("sdoc_tweewzer_open.png")->visible());
}

// The parameter is the index of the bandage put on first; the other one is 1 minus it.
class DoctorBandages : public ::testing::TestWithParam<int> {};

TEST_P(DoctorBandages, GoOnInEitherOrderAndOnlyTheSecondMakesHerHappy) {
    int first = GetParam();
    harness::TempFolder folder;
    qa::Session s(options(folder));
    // Four tasks stop after a single bandage, the state in which the stethoscope must still be
    // locked.
    playTasks(s, 4, first);
    eng::Node* icon5 = s.find("sdoc_tool_5.png");
    EXPECT_EQ(s.count("sound m_happy.mp3"), 0);
    EXPECT_EQ(level(s)->toolState(kStethoscope), State::Locked);
    EXPECT_FALSE(wobbles(s, icon5));
    EXPECT_FALSE(s.find("sdoc_cut_" + std::to_string(first + 1) + ".png")->visible());
    EXPECT_TRUE(level(s)->toolDone(kBandages[first]));
    EXPECT_FALSE(level(s)->toolDone(kBandages[1 - first]));
    double second = s.time();
    drag(s, kBandagePick[1 - first], kCut[1 - first]);
    ASSERT_TRUE(idle(s));
    EXPECT_EQ(countSince(s, second, "sound m_happy.mp3"), 1);
    EXPECT_EQ(level(s)->toolState(kStethoscope), State::Ready);
    EXPECT_TRUE(level(s)->toolDone(kBandages[1 - first]));
    EXPECT_TRUE(wobbles(s, icon5));
    for (int n = 1; n <= 2; ++n) {
        EXPECT_FALSE(s.find("sdoc_cut_" + std::to_string(n) + ".png")->visible()) << n;
        // The bandages stay on the cuts they cover, whichever came first.
        EXPECT_EQ(s.find("sdoc_bandage_" + std::to_string(n) + ".png")->position(), kCut[n - 1]) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, DoctorBandages, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "BlueFirst" : "PinkFirst"; });

// ---- finish -------------------------------------------------------------------------------------

TEST(DoctorFinish, TheStethoscopeShrinksAwayAndTheFinishFadesIntoTheMiniGame) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playTasks(s, 6);
    // The icon is scaled down to nothing rather than hidden, so its scale is checked and not its
    // visibility.
    EXPECT_FLOAT_EQ(s.find("sdoc_tool_5.png")->scaleX(), 0.f);
    eng::Node* finish = s.find("c_btn_next.png");
    ASSERT_TRUE(harness::pressable(finish));
    double press = s.time();
    s.tap(kFinish);
    EXPECT_FALSE(finish->visible());
    ASSERT_TRUE(harness::waitForScene(s, "Scene_Experiment_5_MiniGame", 6));
    // The last scene event is the mini-game's start, 5.3 s after the press; the 6 s limit above
    // leaves only 0.7 s to spare, so a longer finish needs both numbers changed.
    EXPECT_NEAR(eventsStartingWith(s, "scene ").back().time - press, 5.3, 0.02);
    EXPECT_EQ(countSince(s, press, "sound m_popUp.mp3"), 5);
    // The level ends without the completion sound that the dinner plays with its panel.
    EXPECT_EQ(s.count("sound m_scene_done.mp3"), 0);
    // Lets the fade end before the stack is counted. A depth of 1 shows that the mini-game
    // replaced the doctor instead of being pushed on top of it.
    s.wait(1.2);
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
}

}  // namespace

// Level 4, the doctor: its playthrough into the mini-game, each tool's turn, what a missed tool does,
// the tweezers' two splinters, the bandages in either order, the finish and the back key.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_Doctor.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using harness::countSince;
using harness::eventsStartingWith;
using Doctor = Scene_Doctor;
using State = Doctor::ToolState;

constexpr eng::Vec2 kHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}};
eng::Vec2 home(int n) {
    return kHome[n - 1];
}
constexpr eng::Vec2 kInjury{440, 803};
constexpr eng::Vec2 kCut[] = {{210, 268}, {540, 298}};
constexpr eng::Vec2 kHeart{380, 640};
constexpr eng::Vec2 kFinish{100, 118};
constexpr eng::Vec2 kNowhere{420, 480};  // on her lap: no tool, no target
// Both bandages wait on home 4; the upright pink one reaches above the blue one lying across.
constexpr eng::Vec2 kBandagePick[] = {{80, 468}, {80, 514}};
// The bar has landed and its last icon bounced 11.4 s after creation (card 1.6 s + 5 s hold + 0.4 s,
// chain 2 s, bar and icons 2.4 s), plus a frame.
constexpr double kToolsReady = 11.45;
// The tools by their pictures, in bar order: the two bandages share icon 4.
constexpr const char* kGlasses = "sdoc_tool_1.png";
constexpr const char* kIceBag = "sdoc_iceBag.png";
constexpr const char* kTweezers = "sdoc_tweewzer_open.png";
constexpr const char* kBandages[] = {"sdoc_bandage_1.png", "sdoc_bandage_2.png"};
constexpr const char* kStethoscope = "sdoc_tool_5.png";

qa::Options options(const harness::TempFolder& folder) {
    return harness::options(folder.path(), "Scene_Doctor");
}

Doctor* doctor(qa::Session& s) {
    return harness::topLayer<Doctor>(s);
}

eng::Sprite* sprite(qa::Session& s, const std::string& picture) {
    return dynamic_cast<eng::Sprite*>(s.find(picture));
}

void drag(qa::Session& s, eng::Vec2 from, eng::Vec2 to) {
    s.drag(from, to, 20, 0.5);
}

bool idle(qa::Session& s, double limit = 8) {
    s.frames(1);
    return harness::waitUntil(
        s, [&s] { return doctor(s) && !doctor(s)->busy(); }, limit);
}

// Whether the node rocks over the next quarter second.
bool wobbles(qa::Session& s, eng::Node* node) {
    float before = node->rotation();
    s.wait(0.25);
    return std::abs(node->rotation() - before) > 0.5f;
}

// The tasks in their order; `upTo` of them are played (the bandages count as two).
void playTasks(qa::Session& s, int upTo, int firstBandage = 0) {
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
        drag(s, home(3), kCut[0]);
        ASSERT_TRUE(idle(s));
    }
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

std::vector<std::string> scenes(const qa::Session& s) {
    std::vector<std::string> out;
    for (auto& e : eventsStartingWith(s, "scene ")) out.push_back(e.text.substr(6));
    return out;
}

// ---- the whole level ----------------------------------------------------------------------------

TEST(DoctorPlaythrough, TheScriptTreatsHerAndFadesIntoTheMiniGame) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    ASSERT_NO_FATAL_FAILURE(harness::playScenario(s, "doctor_playthrough.qa"));
    EXPECT_EQ(scenes(s), (std::vector<std::string>{"Scene_Doctor", "Scene_Experiment_5_MiniGame"}));
    EXPECT_EQ(s.runningSceneName(), "Scene_Experiment_5_MiniGame");
    // The narration, the bar and its five icons landing, "Ouch!" for the ice bag, three pinches and
    // the stethoscope, one "thank you" after both bandages, the five icons leaving.
    EXPECT_EQ(s.count("sound m_sgc_story_1.mp3"), 1);
    EXPECT_EQ(s.count("sound m_btn.mp3"), 6);
    EXPECT_EQ(s.count("sound m_cry.mp3"), 5);
    EXPECT_EQ(s.count("sound m_happy.mp3"), 1);
    EXPECT_EQ(s.count("sound m_popUp.mp3"), 5);
    // No completion panel: the level leads straight into the mini-game.
    EXPECT_EQ(s.count("sound m_scene_done.mp3"), 0);
    EXPECT_EQ(s.count("host cacheSlot1"), 1);
    EXPECT_EQ(s.count("host showSlot1"), 1);
    EXPECT_NEAR(s.timeOf("host showSlot1"), 8.0, 0.02);
}

TEST(DoctorStory, NoIconWobblesWhenTheBarHasArrivedAndATapStartsTheGlasses) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.until(kToolsReady);
    ASSERT_TRUE(doctor(s)->storyOver());
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(wobbles(s, s.find("sdoc_tool_" + std::to_string(n) + ".png"))) << n;
    eng::Node* glasses = s.find("sdoc_glasses.png");
    double tap = s.time();
    s.tap(home(1));
    EXPECT_EQ(countSince(s, tap, "sound m_click.mp3"), 1);
    s.wait(1.1);
    // They fly onto her face growing, the broken pair is mended, and 0.5 s later the ice bag is next.
    EXPECT_FALSE(glasses->visible());
    EXPECT_EQ(sprite(s, "sdoc_glasses_broken.png"), nullptr);
    EXPECT_EQ(countSince(s, tap, "sound m_sparking.mp3"), 1);
    ASSERT_TRUE(idle(s));
    EXPECT_TRUE(doctor(s)->toolDone(kGlasses));
    EXPECT_TRUE(wobbles(s, s.find("sdoc_tool_2.png")));
}

// ---- each tool in its turn ----------------------------------------------------------------------

struct TooEarly {
    const char* name;
    double at;           // when the attempt starts (0: as soon as the tasks before are done)
    int tasksDone;       // tasks played before (see playTasks)
    eng::Vec2 from, to;  // a tap when equal
};
void PrintTo(const TooEarly& c, std::ostream* os) {
    *os << c.name;
}

class DoctorOrder : public ::testing::TestWithParam<TooEarly> {};

TEST_P(DoctorOrder, AToolBeforeItsTurnDoesNothing) {
    const TooEarly& c = GetParam();
    harness::TempFolder folder;
    qa::Session s(options(folder));
    if (c.at > 0)
        s.until(c.at);
    else
        playTasks(s, c.tasksDone);
    double before = s.time();
    levels::tapOrDrag(s, c.from, c.to);
    s.wait(0.5);
    EXPECT_EQ(countSince(s, before, "sound m_click.mp3"), 0);
    EXPECT_EQ(countSince(s, before, "sound m_cry.mp3"), 0);
    EXPECT_FALSE(doctor(s)->busy());
}

INSTANTIATE_TEST_SUITE_P(Cases, DoctorOrder,
                         ::testing::Values(TooEarly{"GlassesWhileTheBarArrives", 10.5, 0, home(1), home(1)},
                                           TooEarly{"IceBagBeforeTheGlasses", 0, 0, home(2), kInjury},
                                           TooEarly{"TweezersBeforeTheIceBag", 0, 1, home(3), kCut[0]},
                                           TooEarly{"BandageBeforeTheTweezers", 0, 2, kBandagePick[0],
                                                    kCut[0]},
                                           TooEarly{"StethoscopeBeforeTheBandages", 0, 3, home(5), kHeart},
                                           TooEarly{"StethoscopeAfterOneBandage", 0, 4, home(5), kHeart},
                                           TooEarly{"GlassesAgain", 0, 1, home(1), home(1)}),
                         harness::ByName());

// ---- misses -------------------------------------------------------------------------------------

TEST(DoctorMisses, AMissedIceBagRestsSmallOnItsIconAndWobblesThenWorksAgain) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playTasks(s, 1);
    drag(s, home(2), kNowhere);
    s.wait(0.4);
    eng::Node* bag = s.find("sdoc_iceBag.png");
    EXPECT_FALSE(doctor(s)->busy());
    EXPECT_TRUE(bag->visible());
    EXPECT_FLOAT_EQ(bag->scaleX(), 0.7f);
    EXPECT_NEAR(bag->position().x, home(2).x, 1);
    EXPECT_NEAR(bag->position().y, home(2).y, 6);
    EXPECT_TRUE(wobbles(s, bag));
    double again = s.time();
    drag(s, home(2), kInjury);
    EXPECT_EQ(countSince(s, again, "sound m_cry.mp3"), 1);
    ASSERT_TRUE(idle(s));
    EXPECT_TRUE(doctor(s)->toolDone(kIceBag));
    EXPECT_FALSE(bag->visible());
}

TEST(DoctorMisses, AMissedBandageGoesBackIntoItsIconWhichWobbles) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playTasks(s, 3);
    drag(s, kBandagePick[0], kNowhere);
    s.wait(0.4);
    eng::Node* bandage = s.find("sdoc_bandage_1.png");
    EXPECT_FALSE(doctor(s)->busy());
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
    EXPECT_EQ(tweezers->position(), (kNowhere + eng::Vec2{0, 20}));
    EXPECT_TRUE(doctor(s)->busy());
    // Still in hand: the next touch, wherever it starts, moves them on, and picks nothing else.
    double next = s.time();
    drag(s, {500, 900}, kCut[0]);
    s.wait(0.4);
    EXPECT_EQ(countSince(s, next, "sound m_click.mp3"), 0);
    EXPECT_EQ(countSince(s, next, "sound m_cry.mp3"), 1);
    ASSERT_TRUE(idle(s));
    EXPECT_TRUE(doctor(s)->toolDone(kTweezers));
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
        s.move(home(3) + (kCut[1] - home(3)) * (static_cast<float>(k) / 20));
        s.frames(1);
    }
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
    EXPECT_LT(first->position().y, kCut[0].y - 700);
    EXPECT_LT(second->position().y, kCut[1].y - 700);
    EXPECT_FALSE(s.find("sdoc_tweewzer_open.png")->visible());
}

class DoctorBandages : public ::testing::TestWithParam<int> {};

TEST_P(DoctorBandages, GoOnInEitherOrderAndOnlyTheSecondMakesHerHappy) {
    int first = GetParam();
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playTasks(s, 4, first);
    eng::Node* icon5 = s.find("sdoc_tool_5.png");
    EXPECT_EQ(s.count("sound m_happy.mp3"), 0);
    EXPECT_EQ(doctor(s)->toolState(kStethoscope), State::Locked);
    EXPECT_FALSE(wobbles(s, icon5));
    EXPECT_FALSE(s.find("sdoc_cut_" + std::to_string(first + 1) + ".png")->visible());
    double second = s.time();
    drag(s, kBandagePick[1 - first], kCut[1 - first]);
    ASSERT_TRUE(idle(s));
    EXPECT_EQ(countSince(s, second, "sound m_happy.mp3"), 1);
    EXPECT_EQ(doctor(s)->toolState(kStethoscope), State::Ready);
    EXPECT_TRUE(wobbles(s, icon5));
    for (int n = 1; n <= 2; ++n) {
        EXPECT_FALSE(s.find("sdoc_cut_" + std::to_string(n) + ".png")->visible()) << n;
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
    EXPECT_FLOAT_EQ(s.find("sdoc_tool_5.png")->scaleX(), 0.f);
    eng::Node* finish = s.find("c_btn_next.png");
    ASSERT_TRUE(harness::pressable(finish));
    double press = s.time();
    s.tap(kFinish);
    EXPECT_FALSE(finish->visible());
    ASSERT_TRUE(harness::waitForScene(s, "Scene_Experiment_5_MiniGame", 6));
    EXPECT_NEAR(eventsStartingWith(s, "scene ").back().time - press, 5.3, 0.02);
    EXPECT_EQ(countSince(s, press, "sound m_popUp.mp3"), 5);
    EXPECT_EQ(s.count("sound m_scene_done.mp3"), 0);
    s.wait(1.2);
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
}

// ---- touches of every kind -----------------------------------------------------------------------

// Whatever the tool still to be used: where its pick starts and where it goes (a tap when equal).
struct Use {
    const char* tool;
    eng::Vec2 from, to;
};
const Use kUses[] = {{kGlasses, home(1), home(1)},
                     {kIceBag, home(2), kInjury},
                     {kTweezers, home(3), kCut[0]},
                     {kBandages[0], kBandagePick[0], kCut[0]},
                     {kBandages[1], kBandagePick[1], kCut[1]},
                     {kStethoscope, home(5), kHeart}};

// Random touches anywhere, of every length, from the story to well into the tasks: nothing crashes,
// nothing stays stuck, and the tools still left can be used, in their order, to the end.
TEST(DoctorTouches, AnywhereAtAnyMomentNeverStickIt) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    std::uint32_t lcg = 4242;
    auto next = [&lcg](int n) {
        lcg = lcg * 1664525u + 1013904223u;
        return static_cast<int>((lcg >> 8) % static_cast<std::uint32_t>(n));
    };
    while (s.time() < 30 && s.runningSceneName() == "Scene_Doctor") {
        eng::Vec2 from{static_cast<float>(next(640)), static_cast<float>(next(1096))};
        if (next(2) == 0) from = kUses[next(6)].from;
        eng::Vec2 to{static_cast<float>(next(640)), static_cast<float>(next(1096))};
        if (next(3) == 0) to = kUses[next(6)].to;
        s.drag(from, to, 1 + next(20), next(8) * 0.1);
        if (next(3) == 0) s.wait(next(20) * 0.1);
    }
    for (int n = 1; n <= 6 && s.runningSceneName() == "Scene_Doctor"; ++n) {
        ASSERT_TRUE(idle(s, 12)) << n;
        if (doctor(s)->toolDone(kUses[n - 1].tool)) continue;
        if (kUses[n - 1].from == kUses[n - 1].to)
            s.tap(kUses[n - 1].from);
        else
            drag(s, kUses[n - 1].from, kUses[n - 1].to);
        ASSERT_TRUE(idle(s, 12)) << n;
        EXPECT_TRUE(doctor(s)->toolDone(kUses[n - 1].tool)) << kUses[n - 1].tool;
    }
    if (s.runningSceneName() == "Scene_Doctor") s.tap(kFinish);
    EXPECT_TRUE(harness::waitForScene(s, "Scene_Experiment_5_MiniGame", 7));
}

// ---- the back key -------------------------------------------------------------------------------

TEST(DoctorBackKey, PressedTwiceQuicklyLeavesOnce) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playTasks(s, 2);
    double pressed = harness::pressBack(s, 0.3);
    harness::expectLedHomeOnceSince(s, pressed);
    EXPECT_EQ(countSince(s, pressed, "sound m_click.mp3"), 1);
    EXPECT_EQ(countSince(s, pressed, "host showSlot1"), 1);
}

// Whatever the level is doing, the back key leads home once, and nothing the level had under way
// (its finish above all) may open the mini-game afterwards.
class DoctorBackAtAnyMoment : public harness::BackAtAnyMoment {};

TEST_P(DoctorBackAtAnyMoment, LeadsHomeOnceAndTheMiniGameNeverComes) {
    qa::Session& s = playUntilTheMoment(options(folder), "doctor_playthrough.qa");
    double from = s.time();
    harness::expectBackLeadsHomeOnce(s);
    // The finish would open the mini-game up to 5.3 s after its press.
    s.wait(5);
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
    EXPECT_EQ(countSince(s, from, "scene Scene_Experiment_5_MiniGame"), 0);
}

// The story, the bar arriving, the glasses flying, the ice bag on the bump, the tweezers at work, a
// bandage in the hand, the stethoscope shrinking, the finish: the bar leaving, the rain, just before
// the fade.
INSTANTIATE_TEST_SUITE_P(Moments, DoctorBackAtAnyMoment,
                         ::testing::Values(3.0, 10.0, 12.2, 16.0, 21.5, 25.2, 28.5, 32.5, 34.5, 35.6, 36.1));

}  // namespace

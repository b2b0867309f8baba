// The home scene: intro, prank, the bonus test behind play, the calendar day count, the exit popup,
// the sound switch and the one music loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/Scene.h"
#include "engine/services/Audio.h"
#include "game/app/MusicState.h"
#include "game/app/SceneFlow.h"
#include "game/scenes/menu/Scene_Home.h"
#include "tests/game/support/GameHarness.h"

namespace {

using harness::countSince;
using harness::eventsStartingWith;
using harness::pressable;

// Tap points at the resting places of the buttons. They are fixed numbers, so they have to follow
// any change of the layout.
constexpr eng::Vec2 kPlay{250, 548};
constexpr eng::Vec2 kMoreGames{550, 98};
constexpr eng::Vec2 kRate{550, 368};
constexpr eng::Vec2 kSoundSwitch{550, 228};
constexpr eng::Vec2 kYes{215, 308};
constexpr eng::Vec2 kNo{425, 308};
constexpr eng::Vec2 kFirstGameIcon{210, 678};
// The default date of open() written as year, month and day in one int: 2024 * 10000 + 3 * 100 +
// 1. LASTDAY is saved in the same form, so later dates compare as larger.
constexpr int kToday = 20240301;

class Home : public ::testing::Test {
protected:
    // Without any pairs this is a fresh install, where a bonus is due and play opens the bonus
    // card. Tests that need play to lead to the map therefore set ARRVAL to 7.
    void open(std::vector<std::pair<std::string, int>> sets = {}, eng::Date date = {2024, 3, 1}) {
        auto o = harness::options(folder.path(), "Scene_Home", date);
        o.sets = std::move(sets);
        session = std::make_unique<qa::Session>(o);
    }
    qa::Session& s() { return *session; }
    // The Scene_Home object is looked up as the first child of the director's top scene. The
    // result is null when there is no scene, when it has no children or when another type comes
    // first, so tests assert it before use.
    Scene_Home* home() {
        eng::Scene* scene = s().engine().director().top();
        if (!scene || scene->children().empty()) return nullptr;
        return dynamic_cast<Scene_Home*>(scene->children().front().get());
    }
    // -1 marks a key that was never saved, which 0 could not.
    int saved(const char* key) { return s().engine().settings().getInt(key, -1); }

    harness::TempFolder folder;
    std::unique_ptr<qa::Session> session;
};

TEST_F(Home, PlayButtonGrowsInAfterThePrankAndCannotBePressedBefore) {
    open({{"LASTDAY", kToday}, {"ARRVAL", 7}});
    ASSERT_TRUE(s().find("sh_btn_play.png"));
    // The checks at 0.9 s and 1.05 s enclose the splash: it must not be heard early, and must have
    // been heard once by the second check.
    s().until(0.9);
    EXPECT_EQ(s().count("sound m_splash.mp3"), 0);
    s().until(1.05);
    EXPECT_EQ(s().count("sound m_splash.mp3"), 1);
    ASSERT_TRUE(s().find("sh_bucket_2.png")) << "the bucket tipped over";
    ASSERT_TRUE(s().find("sh_lips_1.png"));
    s().until(2.05);
    EXPECT_EQ(s().count("sound m_name.mp3"), 1) << "the title spun in";
    s().until(2.95);
    EXPECT_FALSE(pressable(s().find("sh_btn_play.png")));
    // Tapped while the button is still growing in: there must be no click and no scene change, not
    // even 0.2 s later.
    s().tap(kPlay);
    s().wait(0.2);
    EXPECT_EQ(s().runningSceneName(), "Scene_Home");
    EXPECT_EQ(s().count("sound m_click.mp3"), 0);

    s().until(4.0);
    // The intro is over by 4.0 s, so the button has its full size and the puddle is fully opaque.
    // Other tests wait at least this long before they tap play.
    EXPECT_NEAR(s().find("sh_btn_play.png")->scaleX(), 1, 1e-4);
    EXPECT_EQ(s().find("sh_floor_water.png")->opacity(), 255);
    s().tap(kPlay);
    EXPECT_EQ(s().runningSceneName(), "Scene_Selection");
    EXPECT_EQ(s().count("sound m_click.mp3"), 1);
}

// --- which screen play opens ---------------------------------------------------------------------------

struct BonusCase {
    // arrval counts the collections made and dbcount the days counted since the last one, as a
    // collection raises the first and resets the second.
    int arrval, dbcount;
    bool due;
};
// Cases print by what they are, not as raw bytes.
void PrintTo(const BonusCase& c, std::ostream* os) {
    *os << "ARRVAL " << c.arrval << " DBCOUNT " << c.dbcount;
}

class HomeBonusDue : public Home, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(HomeBonusDue, PlayOpensTheDailyBonusOnlyWhenTheCountReachesTheThreshold) {
    const BonusCase c = GetParam();
    // Today is already counted, so creation leaves the saved counters as they are.
    open({{"LASTDAY", kToday}, {"ARRVAL", c.arrval}, {"DBCOUNT", c.dbcount}});
    // The rule is checked twice, directly and through the screen that play opens, so a wrong table
    // and a wrong use of it can be told apart.
    EXPECT_EQ(Scene_Home::bonusDue(c.arrval, c.dbcount), c.due);
    s().until(4.0);
    s().tap(kPlay);
    EXPECT_EQ(s().runningSceneName(), c.due ? "Scene_DailyBonus" : "Scene_Selection");
}

// The rows put the threshold at 0 for ARRVAL 0, 3 for 1, 4 for 2 and 8 for 6. A count above it
// stays due, as with 2 and 99. From 7 on, and for a negative ARRVAL, nothing is due.
INSTANTIATE_TEST_SUITE_P(Table, HomeBonusDue,
                         ::testing::Values(BonusCase{0, 0, true}, BonusCase{1, 3, true},
                                           BonusCase{1, 0, false}, BonusCase{1, 2, false},
                                           BonusCase{1, 4, true}, BonusCase{2, 4, true},
                                           BonusCase{2, 99, true}, BonusCase{2, 3, false},
                                           BonusCase{6, 8, true}, BonusCase{6, 7, false},
                                           BonusCase{7, 8, false}, BonusCase{7, 0, false},
                                           BonusCase{9, 0, false}, BonusCase{-1, 0, false}));

// --- calendar days ----------------------------------------------------------------------------------------

struct DayCase {
    const char* name;
    std::vector<std::pair<std::string, int>> sets;
    // DBCOUNT as it stands once home has been created; no button is pressed in these cases.
    int dbcountAfter;
    bool counted;  // LASTDAY is today afterwards
};
void PrintTo(const DayCase& c, std::ostream* os) {
    *os << c.name;
}

class HomeCountsDays : public Home, public ::testing::WithParamInterface<DayCase> {};

TEST_P(HomeCountsDays, EachNewDayRaisesTheCountUpToTheNextThreshold) {
    const DayCase& c = GetParam();
    open(c.sets);
    // The default is 0 here, not -1, because a fresh install may have no DBCOUNT saved and that
    // counts as zero.
    EXPECT_EQ(s().engine().settings().getInt("DBCOUNT", 0), c.dbcountAfter);
    const auto set =
        std::find_if(c.sets.begin(), c.sets.end(), [](const auto& kv) { return kv.first == "LASTDAY"; });
    // Today is expected when the day was counted or no LASTDAY was given. Otherwise the given date
    // must survive: with the clock set back from 20240302, it stays 20240302.
    EXPECT_EQ(saved("LASTDAY"), c.counted || set == c.sets.end() ? kToday : set->second);
    // The value alone cannot show a needless write on the same day, since old and new are both
    // 20240301; the number of save events can.
    EXPECT_EQ(countSince(s(), 0, "save LASTDAY 20240301"), c.counted ? 1 : 0);
}

// The clock set back, day after day, alternating two dates: not one of those days counts again.
TEST_F(Home, AnEarlierDateThanTheLastCountedOneIsNoNewDay) {
    // The first two dates lie after today, so today is an earlier day to them; the third is today
    // itself. Each open() replaces the session and sets the counters anew, so no round builds on
    // the one before.
    for (int lastDay : {20240302, 20250101, 20240301}) {
        SCOPED_TRACE(lastDay);
        open({{"ARRVAL", 1}, {"DBCOUNT", 1}, {"LASTDAY", lastDay}});
        EXPECT_EQ(s().engine().settings().getInt("DBCOUNT", 0), 1);
        EXPECT_EQ(saved("LASTDAY"), lastDay);
    }
}

// A gap adds one day however long it is: from 1 January to 1 March DBCOUNT goes from 7 to 8. At
// the threshold the count stays put, 3 for ARRVAL 1, but LASTDAY still moves to today. 20240229 is
// the day before today, as 2024 is a leap year.
INSTANTIATE_TEST_SUITE_P(
    Table, HomeCountsDays,
    ::testing::Values(
        DayCase{"FreshInstallOffersTheFirstBonusAtOnce", {}, 0, true},
        DayCase{"NewDayCounts", {{"ARRVAL", 1}, {"LASTDAY", 20240229}}, 1, true},
        DayCase{"SameDayDoesNotCount", {{"ARRVAL", 1}, {"DBCOUNT", 1}, {"LASTDAY", kToday}}, 1, false},
        DayCase{
            "AClockSetBackDoesNotCount", {{"ARRVAL", 1}, {"DBCOUNT", 1}, {"LASTDAY", 20240302}}, 1, false},
        DayCase{"StopsAtTheThreshold", {{"ARRVAL", 1}, {"DBCOUNT", 3}, {"LASTDAY", 20240101}}, 3, true},
        DayCase{"ReachesTheLastThreshold", {{"ARRVAL", 6}, {"DBCOUNT", 7}, {"LASTDAY", 20240101}}, 8, true},
        DayCase{"NothingAfterTheLastBonus", {{"ARRVAL", 7}, {"DBCOUNT", 2}, {"LASTDAY", 20240101}}, 2, true}),
    harness::ByName());

TEST_F(Home, ADayCountedBeforeReadingMakesTheBonusDueTheSameVisit) {
    // Creating home raises DBCOUNT from 2 to 3, the threshold for ARRVAL 1. Had play tested the
    // count as it was saved before, it would open the map.
    open({{"ARRVAL", 1}, {"DBCOUNT", 2}, {"LASTDAY", 20240229}});
    s().until(4.0);
    s().tap(kPlay);
    EXPECT_EQ(s().runningSceneName(), "Scene_DailyBonus");
}

// --- exit popup ------------------------------------------------------------------------------------------

TEST_F(Home, BackTwiceWithinASecondOpensThePopupOnceAndALaterPressClosesIt) {
    open({{"LASTDAY", kToday}});
    s().until(4.5);
    s().backKey();
    ASSERT_TRUE(home());
    EXPECT_TRUE(home()->exitPopupOpen());
    EXPECT_TRUE(pressable(s().find("e_btn_yes.png")));
    EXPECT_TRUE(s().find("e_overlay.png")->visible());
    EXPECT_TRUE(s().find("e_overlay_black.png")->visible());
    // 200 of 255 dims the home without hiding it.
    EXPECT_EQ(s().find("e_overlay_black.png")->opacity(), 200);
    s().wait(0.5);
    // Only 0.5 s after the first press, so it is ignored: the popup stays open and no second click
    // is heard.
    s().backKey();
    EXPECT_TRUE(home()->exitPopupOpen());
    EXPECT_EQ(s().count("sound m_click.mp3"), 1);
    // Brings the time since the first press to 1.1 s. The ignored press must not restart the wait,
    // as it lies only 0.6 s back.
    s().wait(0.6);
    s().backKey();
    EXPECT_FALSE(home()->exitPopupOpen());
    EXPECT_FALSE(s().find("e_btn_yes.png")->visibleOnScreen());
    EXPECT_FALSE(s().find("e_overlay.png")->visible());
    EXPECT_EQ(s().count("sound m_click.mp3"), 2);
}

TEST_F(Home, NoClosesThePopupAndYesEndsTheGameWithCodeZero) {
    open({{"LASTDAY", kToday}});
    s().until(4.5);
    s().backKey();
    s().wait(0.1);
    s().tap(kNo);
    EXPECT_FALSE(home()->exitPopupOpen());
    EXPECT_FALSE(s().ended());
    // The back key is ignored within a second of its last use, so the popup can be opened again
    // only after this wait.
    s().wait(1.0);
    s().backKey();
    s().wait(0.1);
    s().tap(kYes);
    EXPECT_EQ(s().exitCode(), std::optional<int>(0));
    EXPECT_EQ(s().count("exit 0"), 1);
    // One click each for back, no, back and yes.
    EXPECT_EQ(s().count("sound m_click.mp3"), 4);
}

TEST_F(Home, GameIconsOfThePopupOnlyClick) {
    open({{"LASTDAY", kToday}});
    s().until(4.5);
    s().backKey();
    s().wait(0.1);
    auto linksBefore = eventsStartingWith(s(), "link ").size();
    // Taken after the popup opened, so the click of the back key is left out of the counts below.
    double t = s().time();
    s().tap(kFirstGameIcon);
    s().wait(0.5);
    EXPECT_EQ(countSince(s(), t, "sound m_click.mp3"), 1);
    EXPECT_EQ(countSince(s(), t, "host icon1"), 1);
    // The icon is reported to the host but opens no link, so the number of link events must not
    // change.
    EXPECT_EQ(eventsStartingWith(s(), "link ").size(), linksBefore);
    EXPECT_EQ(s().runningSceneName(), "Scene_Home");
    EXPECT_TRUE(home()->exitPopupOpen());
    EXPECT_FALSE(s().ended());
}

// Taps on the dimmed screen that miss the popup's own buttons must not reach the buttons behind it:
// between the game icons lies the play button, just right of "no" the rate button, below the popup
// the sound switch.
TEST_F(Home, ThePopupKeepsTheButtonsBehindItFromReacting) {
    open({{"LASTDAY", kToday}, {"ARRVAL", 7}});
    s().until(4.5);
    s().backKey();
    s().wait(0.1);
    ASSERT_TRUE(home()->exitPopupOpen());
    double t = s().time();
    // The first point lies 20 above the centre of play, the second 25 to the right of and 17 above
    // that of rate; both avoid the icons and the "no" button.
    for (eng::Vec2 at : {eng::Vec2{250, 568}, eng::Vec2{575, 385}, kSoundSwitch}) {
        s().tap(at);
        s().wait(0.1);
    }
    ASSERT_EQ(s().runningSceneName(), "Scene_Home");
    EXPECT_EQ(countSince(s(), t, "sound m_click.mp3"), 0);
    EXPECT_EQ(countSince(s(), t, "host rateUs"), 0);
    // 1 means the music is on; a tap that got through to the switch would have made it 0.
    EXPECT_EQ(getMusicState(), 1);
    EXPECT_TRUE(home()->exitPopupOpen());

    // Closed again, the same buttons work.
    s().tap(kNo);
    s().wait(0.1);
    // The same point as before now works, which proves that it does lie on the rate button and
    // that the popup had kept the tap away.
    s().tap({575, 385});
    EXPECT_EQ(countSince(s(), t, "host rateUs"), 1);
    s().tap(kPlay);
    EXPECT_EQ(s().runningSceneName(), "Scene_Selection");
}

TEST_F(Home, SideButtonsOpenTheStorePages) {
    open({{"LASTDAY", kToday}});
    s().until(4.5);
    s().tap(kMoreGames);
    s().tap(kRate);
    EXPECT_EQ(s().count("host moreGames"), 1);
    EXPECT_EQ(s().count("host rateUs"), 1);
    EXPECT_EQ(s().count("sound m_click.mp3"), 2);
    EXPECT_EQ(s().runningSceneName(), "Scene_Home");
}

TEST_F(Home, PrivacyButtonIsNeverShown) {
    open({{"LASTDAY", kToday}});
    s().until(4.5);
    eng::Node* privacy = s().find("pos_privacyPolicy.png");
    // Without this check a missing picture would pass for a hidden one.
    ASSERT_TRUE(privacy);
    EXPECT_FALSE(privacy->visibleOnScreen());
    s().tap({350, 198});
    EXPECT_EQ(s().count("host privacyPolicy"), 0);
}

// A finger held on a button when the back key opens the popup: lifting it must not press the button
// hidden under the popup (play would leave for the map, rate would open the store page).
class HeldUnderThePopup : public Home, public ::testing::WithParamInterface<eng::Vec2> {};

TEST_P(HeldUnderThePopup, LiftingTheFingerPressesNothing) {
    open({{"LASTDAY", kToday}, {"ARRVAL", 7}});
    s().until(5.0);
    const double t = s().time();
    // The finger goes down before the popup exists, so the touch starts on the button itself and
    // the popup cannot catch it at that moment; the press has to be dropped later.
    s().down(GetParam());
    s().wait(0.1);
    s().backKey();
    s().wait(0.1);
    s().up(GetParam());
    // Gives a late reaction, such as a scene change, time to show before the checks.
    s().wait(1.5);
    EXPECT_EQ(s().runningSceneName(), "Scene_Home");
    EXPECT_TRUE(home()->exitPopupOpen());
    EXPECT_EQ(countSince(s(), t, "host rateUs"), 0);
    EXPECT_EQ(countSince(s(), t, "sound m_click.mp3"), 1) << "only the back key's";
}

INSTANTIATE_TEST_SUITE_P(PlayAndRate, HeldUnderThePopup, ::testing::Values(kPlay, kRate));

// The sound switch swings between +45 and -45 degrees; its square picture turned so reaches over the
// top of the more-games button, which must still take a tap on what it draws there.
class TiltedSwitch : public Home, public ::testing::WithParamInterface<double> {};

TEST_P(TiltedSwitch, TheMoreGamesButtonKeepsItsTopEdge) {
    open({{"LASTDAY", kToday}, {"ARRVAL", 7}});
    // The parameter is the time of the tap. The switch keeps swinging, so each time meets it at
    // another point of its movement.
    s().until(GetParam());
    const double t = s().time();
    // 57 above the centre of more-games and 73 below that of the switch, which is where the turned
    // square can reach.
    s().tap({550, 155});
    EXPECT_EQ(countSince(s(), t, "host moreGames"), 1);
    // The host event alone would not show that the switch stayed out of it; the music state and
    // the mute flag do.
    EXPECT_EQ(getMusicState(), 1);
    EXPECT_FALSE(s().engine().audio().muted());
}

INSTANTIATE_TEST_SUITE_P(SwingEnds, TiltedSwitch, ::testing::Values(4.0, 5.0, 6.0));

// The side buttons come to rest beside the teacher, not on her arm or on the puddle at her feet: where
// a button draws, neither she nor the water does.
TEST_F(Home, TheSideButtonsRestBesideTheTeacherAndHerPuddle) {
    open({{"LASTDAY", kToday}, {"ARRVAL", 7}});
    s().until(4.5);
    std::vector<eng::Node*> her = {s().find("sh_chr.png"), s().find("sh_floor_water.png")};
    for (eng::Node* n : her) ASSERT_TRUE(n);
    for (const char* name : {"sh_more_games.png", "sh_btn_rate.png", "sh_btn_sound.png", "sh_btn_mute.png"}) {
        eng::Node* button = s().find(name);
        ASSERT_TRUE(button) << name;
        // Rotation and scale are reset so that each button is measured in its resting shape,
        // whatever moment of its animation the test happens to meet.
        button->setRotation(0);
        button->setScale(1.f);
        // The content box is carried into world coordinates because hitAt is asked about world
        // points for the button and for both other nodes.
        const eng::Rect box = eng::transformRect(button->nodeToWorld(), {{0, 0}, button->contentSize()});
        int overlaps = 0;
        // Walks the box in steps of 3 units. Only points that hit the button itself are tested
        // against the teacher and the puddle, so empty corners of its picture do not count.
        for (float y = box.origin.y; y < box.origin.y + box.size.height; y += 3)
            for (float x = box.origin.x; x < box.origin.x + box.size.width; x += 3)
                if (button->hitAt({x, y}))
                    for (eng::Node* n : her) overlaps += n->hitAt({x, y}) ? 1 : 0;
        EXPECT_EQ(overlaps, 0) << name;
    }
}

// --- sound switch and music
// ---------------------------------------------------------------------------------

TEST_F(Home, SoundSwitchSilencesEverythingAndBringsTheMusicBack) {
    open({{"LASTDAY", kToday}, {"ARRVAL", 7}});
    // The number at the end is the id of the loop; the stop expected after the switch is pressed
    // has to name the same one.
    ASSERT_EQ(s().count("loop m_bg.mp3 1"), 1);
    s().until(4.5);
    EXPECT_TRUE(pressable(s().find("sh_btn_sound.png")));
    EXPECT_FALSE(s().find("sh_btn_mute.png")->visible());
    s().tap(kSoundSwitch);
    EXPECT_EQ(getMusicState(), 0);
    EXPECT_EQ(s().count("stop 1"), 1);
    EXPECT_TRUE(s().engine().audio().muted());
    EXPECT_TRUE(s().find("sh_btn_mute.png")->visible());
    EXPECT_FALSE(s().find("sh_btn_sound.png")->visible());

    // Silent now: the rate button's click is not heard.
    s().wait(0.1);
    double t = s().time();
    s().tap(kRate);
    EXPECT_EQ(countSince(s(), t, "host rateUs"), 1);
    EXPECT_EQ(countSince(s(), t, "sound m_click.mp3"), 0);

    // A new home visit keeps the choice: no music, the mute button shown.
    s().wait(1.0);
    s().tap(kPlay);
    ASSERT_TRUE(harness::waitForScene(s(), "Scene_Selection", 1));
    // Waits for the 1 s fade to end before the back key is pressed.
    s().wait(1.1);
    s().backKey();
    ASSERT_TRUE(harness::waitForScene(s(), "Scene_Home", 1));
    // Still the one loop from the first visit: a home entered with the sound off must not start
    // another.
    EXPECT_TRUE(eventsStartingWith(s(), "loop ").size() == 1);
    s().wait(4.5);
    EXPECT_TRUE(s().find("sh_btn_mute.png")->visible());
    t = s().time();
    s().tap(kSoundSwitch);
    EXPECT_EQ(countSince(s(), t, "sound m_click.mp3"), 1) << "the sound comes back before its click";
    EXPECT_EQ(getMusicState(), 1);
    EXPECT_FALSE(s().engine().audio().muted());
    auto loops = eventsStartingWith(s(), "loop m_bg.mp3");
    // The first loop was stopped for good, so switching the sound on starts a second one, and that
    // must be the only one playing.
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(s().engine().audio().playingLoops(), 1u);
}

TEST_F(Home, ManyReturnsLeaveExactlyOneMusicLoop) {
    open({{"LASTDAY", kToday}, {"ARRVAL", 7}});
    for (int trip = 0; trip < 4; ++trip) {
        // Each visit replays the intro, so play can be pressed only after this wait.
        s().wait(4.1);
        s().tap(kPlay);
        ASSERT_TRUE(harness::waitForScene(s(), "Scene_Selection", 1));
        s().wait(1.1);
        s().backKey();
        ASSERT_TRUE(harness::waitForScene(s(), "Scene_Home", 1));
    }
    EXPECT_EQ(s().engine().audio().playingLoops(), 1u);
    // Every new loop is preceded by the stop of the one before it.
    int previous = 0, loops = 0;
    // Replays the event log with previous as the id of the loop now playing and 0 for none. This
    // also catches two loops that overlap only briefly, which the final count of playing loops
    // would miss.
    for (auto& e : harness::events(s())) {
        if (e.text.rfind("loop m_bg.mp3 ", 0) == 0) {
            // "loop m_bg.mp3 " is 14 characters long, so the id begins at position 14; after "stop
            // " it begins at 5.
            int id = std::stoi(e.text.substr(14));
            ++loops;
            EXPECT_EQ(previous, 0) << "loop " << id << " started while another one played";
            previous = id;
        } else if (e.text.rfind("stop ", 0) == 0) {
            // The stop must name the loop that is playing. One that comes while nothing plays
            // fails too, since previous is then 0.
            EXPECT_EQ(std::stoi(e.text.substr(5)), previous);
            previous = 0;
        }
    }
    // The first visit and four returns start one loop each.
    EXPECT_EQ(loops, 5);
    // The loop left without a stop at the end must be the one Scene_Home itself keeps track of, or
    // the next stop would miss it.
    EXPECT_EQ(previous, Scene_Home::musicLoopId(s().engine()));
}

TEST_F(Home, ReturningHomeFromAPushedSceneReleasesEverythingBelow) {
    open({{"LASTDAY", kToday}});
    s().until(4.1);
    // Pushing keeps home on the stack beneath the card, which gives the depth of 2 checked below.
    flow::push(s().engine(), flow::create(s().engine(), screens::kDailyBonus),
               eng::Transition::crossFade(1_s));
    s().wait(1.1);
    ASSERT_EQ(s().engine().director().stackDepth(), 2u);
    s().backKey();
    ASSERT_TRUE(harness::waitForScene(s(), "Scene_Home", 1));
    // Lets the fade home finish, so that the scenes left behind are no longer held by the
    // transition.
    s().wait(1.1);
    // Depth 1 shows that going home cleared the whole stack and not just the card on top; the old
    // home would otherwise remain under the new one.
    EXPECT_EQ(s().engine().director().stackDepth(), 1u);
    EXPECT_EQ(s().engine().audio().playingLoops(), 1u);
}

}  // namespace

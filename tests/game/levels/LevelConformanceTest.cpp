// What every level screen promises, checked on each of them from one table with a row per level: its
// playthrough script ends where the level ends, the completion panel's buttons lead where the game says,
// its targets are big enough for a finger, a tool tried before its turn does nothing, the back key leads
// home once at any moment, and a child's fingers all over it never keep it from being finished. The
// suites look at a level only as a LevelBase or a TaskLevel; what a row needs of its own class is a small
// function of the row. Everything else a level does is in its own file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Director.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/LevelBase.h"
#include "game/scenes/levels/Scene_CarCleanup.h"
#include "game/scenes/levels/Scene_Dinner.h"
#include "game/scenes/levels/Scene_Experiment_5_MiniGame.h"
#include "game/scenes/levels/Scene_RoomCleanUp.h"
#include "game/scenes/levels/TaskLevel.h"
#include "tests/game/levels/BouquetTestSupport.h"
#include "tests/game/levels/Level1TestSupport.h"
#include "tests/game/levels/LevelPlaces.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using harness::countSince;
using harness::eventsStartingWith;
using harness::TempFolder;
using State = TaskLevel::ToolState;

// ---- what a row says ------------------------------------------------------------------------------------

// A gesture a task of the level is played with (a tap, a drag, a stroke over something).
using Gesture = std::function<void(qa::Session&)>;

Gesture tapAt(eng::Vec2 p) {
    return [p](qa::Session& s) { s.tap(p); };
}
Gesture dragTo(eng::Vec2 from, eng::Vec2 to) {
    return [from, to](qa::Session& s) { s.drag(from, to, 20, 0.5); };
}

struct Count {
    const char* event;  // a trace event: "sound m_trash.mp3"
    int times;
};
struct FirstAt {
    const char* event;
    double at, within;  // seconds after the start
};
// A tool tried before its turn at a moment of the playthrough script with the level idle: a tap on
// `from`, then (if `to` differs) a drag from there to `to`.
struct TooEarly {
    const char* name;
    double at;
    eng::Vec2 from, to;
};
// A tool that waits small in its slot: its box is still a finger's size and lies wholly above
// `clearAbove` (clear of the icon below).
struct RestingSmall {
    const char* picture;
    float clearAbove;
};

struct LevelRow {
    const char* name;   // names its cases
    const char* scene;  // the screen, as the session starts it
    const char* script;
    std::uint64_t seed = 1;  // of the session: the one the script was written for

    // ---- the playthrough
    // Every screen the script opens, in order; the last is the one on top when it ends (the level
    // itself when it ends with its completion panel).
    std::vector<std::string> scenes;
    std::vector<Count> counts;
    std::vector<FirstAt> firstAt;
    std::vector<std::string> saves;   // every "save " event, in order
    bool bannerOnFirstTouch = false;  // "showSlotBT" once, on the first touch
    bool toolsUsedAgain = false;      // a tool that may be used again ends Ready, not Done
    // What the level's own class shows when the script has ended.
    void (*leftBehind)(qa::Session&, const TempFolder&) = nullptr;

    // ---- the completion panel (a level that ends with it)
    const char* playAgain = nullptr;  // the screen play again starts
    void (*afterPlayAgain)(qa::Session&) = nullptr;

    // ---- targets
    std::vector<const char*> targets;  // pictures a child takes or hits
    std::optional<RestingSmall> restingSmall;

    // ---- tools before their turn
    std::vector<TooEarly> tooEarly;
    std::vector<const char*> silentWhenTooEarly;  // sounds besides the click
    std::vector<const char*> stillWhenTooEarly;   // pictures whose visibility and opacity stay

    // ---- the back key
    std::vector<double> backMoments;   // moments of the script
    std::optional<double> secondBack;  // a second press that soon after, which starts nothing
    std::vector<Count> sinceBack;      // events from the press on
    // How long after going home to listen for what the level had under way: no other screen, and no
    // completion unless it had begun before the press.
    double quietAfterBack = 0;

    // ---- fingers anywhere
    std::vector<unsigned> seeds;
    std::vector<eng::Vec2> spots;  // where the fingers mostly land
    eng::Rect avoid;               // never there (the finish button)
    int touchSteps = 250;
    // The level's tasks in their order, each one gesture, the finish button last; without them the
    // back key is what must still work after the fingers.
    std::vector<Gesture> tasks;
    const char* finishOpens = nullptr;  // the screen the last task opens; otherwise the panel comes
    void (*afterFingers)(qa::Session&) = nullptr;
};

bool endsWithItsPanel(const LevelRow& l) {
    return l.scenes.back() == l.scene;
}

qa::Options options(const LevelRow& l, const TempFolder& folder) {
    qa::Options o = harness::options(folder.path(), l.scene);
    o.seed = l.seed;
    return o;
}

std::vector<std::string> scenesOpened(const qa::Session& s) {
    std::vector<std::string> out;
    for (auto& e : eventsStartingWith(s, "scene ")) out.push_back(e.text.substr(6));
    return out;
}

// ---- the table ------------------------------------------------------------------------------------------

const std::vector<LevelRow>& table() {
    static const std::vector<LevelRow> table = [] {
        std::vector<LevelRow> rows;

        // Level 1: the prank on the teacher, with a visit to the note board (it buys a note with a
        // video's coins).
        {
            using namespace level1;
            rows.push_back({
                .name = "DisturbTeacher",
                .scene = "Scene_Disturb_Teacher",
                .script = "level1_playthrough.qa",
                .scenes = {"Scene_Disturb_Teacher", "Scene_Disturb_Teacher_Pop", "Reward_Video",
                           "Scene_Disturb_Teacher_Pop", "Scene_Disturb_Teacher"},
                .counts = {{"host cacheSlot1", 1},
                           {"sound m_sdt_story_1.mp3", 1},
                           {"sound m_morning.mp3", 1},
                           {"sound m_tha.mp3", 1},
                           {"sound m_explosion.mp3", 1},
                           {"sound m_scream.mp3", 1}},
                .saves = {"save COINS 100", "save coin 100", "save COINS 0", "save coin 50", "save note1 50"},
                .bannerOnFirstTouch = true,
                .toolsUsedAgain = true,  // the note board opens on every tap
                .leftBehind =
                    [](qa::Session& s, const TempFolder&) {
                        // After the note board only the completion sequence talks to the host: level 1
                        // grants no coins and saves nothing of its own.
                        double back = eventsStartingWith(s, "scene ").back().time;
                        std::vector<std::string> after;
                        for (auto& e : harness::events(s))
                            if (e.time >= back &&
                                (e.text.rfind("host ", 0) == 0 || e.text.rfind("save ", 0) == 0))
                                after.push_back(e.text);
                        EXPECT_EQ(after, (std::vector<std::string>{"host showSlot1"}));
                    },
                .playAgain = "Scene_Disturb_Teacher",
                .afterPlayAgain =
                    [](qa::Session& s) {
                        // The story runs again: the narration 1 s + 0.6 s after the new level was made.
                        EXPECT_EQ(s.count("host cacheSlot1"), 2);
                        double made = eventsStartingWith(s, "scene Scene_Disturb_Teacher").back().time;
                        s.wait(1.0);
                        EXPECT_EQ(s.count("sound m_sdt_story_1.mp3"), 2);
                        EXPECT_NEAR(eventsStartingWith(s, "sound m_sdt_story_1.mp3").back().time - made, 1.6,
                                    0.05);
                    },
                // The bar has arrived (15.7 s); the nut is out (25.0 s); back from the note board (39.9 s);
                // the cup is on the table (42.9 s).
                .tooEarly = {{"NoteBoardBeforeTheNut", kToolsReady, home(2), home(2)},
                             {"BombBeforeTheNut", kToolsReady, home(3), kBombSpot},
                             {"CupBeforeTheNut", kToolsReady, home(4), kCupMarker},
                             {"CushionsBeforeTheNut", kToolsReady, home(5), home(5)},
                             {"BombBeforeTheNoteBoard", 25.0, home(3), kBombSpot},
                             {"ScrewdriverAgain", 25.0, home(1), kNut},
                             {"CupBeforeTheBomb", 39.9, home(4), kCupMarker},
                             {"CushionsBeforeTheSalt", 42.9, home(5), home(5)},
                             {"CushionButtonsStillAboveTheScreen", 42.9, home(1) + eng::Vec2{0, 1096},
                              home(1) + eng::Vec2{0, 1096}}},
                // The story, the bar, a drag, the screwdriver, 0.2 s and 0.4 s after the note-board tap
                // (it opens 0.45 s after the tap), the board with its coin popup, mini store and reward
                // video, the bomb, the salt, the bar swap, the cushions, the closing scene, the start of
                // the completion and the panel.
                .backMoments = {3.0,  14.4, 16.35, 19.0, 25.2, 25.4, 29.5, 31.0, 31.7, 33.0, 38.0,
                                41.5, 44.0, 46.0,  50.0, 55.0, 57.0, 60.0, 66.0, 71.0, 79.2, 90.0},
                // Its fingers anywhere are LevelSkeletonTest's (they also pass through the note board).
            });
        }

        // Level 2: the girl's clean-up.
        {
            using namespace girl;
            rows.push_back({
                .name = "GirlCleanUp",
                .scene = "Scene_GirlCleanUp",
                .script = kScript,
                .scenes = {"Scene_GirlCleanUp"},
                .counts = {{"host cacheSlot1", 1},
                           {"host showSlot1", 1},
                           {"sound m_sgc_story_1.mp3", 1},
                           {"sound m_trash.mp3", 4},
                           // 668 counted strokes over the mask, the sound on every 15th: the 1st ... 661st.
                           {"sound m_towel.mp3", 45}},
                .bannerOnFirstTouch = true,
                .leftBehind =
                    [](qa::Session& s, const TempFolder&) {
                        int hairShown = 0;
                        for (eng::Node* hair : s.findAll("sgc_hairs_2.png"))
                            hairShown += hair->visible() ? 1 : 0;
                        EXPECT_EQ(hairShown, 1) << "her new hair, and the piece that grew into it gone";
                        EXPECT_EQ(s.find("sgc_mask.png")->opacity(), 0);
                    },
                .playAgain = "Scene_GirlCleanUp",
                // Right after the bar has arrived only the hair tool may be taken.
                .tooEarly = {{"BrushBeforeTheHair", kToolsReady, home(2), kCheekLeft},
                             {"ShowerBeforeTheHair", kToolsReady, home(3), kCheekLeft},
                             {"BagBeforeTheHair", kToolsReady, home(4), kCheekLeft},
                             {"DustbinBeforeTheHair", kToolsReady, home(5), kCheekLeft},
                             {"DressesBeforeTheHair", kToolsReady, home(6), kCheekLeft}},
                .stillWhenTooEarly = {"sgc_brush.png"},
                // The story, the bar, the hair, painting, washing, the bag opening and closing, the
                // dustbin, the rubbish, the bins leaving, the swap, the dresses, the finish, the completion
                // and the panel.
                .backMoments = {3.0, 14.6, 17.0, 18.5, 21.0, 23.3, 26.9, 28.6, 29.9, 33.5, 34.9, 37.0, 42.0,
                                45.6, 47.0, 50.5, 52.5, 56.0},
                .secondBack = 0.1,
                .seeds = {1, 2, 3, 4, 5, 6},
                .spots = {kHome[0],      kHome[1],      kHome[2],      kHome[3],  kHome[4],
                          kHome[5],      kFloor[0],     kFloor[1],     kFloor[2], kFloor[3],
                          kItemStart[0], kItemStart[1], kItemStart[2], kSlot[0],  kSlot[1],
                          kSlot[2],      kCheekLeft,    kCheekRight,   kDropZone, {320, 678}},
                .avoid = {{0, 0}, {200, 200}},
                .tasks = {tapAt(home(1)),
                          [](qa::Session& s) {  // the brush over her face until the bar is full
                              s.down(home(2));
                              for (int i = 0; i < kMovesToFill; ++i) s.move(i % 2 ? kCheekRight : kCheekLeft);
                              s.up(kCheekLeft);
                          },
                          [](qa::Session& s) {  // and the shower
                              s.down(home(3));
                              for (int i = 0; i < kMovesToFill; ++i) s.move(i % 2 ? kCheekRight : kCheekLeft);
                              s.up(kCheekLeft);
                          },
                          tapAt(home(4)), dragTo(kItemStart[0], kSlot[0]), dragTo(kItemStart[1], kSlot[1]),
                          dragTo(kItemStart[2], kSlot[2]), tapAt(home(5)), dragTo(kFloor[0], kDropZone),
                          dragTo(kFloor[1], kDropZone), dragTo(kFloor[2], kDropZone),
                          dragTo(kFloor[3], kDropZone), tapAt(home(6)), tapAt(home(2)) /* a dress */,
                          tapAt(kFinish)},
            });
        }

        // Level 3: the schoolyard.
        {
            using namespace outside;
            rows.push_back({
                .name = "OutSideClass",
                .scene = "Scene_OutSideClass",
                .script = kScript,
                .scenes = {"Scene_OutSideClass"},
                // "cacheSlot1" at creation, "showSlot1" when the card leaves and from the completion.
                .counts =
                    {{"host cacheSlot1", 1},
                     {"host showSlot1", 2},
                     {"sound m_soc_story_1.mp3", 1},
                     {"sound m_soc_story_2.mp3", 1},
                     // Two swings of six knocks; the last one would come after the hammer has flown off.
                     {"sound m_hammer.mp3", 11},
                     // 92 counted shower moves: the towel sound on the 1st, 16th, 31st ... of them.
                     {"sound m_towel.mp3", 7}},
                .leftBehind =
                    [](qa::Session& s, const TempFolder&) {
                        // A filled board, two nails knocked in, the sign on its frame.
                        EXPECT_NE(s.find("soc_board_filled.png"), nullptr);
                        EXPECT_NE(s.find("soc_nail_1_1.png"), nullptr);
                        EXPECT_NE(s.find("soc_nail_2_1.png"), nullptr);
                        EXPECT_TRUE(levels::sprite(s, "soc_sign.png")->visible());
                    },
                .playAgain = "Scene_OutSideClass",
                .targets = {"soc_tool_1.png", "soc_tool_2.png", "soc_tool_3.png", "soc_tool_4.png",
                            "soc_tool_5.png", "soc_hammer.png", "soc_brush.png", "soc_item_1.png",
                            "soc_item_2.png", "soc_item_3.png", "soc_sign_1.png", "soc_sign_2.png",
                            "soc_sign_3.png", "soc_dirt_1.png", "soc_dirt_2.png", "soc_shower.png"},
                .restingSmall =
                    RestingSmall{"soc_shower.png", home(2).y + 52},  // the notes tool's icon below
                .tooEarly = {{"ShowerDuringTheStory", 5.0, home(1), kStain1},
                             {"BroomDuringTheStory", 5.0, home(5), kDropZone},
                             {"NotesToolBeforeTheShower", kToolsReady, home(2), home(2)},
                             {"NailsToolBeforeTheNotes", kWashed, home(3), home(3)},
                             {"BroomBeforeTheSign", kWashed, home(5), kDropZone},
                             {"SignsToolBeforeTheHammer", kNotesPinned, home(4), home(4)},
                             {"NoteBeforeTheBoardOpens", kWashed, kNoteStart[0], kNoteSpot[0]}},
                // The story, the stains landing, the shower in hand, the notes popup opening and closing,
                // the hammer, the sign popup and its closing, the broom, the ending and the panel.
                .backMoments = {3.0, 9.5, 13.5, 16.0, 19.5, 25.0, 34.5, 38.5, 43.0, 49.5, kPanelAtRest},
                .secondBack = 0.3,
                // "showSlot1" on the key; the one its guard would send a second later is not sent, as
                // the level is being left by then.
                .sinceBack = {{"host showSlot1", 1}},
                .seeds = {3},
                .spots = {kHome[0],
                          kHome[1],
                          kHome[2],
                          kHome[3],
                          kHome[4],
                          kStain1,
                          kNoteStart[0],
                          kNoteStart[1],
                          kNoteStart[2],
                          kNoteSpot[0],
                          kNoteSpot[1],
                          kNoteSpot[2],
                          kSignSpot,
                          kDropZone,
                          {400, 700}},
            });
        }

        // Level 4: the doctor, which leads straight into the sorting mini-game.
        {
            using namespace doctor;
            rows.push_back({
                .name = "Doctor",
                .scene = "Scene_Doctor",
                .script = kScript,
                .scenes = {"Scene_Doctor", "Scene_Experiment_5_MiniGame"},
                // The narration, the bar and its five icons landing, "Ouch!" for the ice bag, three
                // pinches and the stethoscope, one "thank you" after both bandages, the five icons leaving.
                .counts = {{"sound m_sgc_story_1.mp3", 1},
                           {"sound m_btn.mp3", 6},
                           {"sound m_cry.mp3", 5},
                           {"sound m_happy.mp3", 1},
                           {"sound m_popUp.mp3", 5},
                           {"host cacheSlot1", 1},
                           {"host showSlot1", 1}},
                .firstAt = {{"host showSlot1", 8.0, 0.02}},
                .targets = {"sdoc_tool_1.png", "sdoc_tool_2.png", "sdoc_tool_3.png", "sdoc_tool_4.png",
                            "sdoc_tool_5.png", "sdoc_bandage_1.png", "sdoc_bandage_2.png", "sdoc_cut_1.png",
                            "sdoc_cut_2.png", "sdoc_glass_1.png", "sdoc_glass_2.png", "c_btn_next.png"},
                .tooEarly = {{"GlassesWhileTheBarArrives", kBarArriving, home(1), home(1)},
                             {"IceBagBeforeTheGlasses", kToolsReady, home(2), kInjury},
                             {"TweezersBeforeTheIceBag", kGlassesOn, home(3), kCut[0]},
                             {"GlassesAgain", kGlassesOn, home(1), home(1)},
                             {"BandageBeforeTheTweezers", kBumpGone, kBandagePick[0], kCut[0]},
                             {"StethoscopeBeforeTheBandages", kSplintersOut, home(5), kHeart},
                             {"StethoscopeAfterOneBandage", kOneBandageOn, home(5), kHeart}},
                .silentWhenTooEarly = {"sound m_cry.mp3"},
                // The story, the bar arriving, the glasses flying, the ice bag on the bump, two tasks
                // done, the tweezers at work, a bandage in the hand, the stethoscope shrinking, the
                // finish: the bar leaving, the rain, just before the fade.
                .backMoments = {3.0, 10.0, 12.2, 16.0, kBumpGone, 21.5, 25.2, 28.5, 32.5, 34.5, 35.6, 36.1},
                .secondBack = 0.3,
                .sinceBack = {{"sound m_click.mp3", 1}, {"host showSlot1", 1}},
                .quietAfterBack = 5,  // the finish would open the mini-game up to 5.3 s after its press
                .seeds = {4242},
                .spots = {kHome[0], kHome[1], kHome[2], kHome[3], kHome[4], kInjury, kCut[0], kCut[1], kHeart,
                          kNowhere, kFinish, kBandagePick[0], kBandagePick[1]},
                .tasks = {tapAt(home(1)), dragTo(home(2), kInjury), dragTo(home(3), kCut[0]),
                          dragTo(kBandagePick[0], kCut[0]), dragTo(kBandagePick[1], kCut[1]),
                          dragTo(home(5), kHeart), tapAt(kFinish)},
                .finishOpens = "Scene_Experiment_5_MiniGame",
            });
        }

        // Level 5: the car clean-up.
        {
            using namespace car;
            rows.push_back({
                .name = "CarCleanup",
                .scene = "Scene_CarCleanup",
                .script = kScript,
                .scenes = {"Scene_CarCleanup"},
                .counts = {{"host cacheSlot1", 1},
                           {"host showSlot1", 2},  // in the story chain and from the completion
                           {"sound m_scc_story.mp3", 1},
                           {"sound m_spray.mp3", 8},  // two squeezes on each spot
                           {"sound m_pump.mp3", 4}},
                .leftBehind =
                    [](qa::Session& s, const TempFolder&) {
                        EXPECT_EQ(levels::sprite(s, "scc_dirt.png")->position(), kFarAway);
                        auto* l = harness::topLayer<Scene_CarCleanup>(s);
                        ASSERT_NE(l, nullptr);
                        EXPECT_FLOAT_EQ(l->meter().bar()->percentage(), 100.f);  // the pump's bar stays full
                    },
                .playAgain = "Scene_CarCleanup",
                .targets = {"scc_tool_1.png", "scc_tool_2.png", "scc_tool_3.png", "scc_tool_4.png",
                            "scc_tool_5.png", "scc_spray_1.png", "scc_brush.png", "scc_glue.png",
                            "scc_light_ok.png", "scc_light_broken.png", "scc_pump_1.png", "scc_dirt_1.png",
                            "scc_dirt_2.png", "scc_dirt_3.png", "scc_dirt_4.png", "scc_dirt.png",
                            "soc_shower.png"},
                .restingSmall = RestingSmall{"soc_shower.png", home(5).y + 52},  // the pump's icon below
                .tooEarly = {{"SprayDuringTheStory", kStory, home(1), kDirtSpot1},
                             {"BrushBeforeTheSpray", kToolsReady, home(2), kDoorSpots},
                             {"RepairBeforeTheBrush", kSprayed, home(3), home(3)},
                             {"GlueBeforeTheCloseUp", kRubbed, kGlueHome, kGlueHome},
                             {"ShowerBeforeTheLight", kRubbed, home(4), kUnderTheLargeDirt},
                             {"PumpBeforeTheShower", kLightFitted, home(5), kPumpTarget}},
                // The story, the dirt landing, the spray at work, the brush in hand, the close-up, the
                // glue, the light going in, the shower in hand, the pump, the ending and the panel.
                .backMoments = {3.0, 9.0, 18.0, 25.0, 27.6, 29.0, 32.5, 38.0, 45.0, 51.0, kPanelAtRest},
                .secondBack = 0.3,
                .sinceBack = {{"host showSlot1", 1}},
                .seeds = {5},
                .spots = {kHome[0],
                          kHome[1],
                          kHome[2],
                          kHome[3],
                          kHome[4],
                          kDirtSpot1,
                          kDoorSpots,
                          kGlueHome,
                          kLightHome,
                          kUnderTheLargeDirt,
                          kPumpTarget,
                          {320, 500}},
            });
        }

        // Level 7: the room clean-up.
        {
            using namespace room;
            rows.push_back({
                .name = "RoomCleanUp",
                .scene = "Scene_RoomCleanUp",
                .script = kScript,
                .scenes = {"Scene_RoomCleanUp"},
                .counts = {{"host cacheSlot1", 1},
                           {"sound m_src_story_1.mp3", 1},
                           {"host showSlot1", 2},  // after the story card has left, and from the completion
                           {"sound m_trash.mp3", 4},
                           {"sound m_towel.mp3", 13}},  // 4 x 46 rubbing steps, the sound on every 15th
                .firstAt = {{"host showSlot1", 8.4, 0.05}},
                .bannerOnFirstTouch = true,
                .leftBehind =
                    [](qa::Session& s, const TempFolder&) {
                        auto* l = harness::topLayer<Scene_RoomCleanUp>(s);
                        ASSERT_NE(l, nullptr);
                        for (int k = 1; k <= 4; ++k) EXPECT_EQ(l->spotOpacity(k), 0) << k;
                    },
                .playAgain = "Scene_RoomCleanUp",
                // With the bar in, only the basket may be taken: rubbish, duster and objects do nothing yet.
                .tooEarly = {{"Rubbish", kToolsReady, kRubbishSpot[0], kDropZone},
                             {"Duster", kToolsReady, home(2), kDirtySpot[2]},
                             {"Object", kToolsReady, home(3), kObjectPlace[0]}},
                .silentWhenTooEarly = {"sound m_trash.mp3"},
                .stillWhenTooEarly = {"src_dirt_1.png", "src_dirt_2.png", "src_dirt_3.png", "src_dirt_4.png"},
                // The story, the dust landing, the bar, the basket, the rubbish, the bins leaving,
                // dusting, the objects, the finish, the completion and the panel.
                .backMoments = {3.0, 10.5, 14.4, 16.1, 17.5, 21.8, 22.9, 23.7, 24.9, 26.6, 27.8, 28.9, 31.0},
                .secondBack = 0.1,
                .seeds = {1, 2, 3, 4, 5, 6},
                .spots = {kToolHome[0], kToolHome[1], kToolHome[2], kToolHome[3], kToolHome[4], kDirtySpot[0],
                          kDirtySpot[1], kDirtySpot[2], kDirtySpot[3], kRubbishSpot[0], kRubbishSpot[1],
                          kRubbishSpot[2], kRubbishSpot[3], kObjectPlace[0], kObjectPlace[1], kObjectPlace[2],
                          kDropZone},
                .avoid = {{440, 60}, {200, 140}},
                .tasks = {tapAt(home(1)), dragTo(kRubbishSpot[0], kDropZone),
                          dragTo(kRubbishSpot[1], kDropZone), dragTo(kRubbishSpot[2], kDropZone),
                          dragTo(kRubbishSpot[3], kDropZone),
                          [](qa::Session& s) {  // the duster over the four spots in one stroke
                              s.down(home(2));
                              for (eng::Vec2 spot : kDirtySpot)
                                  for (int i = 0; i < kStepsToClean; ++i)
                                      s.move(spot + eng::Vec2{i % 2 ? 20.f : -20.f, i % 2 ? 15.f : -15.f});
                              s.up(kBareWall);
                          },
                          dragTo(home(3), kObjectPlace[0]), dragTo(home(4), kObjectPlace[1]),
                          dragTo(home(5), kObjectPlace[2]), tapAt(kFinish)},
            });
        }

        // The dinner: its vase opens the bouquet, which comes back to the dinner's own panel.
        {
            using D = Scene_Dinner;
            constexpr eng::Vec2 kBesideTheTable{600, 700};
            std::vector<eng::Vec2> spots = {D::kVaseBarSpot, D::kVaseTarget, D::kFinishSpot, kBesideTheTable};
            std::vector<Gesture> tasks;
            for (int n = 0; n < D::kTableTools; ++n) {
                spots.insert(spots.end(), {D::kToolHomes[n], D::kToolTargets[n]});
                tasks.push_back(dragTo(D::kToolHomes[n], D::kToolTargets[n]));
            }
            for (eng::Vec2 slot : D::kSaladSlots) spots.push_back(slot);
            // A salad into the bowl, the first finish button, the vase onto its outline (in hand or in
            // the tray: a drag from anywhere or from it).
            tasks.insert(tasks.end(),
                         {tapAt(D::kSaladSlots[0]), tapAt(D::kFinishSpot), dragTo({60, 300}, D::kVaseTarget),
                          dragTo(D::kVaseBarSpot, D::kVaseTarget)});
            rows.push_back({
                .name = "Dinner",
                .scene = "Scene_Dinner",
                .script = "dinner_playthrough.qa",
                .scenes = {"Scene_Dinner", "Scene_Bouquet", "Scene_Dinner"},
                // No message at creation or on the first touch: "cacheSlot1" is the bouquet's.
                .counts = {{"host cacheSlot1", 1}},
                .leftBehind =
                    [](qa::Session& s, const TempFolder&) {
                        // The table as the script laid it: the second salad tapped last shows in the bowl.
                        auto* d = harness::topLayer<D>(s);
                        ASSERT_NE(d, nullptr);
                        EXPECT_EQ(d->tablePiece(2)->position(), D::kToolTargets[1]);
                        EXPECT_EQ(d->tablePiece(2)->scaleX(), 1.4f);
                        EXPECT_EQ(d->tablePiece(D::kVase)->position(), D::kVaseTarget);
                    },
                .playAgain = "Scene_Dinner",
                .targets = {"sdinner_tool_1.png", "sdinner_tool_2.png", "c_btn_next.png"},
                // The tray coming, the tools rising, a tool flying back, a tool in hand, the salads
                // coming, a salad chosen, the salads leaving, the vase left beside the table, the moment
                // the vase lands and the bouquet is asked for, the bouquet's fade, its story and its
                // menus, the way back, the completion.
                .backMoments = {1.0, 3.0, 5.0, 6.2, 7.9, 8.3, 10.0, 13.0, 15.5, 17.0, 19.9, 21.0, 21.5, 25.0,
                                34.0, 41.5, 42.6, 43.8, 47.0},
                .seeds = {1, 2, 3, 4, 5, 6},
                .spots = spots,
                .touchSteps = 500,
                .tasks = tasks,
                .finishOpens = "Scene_Bouquet",
                .afterFingers =
                    [](qa::Session& s) {
                        // Whatever the fingers laid on the table lies on its outline.
                        auto* d = harness::topLayer<D>(s);
                        if (!d) return;
                        for (int n = 1; n <= D::kTableTools; ++n)
                            if (d->toolDone("sdinner_tool_" + std::to_string(n) + ".png")) {
                                EXPECT_EQ(d->tablePiece(n)->position(), D::kToolTargets[n - 1]) << n;
                            }
                    },
            });
        }

        // The bouquet: it buys its third flowers with a video's coins.
        {
            using namespace bouquet;
            rows.push_back({
                .name = "Bouquet",
                .scene = "Scene_Bouquet",
                .script = "bouquet_playthrough.qa",
                .scenes = {"Scene_Bouquet", "Reward_Video", "Scene_Bouquet"},
                .counts = {{"sound m_wrong.mp3", 1},
                           {"host cacheSlot1", 1},
                           {"sound m_bouquet_story_1.mp3", 1},
                           {"sound m_bouquet_story_2.mp3", 1}},
                // One purchase: too few coins, the mini store, a video's 100 coins, then the buy leaves 50.
                .saves = {"save COINS 100", "save coin 100", "save COINS 0", "save coin 50",
                          "save eye_shade1 50"},
                .leftBehind =
                    [](qa::Session& s, const TempFolder& folder) {
                        // The four layers stack into the bouquet the script chose, with the card on it.
                        Level* l = level(s);
                        ASSERT_NE(l, nullptr);
                        EXPECT_EQ(l->layer(kPaper)->pictureName(), "sbouquot_buqet_2.png");
                        EXPECT_EQ(l->layer(kFlowers)->pictureName(), "sbouquet_flower_3.png");
                        EXPECT_EQ(l->layer(kRibbon)->pictureName(), "sbouquet_ribbon_1.png");
                        EXPECT_EQ(l->layer(kPattern)->pictureName(), "sbouquet_texture_2.png");
                        for (int c = 0; c < Level::kCategories; ++c) EXPECT_TRUE(l->layer(c)->visible()) << c;
                        EXPECT_FLOAT_EQ(l->card()->scaleX(), 1.f);
                        EXPECT_EQ(storetest::savedOnDisk(folder.path(), "coin"), 50);
                    },
                .playAgain = "Scene_Bouquet",
                .afterPlayAgain =
                    [](qa::Session& s) {
                        ASSERT_NE(level(s), nullptr);
                        EXPECT_EQ(level(s)->layer(kPaper)->pictureName(), "sbouquot_buqet.png");
                    },
                // The story, the bar entry, an open row, the coin popup, the mini store, the reward video,
                // a flight, the card landing, the completion sequence and the panel.
                .backMoments = {0.5, 3.0, 8.5, 11.3, 13.2, 14.0, 15.0, 15.7, 16.3, 17.5, 18.3, 19.3, 24.0,
                                25.6, 26.6, 28.5, 30.0},
                // Its fingers anywhere are its own (they count every coin).
            });
        }

        // The sorting mini-game: play again starts the doctor level, not another round of sorting.
        rows.push_back({
            .name = "MiniGame",
            .scene = "Scene_Experiment_5_MiniGame",
            .script = "minigame_playthrough.qa",
            .seed = 7,
            .scenes = {"Scene_Experiment_5_MiniGame"},
            // No message at creation; the completion sequence's "showSlot1", once.
            .counts = {{"host cacheSlot1", 0}, {"host showSlot1", 1}},
            .leftBehind =
                [](qa::Session& s, const TempFolder&) {
                    auto* g = harness::topLayer<Scene_Experiment_5_MiniGame>(s);
                    ASSERT_NE(g, nullptr);
                    EXPECT_EQ(g->score(), 22);  // eleven tools sorted
                    EXPECT_FLOAT_EQ(g->box(2)->scaleX(), 1.f);
                    EXPECT_FLOAT_EQ(g->box(3)->scaleX(), 1.f);
                },
            .playAgain = "Scene_Doctor",
            // The first second, a swipe in flight, the sixth swipe, the blink, the time bar, just before
            // and after the time-out, the rain, the completion starting, the panel growing and at rest.
            .backMoments = {0.5, 1.05, 3.4, 3.5, 20.0, 27.95, 28.2, 28.7, 29.0, 29.4, 30.5, 32.0, 33.5},
            .quietAfterBack = 2,
            // Its fingers anywhere are its own (the score only ever grows by two).
        });
        return rows;
    }();
    return table;
}

// ---- the cases of the table -----------------------------------------------------------------------------

// One case of a suite: a row of the table and, if the suite has several per level, one of them.
template <class C>
struct Case {
    const LevelRow* level;
    C c;
    std::string name;
};
template <class C>
void PrintTo(const Case<C>& c, std::ostream* os) {
    *os << c.name;
}

struct Whole {};

// The rows for which `has` says yes, one case each.
template <class Has>
std::vector<Case<Whole>> rowsWith(Has has) {
    std::vector<Case<Whole>> out;
    for (const LevelRow& l : table())
        if (has(l)) out.push_back({&l, {}, l.name});
    return out;
}

// Every row's cases: `of` lists them, `name` names one.
template <class C, class Of, class Name>
std::vector<Case<C>> casesOf(Of of, Name name) {
    std::vector<Case<C>> out;
    for (const LevelRow& l : table())
        for (const C& c : of(l)) out.push_back({&l, c, std::string(l.name) + "_" + name(c)});
    return out;
}

std::string momentName(double at) {
    std::ostringstream text;
    text << "At" << at;
    std::string name = text.str();
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// ---- the playthrough ------------------------------------------------------------------------------------

class Playthrough : public ::testing::TestWithParam<Case<Whole>> {};

TEST_P(Playthrough, EndsWhereTheLevelEnds) {
    const LevelRow& l = *GetParam().level;
    TempFolder folder;
    qa::Session s(options(l, folder));
    ASSERT_NO_FATAL_FAILURE(harness::playScriptWithoutDrawing(s, l.script));
    EXPECT_EQ(scenesOpened(s), l.scenes);
    EXPECT_EQ(s.runningSceneName(), l.scenes.back());
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
    for (const Count& c : l.counts) EXPECT_EQ(s.count(c.event), c.times) << c.event;
    for (const FirstAt& f : l.firstAt) EXPECT_NEAR(s.timeOf(f.event), f.at, f.within) << f.event;
    EXPECT_EQ(s.count("host showSlotBT"), l.bannerOnFirstTouch ? 1 : 0);
    std::vector<std::string> saves;
    for (auto& e : eventsStartingWith(s, "save ")) saves.push_back(e.text);
    EXPECT_EQ(saves, l.saves);
    // The completion runs once, for a level that ends with its panel; one that leads on has none.
    EXPECT_EQ(s.count("sound m_scene_done.mp3"), endsWithItsPanel(l) ? 1 : 0);
    // Nothing the level had under way plays on over its panel: the completion's is the last sound.
    if (endsWithItsPanel(l)) {
        auto sounds = eventsStartingWith(s, "sound ");
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back().text, "sound m_scene_done.mp3") << "at " << sounds.back().time;
    }
    if (endsWithItsPanel(l)) {
        auto* level = harness::topLayer<LevelBase>(s);
        ASSERT_NE(level, nullptr);
        levels::expectPanelAtRest(level->completionPanel());
        EXPECT_FLOAT_EQ(level->completionPanel()->scaleY(), 1.f);
        for (const char* button : {"c_home.png", "c_play_again.png", "c_next.png"})
            EXPECT_TRUE(harness::pressable(s.find(button))) << button;
        if (auto* task = dynamic_cast<TaskLevel*>(level)) {
            const auto states = task->toolStates();
            for (std::size_t k = 0; k < states.size(); ++k)
                EXPECT_TRUE(states[k] == State::Done || (l.toolsUsedAgain && states[k] == State::Ready))
                    << "tool " << k + 1 << " of " << states.size();
        }
    }
    if (l.leftBehind) l.leftBehind(s, folder);
}

INSTANTIATE_TEST_SUITE_P(LevelConformance, Playthrough,
                         ::testing::ValuesIn(rowsWith([](const LevelRow&) { return true; })),
                         harness::ByName());

// ---- the completion panel's buttons ---------------------------------------------------------------------

struct Leave {
    const char* name;
    eng::Vec2 button;
    const char* scene;  // nullptr: the level's play again
};

// The panel's three ways out: home, play again and on to the level map.
const Leave kLeaves[] = {{"Home", levels::kPanelHome, "Scene_Home"},
                         {"PlayAgain", levels::kPanelAgain, nullptr},
                         {"Next", levels::kPanelNext, "Scene_Selection"}};

class PanelButtons : public ::testing::TestWithParam<Case<Leave>> {};

// The panel at rest: the level stands still at once (it was cleaned up before its fade), the screen the
// button names opens right away with one click and is the only one left. Play again of the level itself
// starts a new one, its story untold and its panel hidden.
TEST_P(PanelButtons, LeadWhereTheGameSays) {
    const LevelRow& l = *GetParam().level;
    const char* leadsTo = GetParam().c.scene ? GetParam().c.scene : l.playAgain;
    ASSERT_NE(leadsTo, nullptr) << "a level that ends with its panel says what play again starts";
    const std::string scene = leadsTo;
    TempFolder folder;
    qa::Session s(options(l, folder));
    ASSERT_NO_FATAL_FAILURE(harness::playScriptWithoutDrawing(s, l.script));
    auto* before = harness::topLayer<LevelBase>(s);
    ASSERT_NE(before, nullptr);
    double press = s.time();
    s.tap(GetParam().c.button);
    s.frames(2);
    EXPECT_EQ(before->runningActions(), 0u) << "cleaned up: it stands still while it fades";
    ASSERT_TRUE(harness::waitForScene(s, scene, 0.2));
    auto changes = eventsStartingWith(s, "scene ");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().text, "scene " + scene);
    EXPECT_NEAR(changes.back().time - press, 0.0, 0.05);
    s.wait(1.2);
    EXPECT_EQ(s.runningSceneName(), scene);
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
    EXPECT_EQ(countSince(s, press, "sound m_click.mp3"), 1);
    if (scene != l.scene) return;
    auto* fresh = harness::topLayer<LevelBase>(s);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, before);
    EXPECT_FALSE(fresh->completionPanel()->visible());
    if (auto* task = dynamic_cast<TaskLevel*>(fresh)) {
        EXPECT_FALSE(task->storyOver());
    }
    if (l.afterPlayAgain) l.afterPlayAgain(s);
}

INSTANTIATE_TEST_SUITE_P(LevelConformance, PanelButtons,
                         ::testing::ValuesIn(casesOf<Leave>(
                             [](const LevelRow& l) {
                                 return endsWithItsPanel(l)
                                            ? std::vector<Leave>(std::begin(kLeaves), std::end(kLeaves))
                                            : std::vector<Leave>{};
                             },
                             [](const Leave& c) { return std::string(c.name); })),
                         harness::ByName());

// ---- targets --------------------------------------------------------------------------------------------

class Targets : public ::testing::TestWithParam<Case<Whole>> {};

// Everything a child must take or hit is at least 80 points across at the size it is drawn (its box is
// its picture's box); a tool waiting small in its slot too, clear of the icon below.
TEST_P(Targets, AreBigEnoughForAFinger) {
    const LevelRow& l = *GetParam().level;
    TempFolder folder;
    qa::Session s(options(l, folder));
    s.frames(1);
    for (const char* picture : l.targets) {
        auto nodes = s.findAll(picture);
        EXPECT_FALSE(nodes.empty()) << picture;
        for (const eng::Node* n : nodes) {
            eng::Size size = n->contentSize();
            EXPECT_GE(std::min(size.width, size.height) * std::min(n->scaleX(), 1.f), 80.f) << picture;
        }
    }
    if (l.restingSmall) {
        eng::Node* waiting = s.find(l.restingSmall->picture);
        ASSERT_NE(waiting, nullptr);
        eng::Rect box = waiting->boundingBox();
        EXPECT_GE(std::min(box.size.width, box.size.height), 80.f);
        EXPECT_GT(box.minY(), l.restingSmall->clearAbove);
    }
}

INSTANTIATE_TEST_SUITE_P(LevelConformance, Targets,
                         ::testing::ValuesIn(rowsWith([](const LevelRow& l) { return !l.targets.empty(); })),
                         harness::ByName());

// ---- each tool only in its turn -------------------------------------------------------------------------

struct PictureLook {
    bool visible;
    int opacity;
    bool operator==(const PictureLook&) const = default;
};

std::vector<PictureLook> looks(qa::Session& s, const std::vector<const char*>& pictures) {
    std::vector<PictureLook> out;
    for (const char* picture : pictures)
        for (const eng::Node* n : s.findAll(picture)) out.push_back({n->visible(), n->opacity()});
    return out;
}

class ToolsBeforeTheirTurn : public ::testing::TestWithParam<Case<TooEarly>> {};

// No click, nothing starts, no tool changes its state, the screen stays.
TEST_P(ToolsBeforeTheirTurn, DoNothing) {
    const LevelRow& l = *GetParam().level;
    const TooEarly& c = GetParam().c;
    TempFolder folder;
    qa::Session s(options(l, folder));
    ASSERT_NO_FATAL_FAILURE(harness::playScriptUntil(s, l.script, c.at));
    auto* level = harness::topLayer<TaskLevel>(s);
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(level->busy());
    const auto states = level->toolStates();
    const auto pictures = looks(s, l.stillWhenTooEarly);
    double t = s.time();
    s.tap(c.from);
    if (c.to != c.from) s.drag(c.from, c.to, 20, 0.5);
    // Right away: the level's own timeline may unlock a tool in the second that follows.
    EXPECT_EQ(level->toolStates(), states);
    s.wait(1.0);
    EXPECT_EQ(countSince(s, t, "sound m_click.mp3"), 0);
    for (const char* sound : l.silentWhenTooEarly) EXPECT_EQ(countSince(s, t, sound), 0) << sound;
    EXPECT_EQ(s.runningSceneName(), l.scene);
    EXPECT_FALSE(level->busy());
    EXPECT_EQ(looks(s, l.stillWhenTooEarly), pictures);
}

INSTANTIATE_TEST_SUITE_P(LevelConformance, ToolsBeforeTheirTurn,
                         ::testing::ValuesIn(casesOf<TooEarly>([](const LevelRow& l) { return l.tooEarly; },
                                                               [](const TooEarly& c) {
                                                                   return std::string(c.name);
                                                               })),
                         harness::ByName());

// ---- the back key at any moment -------------------------------------------------------------------------

class BackAtAnyMoment : public ::testing::TestWithParam<Case<double>> {};

// Whatever the level is doing, the back key leads home once, right away, and nothing the level had
// under way opens another screen afterwards (nor, for a row that says how long to listen, plays its
// completion).
TEST_P(BackAtAnyMoment, LeadsHomeOnce) {
    const LevelRow& l = *GetParam().level;
    TempFolder folder;
    qa::Session s(options(l, folder));
    ASSERT_NO_FATAL_FAILURE(harness::playScriptUntil(s, l.script, GetParam().c));
    const bool completed = s.count("sound m_scene_done.mp3") > 0;
    double pressed = harness::pressBack(s, l.secondBack);
    harness::expectLedHomeOnceSince(s, pressed);
    for (const Count& c : l.sinceBack) EXPECT_EQ(countSince(s, pressed, c.event), c.times) << c.event;
    // The key's own click and "showSlot1", then nothing from the level while it fades out: no sound,
    // no host message, no link (home says nothing before it has come in).
    for (const auto& e : harness::events(s)) {
        // Trace times have three decimals: within half a frame is the press's own moment.
        if (e.time <= pressed + 0.008 || e.time >= pressed + 1.0 - 0.008) continue;
        for (const char* said : {"sound ", "loop ", "host ", "link "})
            EXPECT_NE(e.text.rfind(said, 0), 0u) << e.time << " " << e.text;
    }
    if (l.quietAfterBack == 0) return;
    s.wait(l.quietAfterBack);
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
    EXPECT_EQ(countSince(s, pressed, "scene Scene_Home"), 1);
    EXPECT_EQ(eventsStartingWith(s, "scene ").back().text, "scene Scene_Home");
    if (!completed) {
        EXPECT_EQ(countSince(s, pressed, "sound m_scene_done.mp3"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(LevelConformance, BackAtAnyMoment,
                         ::testing::ValuesIn(casesOf<double>([](const LevelRow& l) { return l.backMoments; },
                                                             momentName)),
                         harness::ByName());

// ---- fingers anywhere -----------------------------------------------------------------------------------

// Waits until the task level on top is not busy (or the time limit has passed).
void waitForIdle(qa::Session& s, double limit = 12) {
    s.frames(1);
    harness::waitUntil(
        s,
        [&s] {
            auto* l = harness::topLayer<TaskLevel>(s);
            return !l || !l->busy();
        },
        limit);
}

// Plays the level's tasks, each when it is idle, in their order and round again from wherever the
// fingers left it, until its ending has begun (every tool done, the level busy with it) or it has opened
// another screen. False if a whole round of tasks changed nothing (no tool's state, no click).
bool playToTheEnd(qa::Session& s, const LevelRow& l) {
    auto ended = [&] {
        auto* level = harness::topLayer<TaskLevel>(s);
        if (s.runningSceneName() != l.scene || !level) return true;
        auto states = level->toolStates();
        return level->busy() &&
               std::all_of(states.begin(), states.end(), [](State st) { return st == State::Done; });
    };
    auto look = [&] {
        auto* level = harness::topLayer<TaskLevel>(s);
        return std::tuple(level ? level->toolStates() : std::vector<State>{}, s.count("sound m_click.mp3"));
    };
    const std::size_t tasks = l.tasks.size();
    std::size_t unchanged = 0;
    for (std::size_t tried = 0; tried < 8 * tasks; ++tried) {
        if (ended()) return true;
        waitForIdle(s);
        if (ended()) return true;
        auto before = look();
        l.tasks[tried % tasks](s);
        s.frames(1);
        unchanged = look() == before ? unchanged + 1 : 0;
        if (unchanged > tasks) return false;
    }
    return ended();
}

class FingersAnywhere : public ::testing::TestWithParam<Case<unsigned>> {};

// A child's fingers all over the level (never on its finish button) leave it on screen, and then its
// tasks can still be played and its finish pressed: the completion runs once and its panel comes to
// rest in the middle, or the screen the level leads to opens. A level without its tasks in the table is
// left by the back key instead.
TEST_P(FingersAnywhere, NeverKeepTheLevelFromItsEnd) {
    const LevelRow& l = *GetParam().level;
    TempFolder folder;
    qa::Session s(options(l, folder));
    harness::Fingers fingers(GetParam().c, l.spots, l.avoid);
    harness::touchesAnywhere(s, fingers, l.touchSteps);
    ASSERT_FALSE(s.ended());
    if (l.afterFingers) l.afterFingers(s);
    if (l.tasks.empty()) {
        ASSERT_EQ(s.runningSceneName(), l.scene);
        s.backKey();
        s.wait(2);
        EXPECT_EQ(s.runningSceneName(), "Scene_Home");
        return;
    }
    if (s.runningSceneName() == l.scene) {
        ASSERT_TRUE(playToTheEnd(s, l)) << "stuck at " << s.time() << " s";
    }
    if (l.finishOpens) {
        EXPECT_TRUE(harness::waitForScene(s, l.finishOpens, 7));
        return;
    }
    ASSERT_EQ(s.runningSceneName(), l.scene);
    auto* level = harness::topLayer<LevelBase>(s);
    ASSERT_NE(level, nullptr);
    eng::Node* panel = level->completionPanel();
    EXPECT_TRUE(harness::waitUntil(
        s,
        [panel] {
            return panel->visible() && panel->position() == eng::Vec2{320, 548} && panel->scaleX() == 1.f;
        },
        30));
    EXPECT_EQ(s.count("host showSlotBT"), l.bannerOnFirstTouch ? 1 : 0);
    EXPECT_EQ(s.count("sound m_scene_done.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(LevelConformance, FingersAnywhere,
                         ::testing::ValuesIn(casesOf<unsigned>([](const LevelRow& l) { return l.seeds; },
                                                               [](unsigned seed) {
                                                                   return "Seed" + std::to_string(seed);
                                                               })),
                         harness::ByName());

}  // namespace

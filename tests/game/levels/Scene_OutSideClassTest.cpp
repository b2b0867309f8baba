// Level 3, the schoolyard: its playthrough to the completion panel, each tool only in its turn, the
// shower's 46 moves per stain, the notes and sign pieces onto their own outlines, the back key and
// stray touches at any moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_OutSideClass.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using Level = Scene_OutSideClass;
using State = TaskLevel::ToolState;
using harness::countSince;
using levels::near;
using levels::sprite;
using levels::TooEarly;

constexpr const char* kScript = "level3_playthrough.qa";

constexpr eng::Vec2 kHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}};
eng::Vec2 home(int n) {
    return kHome[n - 1];
}
constexpr eng::Vec2 kStain1{400, 648};
constexpr eng::Vec2 kNoteStart[] = {{140, 308}, {320, 308}, {500, 308}};
constexpr eng::Vec2 kNoteSpot[] = {{320, 758}, {180, 523}, {460, 523}};
constexpr eng::Vec2 kPieceStart[] = {{140, 308}, {320, 308}, {500, 308}};
constexpr eng::Vec2 kSignSpot{320, 658};
constexpr eng::Vec2 kDropZone{460, 248};
constexpr eng::Vec2 kFarAway{10320, 1548};

// The tools by their pictures, in the order the level adds them.
constexpr const char* kShower = "soc_shower.png";
constexpr const char* kNotesTool = "soc_tool_2.png";
constexpr const char* kNote1 = "soc_item_1.png";
constexpr const char* kNote2 = "soc_item_2.png";
constexpr const char* kNote3 = "soc_item_3.png";
constexpr const char* kNailsTool = "soc_tool_3.png";
constexpr const char* kHammer = "soc_hammer.png";
constexpr const char* kSignsTool = "soc_tool_4.png";
constexpr const char* kPiece1 = "soc_sign_1.png";
constexpr const char* kPiece2 = "soc_sign_2.png";
constexpr const char* kPiece3 = "soc_sign_3.png";
constexpr const char* kBroom = "soc_brush.png";
constexpr const char* kTools[] = {kShower, kNotesTool, kNote1,  kNote2,  kNote3,  kNailsTool,
                                  kHammer, kSignsTool, kPiece1, kPiece2, kPiece3, kBroom};

// Moments of the playthrough script, each with the level idle and waiting for that tool.
constexpr double kToolsReady = 13.15;    // the bar has arrived; the shower is next
constexpr double kWashed = 15.5;         // the stains are gone; the notes tool is next
constexpr double kNotesOpen = 16.5;      // the notes lie under the board
constexpr double kNotesPinned = 21.0;    // the popup has closed; the nails tool is next
constexpr double kSignPopupOpen = 34.0;  // the pieces lie on the work bench
constexpr double kPanelAtRest = 57.5;

qa::Options options(const harness::TempFolder& folder) {
    return harness::options(folder.path(), "Scene_OutSideClass");
}

Level* level(qa::Session& s) {
    return harness::topLayer<Level>(s);
}

void playThrough(qa::Session& s) {
    harness::playScenario(s, kScript);
}

// ---- the whole level ------------------------------------------------------------------------------------

TEST(Level3Playthrough, EndsWithThePanelAtRestAfterEveryTask) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    playThrough(s);
    Level* l = level(s);
    ASSERT_NE(l, nullptr);
    levels::expectPanelAtRest(l->completionPanel());
    ASSERT_EQ(l->toolStates().size(), std::size(kTools));
    for (const char* tool : kTools) EXPECT_TRUE(l->toolDone(tool)) << tool;
    for (State state : l->toolStates()) EXPECT_EQ(state, State::Done);
    // What each task left behind: a filled board, two nails knocked in, the sign on its frame.
    EXPECT_NE(s.find("soc_board_filled.png"), nullptr);
    EXPECT_NE(s.find("soc_nail_1_1.png"), nullptr);
    EXPECT_NE(s.find("soc_nail_2_1.png"), nullptr);
    EXPECT_TRUE(sprite(s, "soc_sign.png")->visible());
    // Its own messages: "cacheSlot1" at creation, "showSlot1" when the card leaves and from the
    // completion; no banner on the first touch, no coins, nothing saved.
    EXPECT_EQ(s.count("host cacheSlot1"), 1);
    EXPECT_EQ(s.count("host showSlot1"), 2);
    EXPECT_EQ(s.count("host showSlotBT"), 0);
    EXPECT_TRUE(harness::eventsStartingWith(s, "save ").empty());
    for (const char* sound : {"sound m_soc_story_1.mp3", "sound m_soc_story_2.mp3", "sound m_scene_done.mp3"})
        EXPECT_EQ(s.count(sound), 1) << sound;
    EXPECT_EQ(s.count("sound m_hammer.mp3"), 12);  // two swings of six knocks
    // 92 counted shower moves: the towel sound on the 1st, 16th, 31st ... of them.
    EXPECT_EQ(s.count("sound m_towel.mp3"), 7);
}

class Level3PanelButtons : public levels::PanelButtonsTest<Level> {};

TEST_P(Level3PanelButtons, LeadWhereTheGameSays) {
    playThenPress(options(folder), kScript);
}

INSTANTIATE_TEST_SUITE_P(Buttons, Level3PanelButtons,
                         ::testing::ValuesIn(levels::panelButtons("Scene_OutSideClass")), harness::ByName());

// Everything a child must take or hit is at least 80 points across (its box is its picture's box); the
// shower waiting small in its slot too.
TEST(Level3Targets, AreBigEnoughForAFinger) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    s.frames(1);
    levels::expectBigEnoughForAFinger(
        s, {"soc_tool_1.png", "soc_tool_2.png", "soc_tool_3.png", "soc_tool_4.png", "soc_tool_5.png",
            "soc_hammer.png", "soc_brush.png", "soc_item_1.png", "soc_item_2.png", "soc_item_3.png",
            "soc_sign_1.png", "soc_sign_2.png", "soc_sign_3.png", "soc_dirt_1.png", "soc_dirt_2.png",
            "soc_shower.png"});
    eng::Rect waiting = s.find("soc_shower.png")->boundingBox();
    EXPECT_GE(std::min(waiting.size.width, waiting.size.height), 80.f);
    EXPECT_GT(waiting.minY(), home(2).y + 52);  // clear of the notes tool's icon below
}

// ---- each tool only in its turn ---------------------------------------------------------------------------

class Level3Order : public ::testing::TestWithParam<TooEarly> {};

TEST_P(Level3Order, ToolsBeforeTheirTurnDoNothing) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    levels::expectTooEarlyDoesNothing<Level>(s, kScript, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Level3Order,
    ::testing::Values(TooEarly{"ShowerDuringTheStory", 5.0, home(1), kStain1},
                      TooEarly{"BroomDuringTheStory", 5.0, home(5), kDropZone},
                      TooEarly{"NotesToolBeforeTheShower", kToolsReady, home(2), home(2)},
                      TooEarly{"NailsToolBeforeTheNotes", kWashed, home(3), home(3)},
                      TooEarly{"BroomBeforeTheSign", kWashed, home(5), kDropZone},
                      TooEarly{"SignsToolBeforeTheHammer", kNotesPinned, home(4), home(4)},
                      TooEarly{"NoteBeforeTheBoardOpens", kWashed, kNoteStart[0], kNoteSpot[0]}),
    harness::ByName());

// ---- the shower -----------------------------------------------------------------------------------------

TEST(Level3Shower, EachStainNeedsFortySixMovesAndAMissLeavesTheShowerSmallAndWobblingAtHome) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptUntil(s, kScript, kToolsReady);
    Level* l = level(s);
    eng::Sprite* shower = sprite(s, "soc_shower.png");
    eng::Sprite* stain = sprite(s, "soc_dirt_1.png");
    s.down(home(1));
    s.move({300, 700});  // between the stains: not counted
    for (int i = 0; i < 45; ++i) s.move({kStain1.x + (i % 2 ? 20.f : -20.f), kStain1.y});
    EXPECT_EQ(l->stains().opacityOf(0), 255 - 45 * 5);
    EXPECT_EQ(stain->opacity(), 255 - 45 * 5);
    EXPECT_FALSE(l->stains().clean(0));
    EXPECT_EQ(l->stains().opacityOf(1), 255);
    // Let go outside both stains: home in 0.3 s, and it stays there, small and wobbling.
    s.up({300, 700});
    s.wait(0.5);
    EXPECT_FALSE(l->busy());
    EXPECT_EQ(l->toolState(kShower), State::Ready);
    EXPECT_TRUE(shower->visible());
    EXPECT_FLOAT_EQ(shower->scaleX(), 0.7f);
    EXPECT_TRUE(near(shower->position(), home(1), 6));
    EXPECT_TRUE(levels::wobbles(s, shower));
    // Taken again, full size; the stain kept its progress, so one more move washes it off.
    s.down(home(1));
    EXPECT_FLOAT_EQ(shower->scaleX(), 1.f);
    s.move(kStain1);
    EXPECT_TRUE(l->stains().clean(0));
    EXPECT_EQ(stain->opacity(), 0);
    EXPECT_EQ(stain->position(), kFarAway);
    EXPECT_EQ(l->toolState(kShower), State::InHand);  // the second stain is still there
    s.up(kStain1);
}

// ---- the notes and the sign pieces ----------------------------------------------------------------------

TEST(Level3Notes, ANoteDroppedOnAnotherNotesOutlineFliesBackAndNoOtherIsTakenWhileOneHopsIn) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptUntil(s, kScript, kNotesOpen);
    Level* l = level(s);
    ASSERT_EQ(l->toolState(kNote1), State::Ready);
    auto notes = s.findAll("soc_item_1.png");  // the outline, then the note
    ASSERT_EQ(notes.size(), 2u);
    eng::Node* outline = notes[0];
    eng::Node* note = notes[1];
    s.drag(kNoteStart[0], kNoteSpot[1], 20, 0.5);  // onto the second note's outline
    EXPECT_EQ(outline->opacity(), 60);             // its own outline showed while it was carried
    s.wait(0.5);
    EXPECT_EQ(l->toolState(kNote1), State::Ready);
    EXPECT_FALSE(l->busy());
    EXPECT_TRUE(near(note->position(), kNoteStart[0], 6));
    EXPECT_TRUE(levels::wobbles(s, note));
    // Onto its own outline it is taken; while it hops into place no other note can be taken.
    s.drag(kNoteStart[0], kNoteSpot[0], 20, 0.5);
    double t = s.time();
    s.drag(kNoteStart[1], {300, 600}, 5, 0.1);
    EXPECT_EQ(countSince(s, t, "sound m_click.mp3"), 0);
    EXPECT_EQ(l->toolState(kNote2), State::Ready);
    s.wait(0.5);
    EXPECT_EQ(l->toolState(kNote1), State::Done);
    EXPECT_TRUE(near(note->position(), kNoteSpot[0]));
    EXPECT_FALSE(outline->visible());
}

TEST(Level3Sign, APieceLetGoHalfwayStaysInHandAndBlocksEverythingUntilItReachesTheSign) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptUntil(s, kScript, kSignPopupOpen);
    Level* l = level(s);
    ASSERT_EQ(l->toolState(kPiece2), State::Ready);
    eng::Node* piece = s.findAll("soc_sign_2.png").back();
    s.drag(kPieceStart[1], {320, 420}, 10, 0.2);
    s.wait(0.5);
    EXPECT_EQ(l->toolState(kPiece2), State::InHand);
    EXPECT_TRUE(l->busy());
    EXPECT_TRUE(near(piece->position(), {320, 420}));
    // A drag that starts on the third piece carries the second one on instead.
    double t = s.time();
    s.drag(kPieceStart[2], {520, 200}, 10, 0.2);
    EXPECT_EQ(countSince(s, t, "sound m_click.mp3"), 0);
    EXPECT_EQ(l->toolState(kPiece3), State::Ready);
    EXPECT_TRUE(near(piece->position(), {520, 200}));
    // The next drag, from anywhere, brings it onto the sign.
    s.drag({600, 1000}, kSignSpot, 20, 0.5);
    s.wait(0.5);
    EXPECT_EQ(l->toolState(kPiece2), State::Done);
    EXPECT_FALSE(l->busy());
    EXPECT_TRUE(near(piece->position(), kSignSpot));
    // The sign shows only when all three pieces are on it.
    EXPECT_FALSE(sprite(s, "soc_sign.png")->visible());
}

// ---- the back key and stray touches at any moment -------------------------------------------------------

class Level3BackAtAnyMoment : public harness::BackAtAnyMoment {};

TEST_P(Level3BackAtAnyMoment, LeadsHomeOnceAndTellsTheHostTwice) {
    qa::Session& s = playUntilTheMoment(options(folder), kScript);
    double pressed = harness::pressBack(s, 0.3);  // a second press while leaving is ignored
    harness::expectLedHomeOnceSince(s, pressed);
    // "showSlot1" on the key and again when its guard lifts a second later.
    EXPECT_EQ(countSince(s, pressed, "host showSlot1"), 2);
}

// The story, the stains landing, the shower in hand, the notes popup opening and closing, the hammer,
// the sign popup and its closing, the broom, the ending and the panel.
INSTANTIATE_TEST_SUITE_P(Moments, Level3BackAtAnyMoment,
                         ::testing::Values(3.0, 9.5, 13.5, 16.0, 19.5, 25.0, 34.5, 38.5, 43.0, 49.5,
                                           kPanelAtRest));

TEST(Level3Touches, RandomTouchesAnywhereNeverCrashOrKeepTheBackKeyFromLeading) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    levels::randomTapsAndDrags(s, 3, 70);
    ASSERT_EQ(s.runningSceneName(), "Scene_OutSideClass");
    s.backKey();
    s.wait(2);
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
}

}  // namespace

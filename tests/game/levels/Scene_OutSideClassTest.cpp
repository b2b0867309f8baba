// Level 3, the schoolyard: the shower's 46 moves per stain, the notes and the sign pieces onto their
// own outlines, the hammer and the broom heard only while they are on screen. Its playthrough, panel,
// targets, tool order, back key and fingers anywhere are in LevelConformanceTest.cpp.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/nodes/Sprite.h"
#include "game/scenes/levels/Scene_OutSideClass.h"
#include "tests/game/levels/LevelPlaces.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace {

using namespace outside;
using Level = Scene_OutSideClass;
using State = TaskLevel::ToolState;
using harness::countSince;
using levels::near;
using levels::sprite;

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

qa::Options options(const harness::TempFolder& folder) {
    return harness::options(folder.path(), "Scene_OutSideClass");
}

Level* level(qa::Session& s) {
    return harness::topLayer<Level>(s);
}

// The names this file gives the tools are the level's own: each is done after the whole playthrough,
// and there are no others (a misspelt picture would read as a tool never unlocked).
TEST(OutSideClassToolNames, AreEveryToolOfTheLevelAndEachIsDoneAfterThePlaythrough) {
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptWithoutDrawing(s, kScript);
    Level* l = level(s);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->toolStates().size(), std::size(kTools));
    for (const char* tool : kTools) EXPECT_TRUE(l->toolDone(tool)) << tool;
}

// ---- the shower -----------------------------------------------------------------------------------------

TEST(OutSideClassShower, EachStainNeedsFortySixMovesAndAMissLeavesTheShowerSmallAndWobblingAtHome) {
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

TEST(OutSideClassNotes, ANoteDroppedOnAnotherNotesOutlineFliesBackAndNoOtherIsTakenWhileOneHopsIn) {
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

TEST(OutSideClassSign, APieceLetGoHalfwayStaysInHandAndBlocksEverythingUntilItReachesTheSign) {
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

// ---- what the hammer and the broom are heard doing -------------------------------------------------------

// A tool that flies off the screen while it still swings: used at a moment of the playthrough script
// when it is next, and listened to until long after it has gone.
struct LeavingTool {
    const char* name;
    const char* picture;
    const char* sound;
    double from, until;
    void (*use)(qa::Session&);
    int heard;  // sounds in all
};

void PrintTo(const LeavingTool& tool, std::ostream* os) {
    *os << tool.name;
}

class OutSideClassLeaving : public ::testing::TestWithParam<LeavingTool> {};

// Each sound comes while some of its tool is on screen; once the tool has gone it is silent, and the
// broom stops sweeping.
TEST_P(OutSideClassLeaving, IsHeardOnlyWhileOnScreen) {
    const LeavingTool& tool = GetParam();
    constexpr eng::Rect kScreen{{0, 0}, {640, 1096}};
    harness::TempFolder folder;
    qa::Session s(options(folder));
    harness::playScriptUntil(s, kScript, tool.from);
    tool.use(s);
    const std::string sound = std::string("sound ") + tool.sound;
    int heard = s.count(sound);
    eng::Sprite* sprite = levels::sprite(s, tool.picture);
    while (s.time() < tool.until) {
        s.wait(1.0 / 60);
        if (s.count(sound) == heard) continue;
        heard = s.count(sound);
        EXPECT_TRUE(sprite->boundingBox().intersects(kScreen)) << tool.sound << " at " << s.time();
    }
    EXPECT_EQ(heard, tool.heard);
    EXPECT_FALSE(sprite->boundingBox().intersects(kScreen));
    EXPECT_EQ(sprite->runningActions(), 0u);
}

// The script shows the hammer at 21.0 s and takes it at 21.5 s; the hammer is gone 11.1 s after its
// tap, and its last swing would knock after that. The broom is next from 39.7 s (the script takes it
// at 40.2 s); it has left the yard about 4.2 s into its 6 s ride.
const LeavingTool kLeavingTools[] = {
    {"Hammer", kHammer, "m_hammer.mp3", 21.3, 40.0, [](qa::Session& s) { s.tap(home(3)); }, 11},
    {"Broom", kBroom, "m_brush.mp3", 40.0, 60.0, [](qa::Session& s) { s.drag(home(5), kDropZone, 20, 0.5); },
     7}};

INSTANTIATE_TEST_SUITE_P(Level3, OutSideClassLeaving, ::testing::ValuesIn(kLeavingTools),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

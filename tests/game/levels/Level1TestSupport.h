#pragma once
// Shared by the level skeleton and level 1 tests: level 1 in a fresh session, the points a child
// touches, and the moves that play its tasks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "game/app/SceneFlow.h"
#include "game/scenes/levels/Scene_Disturb_Teacher.h"
#include "hosts/qa/QaSession.h"
#include "tests/game/levels/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

namespace level1 {

using Level = Scene_Disturb_Teacher;

// Where the tools rest in the bar (the cushion buttons use the same six spots).
constexpr eng::Vec2 kHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}, {80, 208}};
inline eng::Vec2 home(int n) {
    return kHome[n - 1];
}
// The tools by their pictures, in the order of the tasks (the cup and the salt share icon 4).
constexpr const char* kScrewdriver = "sdt_screwDriver_1.png";
constexpr const char* kNoteBoardTool = "sdt_tool_2.png";
constexpr const char* kBomb = "sdt_bomb.png";
constexpr const char* kCup = "sdt_tea_cup.png";
constexpr const char* kSalt = "sdt_salt.png";
constexpr const char* kCushionTool = "sdt_tool_5.png";
constexpr eng::Vec2 kNut{390, 318};
constexpr eng::Vec2 kBombSpot{290, 273};
constexpr eng::Vec2 kCupMarker{270, 348};
constexpr eng::Vec2 kFinish{100, 118};
constexpr eng::Vec2 kNowhere{560, 980};  // top right: no tool, no target
// The completion panel rests at (320, 548) as a full-screen picture: its buttons sit where they
// sit inside it.
using levels::kPanelAgain;
using levels::kPanelHome;
using levels::kPanelNext;
constexpr eng::Vec2 kPanelRate{445, 698};
constexpr eng::Vec2 kPanelMore{320, 458};

// The tool bar entry ends 15.6 s after creation (card 1 s + 1.2 s + 5 s hold + 0.4 s, chain 6.2 s,
// bar and icons 2.4 s), plus the frame in which the level was created.
constexpr double kToolsReady = 15.7;

inline qa::Options options(const harness::TempFolder& folder) {
    return harness::options(folder.path(), "Scene_Disturb_Teacher");
}

using harness::topLayer;

inline Level* level(qa::Session& s) {
    return topLayer<Level>(s);
}

// A finger from one point to another in small steps, then lifted.
inline void drag(qa::Session& s, eng::Vec2 from, eng::Vec2 to) {
    s.drag(from, to, 20, 0.5);
}

// Advances until the level is not busy any more (a task's effect has ended).
inline bool waitUntilIdle(qa::Session& s, double limit = 12) {
    double end = s.time() + limit;
    s.frames(1);
    while (level(s) && level(s)->busy() && s.time() < end) s.frames(1);
    return level(s) && !level(s)->busy();
}

inline void waitForTools(qa::Session& s) {
    s.until(kToolsReady);
}

// Tasks 1 ..: each leaves the level idle again.
inline void loosenNut(qa::Session& s) {
    drag(s, home(1), kNut);
    ASSERT_TRUE(waitUntilIdle(s));
}

// Opens the note board and comes straight back from it, as its return button does.
inline void visitNoteBoard(qa::Session& s) {
    s.tap(home(2));
    ASSERT_TRUE(harness::waitForScene(s, "Scene_Disturb_Teacher_Pop", 2));
    s.wait(1.1);  // the cross-fade
    flow::pop(s.engine());
    s.frames(1);
    ASSERT_EQ(s.runningSceneName(), "Scene_Disturb_Teacher");
}

inline void hideBomb(qa::Session& s) {
    drag(s, home(3), kBombSpot);
    ASSERT_TRUE(waitUntilIdle(s));
}

inline void serveTea(qa::Session& s) {
    drag(s, home(4), kCupMarker);
    ASSERT_TRUE(waitUntilIdle(s));
}

inline void pourSalt(qa::Session& s) {
    drag(s, home(4), kCupMarker);
    ASSERT_TRUE(waitUntilIdle(s));
}

inline void bringCushions(qa::Session& s) {
    s.tap(home(5));
    ASSERT_TRUE(waitUntilIdle(s, 15));
    ASSERT_TRUE(level(s)->cushionsUnlocked());
}

// The tools in, then the first `tasks` tasks in their order (1 nut, 2 note board, 3 bomb, 4 tea,
// 5 salt).
inline void playTasks(qa::Session& s, int tasks) {
    waitForTools(s);
    void (*const inOrder[])(qa::Session&) = {loosenNut, visitNoteBoard, hideBomb, serveTea, pourSalt};
    for (int n = 0; n < tasks; ++n) inOrder[n](s);
}

// Every task up to the cushion bar, the first cushion chosen: the finish button shows.
inline void playAllTasks(qa::Session& s) {
    playTasks(s, 5);
    bringCushions(s);
    s.tap(home(1));
    s.wait(0.5);
}

// From the finish button to the completion panel at rest: the cushion bar leaves (4.5 s), the
// teacher walks (3 s) and the scene plays (12.9 s), then the panel comes in (3.3 s).
constexpr double kFinishToPanelAtRest = 4.5 + 3.0 + 2.1 + 2 + 2 + 2 + 2 + 2 + 0.8 + 3.3;

}  // namespace level1

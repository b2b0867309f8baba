#pragma once
// Where a child touches on the task levels, and the moments of their playthrough scripts the tests start
// from: shared by the conformance table (LevelConformanceTest.cpp) and each level's own cases. Level 1's
// are in Level1TestSupport.h, the bouquet's in BouquetTestSupport.h, the dinner's are its own constants.
#include "engine/core/Geometry.h"

// ---- the girl's clean-up (level 2) ---------------------------------------------------------------------
namespace girl {

constexpr const char* kScript = "level2_playthrough.qa";
constexpr eng::Vec2 kHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}, {80, 208}};
constexpr eng::Vec2 home(int n) {
    return kHome[n - 1];
}
constexpr eng::Vec2 kFloor[] = {{545, 313}, {300, 298}, {130, 118}, {280, 168}};
constexpr eng::Vec2 kItemStart[] = {{150, 338}, {320, 338}, {490, 338}};
constexpr eng::Vec2 kSlot[] = {{280, 558}, {320, 558}, {360, 558}};
// Two points on her face (the mask zone) and one beside her head, outside it.
constexpr eng::Vec2 kCheekLeft{410, 850};
constexpr eng::Vec2 kCheekRight{470, 895};
constexpr eng::Vec2 kBesideHead{560, 960};
constexpr eng::Vec2 kDropZone{460, 248};
constexpr eng::Vec2 kFinish{100, 118};     // where the script taps the finish button
constexpr eng::Vec2 kFinishSpot{100, 70};  // where the button sits, clear of the last dress button
// The six icons have landed and bounced 16.5 s after creation.
constexpr double kToolsReady = 16.6;
constexpr int kMovesToFill = 334;

}  // namespace girl

// ---- the schoolyard (level 3) ------------------------------------------------------------------------
namespace outside {

constexpr const char* kScript = "level3_playthrough.qa";
constexpr eng::Vec2 kHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}};
constexpr eng::Vec2 home(int n) {
    return kHome[n - 1];
}
constexpr eng::Vec2 kStain1{400, 648};
constexpr eng::Vec2 kNoteStart[] = {{140, 308}, {320, 308}, {500, 308}};
constexpr eng::Vec2 kNoteSpot[] = {{320, 758}, {180, 523}, {460, 523}};
constexpr eng::Vec2 kPieceStart[] = {{140, 308}, {320, 308}, {500, 308}};
constexpr eng::Vec2 kSignSpot{320, 658};
constexpr eng::Vec2 kDropZone{460, 248};
constexpr eng::Vec2 kFarAway{10320, 1548};

// Moments of the playthrough script, each with the level idle and waiting for that tool.
constexpr double kToolsReady = 13.15;    // the bar has arrived; the shower is next
constexpr double kWashed = 15.5;         // the stains are gone; the notes tool is next
constexpr double kNotesOpen = 16.5;      // the notes lie under the board
constexpr double kNotesPinned = 21.0;    // the popup has closed; the nails tool is next
constexpr double kSignPopupOpen = 34.0;  // the pieces lie on the work bench
constexpr double kPanelAtRest = 57.5;

}  // namespace outside

// ---- the doctor (level 4) -----------------------------------------------------------------------------
namespace doctor {

constexpr const char* kScript = "doctor_playthrough.qa";
constexpr eng::Vec2 kHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}};
constexpr eng::Vec2 home(int n) {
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

// Moments of the playthrough script, each with the level idle after the tasks before.
constexpr double kBarArriving = 10.5;
constexpr double kGlassesOn = 13.8;     // the ice bag is next
constexpr double kBumpGone = 20.2;      // the tweezers are next
constexpr double kSplintersOut = 25.0;  // the bandages are next
constexpr double kOneBandageOn = 26.3;  // the pink one is on, the blue one is next

}  // namespace doctor

// ---- the car clean-up (level 5) ------------------------------------------------------------------------
namespace car {

constexpr const char* kScript = "level5_playthrough.qa";
constexpr eng::Vec2 kHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}};
constexpr eng::Vec2 home(int n) {
    return kHome[n - 1];
}
constexpr eng::Vec2 kDirtSpot1{340, 348};
constexpr eng::Vec2 kDoorSpots{350, 350};  // where the first two spots overlap
constexpr eng::Vec2 kGlueHome{190, 218};
constexpr eng::Vec2 kLightHome{450, 218};
constexpr eng::Vec2 kUnderTheLargeDirt{420, 110};  // the water lands 100 points higher, on the dirt
constexpr eng::Vec2 kPumpTarget{320, 198};
constexpr eng::Vec2 kFarAway{10320, 1548};

// Moments of the playthrough script, each with the level idle and waiting for that tool.
constexpr double kStory = 10.0;        // the dirt has landed, the bar has not come yet
constexpr double kToolsReady = 15.7;   // the spray is next
constexpr double kSprayed = 24.0;      // the brush is next
constexpr double kRubbed = 27.1;       // the repair tool is next
constexpr double kLightFitted = 34.5;  // the shower is next
constexpr double kWashed = 42.9;       // the pump is next
constexpr double kPanelAtRest = 58.4;

}  // namespace car

// ---- the room clean-up (level 7) -----------------------------------------------------------------------
namespace room {

constexpr const char* kScript = "level7_playthrough.qa";
constexpr eng::Vec2 kToolHome[] = {{545, 838}, {555, 708}, {550, 573}, {545, 468}, {550, 338}};
constexpr eng::Vec2 home(int n) {
    return kToolHome[n - 1];
}
constexpr eng::Vec2 kDirtySpot[] = {{100, 748}, {100, 648}, {336, 778}, {335, 678}};
constexpr eng::Vec2 kRubbishSpot[] = {{140, 378}, {340, 378}, {130, 168}, {280, 168}};
constexpr eng::Vec2 kObjectPlace[] = {{140, 388}, {240, 388}, {340, 388}};
constexpr eng::Vec2 kDropZone{460, 248};
constexpr eng::Vec2 kBareWall{220, 900};  // top left between the mirror and the window: no spot
constexpr eng::Vec2 kFinish{540, 128};
// The bar and its five tools have arrived 15.6 s after creation.
constexpr double kToolsReady = 15.7;
constexpr int kStepsToClean = 46;

}  // namespace room

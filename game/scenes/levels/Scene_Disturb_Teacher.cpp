/*
 * Plays a prank level as a chain of tasks that ends in a cutscene. buildLevel() creates the
 * sprites and registers the tools; a tool's effect runs a timed action sequence whose later steps
 * close that tool and unlock the next: screwdriver, note board, bomb, cup, salt, cushion. The
 * cushion step swaps the tool bar for a second bar and sets cushionsUnlocked_, which opens
 * onSceneTouchBegan() to cushion taps. A chosen cushion brings up the finish button, and
 * playEnding() clears the second bar before the teacher's timeline starts. Sprites placed off
 * screen, hidden or at zero opacity during the build are the ones these sequences later move or
 * show.
 */
#include "game/scenes/levels/Scene_Disturb_Teacher.h"

#include "engine/core/DrawOrder.h"
#include "game/app/SceneFlow.h"
#include "game/common/Animations.h"
#include "game/common/MyClass.h"

namespace {

// Where each tool rests in the bar; the cushion buttons use the same six spots.
constexpr eng::Vec2 kToolHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}, {80, 208}};
// Tools and cushions are numbered from 1, so home(3) reads kToolHome[2], which is {80, 586}. n
// must stay within 1 to 6, as there is no range check.
constexpr eng::Vec2 home(int n) {
    return kToolHome[n - 1];
}

// The finish button sits low in the corner, below the bar's last button: centred a little higher, its
// top would lie over that button's lower part and a tap meant for the last choice would end the level.
constexpr eng::Vec2 kFinishSpot{100, 70};
constexpr eng::Vec2 kBombSpot{290, 273};
constexpr eng::Vec2 kWorkingSpot{400, 243};
// The cup comes to rest 10 points above its marker (y 358 against 348). The marker's box decides
// where a drop counts, while this spot decides where the cup ends up.
constexpr eng::Vec2 kCupSpot{270, 358};
constexpr eng::Vec2 kPouringSpot{335, 448};

constexpr eng::Vec2 kNutSpot{390, 318};
constexpr eng::Vec2 kCupMarkerSpot{270, 348};
constexpr eng::Vec2 kFallingSaltSpot{295, 438};
constexpr eng::Vec2 kTeacherWaiting{960, 548};
constexpr eng::Vec2 kBarAway{-320, 548};
constexpr eng::Vec2 kCushionBarAway{320, 1644};
constexpr eng::Vec2 kIconsAway{-640, 0};
// Offsets, not positions: they are added to home(n). Button 1 waits at {85, 838 + 1096} = {85,
// 1934}, and on leaving flies to {85, 1928}.
constexpr eng::Vec2 kButtonsAway{0, 1096};
constexpr eng::Vec2 kButtonsLeaving{0, 1090};
constexpr eng::Vec2 kBlast2Spot{490, 348};

constexpr eng::Vec2 kHandAtNut{360, 248};
constexpr eng::Vec2 kHandAtBomb{270, 233};
constexpr eng::Vec2 kHandAtCup{270, 318};
constexpr float kHandBob = 11;

constexpr eng::Vec2 kSparkleStart{400, 908};
constexpr eng::Vec2 kSparkleAtNut{420, 308};
constexpr eng::Vec2 kSparkleCushion{430, 548};

// Six tools share these five icons because cup and salt both use icon 4. The sixth spot of
// kToolHome serves the cushion buttons alone.
constexpr int kIcons = 5;
// Must match the length of kToolHome: home(n) is called up to this number, and the fly-in pairs
// the button list with the whole array.
constexpr int kCushions = 6;

}  // namespace

Scene_Disturb_Teacher::Scene_Disturb_Teacher(eng::Engine& engine)
    : TaskLevel(engine,
                {.story = {.card = "sdt_story.jpg", .narration = "m_sdt_story_1.mp3", .beats = usualBeats()},
                 .finish = {.spot = kFinishSpot, .scale = 1.25f},
                 .sparkleSpot = kSparkleStart,
                 .bannerOnFirstTouch = true}) {}

std::unique_ptr<eng::Scene> Scene_Disturb_Teacher::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Disturb_Teacher>(engine, screens::kDisturbTeacher);
}

// ---- the classroom ------------------------------------------------------------------------------------

bool Scene_Disturb_Teacher::buildLevel() {
    buildRoom();
    buildTeacher();
    buildTools();
    buildCushionBar();
    // Both blasts are created up front and started by the ending: blast2_ when the teacher sits,
    // blast_ when the bomb goes off.
    blast_ = addParticles("p_blast.plist", kBombSpot, 50);
    blast2_ = addParticles("p_blast_1.plist", kBlast2Spot, 50);
    return true;
}

void Scene_Disturb_Teacher::buildRoom() {
    background_ = addSprite("sdt_bg_1.jpg", kFullScreen, -1);
    chair_ = addSprite("sdt_chair.png", kFullScreen, 1);
    table_ = addSprite("sdt_table.png", kFullScreen, 1);
    nut_ = addSprite("sdt_chair_nut_1.png", kNutSpot, 1);
    cushion_ = addSprite("sdt_airabag_1.png", kFullScreen, 1);
    cushion_->setVisible(false);
    // The marker shows where the bomb belongs. It starts at zero opacity, becomes faintly visible
    // (70) when the bomb is picked up, and is hidden when the task is done.
    bombMarker_ = addSprite("sdt_bomb.png", kBombSpot, 1);
    bombMarker_->setOpacity(0);
    bombTarget_ = bombMarker_->boundingBox();
}

void Scene_Disturb_Teacher::buildTeacher() {
    teacher_ = addSprite("sdt_standing_chr.png", kTeacherWaiting, 3);
    // Eyes and lips are separate layers that fit the sitting picture, so they stay hidden while
    // she walks in and appear in teacherSits().
    eyes_ = addSprite("sdt_open_eyes.png", kFullScreen, 3);
    eyes_->setVisible(false);
    MyClass::eyeOpenClose(eyes_, "sdt_open_eyes.png", "sdt_eyes_close.png");
    lips_ = addSprite("sdt_chr_lips.png", kFullScreen, 3);
    lips_->setVisible(false);
}

// The hand and the draggable sprites must exist before the addTool() calls, which take their
// pointers at once. The targets are lambdas, so their boxes are looked up when asked for.
void Scene_Disturb_Teacher::buildTools() {
    cupMarker_ = addSprite("sdt_tea_cup.png", kCupMarkerSpot, 7);
    cupMarker_->setOpacity(0);
    fallingSalt_ = addSprite("sdt_salt_falling.png", kFallingSaltSpot, 11);
    fallingSalt_->setVisible(false);
    hand_ = addSprite("c_hand.png", kHandAtNut, 13);
    hand_->setVisible(false);
    hand_->run(moves::bob(kHandBob));

    addToolBar("src_bar.png", kBarAway, true);
    for (int n = 1; n <= kIcons; ++n)
        addToolIcon("sdt_tool_" + std::to_string(n) + ".png", home(n), kIconsAway);

    // Makes the sprite the player drags, hidden at the home spot of the icon it belongs to.
    auto hidden = [this](const char* picture, eng::Vec2 at, int z) {
        auto* s = addSprite(picture, at, z);
        s->setVisible(false);
        return s;
    };
    screwdriver_ = hidden("sdt_screwDriver_1.png", home(1), 13);
    bomb_ = hidden("sdt_bomb.png", home(3), 11);
    cup_ = hidden("sdt_tea_cup.png", home(4), 7);
    salt_ = hidden("sdt_salt.png", home(4), 11);

    // Cup and salt share icon 4.
    screwdriverTool_ = addTool({.icon = 1,
                                .drag = screwdriver_,
                                .home = home(1),
                                .target = [this] { return nut_->boundingBox(); },
                                .effect = [this] { loosenNut(); },
                                .hint = hand_});
    noteBoardTool_ =
        addTool({.icon = 2, .home = home(2), .effect = [this] { openNoteBoard(); }, .tapOnly = true});
    bombTool_ = addTool({.icon = 3,
                         .drag = bomb_,
                         .home = home(3),
                         .target = [this] { return bombTarget_; },
                         .effect = [this] { hideBomb(); },
                         .hint = hand_,
                         .picked = [this] { bombMarker_->setOpacity(70); }});
    cupTool_ = addTool({.icon = 4,
                        .drag = cup_,
                        .home = home(4),
                        .target = [this] { return cupMarker_->boundingBox(); },
                        .effect = [this] { serveTea(); },
                        .picked = [this] { cupMarker_->setOpacity(70); }});
    saltTool_ = addTool({.icon = 4,
                         .drag = salt_,
                         .home = home(4),
                         .target = [this] { return cupMarker_->boundingBox(); },
                         .effect = [this] { pourSalt(); }});
    // ready turns false as soon as the swap starts and stays false after it, because
    // cushionsUnlocked_ takes over from cushionStepInProgress_. Without it, a second tap could
    // start the bar animation again while the first is still running.
    cushionTool_ = addTool({.icon = 5,
                            .home = home(5),
                            .effect = [this] { swapBarForCushions(); },
                            .tapOnly = true,
                            .ready = [this] { return !cushionStepInProgress_ && !cushionsUnlocked_; }});
}

void Scene_Disturb_Teacher::buildCushionBar() {
    cushionBar_ = addSprite("sgc_bar.png", kCushionBarAway, 2);
    for (int n = 1; n <= kCushions; ++n)
        cushionButtons_.push_back(
            addSprite("sdt_airGas_btn_" + std::to_string(n) + ".png", home(n) + kButtonsAway, 7));
}

// A task is done: the sparkle bursts where the task put it, the thing used is put away, the tool is done.
void Scene_Disturb_Teacher::taskDone(eng::Node* used, ToolId tool) {
    // The effect has already called placeSparkle(), so the burst needs no position here. For bomb
    // and cup, the thing put away is the marker: the real bomb stays on the chair and the cup on
    // the table. Screwdriver and salt are hidden themselves.
    sparkle(5);
    used->setVisible(false);
    finishTool(tool);
}

// ---- tasks --------------------------------------------------------------------------------------------

eng::ActionPtr Scene_Disturb_Teacher::turnScrewdriver() {
    // The name is captured by value because the call runs long after this function has returned.
    // String literals live for the whole program, so the pointer stays valid.
    auto picture = [this](const char* name) {
        return eng::call([this, name] { Animations::changetexture(screwdriver_, name); });
    };
    auto twist = [&] {
        return seq(picture("sdt_screwDriver_2.png"), eng::wait(0.2_s), picture("sdt_screwDriver_1.png"),
                   eng::wait(0.2_s));
    };
    // One twist takes 0.4 s, so two twists repeated five times make 4 s of turning.
    return eng::repeat(seq(twist(), twist()), 5);
}

void Scene_Disturb_Teacher::loosenNut() {
    placeSparkle(kSparkleAtNut);
    // The inner call starts the creep as a second action beside the turning. The creep ends 0.5 +
    // 1.3 = 1.8 s after the start of the turning, long before the move home at 4 + 2.5 = 6.5 s, so
    // the two moves of the screwdriver don't pull against each other.
    screwdriver_->run(seq(eng::moveTo(0.6_s, kWorkingSpot), eng::call([this] {
                              // While it turns, the nut and the screwdriver creep out together.
                              nut_->run(seq(eng::wait(0.5_s), eng::moveBy(1.3_s, {-15, 0})));
                              screwdriver_->run(seq(eng::wait(0.5_s), eng::moveBy(1.3_s, {-10, 0})));
                          }),
                          turnScrewdriver(), eng::wait(2.5_s), eng::moveTo(0.6_s, home(1)), eng::call([this] {
                              taskDone(screwdriver_, screwdriverTool_);
                              // The bomb tool uses this same hand as its hint. It is moved off the
                              // nut here, before openNoteBoard() unlocks the bomb.
                              moveBobbing(hand_, kHandAtBomb, kHandBob);
                              unlockWithHint(noteBoardTool_);
                          })));
}

void Scene_Disturb_Teacher::openNoteBoard() {
    // Nothing is dragged for this task, so the scene itself runs the sequence. The bomb is
    // unlocked before the onTop() check, so that the chain goes on whether or not the board opens.
    run(seq(eng::wait(0.45_s), eng::call([this] {
                releaseTool(noteBoardTool_);
                unlockWithHint(bombTool_);
                // The back key may have sent the player home during the wait: this level is fading
                // out then, and the board must not open over the home screen.
                if (!onTop()) return;
                // If no board could be created, nothing is pushed and the level simply continues.
                // Otherwise ownership of the board passes to the push.
                if (auto board = flow::create(engine(), screens::kNoteBoard))
                    flow::push(engine(), std::move(board), eng::Transition::crossFade(1_s));
            })));
}

void Scene_Disturb_Teacher::hideBomb() {
    placeSparkle(kBombSpot);
    // The bomb settles with a small hop: 20 points up and back. The cup is unlocked at the top of
    // the hop, 0.3 s in, and the bomb task closes at 0.4 s.
    bomb_->run(seq(eng::moveTo(0.2_s, kBombSpot), eng::moveBy(0.1_s, {0, 20}),
                   eng::call([this] { unlockWithHint(cupTool_); }), eng::moveBy(0.1_s, {0, -20}),
                   eng::call([this] {
                       taskDone(bombMarker_, bombTool_);
                       moveBobbing(hand_, kHandAtCup, kHandBob);
                   })));
}

void Scene_Disturb_Teacher::serveTea() {
    placeSparkle(kBombSpot);
    cup_->run(seq(eng::moveTo(0.2_s, kCupSpot), eng::moveBy(0.1_s, {0, 20}), eng::moveBy(0.1_s, {0, -20}),
                  eng::call([this] {
                      // The cup tool is finished before the salt is unlocked because both live on
                      // icon 4. Salt still aims at the cup marker's box, though the marker is
                      // hidden from here on.
                      taskDone(cupMarker_, cupTool_);
                      unlockWithHint(saltTool_);
                  })));
}

void Scene_Disturb_Teacher::pourSalt() {
    placeSparkle(kBombSpot);
    auto startPouring = eng::call([this] {
        fallingSalt_->setVisible(true);
        playSound("m_click.mp3");
        // Two actions run side by side on the grains: they reach the cup after 0.5 s and have
        // shrunk to nothing after 0.9 s. The sprite is left at scale 0, so a second pour would
        // show nothing unless the scale were restored.
        fallingSalt_->run(seq(eng::wait(0.3_s), eng::moveTo(0.2_s, kCupSpot)));
        fallingSalt_->run(seq(eng::wait(0.3_s), eng::scaleTo(0.6_s, 0.f)));
    });
    // Pouring starts 1.2 s in, once the salt is in place, tilted and shaken. The grains are gone
    // at 2.1 s, while it is still turning upright, and it is back home at 2.9 s, when it is
    // hidden.
    salt_->run(seq(eng::moveTo(0.5_s, kPouringSpot), eng::rotateTo(0.5_s, -115.f),
                   eng::moveBy(0.1_s, {25, 20}), eng::moveBy(0.1_s, {-25, -20}), std::move(startPouring),
                   eng::wait(0.7_s), eng::rotateTo(0.5_s, 0.f), eng::moveTo(0.5_s, home(4)),
                   eng::call([this] {
                       taskDone(salt_, saltTool_);
                       unlockWithHint(cushionTool_);
                   })));
}

void Scene_Disturb_Teacher::swapBarForCushions() {
    // Set at once, not inside the sequence, so that the tool's ready check refuses further taps
    // from the first moment.
    cushionStepInProgress_ = true;
    placeSparkle(kFullScreen);
    std::vector<eng::Node*> buttons(cushionButtons_.begin(), cushionButtons_.end());
    std::vector<eng::Vec2> buttonHomes(std::begin(kToolHome), std::end(kToolHome));
    // The lists are captured by copy, since this call runs after the function has returned. It
    // starts a separate timeline on the cushion bar, which drops in first and is then filled with
    // buttons flying to their homes.
    auto cushionsIn = eng::call([this, buttons, buttonHomes] {
        cushionBar_->run(seq(eng::wait(1_s), eng::moveTo(0.4_s, kFullScreen), moves::bounce(),
                             staggered(buttons, buttonHomes, "m_popUp.mp3"), eng::wait(0.8_s),
                             eng::wait(0.8_s), eng::call([this] {
                                 // Cushion taps are accepted from here on, after the last button
                                 // has landed and 1.6 s have passed. Setting this flag before
                                 // clearing the other leaves no state in which the cushion tool is
                                 // ready again.
                                 cushionsUnlocked_ = true;
                                 cushionStepInProgress_ = false;
                                 finishTool(cushionTool_);
                                 offerChoice({cushionButtons_.begin(), cushionButtons_.end()});
                             })));
    });
    // One timeline on the bar: the icons fly out, the bar leaves, the cushion bar comes.
    toolBar()->run(seq(eng::wait(0.5_s), iconsLeave(kIconsAway, "m_popUp.mp3"), eng::wait(0.3_s),
                       eng::wait(0.8_s), eng::moveTo(0.4_s, kBarAway), eng::wait(0.8_s),
                       std::move(cushionsIn)));
}

void Scene_Disturb_Teacher::onSceneTouchBegan(eng::Vec2 p) {
    // Touches are ignored until the cushion bar is in place, and also while the level is busy.
    if (!cushionsUnlocked_ || busy()) return;
    std::vector<eng::Node*> buttons(cushionButtons_.begin(), cushionButtons_.end());
    // Where the cushion buttons overlap, the one drawn on top is chosen.
    for (std::size_t i : eng::frontToBack(buttons)) {
        if (buttons[i]->boundingBox().contains(p)) {
            // List positions count from 0 and cushions from 1: a hit on index 2 chooses cushion 3
            // and its picture sdt_airabag_3.png. Returning at the first hit keeps one touch from
            // choosing two overlapping buttons.
            chooseCushion(static_cast<int>(i) + 1);
            return;
        }
    }
}

// May run again for another button: one cushion sprite serves all choices and just changes its
// picture, so the last choice is what stays on the chair.
void Scene_Disturb_Teacher::chooseCushion(int n) {
    playSound("m_click.mp3");
    cushion_->setVisible(true);
    Animations::changetexture(cushion_, "sdt_airabag_" + std::to_string(n) + ".png");
    sparkleAt(kSparkleCushion, 6);
    showFinishButton();
}

// ---- the closing scene ----------------------------------------------------------------------------------

void Scene_Disturb_Teacher::playEnding() {
    std::vector<eng::Node*> buttons(cushionButtons_.begin(), cushionButtons_.end());
    std::vector<eng::Vec2> gone;
    for (int n = 1; n <= kCushions; ++n) gone.push_back(home(n) + kButtonsLeaving);
    // The buttons leave before their bar, the reverse of how they came. The teacher's entrance
    // hangs on the end of this sequence, 1.6 s after the bar has gone.
    cushionBar_->run(seq(eng::wait(1_s), staggered(buttons, gone, "m_popUp.mp3"),
                         eng::moveTo(0.4_s, kCushionBarAway), eng::wait(0.8_s), eng::wait(0.8_s),
                         eng::call([this] { teacherWalksIn(); })));
}

// She walks in from the right, bobbing with every step: 2 s across, five 0.6 s bobs of 10 points. The
// two moves are relative, so they add up; she ends exactly on her spot.
eng::ActionPtr Scene_Disturb_Teacher::teacherWalk() {
    auto across = eng::moveBy(2_s, kFullScreen - kTeacherWaiting);
    // The bobs last 5 x 0.6 = 3 s, one second longer than the crossing, so she still bobs on the
    // spot after arriving. Each bob adds up to zero, which leaves her height unchanged.
    auto bobs = eng::repeat(seq(eng::moveBy(0.3_s, {0, 10}), eng::moveBy(0.3_s, {0, -10})), 5);
    return seq(together(std::move(across), std::move(bobs)), eng::place(kFullScreen));
}

// One timeline on the teacher drives the whole ending, so changing a wait shifts everything after
// it. Counted from the end of the walk, she sits at 2.1 s, the bomb goes off at 4.1 s, she screams
// at 6.1 s, and the final rainAndBurst() comes at 12.1 s.
void Scene_Disturb_Teacher::teacherWalksIn() {
    teacher_->run(seq(
        teacherWalk(), eng::call([this] { playSound("m_morning.mp3"); }), eng::wait(2.1_s),
        eng::call([this] { teacherSits(); }), eng::wait(2_s), eng::call([this] { bombExplodes(); }),
        eng::wait(2_s), eng::call([this] { teacherScreams(); }), eng::wait(2_s),
        eng::call([this] { teacherOnTheFloor(); }), eng::wait(2_s),
        eng::call([this] { teacherOnTheFloor(); }), eng::wait(2_s), eng::call([this] { rainAndBurst(); })));
}

void Scene_Disturb_Teacher::teacherSits() {
    lips_->setVisible(true);
    eyes_->setVisible(true);
    Animations::changetexture(teacher_, "sdt_sitting_chr.png");
    // Puts the sitting picture at the same position as the eyes and lips layers, so that the face
    // lines up.
    teacher_->setPosition(kFullScreen);
    blast2_->start();
    playSound("m_tha.mp3");
}

void Scene_Disturb_Teacher::bombExplodes() {
    blast_->start();
    playSound("m_explosion.mp3");
    // The bomb has been lying on the chair since hideBomb(), and disappears with the blast.
    bomb_->setVisible(false);
    teacherOnTheFloor();
}

void Scene_Disturb_Teacher::teacherScreams() {
    playSound("m_scream.mp3");
}

// Runs several times in the ending: first from bombExplodes(), then from the timeline. It sets
// fixed pictures and visibility, so repeating it changes nothing. The face layers go first because
// they match the sitting picture and would float over the new one.
void Scene_Disturb_Teacher::teacherOnTheFloor() {
    lips_->setVisible(false);
    eyes_->setVisible(false);
    Animations::changetexture(chair_, "sdt_chair_broken.png");
    Animations::changetexture(teacher_, "sdt_chr.png");
}

#include "game/scenes/levels/Scene_Disturb_Teacher.h"

#include <algorithm>
#include <cmath>

#include "game/app/SceneFlow.h"
#include "game/common/Animations.h"
#include "game/common/MyClass.h"

namespace {

// Where each tool rests in the bar; the cushion buttons use the same six spots.
constexpr eng::Vec2 kToolHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}, {80, 208}};
constexpr eng::Vec2 home(int n) {
    return kToolHome[n - 1];
}

constexpr eng::Vec2 kBombSpot{290, 273};
constexpr eng::Vec2 kWorkingSpot{400, 243};
constexpr eng::Vec2 kCupSpot{270, 358};
constexpr eng::Vec2 kPouringSpot{335, 448};

constexpr eng::Vec2 kFullScreen{320, 548};
constexpr eng::Vec2 kNutSpot{390, 318};
constexpr eng::Vec2 kCupMarkerSpot{270, 348};
constexpr eng::Vec2 kFallingSaltSpot{295, 438};
constexpr eng::Vec2 kTeacherWaiting{960, 548};
constexpr eng::Vec2 kBarAway{-320, 548};
constexpr eng::Vec2 kCushionBarAway{320, 1644};
constexpr eng::Vec2 kIconsAway{-640, 0};
constexpr eng::Vec2 kButtonsAway{0, 1096};
constexpr eng::Vec2 kButtonsLeaving{0, 1090};
constexpr eng::Vec2 kBlast2Spot{490, 348};

constexpr eng::Vec2 kHandAtNut{360, 248};
constexpr eng::Vec2 kHandAtBomb{270, 233};
constexpr eng::Vec2 kHandAtCup{270, 318};
constexpr float kHandBob = 11;

constexpr eng::Vec2 kSparkleStart{400, 908};
constexpr eng::Vec2 kSparkleAtNut{420, 308};
constexpr eng::Vec2 kSparkleCushionStep{320, 548};
constexpr eng::Vec2 kSparkleCushion{430, 548};

constexpr int kIcons = 5;
constexpr int kCushions = 6;

// Tool numbers in bar order; cup and salt share icon 4.
enum ToolId { kScrewdriver = 1, kNoteBoard, kBomb, kCup, kSalt, kCushionStep };

}  // namespace

Scene_Disturb_Teacher::Scene_Disturb_Teacher(eng::Engine& engine) : LevelScene(engine) {
    story_ = {"sdt_story.jpg", "m_sdt_story_1.mp3", 5_s, usualStoryChain()};
    finishSpot_ = {100, 118};
    finishScale_ = 1.25f;
    sparkleSpot_ = kSparkleStart;
    bannerOnFirstTouch_ = true;
}

std::unique_ptr<eng::Scene> Scene_Disturb_Teacher::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Disturb_Teacher>(engine, "Scene_Disturb_Teacher");
}

// ---- the classroom ------------------------------------------------------------------------------------

bool Scene_Disturb_Teacher::buildLevel() {
    buildRoom();
    buildTeacher();
    buildTools();
    buildCushionBar();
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
    bombMarker_ = addSprite("sdt_bomb.png", kBombSpot, 1);
    bombMarker_->setOpacity(0);
    bombTarget_ = bombMarker_->boundingBox();
}

void Scene_Disturb_Teacher::buildTeacher() {
    teacher_ = addSprite("sdt_standing_chr.png", kTeacherWaiting, 3);
    eyes_ = addSprite("sdt_open_eyes.png", kFullScreen, 3);
    eyes_->setVisible(false);
    MyClass::eyeOpenClose(eyes_, "sdt_open_eyes.png", "sdt_eyes_close.png");
    lips_ = addSprite("sdt_chr_lips.png", kFullScreen, 3);
    lips_->setVisible(false);
}

void Scene_Disturb_Teacher::buildTools() {
    cupMarker_ = addSprite("sdt_tea_cup.png", kCupMarkerSpot, 7);
    cupMarker_->setOpacity(0);
    fallingSalt_ = addSprite("sdt_salt_falling.png", kFallingSaltSpot, 11);
    fallingSalt_->setVisible(false);
    hand_ = addSprite("c_hand.png", kHandAtNut, 13);
    hand_->setVisible(false);
    bob(hand_, kHandBob);

    addToolBar("src_bar.png", kBarAway, true);
    for (int n = 1; n <= kIcons; ++n)
        addToolIcon("sdt_tool_" + std::to_string(n) + ".png", home(n), kIconsAway);

    auto hidden = [this](const char* picture, eng::Vec2 at, int z) {
        auto* s = addSprite(picture, at, z);
        s->setVisible(false);
        return s;
    };
    screwdriver_ = hidden("sdt_screwDriver_1.png", home(1), 13);
    bomb_ = hidden("sdt_bomb.png", home(3), 11);
    cup_ = hidden("sdt_tea_cup.png", home(4), 7);
    salt_ = hidden("sdt_salt.png", home(4), 11);

    Tool screwdriver;
    screwdriver.icon = 1;
    screwdriver.drag = screwdriver_;
    screwdriver.home = home(1);
    screwdriver.target = [this] { return nut_->boundingBox(); };
    screwdriver.effect = [this] { loosenNut(); };
    screwdriver.hint = hand_;
    addTool(std::move(screwdriver));

    Tool noteBoard;
    noteBoard.icon = 2;
    noteBoard.home = home(2);
    noteBoard.tapOnly = true;
    noteBoard.effect = [this] { openNoteBoard(); };
    addTool(std::move(noteBoard));

    Tool bomb;
    bomb.icon = 3;
    bomb.drag = bomb_;
    bomb.home = home(3);
    bomb.target = [this] { return bombTarget_; };
    bomb.picked = [this] { bombMarker_->setOpacity(70); };
    bomb.effect = [this] { hideBomb(); };
    bomb.hint = hand_;
    addTool(std::move(bomb));

    Tool cup;
    cup.icon = 4;
    cup.drag = cup_;
    cup.home = home(4);
    cup.target = [this] { return cupMarker_->boundingBox(); };
    cup.picked = [this] { cupMarker_->setOpacity(70); };
    cup.effect = [this] { serveTea(); };
    addTool(std::move(cup));

    Tool salt;
    salt.icon = 4;
    salt.drag = salt_;
    salt.home = home(4);
    salt.target = [this] { return cupMarker_->boundingBox(); };
    salt.effect = [this] { pourSalt(); };
    addTool(std::move(salt));

    Tool cushionStep;
    cushionStep.icon = 5;
    cushionStep.home = home(5);
    cushionStep.tapOnly = true;
    cushionStep.ready = [this] { return !cushionStepInProgress_ && !cushionsUnlocked_; };
    cushionStep.effect = [this] { swapBarForCushions(); };
    addTool(std::move(cushionStep));
}

void Scene_Disturb_Teacher::buildCushionBar() {
    cushionBar_ = addSprite("sgc_bar.png", kCushionBarAway, 2);
    for (int n = 1; n <= kCushions; ++n)
        cushionButtons_.push_back(
            addSprite("sdt_airGas_btn_" + std::to_string(n) + ".png", home(n) + kButtonsAway, 7));
}

// A task is done: the sparkle bursts where the task put it, the thing used is put away, the tool is done.
void Scene_Disturb_Teacher::taskDone(eng::Node* used, int tool) {
    MyClass::Sparking(doneSparkle_, 5);
    used->setVisible(false);
    finishTool(tool);
}

void Scene_Disturb_Teacher::sparkleAt(eng::Vec2 at, int voices) {
    doneSparkle_->setPosition(at);
    MyClass::Sparking(doneSparkle_, voices);
}

// ---- tasks --------------------------------------------------------------------------------------------

eng::ActionPtr Scene_Disturb_Teacher::turnScrewdriver() {
    auto picture = [this](const char* name) {
        return eng::call([this, name] { Animations::changetexture(screwdriver_, name); });
    };
    auto twist = [&] {
        return seq(picture("sdt_screwDriver_2.png"), eng::wait(0.2_s), picture("sdt_screwDriver_1.png"),
                   eng::wait(0.2_s));
    };
    return eng::repeat(seq(twist(), twist()), 5);
}

void Scene_Disturb_Teacher::loosenNut() {
    doneSparkle_->setPosition(kSparkleAtNut);
    screwdriver_->run(seq(eng::moveTo(0.6_s, kWorkingSpot), eng::call([this] {
                              // While it turns, the nut and the screwdriver creep out together.
                              nut_->run(seq(eng::wait(0.5_s), eng::moveBy(1.3_s, {-15, 0})));
                              screwdriver_->run(seq(eng::wait(0.5_s), eng::moveBy(1.3_s, {-10, 0})));
                          }),
                          turnScrewdriver(), eng::wait(2.5_s), eng::moveTo(0.6_s, home(1)), eng::call([this] {
                              taskDone(screwdriver_, kScrewdriver);
                              moveBobbing(hand_, kHandAtBomb, kHandBob);
                              unlockTool(kNoteBoard);
                          })));
}

void Scene_Disturb_Teacher::openNoteBoard() {
    run(seq(eng::wait(0.45_s), eng::call([this] {
                releaseTool(kNoteBoard);
                unlockTool(kBomb);
                // The back key may have sent the player home during the wait: this level is fading
                // out then, and the board must not open over the home screen.
                if (!onTop()) return;
                if (auto board = flow::create(engine(), "Scene_Disturb_Teacher_Pop"))
                    flow::push(engine(), std::move(board), eng::Transition::crossFade(1_s));
            })));
}

void Scene_Disturb_Teacher::hideBomb() {
    doneSparkle_->setPosition(kBombSpot);
    bomb_->run(seq(eng::moveTo(0.2_s, kBombSpot), eng::moveBy(0.1_s, {0, 20}),
                   eng::call([this] { unlockTool(kCup); }), eng::moveBy(0.1_s, {0, -20}), eng::call([this] {
                       taskDone(bombMarker_, kBomb);
                       moveBobbing(hand_, kHandAtCup, kHandBob);
                   })));
}

void Scene_Disturb_Teacher::serveTea() {
    doneSparkle_->setPosition(kBombSpot);
    cup_->run(seq(eng::moveTo(0.2_s, kCupSpot), eng::moveBy(0.1_s, {0, 20}), eng::moveBy(0.1_s, {0, -20}),
                  eng::call([this] {
                      taskDone(cupMarker_, kCup);
                      unlockTool(kSalt);
                  })));
}

void Scene_Disturb_Teacher::pourSalt() {
    doneSparkle_->setPosition(kBombSpot);
    auto startPouring = eng::call([this] {
        fallingSalt_->setVisible(true);
        playSound("m_click.mp3");
        fallingSalt_->run(seq(eng::wait(0.3_s), eng::moveTo(0.2_s, kCupSpot)));
        fallingSalt_->run(seq(eng::wait(0.3_s), eng::scaleTo(0.6_s, 0.f)));
    });
    salt_->run(seq(eng::moveTo(0.5_s, kPouringSpot), eng::rotateTo(0.5_s, -115.f),
                   eng::moveBy(0.1_s, {25, 20}), eng::moveBy(0.1_s, {-25, -20}), std::move(startPouring),
                   eng::wait(0.7_s), eng::rotateTo(0.5_s, 0.f), eng::moveTo(0.5_s, home(4)),
                   eng::call([this] {
                       taskDone(salt_, kSalt);
                       unlockTool(kCushionStep);
                   })));
}

void Scene_Disturb_Teacher::swapBarForCushions() {
    cushionStepInProgress_ = true;
    doneSparkle_->setPosition(kSparkleCushionStep);
    std::vector<eng::Node*> buttons(cushionButtons_.begin(), cushionButtons_.end());
    std::vector<eng::Vec2> buttonHomes(std::begin(kToolHome), std::end(kToolHome));
    auto cushionsIn = eng::call([this, buttons, buttonHomes] {
        cushionBar_->run(seq(eng::wait(1_s), eng::moveTo(0.4_s, kFullScreen), bounce(),
                             staggered(buttonsIn_, buttons, buttonHomes, "m_popUp.mp3"), eng::wait(0.8_s),
                             eng::wait(0.8_s), eng::call([this] {
                                 cushionsUnlocked_ = true;
                                 cushionStepInProgress_ = false;
                                 finishTool(kCushionStep);
                             })));
    });
    // One timeline on the bar: the icons fly out, the bar leaves, the cushion bar comes.
    toolBar_->run(seq(eng::wait(0.5_s), iconsLeave(iconsOut_, kIconsAway, "m_popUp.mp3"), eng::wait(0.3_s),
                      eng::wait(0.8_s), eng::moveTo(0.4_s, kBarAway), eng::wait(0.8_s),
                      std::move(cushionsIn)));
}

void Scene_Disturb_Teacher::onSceneTouchBegan(eng::Vec2 p) {
    if (!cushionsUnlocked_ || busy()) return;
    for (int n = 1; n <= kCushions; ++n) {
        if (cushionButtons_[static_cast<std::size_t>(n - 1)]->boundingBox().contains(p)) {
            chooseCushion(n);
            return;
        }
    }
}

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
    cushionBar_->run(seq(eng::wait(1_s), staggered(buttonsOut_, buttons, gone, "m_popUp.mp3"),
                         eng::moveTo(0.4_s, kCushionBarAway), eng::wait(0.8_s), eng::wait(0.8_s),
                         eng::call([this] { teacherWalksIn(); })));
}

// She walks in from the right, bobbing with every step: 2 s across, five 0.6 s bobs of 10 points.
// Both moves are written as one path, so neither overwrites the other.
eng::ActionPtr Scene_Disturb_Teacher::teacherWalk() {
    constexpr double kWalk = 2.0, kStep = 0.3, kBob = 10;
    constexpr int kSteps = 10;  // 5 bobs, up and down
    auto at = [&](double t) {
        double k = std::min(t / kWalk, 1.0);
        double x = kTeacherWaiting.x + (kFullScreen.x - kTeacherWaiting.x) * k;
        double phase = std::fmod(t, 2 * kStep) / kStep;  // 0..2
        double y = kFullScreen.y + kBob * (phase <= 1 ? phase : 2 - phase);
        return eng::Vec2{static_cast<float>(x), static_cast<float>(y)};
    };
    std::vector<double> times;
    for (int i = 1; i <= kSteps; ++i) times.push_back(i * kStep);
    times.push_back(kWalk);
    std::sort(times.begin(), times.end());
    std::vector<eng::ActionPtr> steps;
    double t0 = 0;
    for (double t : times) {
        eng::Vec2 to = t >= kSteps * kStep - 1e-9 ? kFullScreen : at(t);
        steps.push_back(eng::moveTo(eng::Duration::seconds(t) - eng::Duration::seconds(t0), to));
        t0 = t;
    }
    return eng::sequence(std::move(steps));
}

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
    teacher_->setPosition(kFullScreen);
    blast2_->start();
    playSound("m_tha.mp3");
}

void Scene_Disturb_Teacher::bombExplodes() {
    blast_->start();
    playSound("m_explosion.mp3");
    bomb_->setVisible(false);
    teacherOnTheFloor();
}

void Scene_Disturb_Teacher::teacherScreams() {
    playSound("m_scream.mp3");
}

void Scene_Disturb_Teacher::teacherOnTheFloor() {
    lips_->setVisible(false);
    eyes_->setVisible(false);
    Animations::changetexture(chair_, "sdt_chair_broken.png");
    Animations::changetexture(teacher_, "sdt_chr.png");
}

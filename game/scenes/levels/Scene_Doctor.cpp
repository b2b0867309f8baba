/*
 * Runs the clinic as a chain of tools: a tool's effect plays a timed animation, and the callback
 * at its end finishes that tool and opens the next step. The chain goes from glasses to ice bag,
 * tweezers, the two bandages, stethoscope and finish button, so a callback that never comes stops
 * the level there. The base class gets the effects and targets as lambdas that read this scene's
 * sprite pointers when called, so those sprites must exist by then. The ending clears the bar and
 * replaces this scene with the mini-game.
 */
#include "game/scenes/levels/Scene_Doctor.h"

#include "game/app/SceneFlow.h"
#include "game/common/Animations.h"
#include "game/common/MyClass.h"

namespace {

// Where each tool rests in the bar.
constexpr eng::Vec2 kToolHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}};
// Icons count from 1 and the array from 0: home(3) reads kToolHome[2], {80, 586}. Only 1 to 5 are
// valid.
constexpr eng::Vec2 home(int n) {
    return kToolHome[n - 1];
}

// Shared by the cuts, the splinters, the tweezers' stops and the bandages' landing places, so
// moving a spot here moves them all together.
constexpr eng::Vec2 kCutSpot[] = {{210, 268}, {540, 298}};
constexpr eng::Vec2 kInjurySpot{440, 798};
constexpr eng::Vec2 kStethoscopeSpot{380, 643};

constexpr eng::Vec2 kInjury{440, 803};
constexpr eng::Vec2 kHeartTarget{380, 638};
constexpr eng::Vec2 kSparkleStart{360, 718};
constexpr eng::Vec2 kSparkleAtHeart{370, 643};
// The tweezers' tips lie 90 points left of and 50 below their centre.
constexpr eng::Vec2 kTweezersAtWork{90, 50};
// Both the place where the bar is created and the place the ending sends it back to.
constexpr eng::Vec2 kBarAway{-320, 548};
constexpr eng::Vec2 kIconsArriving{-460, 0};
constexpr eng::Vec2 kIconsLeaving{-640, 0};
constexpr eng::Vec2 kDragAbove{0, 20};
constexpr eng::Vec2 kHopLift{0, 20};
// An offset, not a place: from the first cut at y 268 a splinter ends at -532, from the second at
// -502, well below the bottom edge at 0.
constexpr eng::Vec2 kFallen{0, -800};

// One less than the number of tools, because the bandages share an icon. buildTools() asks home()
// for each number up to this one, so kToolHome needs as many entries.
constexpr int kIcons = 5;

}  // namespace

Scene_Doctor::Scene_Doctor(eng::Engine& engine)
    : TaskLevel(engine, {.story = {.card = "sdoc_story.jpg",
                                   .narration = "m_sgc_story_1.mp3",
                                   .beats = {{1_s, [this] { message("showSlot1"); }}},
                                   .barAfter = 1_s},
                         .finish = {.spot = {100, 118}, .scale = 1.25f},
                         .sparkleSpot = kSparkleStart,
                         // The icons land with a wooden tock, and the first tool is found without a hint.
                         .bar = {.landingSound = "m_btn.mp3", .hintFirstTool = false}}) {}

std::unique_ptr<eng::Scene> Scene_Doctor::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Doctor>(engine, screens::kDoctor);
}

// ---- the clinic -----------------------------------------------------------------------------------------

bool Scene_Doctor::buildLevel() {
    buildRoom();
    buildTeacher();
    buildTools();
    return true;
}

void Scene_Doctor::buildRoom() {
    addSprite("sdoc_bg.jpg", kFullScreen, -1);
    // Fully transparent: it is there to give the heart's hit area the size of its picture. The
    // stethoscope's target lambda returns the rectangle saved from it.
    auto* heart = addSprite("sc_rect.jpg", kHeartTarget, 1);
    heart->setOpacity(0);
    heartTarget_ = heart->boundingBox();
}

void Scene_Doctor::buildTeacher() {
    teacher_ = addSprite("sdoc_chr.png", kFullScreen, 0);
    eyes_ = addSprite("sdoc_chr_eyes_open.png", kFullScreen, 2, teacher_);
    MyClass::eyeOpenClose(eyes_, "sdoc_chr_eyes_open.png", "sdoc_close_eyes.png");
    addSprite("sdoc_eye_brow.png", kFullScreen, 1, teacher_);
    lips_ = addSprite("sdoc_lips_pain.png", kFullScreen, 3, teacher_);
    glasses_ = addSprite("sdoc_glasses_broken.png", kFullScreen, 3);
    injury_ = addSprite("sdoc_injury.png", kInjury, 2);
    // The layers matter here: a splinter (7) lies over its cut (6), the bandages (8) cover both,
    // and the tweezers (9) work above them all.
    for (int n = 0; n < 2; ++n) {
        cuts_[n] = addSprite("sdoc_cut_" + std::to_string(n + 1) + ".png", kCutSpot[n], 6);
        splinters_[n] = addSprite("sdoc_glass_" + std::to_string(n + 1) + ".png", kCutSpot[n], 7);
    }
}

void Scene_Doctor::buildTools() {
    // Shrunk to nothing instead of hidden like the other tools' pictures, because its task makes
    // it visible by growing it.
    newGlasses_ = addSprite("sdoc_glasses.png", home(1), 1);
    newGlasses_->setScale(0);
    auto hidden = [this](const std::string& picture, eng::Vec2 at, int z) {
        auto* s = addSprite(picture, at, z);
        s->setVisible(false);
        return s;
    };
    iceBag_ = hidden("sdoc_iceBag.png", home(2), 11);
    tweezers_ = hidden("sdoc_tweewzer_open.png", home(3), 9);
    for (int n = 0; n < 2; ++n)
        bandages_[n] = hidden("sdoc_bandage_" + std::to_string(n + 1) + ".png", home(4), 8);

    addToolBar("src_bar.png", kBarAway, true);
    for (int n = 1; n <= kIcons; ++n)
        addToolIcon("sdoc_tool_" + std::to_string(n) + ".png", home(n), kIconsArriving);

    // The two bandages share icon 4.
    glassesTool_ =
        addTool({.icon = 1, .home = home(1), .effect = [this] { putOnNewGlasses(); }, .tapOnly = true});
    // A missed ice bag rests small on its icon and wobbles there itself.
    iceBagTool_ = addTool({.icon = 2,
                           .drag = iceBag_,
                           .home = home(2),
                           .offset = kDragAbove,
                           .target = [this] { return injury_->boundingBox(); },
                           .effect = [this] { coolTheBump(); },
                           .miss = Miss::RestSmall});
    // The tweezers and the stethoscope stay where the finger let them go: the next touch takes them on.
    tweezersTool_ = addTool({.icon = 3,
                             .drag = tweezers_,
                             .home = home(3),
                             .offset = kDragAbove,
                             .target = [this] { return splinters_[0]->boundingBox(); },
                             .effect = [this] { pullOutSplinters(); },
                             .miss = Miss::StayInHand});
    // Each lambda takes its own copy of n, since the loop variable is gone by the time a bandage
    // is dropped. Bandage 0 therefore accepts only cut 0, and bandage 1 only cut 1.
    for (int n = 0; n < 2; ++n)
        bandageTools_[n] = addTool({.icon = 4,
                                    .drag = bandages_[n],
                                    .home = home(4),
                                    .target = [this, n] { return cuts_[n]->boundingBox(); },
                                    .effect = [this, n] { putOnBandage(n); }});
    // No separate picture is given to drag, and listenToTheHeart() animates icon 5 itself.
    stethoscopeTool_ = addTool({.icon = 5,
                                .home = home(5),
                                .offset = kDragAbove,
                                .target = [this] { return heartTarget_; },
                                .effect = [this] { listenToTheHeart(); },
                                .miss = Miss::StayInHand});
}

void Scene_Doctor::lips(const char* picture) {
    Animations::changetexture(lips_, picture);
}

// ---- tasks ------------------------------------------------------------------------------------------------

void Scene_Doctor::putOnNewGlasses() {
    // The flying pair is hidden in the same callback that mends the pair on her face, so the two
    // are swapped in one step. The next tool opens half a second later.
    newGlasses_->run(seq(moves::growInto(kFullScreen, 1_s), eng::call([this] {
                             lips("sdoc_lips_2.png");
                             sparkle(6);
                             newGlasses_->setVisible(false);
                             Animations::changetexture(glasses_, "sdoc_glasses.png");
                         }),
                         eng::wait(0.5_s), eng::call([this] {
                             finishTool(glassesTool_);
                             unlockWithHint(iceBagTool_);
                         })));
}

void Scene_Doctor::coolTheBump() {
    placeSparkle(kInjurySpot);
    playSound("m_cry.mp3");
    lips("sdoc_lips_pain.png");
    iceBag_->run(seq(eng::moveTo(0.3_s, kInjurySpot), eng::call([this] {
                         // The pulse runs beside the outer sequence, not inside it: 5 times (0.5 +
                         // 0.5) s makes 5 s, exactly the wait below. If one changes, change the
                         // other, or the bag flies home still pulsing. The bump's 4 s fade ends a
                         // second earlier.
                         iceBag_->run(
                             eng::repeat(seq(eng::scaleTo(0.5_s, 1.1f), eng::scaleTo(0.5_s, 1.f)), 5));
                         injury_->run(eng::fadeOut(4_s));
                     }),
                     eng::wait(5_s), eng::moveTo(0.3_s, home(2)), eng::call([this] {
                         iceBag_->setVisible(false);
                         sparkle(5);
                         finishTool(iceBagTool_);
                         lips("sdoc_lips_2.png");
                         unlock(tweezersTool_);
                     })));
}

// The tweezers close on a splinter for 0.4 s: it hurts.
eng::ActionPtr Scene_Doctor::pinch() {
    // The call itself takes no time, so the sequence it sits in goes straight on while the
    // tweezers reopen on their own. Whoever uses it must wait longer than 0.4 s before the next
    // pinch or move; pullOutSplinters() waits 1 s.
    return eng::call([this] {
        Animations::changetexture(tweezers_, "sdoc_tweewzer_close.png");
        playSound("m_cry.mp3");
        lips("sdoc_lips_pain.png");
        tweezers_->run(seq(eng::wait(0.4_s), eng::call([this] {
                               Animations::changetexture(tweezers_, "sdoc_tweewzer_open.png");
                               lips("sdoc_lips_2.png");
                           })));
    });
}

// Wrapped in a call so that the splinter moves, although the sequence belongs to the tweezers.
// That sequence does not wait for the 0.9 s fall.
eng::ActionPtr Scene_Doctor::splinterFalls(eng::Sprite* splinter) {
    return eng::call(
        [splinter] { splinter->run(together(eng::moveBy(0.9_s, kFallen), eng::rotateBy(0.9_s, 360.f))); });
}

void Scene_Doctor::pullOutSplinters() {
    placeSparkle(kCutSpot[0]);
    // One drop on the first splinter removes both. The first falls at 1.3 s (0.3 + 1); the
    // tweezers reach the second at 1.6 s, pinch it twice, and it falls at 3.6 s. At 3.9 s they are
    // home and the bandages unlock, while the second splinter is still falling.
    tweezers_->run(seq(eng::moveTo(0.3_s, kCutSpot[0] + kTweezersAtWork), pinch(), eng::wait(1_s),
                       splinterFalls(splinters_[0]), eng::moveTo(0.3_s, kCutSpot[1] + kTweezersAtWork),
                       pinch(), eng::wait(1_s), pinch(), eng::wait(1_s), splinterFalls(splinters_[1]),
                       eng::moveTo(0.3_s, home(3)), eng::call([this] {
                           tweezers_->setVisible(false);
                           sparkle(5);
                           finishTool(tweezersTool_);
                           lips("sdoc_lips_pain.png");
                           for (ToolId bandage : bandageTools_) unlock(bandage);
                       })));
}

// n is 0 or 1 and picks the bandage, its cut and its tool alike. The cut is hidden once covered,
// but the bandage stays on.
void Scene_Doctor::putOnBandage(int n) {
    placeSparkle(kCutSpot[n]);
    bandages_[n]->run(seq(moves::hopInto(kCutSpot[n], kHopLift), eng::call([this, n] {
                              sparkle(5);
                              cuts_[n]->setVisible(false);
                              finishTool(bandageTools_[n]);
                              // Counts landings instead of checking n, so either bandage may come
                              // first; the second to land moves the level on.
                              if (++bandagesOn_ == 2) bothBandagesOn();
                          })));
}

void Scene_Doctor::bothBandagesOn() {
    playSound("m_happy.mp3");
    lips("sdoc_lips_2.png");
    playSound("m_sparking.mp3");
    unlockWithHint(stethoscopeTool_);
    setBusy(false);
}

// The last task: after 2.3 s (0.3 + 1 + 1) it shows the finish button instead of unlocking another
// tool.
void Scene_Doctor::listenToTheHeart() {
    placeSparkle(kSparkleAtHeart);
    playSound("m_cry.mp3");
    lips("sdoc_lips_2.png");
    icon(5)->run(
        seq(eng::moveTo(0.3_s, kStethoscopeSpot), eng::scaleTo(1_s, 0.f), eng::wait(1_s), eng::call([this] {
                sparkle(5);
                finishTool(stethoscopeTool_);
                showFinishButton();
            })));
}

// ---- finish: the bar clears and the mini-game comes -----------------------------------------------------

void Scene_Doctor::playEnding() {
    // Once the icons have left, the bar needs 0.3 s of waiting and 0.4 s of sliding, the rain
    // starts 1.6 s later, and the mini-game is called 0.8 s after that.
    toolBar()->run(seq(eng::wait(1_s), iconsLeave(kIconsLeaving, "m_popUp.mp3"), eng::wait(0.3_s),
                       eng::moveTo(0.4_s, kBarAway), eng::wait(0.8_s), eng::wait(0.8_s), eng::call([this] {
                           startFinalRain();
                           run(seq(eng::wait(0.8_s), eng::call([this] { startTheMiniGame(); })));
                       })));
}

void Scene_Doctor::startTheMiniGame() {
    finalBurst()->start();
    stopFinalRain();
    // The back key may have sent the player home meanwhile: the level is fading out then.
    if (leaving() || !onTop()) return;
    // If no scene could be created, the level simply stays. Otherwise the new scene takes this
    // one's place instead of being pushed over it.
    if (auto game = flow::create(engine(), screens::kMiniGame)) flow::replace(engine(), std::move(game), 1_s);
}

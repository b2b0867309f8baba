/*
 * Runs a car-wash level as a chain of seven tool tasks on top of TaskLevel. buildLevel creates the
 * sprites hidden or off to the side and registers the tools with their callbacks; once the story's
 * dirt has landed, the spray is hinted. From then on a tool's effect plays its animation, and that
 * animation's last step finishes the tool and unlocks the next: spray, brush, repair icon, glue,
 * headlight, shower, pump. The pump shows the finish button instead. One progress meter serves
 * both shower and pump, and the dirt sprites are shared by the landing, the foaming and the
 * rubbing.
 */
#include "game/scenes/levels/Scene_CarCleanup.h"

#include <string>

#include "engine/nodes/ProgressBar.h"
#include "game/common/Animations.h"
#include "game/common/MyClass.h"
#include "game/scenes/levels/pieces/DirtArrival.h"

namespace {

// Where each tool rests in the bar.
constexpr eng::Vec2 kToolHome[] = {{85, 838}, {85, 708}, {80, 586}, {80, 468}, {80, 338}};
// Tool numbers count from 1 as in the picture names, so home(1) is {85, 838}; n must be 1 to 5, as
// nothing checks it.
constexpr eng::Vec2 home(int n) {
    return kToolHome[n - 1];
}

constexpr eng::Vec2 kDirtSpot[] = {{340, 348}, {380, 348}, {130, 208}, {380, 238}};
constexpr eng::Vec2 kGlueHome{190, 218};
constexpr eng::Vec2 kLightHome{450, 218};
constexpr eng::Vec2 kBrokenLightSpot{320, 508};
constexpr eng::Vec2 kGluingSpot{255, 508};
constexpr eng::Vec2 kGlueRests{190, 258};
constexpr eng::Vec2 kPumpSpot{250, 148};

// The shower is tall (its water starts high up in the picture). While it waits hidden in its slot it is
// small, so its box covers that slot only and a touch on the icon below does not take it; picked, it is
// full size.
constexpr float kShowerWaiting = 0.45f;
constexpr eng::Vec2 kLargeDirtSpot{420, 208};
constexpr eng::Vec2 kBarAway{-320, 548};
// An offset added to the icons' places, unlike kBarAway, which is a position the bar itself moves
// to.
constexpr eng::Vec2 kIconsAway{-640, 0};
constexpr eng::Vec2 kMistInSpray{90, 178};
constexpr eng::Vec2 kWaterInShower{125, 263};
constexpr eng::Vec2 kCarried{0, 20};       // the spray, brush, shower and pump ride above the finger
constexpr eng::Vec2 kShowerReach{0, 100};  // the water lands this far above the finger
constexpr eng::Vec2 kSprayAim{-30, -100};  // where the spray stands to foam a spot
constexpr eng::Vec2 kLightHop{-30, 20};
constexpr eng::Vec2 kSparkleStart{500, 128};
constexpr eng::Vec2 kSparkleWashing{470, 248};
constexpr eng::Vec2 kSparklePump{320, 188};
constexpr eng::Vec2 kFinishSpot{540, 128};

// The pump's target: an invisible zone over the car's lower middle.
constexpr eng::Vec2 kPumpTargetSpot{320, 198};

constexpr int kIcons = 5;
constexpr int kSpots = 4;
constexpr double kWashStep = 0.3;           // progress per counted shower move (about 334 fill the bar)
constexpr double kDirtFadeStep = 0.7;       // opacity the large dirt loses per counted move
constexpr double kPumpStrokeProgress = 25;  // four strokes fill the bar

std::string numbered(const char* prefix, int k) {
    return prefix + std::to_string(k) + ".png";
}

}  // namespace

Scene_CarCleanup::Scene_CarCleanup(eng::Engine& engine)
    : TaskLevel(
          engine,
          {.story = {.card = "scc_story.jpg",
                     .narration = "m_scc_story.mp3",
                     .beats = usualBeats([this] { dirtArrives(); }, {}, [this] { message("showSlot1"); })},
           .finish = {.spot = kFinishSpot},
           .sparkleSpot = kSparkleStart,
           // the spray's icon starts wobbling when the dirt has landed
           .bar = {.landingSound = "m_btn.mp3", .hintFirstTool = false}}) {}

std::unique_ptr<eng::Scene> Scene_CarCleanup::createScene(eng::Engine& engine) {
    return makeScreen<Scene_CarCleanup>(engine, screens::kCarCleanup);
}

// ---- the car wash -----------------------------------------------------------------------------------------

bool Scene_CarCleanup::buildLevel() {
    // The car comes first because it fills dirt_ and creates spots_, which the tools' callbacks
    // use.
    buildCar();
    buildTools();
    buildCloseUp();
    meter_.emplace(*this);  // the bar shows through the frame's open window
    return true;
}

void Scene_CarCleanup::buildCar() {
    addSprite("scc_bg.jpg", kFullScreen, -1);
    addSprite("scc_car.png", kFullScreen, 1);
    // The spots start invisible and at seven times their size, ready for dirtArrives to bring them
    // down onto the car.
    for (int n = 1; n <= kSpots; ++n) {
        auto* spot = addSprite(numbered("scc_dirt_", n), kDirtSpot[n - 1], 3);
        spot->setOpacity(0);
        spot->setScale(7.f);
        dirt_.push_back(spot);
    }
    // This sprite is only there to give a rectangle the size of its picture; at opacity 0 the
    // player never sees it.
    auto* zone = addSprite("sc_rect.jpg", kPumpTargetSpot, 1);
    zone->setOpacity(0);
    pumpTarget_ = zone->boundingBox();  // taken once: the zone never moves
    largeDirt_ = addSprite("scc_dirt.png", kLargeDirtSpot, 10);
    // The shower tests against this stored box, not the sprite, so it has to be taken again
    // whenever the dirt is moved.
    largeDirtBox_ = largeDirt_->boundingBox();
    // Built after the loop, since dirt_ must already hold all four sprites when it is handed over.
    // The index i passed to rubbed counts from 0 and goes straight into kDirtSpot, whereas foam
    // and the picture names count from 1.
    spots_.emplace(RubbedStains::Setup{.stains = dirt_,
                                       .rubbed =
                                           [this](int i) {
                                               placeSparkle(kDirtSpot[i]);
                                               strokeSound("m_towel.mp3");
                                           },
                                       .cleaned = [this](int) { sparkle(5); }});
}

void Scene_CarCleanup::buildTools() {
    addToolBar("src_bar.png", kBarAway, true);
    for (int n = 1; n <= kIcons; ++n) addToolIcon(numbered("scc_tool_", n), home(n), kIconsAway);

    auto hidden = [this](const std::string& picture, eng::Vec2 at, int z) {
        auto* s = addSprite(picture, at, z);
        s->setVisible(false);
        return s;
    };
    spray_ = hidden("scc_spray_1.png", home(1), 12);
    // Attached to the spray, so the mist travels with it from spot to spot.
    mist_ = addParticles("p_spray.plist", kMistInSpray, 50, spray_);
    brush_ = hidden("scc_brush.png", home(2), 12);

    // Reaching the first spot is enough: sprayAllSpots then treats all four without the player.
    // The box is read when asked for, because at this moment the spot is still seven times too
    // large.
    sprayTool_ = addTool({.icon = 1,
                          .drag = spray_,
                          .home = home(1),
                          .offset = kCarried,
                          .target = [this] { return dirt_[0]->boundingBox(); },
                          .effect = [this] { sprayAllSpots(); }});
    // The brush has no single target; spots_ judges every rub and tells when the work is finished.
    brushTool_ = addTool({.icon = 2,
                          .drag = brush_,
                          .home = home(2),
                          .offset = kCarried,
                          .rub = [this](eng::Vec2 p) { return spots_->rub(p); },
                          .area = [this] { return spots_->nextArea(); },
                          .effect = [this] { spotsRubbedAway(); }});
    repairTool_ = addTool({.icon = 3, .home = home(3), .effect = [this] { openCloseUp(); }, .tapOnly = true});
}

// The close-up and what lies in it; then the shower and the pump, which stay in the hand when let go.
void Scene_CarCleanup::buildCloseUp() {
    // At scale 0 the close-up is invisible until openCloseUp pops it in. The car picture is its
    // child and scales with it, but the glue and both lights are added to the scene, so they have
    // to be shown and hidden separately.
    closeUp_ = addSprite("soc_popUp.png", kFullScreen, 19);
    addSprite("scc_car_pop.png", kFullScreen, 0, closeUp_);
    closeUp_->setScale(0.f);
    auto hidden = [this](const std::string& picture, eng::Vec2 at, int z) {
        auto* s = addSprite(picture, at, z);
        s->setVisible(false);
        return s;
    };
    glue_ = hidden("scc_glue.png", kGlueHome, 20);
    light_ = hidden("scc_light_ok.png", kLightHome, 20);
    brokenLight_ = hidden("scc_light_broken.png", kBrokenLightSpot, 19);
    shower_ = hidden("soc_shower.png", home(4), 13);
    shower_->setScale(kShowerWaiting);
    water_ = addParticles("p_shower.plist", kWaterInShower, 50, shower_);
    pump_ = hidden("scc_pump_1.png", home(5), 19);

    // The glue and the light have no icon in the bar; the player takes the sprites lying in the
    // close-up.
    glueTool_ =
        addTool({.drag = glue_, .home = kGlueHome, .effect = [this] { glueTheSocket(); }, .tapOnly = true});
    lightTool_ = addTool({.drag = light_,
                          .home = kLightHome,
                          .target = [this] { return brokenLight_->boundingBox(); },
                          .effect = [this] { fitTheLight(); },
                          .picked = [this] { placeSparkle(kGluingSpot); }});
    // The water runs from the moment the shower is picked until largeDirtWashed stops it; since a
    // miss leaves the shower in the hand, the player can let go and carry on washing.
    showerTool_ = addTool({.icon = 4,
                           .drag = shower_,
                           .home = home(4),
                           .offset = kCarried,
                           .rub = [this](eng::Vec2 p) { return showerOverLargeDirt(p); },
                           .area = [this] { return largeDirt_->boundingBox(); },
                           .effect = [this] { largeDirtWashed(); },
                           .picked =
                               [this] {
                                   water_->start();
                                   meter_->showFrame();
                               },
                           .miss = Miss::StayInHand});
    pumpTool_ = addTool({.icon = 5,
                         .drag = pump_,
                         .home = home(5),
                         .offset = kCarried,
                         .target = [this] { return pumpTarget_; },
                         .effect = [this] { pumpTheTyre(); },
                         .picked = [this] { meter_->showFrame(); },
                         .miss = Miss::StayInHand});
}

// ---- during the story: the dirt lands on the car --------------------------------------------------------

void Scene_CarCleanup::dirtArrives() {
    // One land() per dirt spot, so the four calls here must match kSpots. The spray's hint follows
    // 0.3 s after the last one.
    auto land = moves::dirtArrival({dirt_.begin(), dirt_.end()}, [this] { dirtLanded(); });
    run(seq(land(), eng::wait(0.3_s), land(), eng::wait(0.3_s), land(), eng::wait(0.3_s), land(),
            eng::wait(0.3_s), eng::call([this] { hint(sprayTool_); })));
}

void Scene_CarCleanup::dirtLanded() {
    playSound("m_popUp.mp3");
    playSound("m_btn.mp3");
}

// ---- 1. the spray foams every spot by itself --------------------------------------------------------------

void Scene_CarCleanup::sprayAllSpots() {
    // A spot takes 0.3 + 0.6 + 0.9 = 1.8 s, so the four take 7.2 s and the way home brings it to
    // 7.5 s. For spot 1 the spray stands at {340, 348} + {-30, -100} = {310, 248}.
    std::vector<eng::ActionPtr> steps;
    for (int n = 1; n <= kSpots; ++n) {
        steps.push_back(eng::moveTo(0.3_s, kDirtSpot[n - 1] + kSprayAim));
        // The puff runs on the scene, beside the spray's own sequence. It lasts 0.8 s, so the foam
        // appears at 0.6 s while the second squeeze is ending, and the spray moves on only at 1.5
        // s, when the mist has stopped.
        steps.push_back(eng::call([this] { run(puff()); }));
        steps.push_back(eng::wait(0.6_s));
        steps.push_back(eng::call([this, n] { foam(n); }));
        steps.push_back(eng::wait(0.9_s));
    }
    steps.push_back(eng::moveTo(0.3_s, home(1)));
    // The brush is unlocked only here, so no spot can be rubbed away before it has been foamed.
    steps.push_back(eng::call([this] {
        spray_->setVisible(false);
        finishTool(sprayTool_);
        unlockWithHint(brushTool_);
    }));
    spray_->run(eng::sequence(std::move(steps)));
}

// Two squeezes of the trigger, each with its mist and its hiss.
eng::ActionPtr Scene_CarCleanup::puff() {
    // Each call builds a new action, as the sequence below needs two separate ones.
    auto squeeze = [this] {
        return seq(eng::call([this] {
                       Animations::changetexture(spray_, "scc_spray_2.png");
                       mist_->start();
                       playSound("m_spray.mp3");
                   }),
                   eng::wait(0.2_s), eng::call([this] {
                       Animations::changetexture(spray_, "scc_spray_1.png");
                       mist_->stop();
                   }),
                   eng::wait(0.2_s));
    };
    return seq(squeeze(), squeeze());
}

void Scene_CarCleanup::foam(int n) {
    // Only the picture changes: the brush later rubs the same sprite that landed as dirt.
    Animations::changetexture(dirt_[static_cast<std::size_t>(n - 1)], numbered("scc_drop_", n));
    sparkleAt(kDirtSpot[n - 1], 6);
}

// ---- 2. the brush rubs the foamed spots away --------------------------------------------------------------

void Scene_CarCleanup::spotsRubbedAway() {
    // The brush is hidden and finished once it is back in its slot, and only then can the repair
    // icon be tapped.
    bringToolHome(brushTool_, [this] {
        brush_->setVisible(false);
        finishTool(brushTool_);
        unlock(repairTool_);
    });
}

// ---- 3. the close-up: glue, and the new headlight ---------------------------------------------------------

void Scene_CarCleanup::openCloseUp() {
    playSound("m_popUp.mp3");
    // The glue and the lights appear after the pop, because they do not grow with the close-up and
    // would otherwise hang in front of the car at full size.
    closeUp_->run(seq(moves::popIn(), eng::call([this] {
                          finishTool(repairTool_);
                          light_->setVisible(true);
                          glue_->setVisible(true);
                          brokenLight_->setVisible(true);
                          unlock(glueTool_);
                      })));
}

void Scene_CarCleanup::glueTheSocket() {
    // A dab goes 20 up and 20 down, so three of them take 1.8 s and leave the glue where it
    // started. With the moves and turns the whole gluing lasts 3.2 s, and the light cannot be
    // taken before that.
    auto dab = seq(eng::moveBy(0.3_s, {0, 20}), eng::moveBy(0.3_s, {0, -20}));
    glue_->run(seq(eng::moveTo(0.3_s, kGluingSpot), eng::rotateTo(0.4_s, 45.f),
                   eng::repeat(std::move(dab), 3), eng::rotateTo(0.4_s, 0.f), eng::moveTo(0.3_s, kGlueRests),
                   eng::call([this] {
                       sparkle(6);
                       finishTool(glueTool_);
                       unlockWithHint(lightTool_);
                   })));
}

void Scene_CarCleanup::fitTheLight() {
    // Placed before the hop, so the burst at its end appears at the glued socket.
    placeSparkle(kGluingSpot);
    light_->run(seq(moves::hopInto(kBrokenLightSpot, kLightHop), eng::call([this] {
                        sparkle(5);
                        // The broken light goes only after the new one has landed on it, so the
                        // socket is never seen empty. The player then has 1.2 s to look at the
                        // repair before the close-up shuts.
                        brokenLight_->setVisible(false);
                        run(seq(eng::wait(1.2_s), eng::call([this] { closeTheCloseUp(); })));
                    })));
}

void Scene_CarCleanup::closeTheCloseUp() {
    // These two would stay on the screen while the close-up shrinks, as they are not its children;
    // the broken light is already hidden.
    light_->setVisible(false);
    glue_->setVisible(false);
    playSound("m_popUp.mp3");
    closeUp_->run(seq(moves::popOut(), eng::call([this] {
                          // The light tool finishes here rather than when the light is fitted, so
                          // the shower is unlocked only after the close-up is gone.
                          finishTool(lightTool_);
                          unlockWithHint(showerTool_);
                      })));
}

// ---- 4. the shower washes the large dirt off while the bar fills ------------------------------------------

bool Scene_CarCleanup::showerOverLargeDirt(eng::Vec2 p) {
    // The test is made where the water lands, not at the finger: a finger at {420, 108} washes
    // {420, 208}, the middle of the dirt. A move outside the box neither fills the bar nor fades
    // the dirt.
    if (!largeDirtBox_.contains(p + kShowerReach)) return false;
    bool full = meter_->fill(kWashStep);
    // The opacity is kept as a fraction and cut to a whole number only for the sprite. Stored as
    // an integer it would lose a full point per move (255, 254, 253) and the dirt would vanish
    // after 255 moves, well before the bar is full.
    largeDirtOpacity_ = static_cast<float>(static_cast<double>(largeDirtOpacity_) - kDirtFadeStep);
    largeDirt_->setOpacity(static_cast<int>(largeDirtOpacity_));
    placeSparkle(kSparkleWashing);
    strokeSound("m_shower.mp3");
    return full;
}

void Scene_CarCleanup::largeDirtWashed() {
    // About 334 moves of 0.7 take off only some 234 of 255, so a faint rest of about 21 is cleared
    // here.
    largeDirtOpacity_ = 0;
    largeDirt_->setOpacity(0);
    water_->stop();
    // The box is taken again after the move, so showerOverLargeDirt finds nothing under the water
    // from now on.
    largeDirt_->setPosition(RubbedStains::kFarAway);
    largeDirtBox_ = largeDirt_->boundingBox();
    sparkle(5);
    meter_->frameLeaves();
    bringToolHome(showerTool_, [this] {
        shower_->setVisible(false);
        finishTool(showerTool_);
        unlock(pumpTool_);
    });
}

// ---- 5. four strokes of the pump ------------------------------------------------------------------------

void Scene_CarCleanup::pumpTheTyre() {
    placeSparkle(kSparklePump);
    // The strokes run on the scene while the pump's own sequence waits. They take 4 x 1 s and the
    // two waits 4.4 s, so the pump starts home 0.4 s after the last stroke; a longer stroke or
    // more of them needs longer waits here.
    pump_->run(seq(eng::moveTo(1_s, kPumpSpot), eng::call([this] { run(eng::repeat(pumpStroke(), 4)); }),
                   eng::wait(3.5_s), eng::wait(0.9_s), eng::moveTo(0.3_s, home(5)), eng::call([this] {
                       finishTool(pumpTool_);
                       sparkle(6);
                       pump_->setVisible(false);
                       // The pump is the last task, so the finish button takes the place of
                       // another unlock.
                       showFinishButton();
                   })));
}

// Down (a quarter more on the bar) and up again, 1 s.
eng::ActionPtr Scene_CarCleanup::pumpStroke() {
    return seq(eng::call([this] {
                   Animations::changetexture(pump_, "scc_pump_2.png");
                   playSound("m_pump.mp3");
                   // The strokes bring the progress to 25, 50, 75 and 100. What fill returns is
                   // not needed, since the number of strokes ends the task and not a full bar; the
                   // next line puts the new value on the bar at once.
                   meter_->fill(kPumpStrokeProgress);
                   meter_->bar()->setPercentage(meter_->progress());
               }),
               eng::wait(0.5_s), eng::call([this] { Animations::changetexture(pump_, "scc_pump_1.png"); }),
               eng::wait(0.5_s));
}

// ---- the ending -------------------------------------------------------------------------------------------

// The icons leave one by one, then the bar; then the confetti and the completion panel.
void Scene_CarCleanup::playEnding() {
    // The whole ending is one sequence on the tool bar, so the confetti depends on the bar's
    // actions running to their end. Without the icons' own time it takes 3.3 s, 1.6 s of it a
    // pause after the bar has gone.
    toolBar()->run(seq(eng::wait(1_s), iconsLeave(kIconsAway, "m_popUp.mp3"), eng::wait(0.3_s),
                       eng::moveTo(0.4_s, kBarAway), eng::wait(0.8_s), eng::wait(0.8_s),
                       eng::call([this] { rainAndBurst(); })));
}

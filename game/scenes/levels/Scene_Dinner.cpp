#include "game/scenes/levels/Scene_Dinner.h"

#include <iterator>
#include <string>
#include <vector>

#include "game/app/SavedKeys.h"
#include "game/app/SceneFlow.h"
#include "game/common/Animations.h"
#include "game/common/MyClass.h"

namespace {

constexpr eng::Vec2 kBarAway{320, -548};
constexpr eng::Vec2 kToolsAway{0, -700};
constexpr eng::Vec2 kSaladsAway{0, -600};
constexpr eng::Vec2 kSaladsGone{0, -700};
constexpr eng::Vec2 kLift{0, 30};  // a placed tool hops up and back
constexpr eng::Vec2 kCoinSpot{320, 1018};
constexpr eng::Vec2 kCoinLabelSpot{345, 1016};
constexpr eng::Vec2 kSaladSparkle{280, 548};  // on the salad bowl
constexpr eng::Vec2 kDinnerBurstSpot{450, 548};
constexpr eng::Vec2 kSideBurstSpots[2] = {{190, 898}, {190, 198}};

// The finish buttons up in the corner are the shared finish picture drawn smaller, but still 90 points
// high: at 0.7 they were 74, too small a target for a child's finger.
constexpr float kFinishScale = 0.85f;
constexpr float kInHandScale = 1.4f;  // a picked tool grows and keeps that size
constexpr std::uint8_t kOutlineOpacity = 60;
constexpr std::uint8_t kVaseOutlineOpacity = 50;
const eng::Color kBlack{0, 0, 0, 255};

constexpr int kBarZ = 15;
constexpr int kToolZ = 20;
constexpr int kOutlineZ = 14;
constexpr int kVaseZ = 22;
constexpr int kVaseOutlineZ = 6;
constexpr int kSaladZ = 20;
constexpr int kTableZ = 5;
constexpr int kFinishMenuZ = 55;

std::string toolPicture(int n) {
    return "sdinner_tool_" + std::to_string(n) + ".png";
}
std::string saladPicture(int j) {
    return "sdinner_salad_" + std::to_string(j) + ".png";
}

}  // namespace

// No story card, no host message at creation or on the first touch; two finish buttons of its own
// steps (the salads go, then the dinner ends with its own bursts); the back key freezes the table
// while it fades home, as in the decoration levels.
Scene_Dinner::Scene_Dinner(eng::Engine& engine)
    : TaskLevel(engine, {.finish = {.spot = kFinishSpot,
                                    .scale = kFinishScale,
                                    .buttons = 2,
                                    .z = kFinishMenuZ,
                                    .ending = Ending::LevelsOwn},
                         .cacheSlotAtCreation = false,
                         .backExit = BackExit::StandStill}) {}

std::unique_ptr<eng::Scene> Scene_Dinner::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Dinner>(engine, screens::kDinner);
}

// ---- the dining room ----------------------------------------------------------------------------------

bool Scene_Dinner::buildLevel() {
    finishButton(1)->setEnabled(false);
    buildRoom();
    buildTools();
    buildSalads();
    buildChildren();
    buildEffects();
    buildCoins();
    return true;
}

void Scene_Dinner::buildRoom() {
    addSprite("sdinner_bg.jpg", kFullScreen, -1);
    addToolBar("sdinner_bar.png", kBarAway, false, kBarZ);
}

void Scene_Dinner::buildTools() {
    for (int n = 1; n <= kTableTools; ++n) addToolIcon(toolPicture(n), kToolHomes[n - 1], kToolsAway, kToolZ);
    addToolIcon(toolPicture(kVase), kVaseBarSpot, kVaseStart - kVaseBarSpot, kVaseZ);
    for (int n = 1; n <= kTableTools; ++n) {
        outlines_[n - 1] = addSprite(toolPicture(n), kToolTargets[n - 1], kOutlineZ);
        outlines_[n - 1]->setOpacity(kOutlineOpacity);
    }
    outlines_[kVase - 1] = addSprite(toolPicture(kVase), kVaseTarget, kVaseOutlineZ);
    outlines_[kVase - 1]->setOpacity(kVaseOutlineOpacity);

    // Tools 1 to 4 in any order, each onto its faint outline on the table.
    for (int n = 1; n <= kTableTools; ++n)
        tableTools_[n - 1] = addTool({.icon = n,
                                      .home = kToolHomes[n - 1],
                                      .target = [this, n] { return outline(n)->boundingBox(); },
                                      .effect = [this, n] { placeTool(n); },
                                      .picked = [this, n] { growInHand(n); },
                                      .ready = [this] { return saladPhase_ == SaladPhase::LayingTheTable; }});
    // The vase, once the salads have gone: let go anywhere, it stays in hand until it is on its outline.
    vaseTool_ = addTool({.icon = kVase,
                         .home = kVaseBarSpot,
                         .target = [this] { return outline(kVase)->boundingBox(); },
                         .effect = [this] { placeVase(); },
                         .picked = [this] { growInHand(kVase); },
                         .miss = Miss::StayInHand});
}

void Scene_Dinner::buildSalads() {
    for (int j = 1; j <= kSalads; ++j)
        salads_[j - 1] = addSprite(saladPicture(j), kSaladSlots[j - 1] + kSaladsAway, kSaladZ);
}

void Scene_Dinner::buildChildren() {
    auto* girl = addSprite("sdinner_chr_girl.png", kFullScreen, 0);
    auto* girlEyes = addSprite("sdinner_open_eyes_girl.png", kFullScreen, 2, girl);
    MyClass::eyeOpenClose(girlEyes, "sdinner_open_eyes_girl.png", "sdinner_close_eyes_girl.png");
    addSprite("sinner_lip_1.png", kFullScreen, 2, girl);
    addSprite("sdinner_hairs.png", kFullScreen, 0);
    addSprite("sdinner_girl_arm.png", kFullScreen, 0);

    auto* boy = addSprite("sdinner_boy_chr.png", kFullScreen, 0);
    auto* boyEyes = addSprite("sdinner_open_eyes_boy.png", kFullScreen, 0, boy);
    MyClass::eyeOpenClose(boyEyes, "sdinner_open_eyes_boy.png", "sdinner_close_eyes_boy.png");
    addSprite("sdinner_lips_1_boy.png", kFullScreen, 0, boy);
    addSprite("sdinner_hair_1_boy.png", kFullScreen, 0);

    addSprite("sdinner_table.png", kFullScreen, kTableZ);
}

void Scene_Dinner::buildEffects() {
    dinnerBurst_ = addParticles("p_final_screen.plist", kDinnerBurstSpot, 5);
    for (int k = 0; k < 2; ++k) sideBursts_[k] = addParticles("p_final_screen.plist", kSideBurstSpots[k], 50);
    trail_ = addParticles("p_touch.plist", kFullScreen, 50);
}

// The balance is shown, never changed here; coins spent or earned on the bouquet show as soon as
// the dinner is on top again.
void Scene_Dinner::buildCoins() {
    addSprite("c_coin_menu.png", kCoinSpot, 50);
    coinLabel_ = addLabel(std::to_string(savedInt(keys::kCoin, 0)), "f_DalelandsUncialCondensed.otf", 32,
                          kBlack, kCoinLabelSpot, 55);
    schedule([this] { showBalance(); }, engine().director().frameInterval());
}

void Scene_Dinner::showBalance() {
    std::string now = std::to_string(savedInt(keys::kCoin, 0));
    if (coinLabel_->text() != now) coinLabel_->setText(now);
}

// ---- the bar and the tools come in ----------------------------------------------------------------------

// The skeleton calls this 1 s after creation; the dinner's own timeline counts from 1.2 s:
// "showSlot1" at 2.0 s, the bar in place at 3.7 s, the tools free to take at 4.9 s.
void Scene_Dinner::story() {
    run(seq(eng::wait(0.2_s + 0.8_s), eng::call([this] { message("showSlot1"); }), eng::wait(0.8_s),
            eng::call([this] { barEntry(); })));
}

void Scene_Dinner::barEntry() {
    toolBar()->run(seq(eng::wait(0.5_s), eng::moveTo(0.4_s, kFullScreen), moves::bounce(), eng::wait(1_s),
                       eng::call([this] { toolsArrive(); })));
}

void Scene_Dinner::toolsArrive() {
    storyIsOver();
    for (ToolId t : tableTools_) unlock(t);
    std::vector<eng::Node*> tools;
    for (int n = 1; n <= kTableTools; ++n) tools.push_back(icon(n));
    run(seq(eng::wait(0.8_s),
            staggered(std::move(tools), std::vector<eng::Vec2>(std::begin(kToolHomes), std::end(kToolHomes)),
                      "m_btn.mp3")));
}

void Scene_Dinner::growInHand(int n) {
    icon(n)->setVisible(true);
    icon(n)->setScale(kInHandScale);
}

// A tool let go off its outline goes back to the tray in 0.5 s, keeping its size.
void Scene_Dinner::onToolMissed(ToolId t) {
    if (t == vaseTool_) return TaskLevel::onToolMissed(t);
    for (int n = 1; n <= kTableTools; ++n)
        if (tableTools_[n - 1] == t)
            icon(n)->run(seq(eng::moveTo(0.5_s, kToolHomes[n - 1]), eng::call([this] { setBusy(false); })));
}

// ---- laying the table -------------------------------------------------------------------------------

void Scene_Dinner::placeTool(int n) {
    placeSparkle(kToolTargets[n - 1]);
    icon(n)->run(seq(moves::hopInto(kToolTargets[n - 1], kLift), eng::call([this, n] { toolPlaced(n); })));
}

void Scene_Dinner::toolPlaced(int n) {
    sparkle(5);
    outline(n)->setVisible(false);
    finishTool(tableTools_[n - 1]);
    if (!allDone({tableTools_.begin(), tableTools_.end()})) return;
    run(seq(eng::wait(0.5_s), eng::call([this] { saladsArrive(); })));
}

void Scene_Dinner::saladsArrive() {
    playSound("m_sparking.mp3");
    std::vector<eng::Node*> salads(salads_.begin(), salads_.end());
    run(seq(eng::wait(0.8_s),
            staggered(std::move(salads),
                      std::vector<eng::Vec2>(std::begin(kSaladSlots), std::end(kSaladSlots)), "m_btn.mp3"),
            eng::call([this] {
                saladPhase_ = SaladPhase::Choosing;
                offerChoice({salads_.begin(), salads_.end()});
                setBusy(false);
            })));
}

void Scene_Dinner::onSceneTouchBegan(eng::Vec2 p) {
    if (!saladsCanBeTapped() || busy() || leaving()) return;
    for (int j = 1; j <= kSalads; ++j) {
        if (salad(j)->boundingBox().contains(p)) {
            chooseSalad(j);
            return;
        }
    }
}

// The bowl on the table shows the salad; the first finish button follows, even while the salads are
// leaving: a salad still in the tray may be chosen until the vase starts to come in.
void Scene_Dinner::chooseSalad(int j) {
    placeSparkle(kSaladSparkle);
    playSound("m_click.mp3");
    Animations::changetexture(icon(2), saladPicture(j));
    sparkle(5);
    run(seq(eng::wait(0.4_s), eng::call([this] { finishButton(0)->setVisible(true); })));
}

// Finish button 1: the salads go, one after another, and the vase comes.
void Scene_Dinner::saladsLeave() {
    saladPhase_ = SaladPhase::Going;
    closeChoice();
    std::vector<eng::ActionPtr> steps;
    steps.push_back(eng::wait(0.8_s));
    for (int j = 1; j <= kSalads; ++j) {
        if (j > 1) steps.push_back(eng::wait(0.3_s));
        steps.push_back(eng::call([this, j] { saladLeaves(j); }));
    }
    steps.push_back(eng::call([this] { vaseArrives(); }));
    run(eng::sequence(std::move(steps)));
}

void Scene_Dinner::saladLeaves(int j) {
    salad(j)->run(seq(eng::moveTo(0.4_s, kSaladSlots[j - 1] + kSaladsGone),
                      eng::call([this] { playSound("m_btn.mp3"); })));
}

void Scene_Dinner::vaseArrives() {
    saladPhase_ = SaladPhase::Gone;
    setBusy(false);
    unlock(vaseTool_);
    icon(kVase)->run(moves::landAt(kVaseBarSpot, {}));
}

// ---- the vase, and the bouquet made for it ------------------------------------------------------------

void Scene_Dinner::placeVase() {
    placeSparkle(kVaseTarget);
    icon(kVase)->run(seq(moves::hopInto(kVaseTarget, kLift), eng::call([this] { vasePlaced(); })));
}

void Scene_Dinner::vasePlaced() {
    sparkle(5);
    finishTool(vaseTool_);
    finishButton(1)->setVisible(true);
    finishButton(1)->setEnabled(true);
    // The back key may be taking the player home: the bouquet must not open over the home screen.
    if (!onTop()) return;
    if (auto bouquet = flow::create(engine(), screens::kBouquet))
        flow::push(engine(), std::move(bouquet), eng::Transition::fade(1_s));
}

// ---- finish -----------------------------------------------------------------------------------------------

void Scene_Dinner::finishPressed(int k) {
    eng::ImageButton* pressed = finishButton(k);
    if (leaving() || !pressed->visible() || !pressed->enabled()) return;
    if (k == 0) {
        playSound("m_click.mp3");
        pressed->setVisible(false);
        // Brought back by a salad chosen on the way out: the salads are already leaving, each once.
        if (saladPhase_ == SaladPhase::Choosing) saladsLeave();
    } else {
        pressed->setVisible(false);
        dinnerEnds();
    }
}

void Scene_Dinner::dinnerEnds() {
    beginFinishing();
    MyClass::levelComplete(completionPanel(), dinnerBurst_);
    for (eng::ParticleSystem* p : sideBursts_) p->start();
    run(seq(eng::wait(0.5_s), eng::call([this] {
                for (eng::ParticleSystem* p : sideBursts_) p->stop();
            })));
}

// ---- the touch trail --------------------------------------------------------------------------------------

void Scene_Dinner::onAnyTouchBegan(eng::Vec2 p) {
    trail_->setPosition(p);
    if (trailOn_) return;
    trailOn_ = true;
    trail_->start();
}

void Scene_Dinner::onAnyTouchMoved(eng::Vec2 p) {
    if (trailOn_) trail_->setPosition(p);
}

void Scene_Dinner::onAnyTouchEnded(eng::Vec2) {
    if (!trailOn_) return;
    trail_->stop();
    trailOn_ = false;
}

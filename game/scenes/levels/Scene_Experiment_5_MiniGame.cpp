#include "game/scenes/levels/Scene_Experiment_5_MiniGame.h"

#include <string>

#include "engine/nodes/ProgressBar.h"
#include "engine/services/Random.h"
#include "game/app/SavedKeys.h"
#include "game/app/SceneFlow.h"
#include "game/common/Animations.h"
#include "game/common/MyClass.h"

namespace {

// Boxes 0 and 1 stand on the counter, 2 and 3 on the shelves above them.
constexpr eng::Vec2 kBoxSpot[] = {{140, 298}, {500, 298}, {140, 478}, {500, 478}};
// Slot 0 is on the stage; slot 6 is at the top edge of the screen, 7 to 9 above it.
constexpr eng::Vec2 slot(int k) {
    return {320, 378.f + 120.f * static_cast<float>(k)};
}
constexpr eng::Vec2 kStageSpot{320, 408};
constexpr eng::Vec2 kLeftZoneSpot{90, 548};
constexpr eng::Vec2 kRightZoneSpot{550, 548};
constexpr eng::Vec2 kBarFrameSpot{320, 72};
constexpr eng::Vec2 kTimeBarCorner{125, 46};
constexpr eng::Vec2 kHighScoreSpot{320, 448};
constexpr eng::Vec2 kBurstSpot{320, 428};
constexpr eng::Vec2 kRainSpot{320, -2};

constexpr float kCurrentToolScale = 1.1f;
// The time bar fills 3.6 % a second: full at the 28th second.
constexpr double kTimeStep = 3.6;
// After a right swipe a left box takes the next swipe 0.1 s later, a right box 0.01 s later.
constexpr eng::Duration kLeftRelease = 0.1_s;
constexpr eng::Duration kRightRelease = 0.01_s;

std::string toolPicture(int kind) {
    return "se5_mg_tool_" + std::to_string(kind) + ".png";
}

// A node's hit rectangle: its picture's size around its position, whatever its scale.
eng::Rect rectOf(const eng::Node* node) {
    eng::Size size = node->contentSize();
    return {{node->position().x - size.width / 2, node->position().y - size.height / 2}, size};
}

// Tags 0 and 2 belong to the left boxes, 1 and 3 to the right ones.
bool leftBox(int tag) {
    return tag % 2 == 0;
}

}  // namespace

Scene_Experiment_5_MiniGame::Scene_Experiment_5_MiniGame(eng::Engine& engine) : LevelBase(engine) {}

std::unique_ptr<eng::Scene> Scene_Experiment_5_MiniGame::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Experiment_5_MiniGame>(engine, screens::kMiniGame);
}

std::unique_ptr<eng::Scene> Scene_Experiment_5_MiniGame::recreate() {
    return flow::create(engine(), screens::kDoctor);
}

// ---- creation -------------------------------------------------------------------------------------------

bool Scene_Experiment_5_MiniGame::init() {
    listenForTouches();
    buildCompletionPanel();
    // The panel waits in the middle at scale 0, so it grows in place when the game ends.
    completionPanel()->setPosition(kFullScreen);
    completionPanel()->setScale(0);
    completionPanel()->setVisible(true);
    int highScore = savedInt(keys::kHighestScoreTools, 0);
    savedInt(keys::kMode, 0);  // read as the game always has; it changes nothing in the play

    addSprite("sdoc_mg_bg.jpg", kFullScreen, 0);
    toolSlector();
    buildBoxes();
    stage_ = addSprite("se5_mg_stageSelector.png", kStageSpot, 0);
    buildColumn();
    auto* best = addLabel("Highest Score : " + std::to_string(highScore), "f_MarkerFelt.ttf", 46,
                          {0, 115, 255}, kHighScoreSpot, 8);
    best->setVisible(false);
    best->setScale(0);
    buildZones();
    buildTimeBar();
    schedule([this] { timer(); }, 1_s);
    hint_.emplace(*this, [this] { return swipeToShow(); });
    finalBurst_ = addParticles("p_final_screen_1.plist", kBurstSpot, 5);
    finalRain_ = addParticles("p_final_screen.plist", kRainSpot, 50);
    listenForBackKey();
    return true;
}

void Scene_Experiment_5_MiniGame::toolSlector() {
    for (int& kind : toolKinds_) kind = randomGenerator();
}

// A kind not drawn yet: four draws out of eight always find one.
int Scene_Experiment_5_MiniGame::randomGenerator() {
    int r = 0;
    do r = engine().random().next() % kKinds;
    while (kindUsed_[static_cast<std::size_t>(r)]);
    kindUsed_[static_cast<std::size_t>(r)] = true;
    return r;
}

void Scene_Experiment_5_MiniGame::buildBoxes() {
    for (int k = 0; k < kBoxes; ++k) {
        auto* b = addSprite("se5_mg_box_tool_" + std::to_string(toolKind(k)) + ".png", kBoxSpot[k], 0);
        if (k >= 2) b->setScale(0);
        boxes_[static_cast<std::size_t>(k)] = b;
    }
}

// The first eight tools belong to the lower boxes; only the two at the top may belong to any box.
void Scene_Experiment_5_MiniGame::buildColumn() {
    for (int k = 0; k < kColumn; ++k) {
        int tag = engine().random().next() % (k < 8 ? 2 : 4);
        auto* t = addSprite(toolPicture(toolKind(tag)), slot(k), 0);
        t->setTag(tag);
        tools_[static_cast<std::size_t>(k)] = t;
    }
}

void Scene_Experiment_5_MiniGame::buildZones() {
    leftZone_ = addSprite("se5_mg_left-side.png", kLeftZoneSpot, 0);
    leftZone_->setOpacity(0);
    rightZone_ = addSprite("se5_mg_right-side.png", kRightZoneSpot, 0);
    rightZone_->setOpacity(0);
}

void Scene_Experiment_5_MiniGame::buildTimeBar() {
    addSprite("se1_barbg.png", kBarFrameSpot, 5);
    auto bar = std::make_unique<eng::ProgressBar>(engine(), "se1_bar.png");
    bar->setAnchor({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setMidpoint({0, 0.1f});
    bar->setPercentage(0);
    bar->setPosition(kTimeBarCorner);
    timeBar_ = addChild(std::move(bar), 10);
}

// ---- swipes ---------------------------------------------------------------------------------------------

bool Scene_Experiment_5_MiniGame::claimTouch(eng::Vec2 p) {
    playSound("m_click.mp3");
    if (timeUp_ || busy_ || touchActive_ || !rectOf(stage_).contains(p)) return false;
    touchActive_ = true;
    return true;
}

void Scene_Experiment_5_MiniGame::claimedTouchMoved(eng::Vec2 p) {
    // A finger that came down before the time ran out swipes no more after it.
    if (timeUp_ || !touchActive_ || busy_) return;
    eng::Sprite* tool = currentTool();
    tool->setScale(kCurrentToolScale);
    bool left = leftBox(tool->tag());
    eng::Sprite* itsSide = left ? leftZone_ : rightZone_;
    eng::Sprite* otherSide = left ? rightZone_ : leftZone_;
    if (rectOf(itsSide).contains(p)) {
        busy_ = true;
        // On the layer, so that the next-tool step may stop the tool's flight.
        run(seq(eng::call([this, tool] { intoTheBox(tool); }), eng::wait(0.1_s),
                eng::call([this] { nextTool(); }), eng::wait(left ? kLeftRelease : kRightRelease),
                eng::call([this] { release(); })));
    } else if (rectOf(otherSide).contains(p)) {
        busy_ = true;
        tool->run(seq(eng::blink(0.2_s, 6), eng::call([this] { release(); })));
    }
}

void Scene_Experiment_5_MiniGame::claimedTouchEnded(eng::Vec2) {
    currentTool()->setScale(1.f);
    touchActive_ = false;
}

void Scene_Experiment_5_MiniGame::intoTheBox(eng::Sprite* tool) {
    tool->run(together(eng::moveTo(0.3_s, kBoxSpot[tool->tag()]), eng::rotateBy(0.3_s, 360.f)));
    int before = score_;
    score_ = before + 2;
    // From the sixth right swipe on, the upper boxes are out.
    if (before >= 10)
        for (int k = 2; k < kBoxes; ++k) box(k)->run(eng::scaleTo(0.4_s, 1.f));
}

// The used tool, a third of its way to the box, comes back at the top of the column as a new random
// tool, and the whole column moves down one slot.
void Scene_Experiment_5_MiniGame::nextTool() {
    int r = engine().random().next() % kBoxes;
    eng::Sprite* used = currentTool();
    for (eng::Sprite* t : tools_) t->stopAllActions();
    used->setRotation(0);
    Animations::changetexture(used, toolPicture(toolKind(r)));
    used->setPosition(slot(kColumn - 1));
    used->setTag(r);
    current_ = (current_ + 1) % kColumn;
    for (int& entry : columnOrder_) entry = (entry + 1) % kColumn;
    currentTool()->run(eng::moveTo(0.2_s, slot(0)));
    for (int j = 0; j < kColumn - 1; ++j)
        tools_[static_cast<std::size_t>(columnOrder_[static_cast<std::size_t>(j)])]->run(
            eng::moveTo(0.2_s, slot(j + 1)));
}

// The next swipe needs a new touch on the stage.
void Scene_Experiment_5_MiniGame::release() {
    busy_ = false;
    touchActive_ = false;
}

// The idle hand: the lowest tool swiped from the stage to the side of its box.
std::optional<IdleHint::Move> Scene_Experiment_5_MiniGame::swipeToShow() const {
    if (timeUp_ || busy_ || touchActive_ || leaving() || !onTop()) return std::nullopt;
    eng::Sprite* tool = currentTool();
    eng::Sprite* itsSide = leftBox(tool->tag()) ? leftZone_ : rightZone_;
    return IdleHint::Move{tool->pictureName(), IdleHint::Gesture::Drag, rectOf(stage_), rectOf(itsSide)};
}

// ---- time -----------------------------------------------------------------------------------------------

void Scene_Experiment_5_MiniGame::timer() {
    elapsed_ = static_cast<float>(static_cast<double>(elapsed_) + kTimeStep);
    timeBar_->setPercentage(elapsed_);
    if (elapsed_ < 100) return;
    // Time is up: everything stops where it is, and no new swipe starts.
    timeUp_ = true;
    cleanup();
    run(seq(eng::wait(0.5_s), eng::call([this] { endStep(); })));
}

void Scene_Experiment_5_MiniGame::endStep() {
    finalRain_->start();
    run(seq(eng::wait(0.8_s), eng::call([this] {
                // The back key may have sent the player home meanwhile: no panel over the way home.
                if (onTop()) MyClass::levelComplete(completionPanel(), finalBurst_);
                finalRain_->stop();
            })));
}

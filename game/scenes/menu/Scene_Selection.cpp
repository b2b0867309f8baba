#include "game/scenes/menu/Scene_Selection.h"

#include <iterator>
#include <vector>

#include "engine/core/DrawOrder.h"
#include "engine/services/SettingsStore.h"
#include "game/app/SavedKeys.h"
#include "game/app/SceneFlow.h"

std::unique_ptr<eng::Scene> Scene_Selection::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Selection>(engine, screens::kSelection);
}

bool Scene_Selection::init() {
    listenForTouches();
    listenForKeys();
    message("cacheSlot1");
    background_ = addSprite("ss_bg.jpg", {320, 548}, 1);
    path_ = addSprite("ss_way.png", {320, 548}, 1);
    pointer_ = addSprite("ss_pointer.png", kLevelSpots[0] + kPointerLift, 6);
    pointer_->setScale(0.f);
    for (int k = 0; k < kLevels; ++k) {
        levelButtons_[k] = addSprite("ss_level_" + std::to_string(k + 1) + ".png", kLevelSpots[k], 5);
        levelButtons_[k]->setScale(0.f);
    }
    // Buttons pop in at 1.0, 1.3, ... 2.8 s, the pointer at 3.8 s; a choice is possible from 4.2 s.
    auto reveal = [this] { return eng::call([this] { revealNextButton(); }); };
    run(seq(eng::wait(1_s), reveal(), eng::repeat(seq(eng::wait(0.3_s), reveal()), kLevels - 1),
            eng::wait(1_s), eng::call([this] { revealPointer(); })));
    trailSparkle_ = addParticles("p_done.plist", {0, 0}, 50);
    hint_.emplace(*this, [this] { return nextLevelButton(); });
    return true;
}

// The idle hand points at the level after the one chosen last (the first level at the first visit).
std::optional<IdleHint::Move> Scene_Selection::nextLevelButton() const {
    if (!choiceOpen() || chosen_ || leaving_) return std::nullopt;
    int last = engine().settings().getInt(keys::kLevel, -1);
    int next = last >= 0 && last + 1 < kLevels ? last + 1 : 0;
    return IdleHint::Move{"ss_level_" + std::to_string(next + 1) + ".png", IdleHint::Gesture::Tap,
                          hitRects_[next], hitRects_[next]};
}

eng::ActionPtr Scene_Selection::popIn(std::function<void()> popped) {
    return seq(eng::scaleTo(0.4_s, 1.f), eng::call(std::move(popped)), eng::scaleTo(0.1_s, 0.9f),
               eng::scaleTo(0.1_s, 1.f), eng::scaleTo(0.1_s, 1.f));
}

void Scene_Selection::revealNextButton() {
    ++revealCounter_;
    if (revealCounter_ >= kLevels) return;
    levelButtons_[revealCounter_]->run(popIn([this] {
        playSound("m_btn.mp3");
        playSound("m_popUp.mp3");
    }));
}

void Scene_Selection::revealPointer() {
    pointer_->run(popIn([this] {
        playSound("m_btn.mp3");
        playSound("m_popUp.mp3");
        takeHitRectangles();
    }));
}

void Scene_Selection::takeHitRectangles() {
    for (int k = 0; k < kLevels; ++k) hitRects_[k] = levelButtons_[k]->boundingBox();
}

bool Scene_Selection::onTouchBegan(eng::Vec2 at) {
    // Before the pointer has appeared every rectangle is empty and nothing can be chosen.
    if (chosen_ || leaving_) return true;
    if (int k = levelAt(at); k >= 0) chooseLevel(k, at);
    return true;
}

// Neighbouring buttons overlap on the winding path: the button the child sees at the point wins, so
// the one drawn on top, and one that draws there before one whose box only reaches it.
int Scene_Selection::levelAt(eng::Vec2 at) const {
    const std::vector<eng::Node*> buttons(std::begin(levelButtons_), std::end(levelButtons_));
    const std::vector<std::size_t> order = eng::frontToBack(buttons);
    for (std::size_t k : order)
        if (hitRects_[k].contains(at) && buttons[k]->hitAt(at)) return static_cast<int>(k);
    for (std::size_t k : order)
        if (hitRects_[k].contains(at)) return static_cast<int>(k);
    return -1;
}

void Scene_Selection::chooseLevel(int index, eng::Vec2 at) {
    playSound("m_click.mp3");
    chosen_ = true;
    saveInt(keys::kLevel, index);
    trailSparkle_->setPosition(at);
    trailSparkle_->start();
    walkPointerTo(index);
}

void Scene_Selection::walkPointerTo(int index) {
    // One second per spot from the first up to the chosen one, a short look, then the loading screen.
    std::vector<eng::ActionPtr> walk;
    for (int k = 0; k <= index; ++k) walk.push_back(eng::moveTo(1_s, kLevelSpots[k] + kPointerLift));
    walk.push_back(eng::wait(0.7_s));
    walk.push_back(
        eng::call([this] { flow::replace(engine(), flow::create(engine(), screens::kLoading), 0.8_s); }));
    pointer_->run(eng::sequence(std::move(walk)));
}

void Scene_Selection::onKeyReleased(eng::Key key) {
    // Once a level is chosen the pointer is on its way to the loading screen: home is no longer offered.
    if (key != eng::Key::Back || chosen_ || leaving_) return;
    leaving_ = leaveByBackKey(backKeyGuard_);
}

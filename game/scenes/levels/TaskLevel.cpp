#include "game/scenes/levels/TaskLevel.h"

#include <stdexcept>
#include <vector>

#include "engine/core/DrawOrder.h"
#include "game/common/MyClass.h"

namespace {

constexpr int kFinishMenuZ = 25;
constexpr eng::Vec2 kBurstSpot{320, 428};
constexpr eng::Vec2 kRainSpot{320, -2};
// A tool that rests small at home after a miss.
constexpr float kRestingScale = 0.7f;

}  // namespace

// ---- creation -------------------------------------------------------------------------------------------

bool TaskLevel::init() {
    listenForTouches();
    if (cacheSlotAtCreation_) message("cacheSlot1");
    buildCompletionPanel();
    buildFinishButton();
    if (!buildLevel()) return false;
    if (!story_.card.empty()) storyCard_.emplace(*this, story_.card, story_.caption, story_.captionSpot);
    run(seq(eng::wait(1_s), eng::call([this] { story(); })));
    buildEndingParticles();
    listenForBackKey();
    return true;
}

void TaskLevel::buildFinishButton() {
    finishMenu_ = addMenu(kFinishMenuZ);
    finishButton_ = finishMenu_->addButton("c_btn_next.png", "c_btn_next_p.png", finishSpot_,
                                           [this](eng::ImageButton* s) { MenuCloseCallback(s); });
    finishButton_->setScale(finishScale_);
    finishButton_->setVisible(false);
    finishButton_->run(moves::sway());
}

void TaskLevel::buildEndingParticles() {
    doneSparkle_ = addParticles("p_done.plist", sparkleSpot_, 50);
    finalBurst_ = addParticles("p_final_screen_1.plist", kBurstSpot, 5);
    finalRain_ = addParticles("p_final_screen.plist", kRainSpot, 50);
}

// ---- story ------------------------------------------------------------------------------------------------

std::vector<StoryCard::Beat> TaskLevel::usualStoryChain(std::function<void()> second,
                                                        std::function<void()> third,
                                                        std::function<void()> fourth) {
    return {{1.4_s, std::move(second)},
            {1.6_s, std::move(third)},
            {1.6_s, std::move(fourth)},
            {1.6_s, [this] { enterToolBar(); }}};
}

void TaskLevel::story() {
    if (storyCard_) storyCard_->run(storyCard_->usualIntro(story_.narration, story_.hold, story_.chain));
}

// ---- tool bar ---------------------------------------------------------------------------------------------

eng::Sprite* TaskLevel::addToolBar(const std::string& picture, eng::Vec2 offScreen, bool mirrored, int z) {
    toolBar_ = addSprite(picture, offScreen, z);
    toolBar_->setMirrored(mirrored);
    return toolBar_;
}

eng::Sprite* TaskLevel::addToolIcon(const std::string& picture, eng::Vec2 home, eng::Vec2 away, int z) {
    auto* s = addSprite(picture, home + away, z);
    icons_.push_back(s);
    iconHomes_.push_back(home);
    return s;
}

int TaskLevel::addTool(Tool t) {
    if (t.icon < 0 || (t.icon == 0 && !t.drag))
        throw std::invalid_argument("a tool needs an icon or a piece of its own to drag");
    tools_.push_back(std::move(t));
    return static_cast<int>(tools_.size());
}

eng::ActionPtr TaskLevel::landAt(eng::Vec2 to, const std::string& sound) {
    return moves::landAt(to, [this, sound] { playSound(sound); });
}

eng::ActionPtr TaskLevel::staggered(int& counter, std::vector<eng::Node*> nodes, std::vector<eng::Vec2> spots,
                                    const std::string& sound, eng::Duration gap) {
    return moves::staggered(
        counter, std::move(nodes), std::move(spots), [this, sound] { playSound(sound); }, gap);
}

void TaskLevel::enterToolBar() {
    if (toolBar_) toolBar_->run(seq(eng::wait(0.3_s), landAt(bar_.onScreen, bar_.landingSound)));
    iconCounter_ = -1;
    std::vector<eng::Node*> nodes(icons_.begin(), icons_.end());
    // Icon k (from 1) starts 0.3 + 0.3 k s after the bar; the layer runs the one timeline of the entry,
    // which ends when the last icon has landed and bounced.
    run(seq(eng::wait(0.6_s), staggered(iconCounter_, std::move(nodes), iconHomes_, bar_.landingSound),
            eng::wait(0.6_s), eng::call([this] { toolBarArrived(); })));
}

eng::ActionPtr TaskLevel::iconsLeave(int& counter, eng::Vec2 away, const std::string& sound) {
    std::vector<eng::Node*> nodes;
    std::vector<eng::Vec2> spots;
    for (int n = 1; n <= iconCount(); ++n) {
        nodes.push_back(icon(n));
        spots.push_back(iconHome(n) + away);
    }
    return seq(eng::call([this] {
                   for (eng::Sprite* i : icons_) stopWobble(i);
               }),
               staggered(counter, std::move(nodes), std::move(spots), sound));
}

void TaskLevel::toolBarArrived() {
    storyOver_ = true;
    if (tools_.empty()) return;
    unlock(1);
    if (bar_.hintFirstTool) hint(1);
}

// ---- tool progress ----------------------------------------------------------------------------------------

TaskLevel::ToolState TaskLevel::toolState(int n) const {
    return n >= 1 && n <= toolCount() ? tool(n).state : ToolState::Locked;
}

std::vector<TaskLevel::ToolState> TaskLevel::toolStates() const {
    std::vector<ToolState> out;
    for (const Tool& t : tools_) out.push_back(t.state);
    return out;
}

void TaskLevel::unlock(int n) {
    Tool& t = tool(n);
    if (t.state == ToolState::Locked) t.state = ToolState::Ready;
}

void TaskLevel::hint(int n) {
    Tool& t = tool(n);
    if (t.state != ToolState::Done) wobble(resting(t), restingSpot(t), t.wobble);
}

void TaskLevel::unlockWithHint(int n) {
    unlock(n);
    hint(n);
}

void TaskLevel::finishTool(int n) {
    tool(n).state = ToolState::Done;
    busy_ = false;
}

void TaskLevel::releaseTool(int n) {
    tool(n).state = ToolState::Ready;
    busy_ = false;
}

void TaskLevel::bringToolHome(int n, std::function<void()> then) {
    Tool& t = tool(n);
    eng::Node* moving = dragged(t);
    moving->stopAllActions();
    moving->run(seq(eng::moveTo(0.3_s, t.home), eng::call([then = std::move(then)] {
                        if (then) then();
                    })));
}

void TaskLevel::onToolMissed(int n) {
    switch (tool(n).miss) {
        case Miss::FlyHome:
            flyHome(n);
            break;
        case Miss::RestSmall:
            restSmall(n);
            break;
        case Miss::StayInHand:
            break;
    }
}

void TaskLevel::flyHome(int n) {
    bringToolHome(n, [this, n] {
        Tool& back = tool(n);
        // A separate drag sprite goes back into its icon; a piece of the scene stays where it rests.
        if (back.icon != 0 && back.drag) back.drag->setVisible(false);
        busy_ = false;
        hint(n);
        if (back.returned) back.returned();
    });
}

void TaskLevel::restSmall(int n) {
    bringToolHome(n, [this, n] {
        Tool& back = tool(n);
        busy_ = false;
        eng::Node* picture = dragged(back);
        picture->setVisible(true);
        picture->setScale(kRestingScale);
        wobble(picture, back.home, back.wobble);
        if (back.returned) back.returned();
    });
}

void TaskLevel::showFinishButton() {
    if (!finishing_) finishButton_->setVisible(true);
}

// ---- touches ----------------------------------------------------------------------------------------------

bool TaskLevel::mayPick(const Tool& t) const {
    return !busy_ && !finishing_ && storyOver_ && t.state == ToolState::Ready && (!t.ready || t.ready());
}

void TaskLevel::takeUp(Tool& t) {
    if (t.miss == Miss::RestSmall) {
        // Full size in the finger; a wobble it carries from resting small goes on.
        eng::Node* picture = dragged(t);
        picture->setScale(1.f);
        picture->setVisible(true);
        return;
    }
    if (t.icon == 0 || !t.drag) return;
    t.drag->stopAllActions();
    t.drag->setRotation(0);
    t.drag->setScale(1.f);
    t.drag->setPosition(t.home);
    t.drag->setVisible(true);
}

// Where tools overlap (one resting on another's home, a piece lying on a piece), the one drawn on top
// is picked.
std::vector<int> TaskLevel::toolsFrontToBack() {
    std::vector<eng::Node*> nodes;
    for (int n = 1; n <= toolCount(); ++n) nodes.push_back(dragged(tool(n)));
    std::vector<int> numbers;
    for (std::size_t i : eng::frontToBack(nodes)) numbers.push_back(static_cast<int>(i) + 1);
    return numbers;
}

int TaskLevel::pickTool(eng::Vec2 p) {
    for (int n : toolsFrontToBack()) {
        Tool& t = tool(n);
        if (!mayPick(t) || !dragged(t)->boundingBox().contains(p)) continue;
        playSound("m_click.mp3");
        t.state = t.tapOnly ? ToolState::Working : ToolState::InHand;
        busy_ = true;
        if (t.miss != Miss::RestSmall || dragged(t) != resting(t)) stopWobble(resting(t));
        if (t.picked) t.picked();
        if (t.tapOnly) {
            if (t.effect) t.effect();
            return n;
        }
        takeUp(t);
        if (t.hint) t.hint->setVisible(true);
        return n;
    }
    return 0;
}

int TaskLevel::toolInHand() const {
    for (int n = 1; n <= toolCount(); ++n) {
        const Tool& t = tool(n);
        if (t.miss == Miss::StayInHand && t.state == ToolState::InHand) return n;
    }
    return 0;
}

void TaskLevel::dragTool(int n, eng::Vec2 p) {
    if (tool(n).state != ToolState::InHand) return;
    dragged(tool(n))->setPosition(p + tool(n).offset);
    bool finished = tool(n).rub && tool(n).rub(p);
    Tool& now = tool(n);  // the level's rubbing may have added tools
    if (now.state != ToolState::InHand) return;
    if (!finished) finished = now.target && now.target().contains(p);
    if (!finished) return;
    now.state = ToolState::Working;
    if (now.hint) now.hint->setVisible(false);
    if (now.effect) now.effect();
}

void TaskLevel::dropTool(int n) {
    Tool& t = tool(n);
    if (t.state != ToolState::InHand || t.miss == Miss::StayInHand) return;
    t.state = ToolState::Ready;
    onToolMissed(n);
}

bool TaskLevel::claimTouch(eng::Vec2 p) {
    if (!firstTouch_) {
        firstTouch_ = true;
        if (bannerOnFirstTouch_) message("showSlotBT");
    }
    int n = toolInHand();
    if (n == 0) n = pickTool(p);
    touchTool_ = n;
    return n != 0;
}

void TaskLevel::claimedTouchMoved(eng::Vec2 p) {
    dragTool(touchTool_, p);
}

void TaskLevel::claimedTouchEnded(eng::Vec2) {
    dropTool(touchTool_);
}

// ---- motion -----------------------------------------------------------------------------------------------

TaskLevel::WobbleMaker TaskLevel::wobbleOf(eng::Vec2 step, float degrees, eng::Duration moveStep,
                                           eng::Duration turnStep) {
    return [=] { return moves::wobble(step, degrees, moveStep, turnStep); };
}

void TaskLevel::wobble(eng::Node* node, eng::Vec2 home, const WobbleMaker& how) {
    if (!node) return;
    stopWobble(node);
    if (storyOver_) node->setPosition(home);
    node->run(how ? how() : moves::standardWobble());
}

void TaskLevel::stopWobble(eng::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->setRotation(0);
}

void TaskLevel::moveBobbing(eng::Node* node, eng::Vec2 to, float dy) {
    // A running move would carry the node back along its old path.
    node->stopAllActions();
    node->setPosition(to);
    node->run(moves::bob(dy));
}

// ---- rubbing ----------------------------------------------------------------------------------------------

void TaskLevel::strokeSound(const std::string& sound) {
    if (strokes_ % 30 == 0) playSound(sound);
    strokes_ += 2;
}

// ---- ending -----------------------------------------------------------------------------------------------

void TaskLevel::MenuCloseCallback(eng::ImageButton* sender) {
    if (sender != finishButton_ || finishing_ || !finishButton_->visible()) return;
    finishing_ = true;
    busy_ = true;
    playSound("m_click.mp3");
    finishButton_->setVisible(false);
    playEnding();
}

void TaskLevel::rainAndBurst() {
    finalRain_->run(seq(eng::call([this] { finalRain_->start(); }), eng::wait(0.8_s), eng::call([this] {
                            MyClass::levelComplete(panel_, finalBurst_);
                            finalRain_->stop();
                        })));
}

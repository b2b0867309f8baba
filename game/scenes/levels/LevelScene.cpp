/*
 * Plays a task level from the story card to the completion panel. init() builds the nodes and
 * schedules story(), whose last beat usually calls enterToolBar(); toolBarArrived() then sets
 * storyOver_, without which no tool can be picked. From there touches drive the tools: pickTool
 * sets active and busy_, dragTool runs the effect, and finishTool, releaseTool or the flight home
 * frees busy_ for the next pick. Timed steps are actions whose callbacks come back into the level
 * later, so they look tools up by number. The finish button sets finishing_, which ends picking
 * for good, and starts the ending.
 */
#include "game/scenes/levels/LevelScene.h"

#include <algorithm>
#include <stdexcept>

#include "game/app/SceneFlow.h"
#include "game/common/MyClass.h"

namespace {

// The completion panel waits above the screen; MyClass::levelComplete brings it to the middle.
constexpr eng::Vec2 kPanelWaiting{320, 1148};
constexpr int kPanelZ = 500;
constexpr int kFinishMenuZ = 25;
constexpr int kStoryZ = 60;
// The card waits one travel of 1096 above its resting spot (548 + 1096 = 1644) and leaves by the
// same distance below it, at y = -548.
constexpr eng::Vec2 kStoryWaiting{320, 1644};
constexpr eng::Vec2 kStoryShown{320, 548};
constexpr eng::Vec2 kStoryGone{320, 548 - 1096};
constexpr eng::Vec2 kBurstSpot{320, 428};
constexpr eng::Vec2 kRainSpot{320, -2};

struct PanelButton {
    const char* normal;
    const char* pressed;
    eng::Vec2 at;  // inside the panel
};
constexpr PanelButton kHome{"c_home.png", "c_home_p.png", {195, 698}};
constexpr PanelButton kRate{"c_rate_us.png", "c_rate_us_p.png", {445, 698}};
constexpr PanelButton kAgain{"c_play_again.png", "c_play_again_p.png", {195, 578}};
constexpr PanelButton kNext{"c_next.png", "c_next_p.png", {445, 578}};
constexpr PanelButton kMore{"c_more_games.png", "c_more_games_p.png", {320, 458}};

}  // namespace

// ---- creation -------------------------------------------------------------------------------------------

bool LevelScene::init() {
    listenForTouches();
    message("cacheSlot1");
    buildCompletionPanel();
    buildFinishButton();
    // A level that fails to build stops here, before the story is scheduled and before the back
    // key is bound.
    if (!buildLevel()) return false;
    addStoryCard(story_.card);
    run(seq(eng::wait(1_s), eng::call([this] { story(); })));
    buildEndingParticles();
    listenForBackKey(backExit_);
    return true;
}

void LevelScene::buildCompletionPanel() {
    panel_ = addSprite("c_complete.png", kPanelWaiting, kPanelZ);
    panel_->setVisible(false);
    panelMenu_ = addMenu(kPanelZ, panel_);
    auto add = [this](const PanelButton& b) {
        return panelMenu_->addButton(b.normal, b.pressed, b.at,
                                     [this](eng::ImageButton* s) { levelComplete(s); });
    };
    homeButton_ = add(kHome);
    rateButton_ = add(kRate);
    againButton_ = add(kAgain);
    nextButton_ = add(kNext);
    moreButton_ = add(kMore);
}

void LevelScene::buildFinishButton() {
    finishMenu_ = addMenu(kFinishMenuZ);
    finishButton_ = finishMenu_->addButton("c_btn_next.png", "c_btn_next_p.png", finishSpot_,
                                           [this](eng::ImageButton* s) { MenuCloseCallback(s); });
    finishButton_->setScale(finishScale_);
    finishButton_->setVisible(false);
    // The sway starts once, on the still hidden button. Each cycle goes 10 points out and 10 back,
    // so the button does not drift from finishSpot_.
    finishButton_->run(eng::forever(seq(eng::moveBy(0.3_s, {10, 0}), eng::moveBy(0.3_s, {-10, 0}))));
}

void LevelScene::buildEndingParticles() {
    doneSparkle_ = addParticles("p_done.plist", sparkleSpot_, 50);
    finalBurst_ = addParticles("p_final_screen_1.plist", kBurstSpot, 5);
    finalRain_ = addParticles("p_final_screen.plist", kRainSpot, 50);
}

eng::Sprite* LevelScene::addStoryCard(const std::string& picture) {
    storyCard_ = addSprite(picture, kStoryWaiting, kStoryZ);
    return storyCard_;
}

// ---- completion panel and leaving -----------------------------------------------------------------------

std::string LevelScene::sceneName() const {
    auto* scene = dynamic_cast<const eng::Scene*>(parent());
    return scene ? scene->name() : std::string();
}

std::unique_ptr<eng::Scene> LevelScene::recreate() {
    return flow::create(engine(), sceneName());
}

void LevelScene::levelComplete(eng::ImageButton* sender) {
    playSound("m_click.mp3");
    if (leaving_) return;
    if (sender == rateButton_) {
        MyClass::rateUs(engine());
    } else if (sender == moreButton_) {
        MyClass::moreGames(engine());
    } else if (sender == homeButton_) {
        leaving_ = true;
        cleanup();
        flow::goHome(engine(), 1_s);
    } else if (sender == againButton_) {
        // Made before the clean-up: if no scene comes back, the level is still whole and the panel
        // can be used again.
        auto again = recreate();
        if (!again) return;
        leaving_ = true;
        cleanup();
        flow::replace(engine(), std::move(again), 1_s);
    } else if (sender == nextButton_) {
        leaving_ = true;
        cleanup();
        flow::replace(engine(), flow::create(engine(), "Scene_Selection"), 1_s);
    }
}

void LevelScene::listenForBackKey(BackExit exit) {
    backExit_ = exit;
    listenForKeys();
}

void LevelScene::onKeyReleased(eng::Key key) {
    if (key != eng::Key::Back || leaving_) return;
    leaveByBackKey(backGuard_, [this] {
        if (backExit_ == BackExit::StandStill) cleanup();
    });
}

// ---- story ------------------------------------------------------------------------------------------------

std::vector<LevelScene::StoryBeat> LevelScene::usualStoryChain(std::function<void()> second,
                                                               std::function<void()> third,
                                                               std::function<void()> fourth) {
    // A beat left empty still keeps its wait, so the bar starts 1.4 + 1.6 + 1.6 + 1.6 = 6.2 s
    // after the card has left, whichever beats a level fills in.
    return {{1.4_s, std::move(second)},
            {1.6_s, std::move(third)},
            {1.6_s, std::move(fourth)},
            {1.6_s, [this] { enterToolBar(); }}};
}

void LevelScene::story() {
    // The beats are part of the card's own action sequence, so without a card none of them runs,
    // the tool bar entry included.
    if (!storyCard_) return;
    std::vector<eng::ActionPtr> steps;
    steps.push_back(eng::moveTo(0.4_s, kStoryShown));
    steps.push_back(eng::moveBy(0.1_s, {0, 20}));
    steps.push_back(eng::moveBy(0.1_s, {0, -20}));
    steps.push_back(eng::call([this] {
        if (!story_.narration.empty()) playSound(story_.narration);
    }));
    steps.push_back(eng::wait(story_.hold));
    steps.push_back(eng::moveTo(0.4_s, kStoryGone));
    for (auto& beat : story_.chain) {
        steps.push_back(eng::wait(beat.wait));
        // The callback takes its own copy, so it does not depend on story_.chain when its time
        // comes.
        auto then = beat.then;
        steps.push_back(eng::call([then] {
            if (then) then();
        }));
    }
    storyCard_->run(eng::sequence(std::move(steps)));
}

// ---- tool bar ---------------------------------------------------------------------------------------------

eng::Sprite* LevelScene::addToolBar(const std::string& picture, eng::Vec2 offScreen, bool mirrored, int z) {
    toolBar_ = addSprite(picture, offScreen, z);
    toolBar_->setMirrored(mirrored);
    return toolBar_;
}

eng::Sprite* LevelScene::addToolIcon(const std::string& picture, eng::Vec2 home, eng::Vec2 away, int z) {
    auto* s = addSprite(picture, home + away, z);
    // icons_ and iconHomes_ must grow together: icon(n) and iconHome(n) read the same index, n -
    // 1.
    icons_.push_back(s);
    iconHomes_.push_back(home);
    return s;
}

int LevelScene::addTool(Tool t) {
    // With neither an icon nor a drag sprite, dragged() would ask for icon 0, which does not
    // exist. The icon itself may be added after the tool, since its number is looked up only on
    // use.
    if (t.icon < 0 || (t.icon == 0 && !t.drag))
        throw std::invalid_argument("a tool needs an icon or a piece of its own to drag");
    // Growing the vector can move the tools, so a Tool& held across a call that may add one is no
    // longer valid afterwards.
    tools_.push_back(std::move(t));
    return static_cast<int>(tools_.size());
}

eng::ActionPtr LevelScene::bounce() {
    return seq(eng::moveBy(0.1_s, {0, -30}), eng::moveBy(0.1_s, {0, 30}));
}

eng::ActionPtr LevelScene::landAt(eng::Vec2 to, const std::string& sound) {
    return seq(eng::moveTo(0.4_s, to), eng::call([this, sound] { playSound(sound); }), bounce());
}

eng::ActionPtr LevelScene::nextLanding(int& counter, std::vector<eng::Node*> nodes,
                                       std::vector<eng::Vec2> spots, const std::string& sound) {
    // The action holds a reference to the counter, so the counter must outlive it: a member, not a
    // local variable.
    return eng::call([this, &counter, nodes = std::move(nodes), spots = std::move(spots), sound] {
        // The count goes up before it is used, so a counter has to start at -1 for the first step
        // to land node 0. A null node is skipped but still takes its turn.
        ++counter;
        auto k = static_cast<std::size_t>(counter);
        if (k < nodes.size() && k < spots.size() && nodes[k]) nodes[k]->run(landAt(spots[k], sound));
    });
}

eng::ActionPtr LevelScene::staggered(int& counter, std::vector<eng::Node*> nodes,
                                     std::vector<eng::Vec2> spots, const std::string& sound,
                                     eng::Duration gap) {
    std::size_t n = std::min(nodes.size(), spots.size());
    std::vector<eng::ActionPtr> steps;
    for (std::size_t k = 0; k < n; ++k) {
        // No gap before the first: three nodes set off at 0, 0.3 and 0.6 s with the usual gap. The
        // sequence ends when the last one sets off, not when it lands.
        if (k > 0) steps.push_back(eng::wait(gap));
        steps.push_back(nextLanding(counter, nodes, spots, sound));
    }
    return eng::sequence(std::move(steps));
}

// With three icons, they start at 0.6, 0.9 and 1.2 s. The closing wait of 0.6 s covers one landing
// (0.4 s flight, 0.2 s bounce), so toolBarArrived() comes at 1.8 s.
void LevelScene::enterToolBar() {
    if (toolBar_) toolBar_->run(seq(eng::wait(0.3_s), landAt(barStyle_.onScreen, barStyle_.landingSound)));
    iconCounter_ = -1;
    std::vector<eng::Node*> nodes(icons_.begin(), icons_.end());
    // Icon k (from 1) starts 0.3 + 0.3 k s after the bar; the layer runs the one timeline of the entry,
    // which ends when the last icon has landed and bounced.
    run(seq(eng::wait(0.6_s), staggered(iconCounter_, std::move(nodes), iconHomes_, barStyle_.landingSound),
            eng::wait(0.6_s), eng::call([this] { toolBarArrived(); })));
}

eng::ActionPtr LevelScene::iconsLeave(int& counter, eng::Vec2 away, const std::string& sound) {
    std::vector<eng::Node*> nodes;
    std::vector<eng::Vec2> spots;
    for (int n = 1; n <= iconCount(); ++n) {
        nodes.push_back(icon(n));
        spots.push_back(iconHome(n) + away);
    }
    // The wobbles are stopped when the action runs, not when it is built; a bob still running
    // would push the icons off their flight. The caller sets the counter to -1 beforehand and
    // allows 0.6 s after the action for the last landing.
    return seq(eng::call([this] {
                   for (eng::Sprite* i : icons_) stopWobble(i);
               }),
               staggered(counter, std::move(nodes), std::move(spots), sound));
}

void LevelScene::toolBarArrived() {
    storyOver_ = true;
    // With wobbleFirstTool off, no tool is unlocked here, so the level has to call unlockTool
    // itself before anything can be picked.
    if (barStyle_.wobbleFirstTool && !tools_.empty()) unlockTool(1);
}

// ---- tool progress ----------------------------------------------------------------------------------------

void LevelScene::unlockTool(int n) {
    Tool& t = tool(n);
    t.unlocked = true;
    // A tool already done is not set wobbling again, since mayPick would refuse it.
    if (!t.done) wobbleTool(t);
}

void LevelScene::finishTool(int n) {
    Tool& t = tool(n);
    t.active = false;
    t.done = true;
    busy_ = false;
}

void LevelScene::releaseTool(int n) {
    // unlocked and done stay as they are, so an unlocked, unfinished tool can be picked again at
    // once. Its wobble is not restarted.
    tool(n).active = false;
    busy_ = false;
}

void LevelScene::bringToolHome(int n, std::function<void()> then) {
    Tool& t = tool(n);
    eng::Node* moving = dragged(t);
    // Any motion still running would pull the picture away from its flight home.
    moving->stopAllActions();
    moving->run(seq(eng::moveTo(0.3_s, t.home), eng::call([then = std::move(then)] {
                        if (then) then();
                    })));
}

void LevelScene::returnToolHome(int n) {
    bringToolHome(n, [this, n] {
        // Looked up again by number, because 0.3 s have passed and the tools may have moved in
        // memory. busy_ stays set during the flight, so nothing else can be picked meanwhile.
        Tool& back = tool(n);
        // A separate drag sprite goes back into its icon; a piece of the scene stays where it rests.
        if (back.icon != 0 && back.drag) back.drag->setVisible(false);
        busy_ = false;
        wobbleTool(back);
        if (back.returned) back.returned();
    });
}

void LevelScene::showFinishButton() {
    // An effect that ends late must not bring the button back once the ending has begun.
    if (!finishing_) finishButton_->setVisible(true);
}

bool LevelScene::onTop() const {
    return parent() && engine().director().top() == parent();
}

// ---- touches ----------------------------------------------------------------------------------------------

bool LevelScene::mayPick(const Tool& t) const {
    // The level's own ready condition is asked last, only when all the flags already allow the
    // pick.
    return !busy_ && !finishing_ && storyOver_ && t.unlocked && !t.active && !t.done &&
           (!t.ready || t.ready());
}

int LevelScene::pickTool(eng::Vec2 p) {
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        Tool& t = tools_[i];
        // The first match in the order of adding wins, and finished tools are passed over: if
        // tools 1 and 3 share an icon, tool 3 gets its turn once tool 1 is done. The box is that
        // of the drag sprite if there is one, hidden or not, so it has to wait where the player
        // will touch.
        if (!mayPick(t) || !dragged(t)->boundingBox().contains(p)) continue;
        int n = static_cast<int>(i) + 1;
        playSound("m_click.mp3");
        t.active = true;
        busy_ = true;
        stopWobble(resting(t));
        if (t.picked) t.picked();
        // The tool stays active and busy_ stays set after a tap, until the effect's last step
        // calls finishTool or releaseTool.
        if (t.tapOnly) {
            if (t.effect) t.effect();
            return n;
        }
        // A separate drag sprite may still be turned, scaled or moving from its last use, so it is
        // reset to its home. A piece of the scene is left as it lies.
        if (t.icon != 0 && t.drag) {
            t.drag->stopAllActions();
            t.drag->setRotation(0);
            t.drag->setScale(1.f);
            t.drag->setPosition(t.home);
            t.drag->setVisible(true);
        }
        if (t.hint) t.hint->setVisible(true);
        return n;
    }
    return 0;
}

int LevelScene::toolInHand() const {
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        const Tool& t = tools_[i];
        if (t.staysInHand && t.active && !t.tapOnly && !t.done) return static_cast<int>(i) + 1;
    }
    return 0;
}

void LevelScene::dragTool(int n, eng::Vec2 p) {
    Tool& t = tool(n);
    // Once the target is reached the tool is no longer active, so the remaining moves of the same
    // touch do nothing.
    if (!t.active || t.tapOnly) return;
    dragged(t)->setPosition(p + t.offset);
    bool finished = t.rub && t.rub(p);
    Tool& now = tool(n);  // the level's rubbing may have added tools
    if (!now.active) return;
    // The target is tested with the finger, not the picture: with an offset of {0, 20} and the
    // finger at y = 100, the picture is at 120 but 100 is what counts.
    if (!finished) finished = now.target && now.target().contains(p);
    if (!finished) return;
    // Cleared before the effect so that it runs once per pick. busy_ stays set until the effect
    // calls finishTool or releaseTool.
    now.active = false;
    if (now.hint) now.hint->setVisible(false);
    if (now.effect) now.effect();
}

void LevelScene::dropTool(int n) {
    Tool& t = tool(n);
    // A tool that stays in hand keeps active set, which is how toolInHand finds it at the next
    // touch.
    if (!t.active || t.tapOnly || t.staysInHand) return;
    t.active = false;
    onToolMissed(n);
}

// The engine drops the end of a touch while input is blocked (in the background, during a scene
// change): such a touch is still open here when the next one begins.
void LevelScene::closeLostTouch() {
    TouchOwner owner = touchOwner_;
    touchOwner_ = TouchOwner::Nobody;
    if (owner == TouchOwner::Tool)
        dropTool(touchTool_);
    else if (owner == TouchOwner::Scene)
        onSceneTouchEnded(lastTouch_);
}

bool LevelScene::onTouchBegan(eng::Vec2 p) {
    closeLostTouch();
    if (!firstTouch_) {
        firstTouch_ = true;
        if (bannerOnFirstTouch_) message("showSlotBT");
    }
    // A tool still in hand comes first; pickTool would find nothing while busy_ is set. It does
    // not jump to the finger until the first move.
    int n = toolInHand();
    if (n == 0) n = pickTool(p);
    if (n != 0) {
        touchOwner_ = TouchOwner::Tool;
        touchTool_ = n;
        return true;
    }
    touchOwner_ = TouchOwner::Scene;
    lastTouch_ = p;
    onSceneTouchBegan(p);
    return true;
}

void LevelScene::onTouchMoved(eng::Vec2 p) {
    if (touchOwner_ == TouchOwner::Tool) {
        dragTool(touchTool_, p);
    } else if (touchOwner_ == TouchOwner::Scene) {
        lastTouch_ = p;
        onSceneTouchMoved(p);
    }
}

void LevelScene::onTouchEnded(eng::Vec2 p) {
    TouchOwner owner = touchOwner_;
    touchOwner_ = TouchOwner::Nobody;
    if (owner == TouchOwner::Tool)
        dropTool(touchTool_);
    else if (owner == TouchOwner::Scene)
        onSceneTouchEnded(p);
}

// ---- motion -----------------------------------------------------------------------------------------------

LevelScene::WobbleMaker LevelScene::wobbleOf(eng::Vec2 step, float degrees, eng::Duration moveStep,
                                             eng::Duration turnStep) {
    // Captured by value because the maker is kept and called later; each call builds a new set of
    // actions.
    return [=] {
        return together(
            eng::forever(seq(eng::rotateTo(turnStep, degrees), eng::rotateTo(turnStep, -degrees))),
            eng::forever(seq(eng::moveBy(moveStep, step), eng::moveBy(moveStep, {-step.x, -step.y}))));
    };
}

LevelScene::WobbleMaker LevelScene::standardWobble() {
    return wobbleOf({0, 5}, 4.f, 0.3_s, 0.5_s);
}

void LevelScene::wobble(eng::Node* node, eng::Vec2 home, const WobbleMaker& how) {
    if (!node) return;
    stopWobble(node);
    // The bob is made of relative moves, so one stopped halfway leaves the node off its spot.
    // Starting from home keeps those leftovers from adding up.
    node->setPosition(home);
    node->run(how ? how() : standardWobble()());
}

void LevelScene::stopWobble(eng::Node* node) {
    if (!node) return;
    // This ends everything running on the node, flights included, and does not put it back in
    // place.
    node->stopAllActions();
    node->setRotation(0);
}

void LevelScene::bob(eng::Node* node, float dy) {
    node->run(eng::forever(seq(eng::moveBy(0.3_s, {0, dy}), eng::moveBy(0.3_s, {0, -dy}))));
}

void LevelScene::moveBobbing(eng::Node* node, eng::Vec2 to, float dy) {
    // A running move would carry the node back along its old path.
    node->stopAllActions();
    node->setPosition(to);
    bob(node, dy);
}

// ---- rubbing ----------------------------------------------------------------------------------------------

void LevelScene::strokeSound(const std::string& sound) {
    // The count is shared by all tools: a tool that starts rubbing at a count of 10 is silent for
    // ten strokes and sounds on the next, at 30.
    if (strokes_ % 30 == 0) playSound(sound);
    strokes_ += 2;
}

bool LevelScene::fillBar(eng::ProgressBar* bar, float& progress, double step) {
    // The bar is set before the step is added, so it shows one stroke behind: with a step of 0.3
    // the first stroke shows 0, the second 0.3. Reaching 100 is shown at once.
    if (bar) bar->setPercentage(progress);
    progress = static_cast<float>(static_cast<double>(progress) + step);
    if (progress < 100) return false;
    progress = 100;
    if (bar) bar->setPercentage(100);
    return true;
}

// ---- ending -----------------------------------------------------------------------------------------------

void LevelScene::MenuCloseCallback(eng::ImageButton* sender) {
    // finishing_ is never cleared here, so a second press cannot start the ending again.
    if (sender != finishButton_ || finishing_ || !finishButton_->visible()) return;
    finishing_ = true;
    busy_ = true;
    playSound("m_click.mp3");
    finishButton_->setVisible(false);
    playEnding();
}

void LevelScene::rainAndBurst() {
    // An ending of the level's own has to finish with this call, or bring in the panel itself:
    // here the panel is handed to MyClass::levelComplete 0.8 s after the rain starts.
    finalRain_->run(seq(eng::call([this] { finalRain_->start(); }), eng::wait(0.8_s), eng::call([this] {
                            MyClass::levelComplete(panel_, finalBurst_);
                            finalRain_->stop();
                        })));
}

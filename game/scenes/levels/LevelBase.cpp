/*
 * Runs what a level shares: a completion panel with navigation buttons, the back key, and touches
 * that keep one owner from beginning to end. Each panel button calls levelComplete, which tells
 * them apart by pointer and either opens something beside the level or cleans up and hands the
 * next scene to flow. Once leaving_ is set, further panel presses and back keys are ignored.
 * Touches pass through touchOwner_, chosen when a touch begins and cleared before its end is
 * reported.
 */
#include "game/scenes/levels/LevelBase.h"

#include "game/app/SceneFlow.h"
#include "game/common/MyClass.h"

namespace {

// The completion panel waits above the screen; MyClass::levelComplete brings it to the middle.
constexpr eng::Vec2 kPanelWaiting{320, 1148};
constexpr int kPanelZ = 500;

struct PanelButton {
    const char* normal;
    const char* pressed;
    eng::Vec2 at;  // inside the panel
};
// Two columns at x 195 and 445, centred on 320 where the last button sits alone; rows step down by
// 120, from 698 through 578 to 458.
constexpr PanelButton kHome{"c_home.png", "c_home_p.png", {195, 698}};
constexpr PanelButton kRate{"c_rate_us.png", "c_rate_us_p.png", {445, 698}};
constexpr PanelButton kAgain{"c_play_again.png", "c_play_again_p.png", {195, 578}};
constexpr PanelButton kNext{"c_next.png", "c_next_p.png", {445, 578}};
constexpr PanelButton kMore{"c_more_games.png", "c_more_games_p.png", {320, 458}};

}  // namespace

// ---- completion panel and leaving -----------------------------------------------------------------------

void LevelBase::buildCompletionPanel() {
    panel_ = addSprite("c_complete.png", kPanelWaiting, kPanelZ);
    panel_->setVisible(false);
    panel_->setModal(true);
    panelMenu_ = addMenu(kPanelZ, panel_);
    // The returned pointer must be kept in its own field, because levelComplete finds out which
    // button was pressed by comparing the sender with those fields.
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

std::string LevelBase::sceneName() const {
    // A missing parent, or one that is not a scene, gives an empty name.
    auto* scene = dynamic_cast<const eng::Scene*>(parent());
    return scene ? scene->name() : std::string();
}

std::unique_ptr<eng::Scene> LevelBase::recreate() {
    auto screen = flow::find(sceneName());
    return screen ? flow::create(engine(), *screen) : nullptr;
}

void LevelBase::levelComplete(eng::ImageButton* sender) {
    playSound("m_click.mp3");
    // Rating and more games leave the flag unset, so the panel stays usable after them.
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
        // Built before anything is torn down: if no screen is found under this name, the level
        // stays as it is and its buttons still work.
        auto again = recreate();
        if (!again) return;
        leaving_ = true;
        cleanup();
        flow::replace(engine(), std::move(again), 1_s);
    } else if (sender == nextButton_) {
        leaving_ = true;
        cleanup();
        flow::replace(engine(), flow::create(engine(), screens::kSelection), 1_s);
    }
}

bool LevelBase::onTop() const {
    return parent() && engine().director().top() == parent();
}

// ---- back key ---------------------------------------------------------------------------------------------

void LevelBase::listenForBackKey() {
    listenForKeys();
}

void LevelBase::onKeyReleased(eng::Key key) {
    if (key != eng::Key::Back || leaving_) return;
    bool left = leaveByBackKey(backGuard_, [this] {
        if (backExit_ == BackExit::StandStill) cleanup();
    });
    if (left) onLeavingByBackKey();
}

// ---- touches ----------------------------------------------------------------------------------------------

// The engine drops the end of a touch while input is blocked (in the background, during a scene
// change): such a touch is still open here when the next one begins.
void LevelBase::closeLostTouch() {
    // The owner is cleared before the handlers run, so the lost touch is ended only once. With no
    // open touch, nothing is called.
    TouchOwner owner = touchOwner_;
    touchOwner_ = TouchOwner::Nobody;
    if (owner != TouchOwner::Nobody) onAnyTouchEnded(lastTouch_);
    if (owner == TouchOwner::Claimed)
        claimedTouchEnded(lastTouch_);
    else if (owner == TouchOwner::Scene)
        onSceneTouchEnded(lastTouch_);
}

bool LevelBase::onTouchBegan(eng::Vec2 p) {
    closeLostTouch();
    lastTouch_ = p;
    onAnyTouchBegan(p);
    if (claimTouch(p)) {
        touchOwner_ = TouchOwner::Claimed;
        return true;
    }
    touchOwner_ = TouchOwner::Scene;
    onSceneTouchBegan(p);
    return true;
}

void LevelBase::onTouchMoved(eng::Vec2 p) {
    lastTouch_ = p;
    if (touchOwner_ != TouchOwner::Nobody) onAnyTouchMoved(p);
    if (touchOwner_ == TouchOwner::Claimed)
        claimedTouchMoved(p);
    else if (touchOwner_ == TouchOwner::Scene)
        onSceneTouchMoved(p);
}

void LevelBase::onTouchEnded(eng::Vec2 p) {
    // An end without an open touch finds Nobody and reaches no handler.
    TouchOwner owner = touchOwner_;
    touchOwner_ = TouchOwner::Nobody;
    if (owner != TouchOwner::Nobody) onAnyTouchEnded(p);
    if (owner == TouchOwner::Claimed)
        claimedTouchEnded(p);
    else if (owner == TouchOwner::Scene)
        onSceneTouchEnded(p);
}

#include "game/common/IdleHint.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/Trace.h"
#include "game/common/GameLayer.h"

namespace {

constexpr const char* kHandPicture = "c_hand.png";
// The finger tip is at the top of the picture, a little left of its middle: it touches the lower right
// corner of what it points at, so the hand covers little of the thing it shows.
constexpr eng::Vec2 kTip{-6, 46};
constexpr float kCornerIn = 14;
constexpr float kPressed = 0.85f;
constexpr float kRubReach = 40;

// Where the hand stands so that its finger tip is at `p`.
eng::Vec2 tipAt(eng::Vec2 p) {
    return p - kTip;
}

eng::Vec2 pointingAt(const eng::Rect& r) {
    return tipAt({r.maxX() - kCornerIn, r.minY() + kCornerIn});
}

eng::ActionPtr press() {
    return seq(eng::scaleTo(0.12_s, kPressed), eng::scaleTo(0.12_s, 1.f));
}

}  // namespace

IdleHint::IdleHint(GameLayer& layer, NextMove next, int z) : layer_(layer), next_(std::move(next)), z_(z) {
    layer_.schedule([this] { everyFrame(); }, layer_.engine().director().frameInterval());
}

bool IdleHint::showing() const {
    return hand_ && hand_->visible();
}

// The screen's scene exists once its creation routine has run: the first frame is the first moment
// its touches can be watched.
void IdleHint::watchTouches() {
    if (watching_) return;
    auto* scene = dynamic_cast<eng::Scene*>(layer_.parent());
    if (!scene) return;
    scene->watchTouchDowns([this] { childTouched(); });
    watching_ = true;
}

void IdleHint::childTouched() {
    idle_ = {};
    nextShow_ = kFirstAfter;
    hide();
}

void IdleHint::everyFrame() {
    watchTouches();
    std::optional<Move> move = next_();
    if (!move) {
        childTouched();
        return;
    }
    idle_ += layer_.engine().director().frameInterval();
    if (idle_ < nextShow_) return;
    nextShow_ += kAgainEvery;
    show(*move);
}

eng::Sprite* IdleHint::hand() {
    if (!hand_) hand_ = layer_.addSprite(kHandPicture, {0, 0}, z_);
    return hand_;
}

void IdleHint::show(const Move& m) {
    auto* scene = dynamic_cast<const eng::Scene*>(layer_.parent());
    layer_.engine().trace().event("hint", (scene ? scene->name() : std::string()) + " " + m.picture);
    eng::Sprite* h = hand();
    h->stopAllActions();
    h->setPosition(pointingAt(m.from));
    h->setScale(1.f);
    h->setOpacity(0);
    h->setVisible(true);
    eng::ActionPtr gesture;
    switch (m.gesture) {
        case Gesture::Tap:
            gesture = seq(eng::wait(0.2_s), press());
            break;
        case Gesture::Drag:
            gesture = eng::moveTo(1_s, tipAt(m.to.center()));
            break;
        case Gesture::Rub: {
            eng::Vec2 over = tipAt(m.to.center());
            auto stroke = seq(eng::moveBy(0.2_s, {kRubReach, 0}), eng::moveBy(0.4_s, {-2 * kRubReach, 0}),
                              eng::moveBy(0.2_s, {kRubReach, 0}));
            gesture = seq(eng::moveTo(0.6_s, over), eng::repeat(std::move(stroke), 2));
            break;
        }
    }
    h->run(seq(eng::fadeIn(0.25_s), press(), std::move(gesture), eng::wait(0.3_s), eng::fadeOut(0.3_s),
               eng::hide()));
}

void IdleHint::hide() {
    if (!hand_ || !hand_->visible()) return;
    hand_->stopAllActions();
    hand_->setVisible(false);
}

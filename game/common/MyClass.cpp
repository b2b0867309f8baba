/*
 * Builds each effect as a sequence of actions, starts it on a node and returns at once. Popups
 * share popIn and coin flights share flyCoin, while sounds go through GameLayer so a screen being
 * left stays quiet. Callbacks hold plain pointers to the other nodes involved, so those must
 * outlive the sequence. Nothing here stops older actions on a node; callers do that first.
 */
#include "game/common/MyClass.h"

#include "engine/Engine.h"
#include "engine/core/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/Audio.h"
#include "engine/services/Random.h"
#include "game/common/Animations.h"
#include "game/common/GameLayer.h"
#include "game/common/PrivateMessage.h"

using namespace eng::literals;

namespace {

// Where a popup comes to rest, and where the flying coin of a purchase ends.
constexpr eng::Vec2 kScreenCentre{320, 548};
constexpr eng::Vec2 kCoinCounter{320, 808};

// A popup grows to full size while it moves to the centre, overshoots upwards by `bounce` and
// settles back.
void popIn(eng::Node* popup, eng::Duration in, float bounce, eng::Duration up, eng::Duration down) {
    // Position, scale and visibility must be set beforehand, as both actions start from the
    // current values. Growth ends just as the popup first reaches the centre; buyCoins, with 0.6,
    // 0.2 and 0.2 s, peaks at y = 558 and rests after 1 s.
    popup->run(eng::together(
        seq(eng::moveTo(in, kScreenCentre), eng::moveTo(up, kScreenCentre + eng::Vec2{0, bounce}),
            eng::moveTo(down, kScreenCentre)),
        eng::scaleTo(in, 1.f)));
}

// Resets visibility and scale but not position: the last flight left the icon at its target, so a
// caller reusing it must move it back first.
void flyCoin(eng::Node* icon, eng::Vec2 to, std::function<void()> arrived) {
    icon->setVisible(true);
    icon->setScale(2.f);
    GameLayer::playSoundFrom(*icon, "m_coin.mp3");
    icon->run(
        eng::together(seq(eng::moveTo(0.5_s, to), eng::call(std::move(arrived))), eng::scaleTo(0.5_s, 0.f)));
}

}  // namespace

// The whole timeline runs on the burst, so stopping its actions early means the panel never
// appears. Burst at 0 s, message at 0.5 s, panel from 2.5 s, centre at 3.3 s, settled at 3.8 s.
void MyClass::levelComplete(eng::Node* panel, eng::ParticleSystem* burst) {
    burst->run(seq(eng::call([burst] {
                       GameLayer::playSoundFrom(*burst, "m_scene_done.mp3");
                       burst->start();
                   }),
                   eng::wait(0.5_s), eng::call([burst] {
                       burst->stop();
                       GameLayer::messageFrom(*burst, "showSlot1");
                   }),
                   eng::wait(2_s), eng::call([burst, panel] {
                       burst->stop();
                       panel->setScale(0.f);
                       panel->setVisible(true);
                       popIn(panel, 0.8_s, 15.f, 0.2_s, 0.3_s);
                   })));
}

void MyClass::coins(eng::Node* icon, eng::Label* label, int value) {
    flyCoin(icon, kCoinCounter, [icon, label, value] {
        label->setText(std::to_string(value));
        icon->setVisible(false);
    });
}

void MyClass::coins(eng::Node* icon, eng::Label* label, eng::ParticleSystem* sparkle, int value) {
    // Read once, in the label's parent coordinates, so icon and sparkle need the same coordinate
    // space.
    eng::Vec2 target = label->position();
    sparkle->setPosition(target);
    flyCoin(icon, target, [icon, label, sparkle, value] {
        label->setText(std::to_string(value));
        icon->setVisible(false);
        sparkle->run(seq(eng::call([sparkle] { sparkle->start(); }), eng::wait(1_s),
                         eng::call([sparkle] { sparkle->stop(); })));
    });
}

void MyClass::buyCoins(eng::Node* popup) {
    // 1000 below the centre; miniGameBtn starts its popup 1000 above it.
    popup->setPosition({320, -452});
    popup->setScale(0.f);
    popup->setVisible(true);
    GameLayer::playSoundFrom(*popup, "m_coin.mp3");
    popIn(popup, 0.6_s, 10.f, 0.2_s, 0.2_s);
}

void MyClass::miniGameBtn(eng::Node* incoming, eng::Node* outgoing) {
    incoming->setPosition({320, 1548});
    incoming->setScale(0.f);
    incoming->setVisible(true);
    popIn(incoming, 0.6_s, 15.f, 0.2_s, 0.2_s);
    // A relative move, so it also works on a popup caught mid-bounce. Hiding waits for the move to
    // end, as the incoming popup reaches the centre.
    outgoing->run(eng::together(seq(eng::moveBy(0.6_s, {0, -1000}), eng::hide()), eng::scaleTo(0.6_s, 0.f)));
}

void MyClass::Sparking(eng::ParticleSystem* particles, int n) {
    particles->run(seq(eng::call([particles, n] {
                           particles->start();
                           GameLayer::playSoundFrom(*particles, "m_sparking.mp3");
                           // A non-positive n would divide by zero: then no voice at all.
                           if (n <= 0) return;
                           // With n = 30, a draw of 39 gives r = 9 and plays "m_random_10.mp3"; a
                           // draw of 40 gives r = 10 and adds no voice.
                           int r = particles->engine().random().next() % n;
                           if (r <= 9)
                               GameLayer::playSoundFrom(*particles,
                                                        "m_random_" + std::to_string(r + 1) + ".mp3");
                       }),
                       eng::wait(1_s), eng::call([particles] { particles->stop(); })));
}

void MyClass::eyeOpenClose(eng::Sprite* sprite, const std::string& first, const std::string& second) {
    auto show = [sprite](const std::string& picture) {
        // The name is captured by value because the blink goes on long after the caller's strings
        // are gone.
        return eng::call([sprite, picture] { Animations::changetexture(sprite, picture); });
    };
    sprite->run(eng::forever(seq(show(first), eng::wait(0.2_s), show(second), eng::wait(0.2_s), show(first),
                                 eng::wait(1_s), show(second), eng::wait(0.2_s))));
}

// With no node there is no scene to check, so unlike messageFrom this sends even while a screen is
// being left.
void MyClass::rateUs(eng::Engine& engine) {
    privateMessage(engine, "rateUs");
}

void MyClass::moreGames(eng::Engine& engine) {
    privateMessage(engine, "moreGames");
}

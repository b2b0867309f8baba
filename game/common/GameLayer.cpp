/*
 * Wraps the repeated steps of a screen in single calls: making a node, placing it, and reaching
 * the audio, settings and host services. Builders hand ownership to the given parent, or to this
 * layer without one, and return a plain pointer. Sounds and messages first check whether the
 * node's scene is being left; touches and keys are forwarded to virtual handlers.
 */
#include "game/common/GameLayer.h"

#include "engine/services/Audio.h"
#include "engine/services/SettingsStore.h"
#include "game/app/SceneFlow.h"
#include "game/common/PrivateMessage.h"

eng::Sprite* GameLayer::addSprite(const std::string& picture, eng::Vec2 at, int z, eng::Node* parent) {
    auto s = eng::Sprite::fromPicture(engine(), picture);
    s->setPosition(at);
    return (parent ? parent : this)->addChild(std::move(s), z);
}

eng::Menu* GameLayer::addMenu(int z, eng::Node* parent) {
    auto m = std::make_unique<eng::Menu>(engine());
    m->setPosition({0, 0});
    return (parent ? parent : this)->addChild(std::move(m), z);
}

eng::ParticleSystem* GameLayer::addParticles(const std::string& definition, eng::Vec2 at, int z,
                                             eng::Node* parent) {
    auto p = eng::ParticleSystem::fromDefinition(engine(), definition);
    p->setPosition(at);
    p->stop();
    return (parent ? parent : this)->addChild(std::move(p), z);
}

eng::Label* GameLayer::addLabel(const std::string& text, const std::string& font, int size, eng::Color color,
                                eng::Vec2 at, int z, eng::Node* parent) {
    auto l = std::make_unique<eng::Label>(engine(), text, font, size, color);
    l->setPosition(at);
    return (parent ? parent : this)->addChild(std::move(l), z);
}

namespace {

// A node with no scene counts as not being left. makeScreen runs init before the layer joins its
// scene, so this lets a creation routine start sounds and send messages.
bool beingLeft(const eng::Node& node) {
    const eng::Scene* scene = node.scene();
    return scene && scene->beingLeft();
}

}  // namespace

int GameLayer::playSoundFrom(const eng::Node& node, const std::string& name) {
    if (beingLeft(node)) return 0;
    return node.engine().audio().play(name, node.scene());
}
void GameLayer::messageFrom(const eng::Node& node, const std::string& text) {
    if (!beingLeft(node)) privateMessage(node.engine(), text);
}

int GameLayer::playSound(const std::string& name) {
    return playSoundFrom(*this, name);
}
int GameLayer::playLoop(const std::string& name) {
    if (beingLeft(*this)) return 0;
    return engine().audio().playLoop(name);
}
void GameLayer::message(const std::string& text) {
    messageFrom(*this, text);
}
int GameLayer::savedInt(const char* key, int defaultValue) {
    return engine().settings().getInt(key, defaultValue);
}
void GameLayer::saveInt(const char* key, int value) {
    engine().settings().setInt(key, value);
}

void GameLayer::listenForTouches() {
    eng::TouchListener l;
    l.began = [this](const eng::Touch& t) { return onTouchBegan(t.location); };
    l.moved = [this](const eng::Touch& t) { onTouchMoved(t.location); };
    l.ended = [this](const eng::Touch& t) { onTouchEnded(t.location); };
    l.swallow = true;
    setTouchListener(std::move(l));
}

void GameLayer::listenForKeys() {
    setKeyListener([this](eng::Key k) { onKeyReleased(k); });
}

bool GameLayer::leaveByBackKey(bool& guard, const std::function<void()>& beforeLeaving) {
    if (guard) return false;
    guard = true;
    // The click and the message must come before goHome: once the scene counts as being left, both
    // calls do nothing.
    playSound("m_click.mp3");
    message("showSlot1");
    if (beforeLeaving) beforeLeaving();
    flow::goHome(engine(), 1_s);
    // The guard is held by reference and cleared by an action on this layer 1 s later, so it must
    // live as long as the layer does; a local variable would dangle.
    run(seq(eng::wait(1_s), eng::call([&guard] { guard = false; })));
    return true;
}

#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"
#include "game/app/ScreenNames.h"

using namespace eng::literals;

// The layer every screen of the game is built on: small helpers so a screen's creation routine reads
// as a list of what is on it.
class GameLayer : public eng::Layer {
public:
    explicit GameLayer(eng::Engine& engine) : eng::Layer(engine) {}
    // The middle of the 640 x 1096 screen: where a full-screen picture is centred.
    static constexpr eng::Vec2 kFullScreen{320, 548};
    // Whether a point lies on the screen (a node still flying in, or gone off it, does not).
    static constexpr bool onScreen(eng::Vec2 p) {
        return p.x >= 0 && p.x <= 2 * kFullScreen.x && p.y >= 0 && p.y <= 2 * kFullScreen.y;
    }
    // The screen's creation routine; false leaves the screen empty.
    virtual bool init() = 0;

    // Builders and services, public so the pieces a screen is made of (a coin store, a story card)
    // can build on the screen's layer.
    eng::Sprite* addSprite(const std::string& picture, eng::Vec2 at, int z = 0, eng::Node* parent = nullptr);
    eng::Menu* addMenu(int z = 0, eng::Node* parent = nullptr);
    eng::ParticleSystem* addParticles(const std::string& definition, eng::Vec2 at, int z,
                                      eng::Node* parent = nullptr);  // stopped
    eng::Label* addLabel(const std::string& text, const std::string& font, int size, eng::Color color,
                         eng::Vec2 at, int z = 0, eng::Node* parent = nullptr);

    int playSound(const std::string& name);
    int playLoop(const std::string& name);
    void message(const std::string& text);
    // Everything a screen says goes through these two, from whichever of its nodes: a screen that is
    // being left (the back key, a button that changes screen, the way home) starts no sound and sends
    // nothing to the host, so its last beats do not play over the next screen; what it had started
    // fades out with its picture.
    static int playSoundFrom(const eng::Node& node, const std::string& name);
    static void messageFrom(const eng::Node& node, const std::string& text);
    int savedInt(const char* key, int defaultValue = 0);
    void saveInt(const char* key, int value);

protected:
    // Binds the one-by-one touch listener (swallowing) to the three virtual handlers.
    void listenForTouches();
    virtual bool onTouchBegan(eng::Vec2) { return true; }
    virtual void onTouchMoved(eng::Vec2) {}
    virtual void onTouchEnded(eng::Vec2) {}
    // Binds the key listener to onKeyReleased.
    void listenForKeys();
    // The back key's way home shared by the map, the daily bonus and the levels: a click, the host's
    // interstitial, a 1 s fade home, and presses within the next second ignored through `guard`.
    // `beforeLeaving` runs just before the change (a level stops its animations there). False while
    // the guard is up.
    bool leaveByBackKey(bool& guard, const std::function<void()>& beforeLeaving = {});
    virtual void onKeyReleased(eng::Key) {}
};

// A scene holding one layer of class T; if the layer's creation routine fails the scene stays empty.
template <class T>
std::unique_ptr<eng::Scene> makeScreen(eng::Engine& engine, const char* name) {
    auto scene = std::make_unique<eng::Scene>(engine, name);
    auto layer = std::make_unique<T>(engine);
    if (layer->init()) scene->addChild(std::move(layer));
    return scene;
}
template <class T>
std::unique_ptr<eng::Scene> makeScreen(eng::Engine& engine, ScreenName screen) {
    return makeScreen<T>(engine, screen.text);
}

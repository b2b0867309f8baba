/*
 * Turns screen names and level indexes into scenes and passes scene changes on to the engine's
 * director. A name typed as text goes through find to become a ScreenName, a map index goes
 * through levelScreen, and create then looks the name up in the registry and runs its factory. The
 * navigation functions take ownership of a finished scene, except goHome, which creates its own.
 */
#include "game/app/SceneFlow.h"

#include <cassert>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>

#include "engine/Engine.h"
#include "engine/services/Trace.h"
#include "game/scenes/levels/Scene_Bouquet.h"
#include "game/scenes/levels/Scene_CarCleanup.h"
#include "game/scenes/levels/Scene_Dinner.h"
#include "game/scenes/levels/Scene_Disturb_Teacher.h"
#include "game/scenes/levels/Scene_Disturb_Teacher_Pop.h"
#include "game/scenes/levels/Scene_Doctor.h"
#include "game/scenes/levels/Scene_Experiment_5_MiniGame.h"
#include "game/scenes/levels/Scene_GirlCleanUp.h"
#include "game/scenes/levels/Scene_OutSideClass.h"
#include "game/scenes/levels/Scene_RoomCleanUp.h"
#include "game/scenes/menu/Reward_Video.h"
#include "game/scenes/menu/Scene_DailyBonus.h"
#include "game/scenes/menu/Scene_Home.h"
#include "game/scenes/menu/Scene_Loading.h"
#include "game/scenes/menu/Scene_Selection.h"
#include "game/scenes/menu/Scene_Splash.h"

namespace flow {

namespace {

using Factory = std::function<std::unique_ptr<eng::Scene>(eng::Engine&)>;

// The one registry of screen classes: every screen of the game, by its class name.
const std::map<std::string, Factory, std::less<>>& registry() {
    using namespace screens;
    // Built on the first call and kept for the life of the process, so references to it stay
    // valid. A new screen needs an entry here and one in screens::kAll: without the first create
    // fails, without the second find does not know it.
    static const std::map<std::string, Factory, std::less<>> registered = {
        {kSplash.text, Scene_Splash::createScene},
        {kLoading.text, Scene_Loading::createScene},
        {kHome.text, Scene_Home::createScene},
        {kSelection.text, Scene_Selection::createScene},
        {kDailyBonus.text, Scene_DailyBonus::createScene},
        {kRewardVideo.text, Reward_Video::createScene},
        {kDisturbTeacher.text, Scene_Disturb_Teacher::createScene},
        {kNoteBoard.text, Scene_Disturb_Teacher_Pop::createScene},
        {kGirlCleanUp.text, Scene_GirlCleanUp::createScene},
        {kOutSideClass.text, Scene_OutSideClass::createScene},
        {kDoctor.text, Scene_Doctor::createScene},
        {kMiniGame.text, Scene_Experiment_5_MiniGame::createScene},
        {kCarCleanup.text, Scene_CarCleanup::createScene},
        {kBouquet.text, Scene_Bouquet::createScene},
        {kRoomCleanUp.text, Scene_RoomCleanUp::createScene},
        {kDinner.text, Scene_Dinner::createScene},
    };
    return registered;
}

}  // namespace

std::unique_ptr<eng::Scene> create(eng::Engine& engine, ScreenName screen) {
    // The map's transparent std::less<> lets a string_view be looked up without building a
    // std::string.
    auto it = registry().find(screen.view());
    if (it != registry().end()) return it->second(engine);
    // A negated string literal is false, so this assert fires whenever it is reached; with NDEBUG
    // defined it vanishes and the reports below run instead.
    assert(!"a screen name without a registered class");
    std::fprintf(stderr, "chalkstorm: no screen class registered for %s\n", screen.text);
    engine.trace().event("error", std::string("no screen ") + screen.text);
    return nullptr;
}

std::optional<ScreenName> find(std::string_view className) {
    // Returns the entry from kAll, whose text is a literal, so the result stays valid after
    // className is gone.
    for (ScreenName s : screens::kAll)
        if (s.view() == className) return s;
    return std::nullopt;
}

const std::vector<std::string>& screenNames() {
    // Filled once from the registry, so the names come in the map's sorted order, with
    // "Reward_Video" ahead of the "Scene_" names, not in the order of kAll.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& [name, f] : registry()) v.push_back(name);
        return v;
    }();
    return names;
}

std::optional<ScreenName> levelScreen(int index) {
    // Checking for a negative index first keeps the array access in range: with seven levels, 6
    // gives kRoomCleanUp, while -1 and 7 give nullopt.
    if (index < 0 || index >= static_cast<int>(std::size(screens::kLevels))) return std::nullopt;
    return screens::kLevels[index];
}

std::unique_ptr<eng::Scene> createLevel(eng::Engine& engine, int index) {
    auto screen = levelScreen(index);
    return screen ? create(engine, *screen) : nullptr;
}

void replace(eng::Engine& engine, std::unique_ptr<eng::Scene> scene, eng::Duration fade) {
    engine.director().replace(std::move(scene), eng::Transition::fade(fade));
}

void goHome(eng::Engine& engine, eng::Duration fade) {
    engine.director().replaceAll(create(engine, screens::kHome), eng::Transition::fade(fade));
}

void push(eng::Engine& engine, std::unique_ptr<eng::Scene> scene, eng::Transition transition) {
    engine.director().push(std::move(scene), transition);
}

void pop(eng::Engine& engine, eng::Transition transition) {
    engine.director().pop(transition);
}

void endGame(eng::Engine& engine) {
    engine.requestExit(0);
}

}  // namespace flow

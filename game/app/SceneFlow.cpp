#include "game/app/SceneFlow.h"

#include <functional>
#include <map>

#include "engine/Engine.h"
#include "game/scenes/ScreenPlaceholder.h"
#include "game/scenes/levels/Scene_Disturb_Teacher.h"
#include "game/scenes/levels/Scene_Disturb_Teacher_Pop.h"
#include "game/scenes/menu/Reward_Video.h"
#include "game/scenes/menu/Scene_DailyBonus.h"
#include "game/scenes/menu/Scene_Home.h"
#include "game/scenes/menu/Scene_Loading.h"
#include "game/scenes/menu/Scene_Selection.h"
#include "game/scenes/menu/Scene_Splash.h"

namespace flow {

namespace {

using Factory = std::function<std::unique_ptr<eng::Scene>(eng::Engine&)>;

Factory placeholder(const char* name) {
    return [name](eng::Engine& e) { return ScreenPlaceholder::createScene(e, name); };
}

// The one registry of screen classes. A screen not built yet is a placeholder under its own name.
const std::map<std::string, Factory, std::less<>>& registry() {
    static const std::map<std::string, Factory, std::less<>> screens = {
        {"Scene_Splash", Scene_Splash::createScene},
        {"Scene_Loading", Scene_Loading::createScene},
        {"Scene_Home", Scene_Home::createScene},
        {"Scene_Selection", Scene_Selection::createScene},
        {"Scene_DailyBonus", Scene_DailyBonus::createScene},
        {"Reward_Video", Reward_Video::createScene},
        {"Scene_Disturb_Teacher", Scene_Disturb_Teacher::createScene},
        {"Scene_Disturb_Teacher_Pop", Scene_Disturb_Teacher_Pop::createScene},
        {"Scene_GirlCleanUp", placeholder("Scene_GirlCleanUp")},
        {"Scene_OutSideClass", placeholder("Scene_OutSideClass")},
        {"Scene_Doctor", placeholder("Scene_Doctor")},
        {"Scene_Experiment_5_MiniGame", placeholder("Scene_Experiment_5_MiniGame")},
        {"Scene_CarCleanup", placeholder("Scene_CarCleanup")},
        {"Scene_Bouquet", placeholder("Scene_Bouquet")},
        {"Scene_RoomCleanUp", placeholder("Scene_RoomCleanUp")},
        {"Scene_Dinner", placeholder("Scene_Dinner")},
    };
    return screens;
}

// Map index -> level class.
constexpr const char* kLevels[] = {"Scene_Disturb_Teacher", "Scene_GirlCleanUp", "Scene_OutSideClass",
                                   "Scene_Doctor",          "Scene_CarCleanup",  "Scene_Bouquet",
                                   "Scene_RoomCleanUp"};

}  // namespace

std::unique_ptr<eng::Scene> create(eng::Engine& engine, std::string_view className) {
    auto it = registry().find(className);
    return it == registry().end() ? nullptr : it->second(engine);
}

const std::vector<std::string>& screenNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& [name, f] : registry()) v.push_back(name);
        return v;
    }();
    return names;
}

std::string levelClass(int index) {
    return index >= 0 && index < 7 ? kLevels[index] : std::string();
}

std::unique_ptr<eng::Scene> createLevel(eng::Engine& engine, int index) {
    std::string name = levelClass(index);
    return name.empty() ? nullptr : create(engine, name);
}

void replace(eng::Engine& engine, std::unique_ptr<eng::Scene> scene, eng::Duration fade) {
    engine.director().replace(std::move(scene), eng::Transition::fade(fade));
}

void goHome(eng::Engine& engine, eng::Duration fade) {
    engine.director().replaceAll(create(engine, "Scene_Home"), eng::Transition::fade(fade));
}

void push(eng::Engine& engine, std::unique_ptr<eng::Scene> scene, eng::Transition transition) {
    engine.director().push(std::move(scene), transition);
}

void pop(eng::Engine& engine) {
    engine.director().pop();
}

void endGame(eng::Engine& engine) {
    engine.requestExit(0);
}

}  // namespace flow

/*
 * Two independent timelines run on the one layer, one filling the bar and one leading home, so the
 * change of screen does not wait for the bar.
 */
#include "game/scenes/menu/Scene_Splash.h"

#include "game/app/SceneFlow.h"
#include "game/scenes/menu/LoadingBar.h"

std::unique_ptr<eng::Scene> Scene_Splash::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Splash>(engine, screens::kSplash);
}

bool Scene_Splash::init() {
    message("loadBanners");
    background_ = addSprite("sp_bg.png", {320, 548}, 1);
    bar_ = addChild(makeLoadingBar(engine(), "sp_load1.png", {0, 0}), 10);

    // Fifty steps of 2 % end at exactly 100.
    run(repeat(seq(eng::call([this] { fillStep(); }), eng::wait(0.05_s)), 50));
    run(seq(eng::wait(3_s), eng::call([this] { flow::goHome(engine(), 1_s); })));
    return true;
}

void Scene_Splash::fillStep() {
    progress_ += 2;
    bar_->setPercentage(static_cast<float>(progress_));
}

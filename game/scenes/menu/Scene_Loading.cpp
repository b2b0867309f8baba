#include "game/scenes/menu/Scene_Loading.h"

#include "game/app/SavedKeys.h"
#include "game/app/SceneFlow.h"
#include "game/scenes/menu/LoadingBar.h"

std::unique_ptr<eng::Scene> Scene_Loading::createScene(eng::Engine& engine) {
    return makeScreen<Scene_Loading>(engine, screens::kLoading);
}

bool Scene_Loading::init() {
    message("cacheSlot1");
    background_ = addSprite("sl_bg.jpg", {320, 548}, 1);
    title_ = addSprite("sl_name.png", {320, 668}, 5);
    title_->run(eng::forever(seq(eng::scaleTo(0.4_s, 1.2f), eng::scaleTo(0.4_s, 1.0f))));
    barFrame_ = addSprite("sl_bar_bg.png", {320, 548}, 5);
    bar_ = addChild(makeLoadingBar(engine(), "sl_bar.png", {110, 528}), 10);

    // 10 % every half second up to 50 %, the ad at 2.5 s, on to 90 % at 4.5 s, a pause, full at 6.5 s.
    auto half = [] { return eng::wait(0.5_s); };
    run(seq(step(), half(), step(), half(), step(), half(), step(), half(), step(), half(),
            eng::call([this] { message("showSlot1"); }), half(), step(), half(), step(), half(), step(),
            half(), step(), eng::wait(2_s), step(), half(), eng::call([this] { startLevel(); })));
    return true;
}

eng::ActionPtr Scene_Loading::step() {
    return eng::call([this] {
        progress_ += 10;
        bar_->setPercentage(static_cast<float>(progress_));
    });
}

void Scene_Loading::startLevel() {
    // Only an edited file holds an index outside the map; the map is the way on from there.
    auto level = flow::createLevel(engine(), savedInt(keys::kLevel, 0));
    if (!level) level = flow::create(engine(), screens::kSelection);
    flow::replace(engine(), std::move(level), 0.8_s);
}

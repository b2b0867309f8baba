#include "game/scenes/menu/Reward_Video.h"

#include "game/app/SavedKeys.h"
#include "game/app/SceneFlow.h"

std::unique_ptr<eng::Scene> Reward_Video::createScene(eng::Engine& engine) {
    return makeScreen<Reward_Video>(engine, screens::kRewardVideo);
}

bool Reward_Video::init() {
    message("showSlot1");
    message("showSlot1");
    // Pops 0.5 s into its own 1 s push fade; the director ends the fade cleanly on the pop.
    run(seq(eng::wait(0.5_s), eng::call([this] { creditAndGoBack(); })));
    return true;
}

void Reward_Video::creditAndGoBack() {
    // The credit replaces any earlier one; the level folds it into the balance.
    saveInt(keys::kCoins, kReward);
    eng::Director& director = engine().director();
    if (director.top() != parent()) return;
    // Started on its own (the QA runner can) there is nothing below to go back to: go home instead of
    // ending the game.
    if (director.stackDepth() > 1)
        flow::pop(engine());
    else
        flow::goHome(engine(), 1_s);
}

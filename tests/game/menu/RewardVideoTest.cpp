// The reward scene: pushed over a decoration level, it asks for an ad, credits 100 coins as a pending
// credit and pops itself while its own push fade is still running.
#include "game/scenes/menu/Reward_Video.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "game/app/SceneFlow.h"
#include "tests/game/levels/CoinStoreTestSupport.h"

namespace {

using harness::countSince;
using harness::TempFolder;
using storetest::savedOnDisk;

// A scene standing in for the level below, which counts the touches that reach it.
struct Below {
    eng::Scene* scene = nullptr;
    int touches = 0;
};

void installBelow(qa::Session& s, Below& below) {
    auto scene = std::make_unique<eng::Scene>(s.engine(), "Below");
    eng::TouchListener l;
    l.began = [&below](const eng::Touch&) { return ++below.touches, true; };
    scene->setTouchListener(std::move(l));
    below.scene = scene.get();
    s.engine().director().replace(std::move(scene), eng::Transition::none());
    s.frames(1);
}

TEST(RewardVideo, CreditsAHundredAndPopsHalfwayThroughItsOwnFade) {
    TempFolder dir;
    auto o = harness::options(dir.path(), "Scene_Splash");
    o.sets = {{"coin", 40}, {"COINS", 30}};
    qa::Session s(o);
    Below below;
    installBelow(s, below);
    double pushed = s.time();
    flow::push(s.engine(), flow::create(s.engine(), screens::kRewardVideo), eng::Transition::fade(1_s));
    EXPECT_EQ(countSince(s, pushed, "host showSlot1"), 2);
    EXPECT_EQ(s.runningSceneName(), "Reward_Video");

    s.wait(0.45);
    EXPECT_EQ(savedOnDisk(dir.path(), "COINS"), 30);
    EXPECT_TRUE(s.engine().director().inTransition());
    s.wait(0.1);
    // The credit replaces the earlier one; the balance is left to the level.
    EXPECT_EQ(savedOnDisk(dir.path(), "COINS"), 100);
    EXPECT_EQ(savedOnDisk(dir.path(), "coin"), 40);
    EXPECT_NEAR(s.timeOf("save COINS 100"), pushed + 0.5, 1e-3);  // the trace keeps milliseconds
    EXPECT_EQ(s.runningSceneName(), "Below");
    EXPECT_EQ(s.engine().director().stackDepth(), 1u);
    EXPECT_FALSE(s.engine().director().inTransition());

    // The fade ended cleanly: the scene below takes touches again at once, and nothing else happens.
    s.tap({320, 548});
    EXPECT_EQ(below.touches, 1);
    std::size_t before = s.trace().size();
    s.wait(2);
    EXPECT_EQ(s.trace().size(), before);
}

TEST(RewardVideo, TakesNoTouchesAndNoBackKey) {
    TempFolder dir;
    qa::Session s(harness::options(dir.path(), "Scene_Splash"));
    Below below;
    installBelow(s, below);
    flow::push(s.engine(), flow::create(s.engine(), screens::kRewardVideo), eng::Transition::fade(1_s));
    for (int i = 0; i < 10; ++i) {
        s.tap({static_cast<float>(60 * i), static_cast<float>(100 * i)});
        s.backKey();
    }
    s.wait(0.5);
    EXPECT_EQ(below.touches, 0);
    EXPECT_EQ(s.runningSceneName(), "Below");
    EXPECT_EQ(s.count("scene Scene_Home"), 0);
}

TEST(RewardVideo, StartedOnItsOwnItGoesHomeInsteadOfEndingTheGame) {
    TempFolder dir;
    qa::Session s(harness::options(dir.path(), "Reward_Video"));
    s.wait(0.6);
    EXPECT_EQ(savedOnDisk(dir.path(), "COINS"), 100);
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.runningSceneName(), "Scene_Home");
}

}  // namespace

// Engine benchmarks: per-frame scene update, frame drawing with and without trimming and batching,
// and how fast the headless game runs compared with real time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/Engine.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/headless/HeadlessCanvas.h"
#include "engine/platform/headless/RecordingAudio.h"
#include "engine/platform/headless/RecordingHost.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "game/app/ChalkstormApp.h"
#include "hosts/qa/QaSession.h"

using namespace eng::literals;

namespace {

std::filesystem::path assetFolder() {
    return CHALK_BUILT_ASSETS;
}

struct Rig {
    eng::HeadlessCanvas canvas{640, 1096};
    eng::RecordingAudio audio;
    eng::RecordingHost host;
    std::unique_ptr<eng::Engine> engine;
    explicit Rig(bool trimming = true) {
        canvas.sdlRenderer().setTrimming(trimming);
        eng::EngineConfig c;
        ChalkstormApp::configureEngine(c);
        c.assetFolder = assetFolder();
        c.settingsFolder = std::filesystem::temp_directory_path() / "chalk-bench-settings";
        engine = std::make_unique<eng::Engine>(c, canvas.renderer(), audio, host);
    }
};

// 300 nodes, each running two endless actions (a move and a turn): 600 running actions.
void BM_SceneUpdate300Nodes600Actions(benchmark::State& state) {
    Rig rig;
    auto scene = std::make_unique<eng::Scene>(*rig.engine, "bench");
    for (int i = 0; i < 300; ++i) {
        auto n = std::make_unique<eng::Node>(*rig.engine);
        n->setPosition({static_cast<float>(i % 20) * 30.f, static_cast<float>(i / 20) * 60.f});
        n->run(eng::forever(eng::seq(eng::moveBy(0.5_s, {10, 0}), eng::moveBy(0.5_s, {-10, 0}))));
        n->run(eng::forever(eng::seq(eng::rotateTo(0.5_s, 4), eng::rotateTo(0.5_s, -4))));
        scene->addChild(std::move(n));
    }
    rig.engine->director().start(std::move(scene));
    for (auto _ : state) rig.engine->frame();
    state.SetLabel("one frame");
}
BENCHMARK(BM_SceneUpdate300Nodes600Actions)->Unit(benchmark::kMicrosecond);

// Ten full-screen overlay layers (mostly transparent pictures) and 60 sprites.
void BM_DrawOverlaysAndSprites(benchmark::State& state) {
    bool trimming = state.range(0) != 0;
    bool batching = state.range(1) != 0;
    Rig rig(trimming);
    rig.canvas.sdlRenderer().setBatching(batching);
    auto scene = std::make_unique<eng::Scene>(*rig.engine, "bench");
    const char* layers[] = {"sh_chr.png",      "sh_eyes_open.png",   "sh_lips.png",   "sh_rope.png",
                            "sh_bucket_1.png", "sh_floor_water.png", "e_overlay.png", "sh_chr.png",
                            "sh_lips.png",     "sh_rope.png"};
    for (const char* l : layers) {
        auto s = eng::Sprite::fromPicture(*rig.engine, l);
        s->setPosition({320, 548});
        scene->addChild(std::move(s), 1);
    }
    for (int i = 0; i < 60; ++i) {
        auto s = eng::Sprite::fromPicture(*rig.engine, "c_coin.png");
        s->setPosition(
            {40.f + static_cast<float>(i % 10) * 60.f, 200.f + static_cast<float>(i / 10) * 100.f});
        scene->addChild(std::move(s), 2);
    }
    rig.engine->director().start(std::move(scene));
    eng::RenderStats stats;
    for (auto _ : state) stats = rig.engine->render();
    state.counters["draws"] = stats.draws;
    state.counters["fill_screens"] = stats.fillPixels / (640.0 * 1096.0);
}
BENCHMARK(BM_DrawOverlaysAndSprites)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"trim", "batch"})
    ->Unit(benchmark::kMillisecond);

// Game seconds simulated per wall second once the home screen is up (its pictures loaded), no
// screenshots: the home screen's music, prank and button animations run on.
void BM_HeadlessSpeed(benchmark::State& state) {
    qa::Options o;
    o.assets = assetFolder();
    o.settings = std::filesystem::temp_directory_path() / "chalk-bench-headless";
    qa::Session s(o);
    s.wait(5);
    double simulated = 0;
    for (auto _ : state) {
        s.wait(10);
        simulated += 10;
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessSpeed)->Unit(benchmark::kMillisecond);

// From nothing to the first frame of the splash screen inside one process.
void BM_HeadlessSessionStart(benchmark::State& state) {
    for (auto _ : state) {
        qa::Options o;
        o.assets = assetFolder();
        o.settings = std::filesystem::temp_directory_path() / "chalk-bench-start";
        qa::Session s(o);
        s.frames(1);
    }
}
BENCHMARK(BM_HeadlessSessionStart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

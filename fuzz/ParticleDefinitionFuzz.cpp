// Any bytes as a particle definition: read, then emitted, animated and drawn for a few frames with the
// software renderer the QA runner uses (where an oversized sparkle used to crash).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/headless/HeadlessCanvas.h"
#include "engine/platform/headless/RecordingAudio.h"
#include "engine/platform/headless/RecordingHost.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct World {
    eng::HeadlessCanvas canvas{160, 274};
    eng::RecordingAudio audio;
    eng::RecordingHost host;
    std::unique_ptr<eng::Engine> engine;

    World() {
        const auto assets = fuzz::scratchFolder() / "assets";
        std::filesystem::create_directories(assets);
        // The picture every definition may name: the default one and a sparkle.
        SDL_Surface* dot = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(dot, nullptr, SDL_MapRGBA(dot->format, 255, 255, 255, 200));
        IMG_SavePNG(dot, (assets / "p_dot.png").c_str());
        IMG_SavePNG(dot, (assets / "p_sparkle.png").c_str());
        SDL_FreeSurface(dot);
        eng::EngineConfig config;
        config.assetFolder = assets;
        config.settingsFolder = fuzz::scratchFolder() / "settings";
        config.particleTexture = "p_dot.png";
        engine = std::make_unique<eng::Engine>(config, canvas.renderer(), audio, host);
        engine->director().start(std::make_unique<eng::Scene>(*engine, "fuzz"));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    eng::Engine& engine = *world.engine;
    fuzz::asFile("assets/p_fuzz.plist", data, size);
    auto scene = std::make_unique<eng::Scene>(engine, "fuzz");
    auto* sparkle = scene->addChild(eng::ParticleSystem::fromDefinition(engine, "p_fuzz.plist"));
    sparkle->setPosition({80, 137});
    engine.director().replaceAll(std::move(scene), eng::Transition::none());
    for (int frame = 0; frame < 12; ++frame) {
        engine.frame();
        if (frame % 4 == 3) engine.render();
    }
    return 0;
}

// A cross-fade drawn from the pictures it kept of its scenes shows exactly the pixels of one drawn
// afresh, on the software renderer the headless game and the shots use.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/headless/HeadlessCanvas.h"
#include "engine/platform/headless/RecordingAudio.h"
#include "engine/platform/headless/RecordingHost.h"

namespace {

namespace fs = std::filesystem;
using eng::Color;
using namespace eng::literals;

struct Fill {
    int x, y, w, h;
    Color c;
};

void writePicture(const fs::path& file, int w, int h, const std::vector<Fill>& fills) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0);
    for (const Fill& f : fills) {
        SDL_Rect r{f.x, f.y, f.w, f.h};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, f.c.r, f.c.g, f.c.b, f.c.a));
    }
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// The game on a canvas of its own: a room with a see-through shade and a toy that moves and turns the
// whole time, cross-fading into a board whose card slides in for its first tenth of a second.
class World {
public:
    explicit World(const fs::path& assets)
        : canvas_(320, 548), engine_(config(assets), canvas_.renderer(), audio_, host_) {
        auto room = scene("Room");
        place(*room, "room.png", {320, 548});
        place(*room, "shade.png", {320, 700});
        eng::Sprite* toy = place(*room, "toy.png", {150, 300});
        toy->run(eng::moveBy(3_s, {300, 200}));
        toy->run(eng::rotateBy(3_s, 90));
        engine_.director().start(std::move(room));
        engine_.frame();
        auto board = scene("Board");
        place(*board, "board.png", {320, 548});
        place(*board, "card.png", {250, 548})->run(eng::moveBy(0.1_s, {70, 0}));
        engine_.director().replace(std::move(board), eng::Transition::crossFade(1_s));
    }
    void frame(bool drawn) {
        engine_.frame();
        if (drawn) engine_.render();
    }
    std::vector<Color> pixels() const {
        std::vector<Color> out;
        for (int y = 0; y < canvas_.height(); ++y)
            for (int x = 0; x < canvas_.width(); ++x) out.push_back(canvas_.pixelAt(x, y));
        return out;
    }
    bool inTransition() { return engine_.director().inTransition(); }

private:
    static eng::EngineConfig config(const fs::path& assets) {
        eng::EngineConfig c;
        c.assetFolder = assets;
        c.settingsFolder = assets / "settings";
        return c;
    }
    std::unique_ptr<eng::Scene> scene(const std::string& name) {
        return std::make_unique<eng::Scene>(engine_, name);
    }
    eng::Sprite* place(eng::Scene& scene, const std::string& picture, eng::Vec2 at) {
        auto* sprite = scene.addChild(eng::Sprite::fromPicture(engine_, picture));
        sprite->setPosition(at);
        return sprite;
    }

    eng::HeadlessCanvas canvas_;
    eng::RecordingAudio audio_;
    eng::RecordingHost host_;
    eng::Engine engine_;
};

TEST(CrossFadePixels, FramesDrawnFromKeptPicturesAreThoseDrawnAfresh) {
    const fs::path assets = fs::temp_directory_path() / ("chalk-crossfade-" + std::to_string(::getpid()));
    fs::create_directories(assets);
    writePicture(assets / "room.png", 640, 1096,
                 {{0, 0, 640, 1096, {200, 180, 150, 255}}, {40, 60, 300, 500, {30, 90, 160, 255}}});
    writePicture(assets / "shade.png", 640, 600,
                 {{0, 0, 640, 600, {20, 20, 60, 130}}, {100, 100, 200, 200, {250, 250, 0, 90}}});
    writePicture(assets / "toy.png", 90, 70,
                 {{0, 0, 90, 70, {220, 40, 40, 255}}, {10, 10, 30, 30, {255, 255, 255, 120}}});
    writePicture(assets / "board.png", 640, 1096,
                 {{0, 0, 640, 1096, {90, 60, 30, 255}}, {0, 500, 640, 80, {250, 250, 250, 255}}});
    writePicture(assets / "card.png", 400, 420,
                 {{0, 0, 400, 420, {255, 240, 200, 210}}, {50, 50, 100, 100, {0, 120, 0, 255}}});

    // One game draws every frame and so keeps its pictures; for each frame compared, another game is
    // brought to the same moment without drawing anything before it.
    World everyFrame(assets);
    int compared = 0;
    for (int frame = 1; frame <= 40; ++frame) {
        everyFrame.frame(true);
        ASSERT_TRUE(everyFrame.inTransition());
        if (frame > 8 && frame % 8 != 0) continue;
        World afresh(assets);
        for (int i = 1; i <= frame; ++i) afresh.frame(i == frame);
        const std::vector<Color> kept = everyFrame.pixels(), fresh = afresh.pixels();
        ASSERT_EQ(kept.size(), fresh.size());
        int differing = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) differing += kept[i] == fresh[i] ? 0 : 1;
        EXPECT_EQ(differing, 0) << "pixels of frame " << frame;
        ++compared;
    }
    EXPECT_EQ(compared, 12);
    std::error_code ec;
    fs::remove_all(assets, ec);
}

}  // namespace

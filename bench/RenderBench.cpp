// What batching and trimming buy on the headless renderer the QA runner draws with: a frame of many
// sprites sharing one picture, drawn merged or one call each, and a stack of full-screen layers that
// are mostly transparent, loaded trimmed or whole.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/headless/HeadlessCanvas.h"
#include "engine/platform/sdl/SdlRenderer.h"

namespace {

namespace fs = std::filesystem;
using eng::Blend;
using eng::Color;
using eng::Renderer;
using eng::Texture;
using eng::Vertex;

constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kBackground{30, 30, 30, 255};

// A picture of the given size with one opaque box in it, the rest transparent.
fs::path writePicture(const std::string& name, int w, int h, SDL_Rect ink) {
    fs::path file = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".png");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0);
    SDL_FillRect(s, &ink, SDL_MapRGBA(s->format, 200, 120, 40, 255));
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    return file;
}

// The stored part of `t` placed where the logical picture puts it, at (x, y) in output pixels.
void drawPicture(Renderer& r, const Texture* t, float x, float y) {
    const auto& i = t->info();
    if (i.trimW <= 0) return;
    float x0 = x + static_cast<float>(i.trimX), y0 = y + static_cast<float>(i.trimY);
    float x1 = x0 + static_cast<float>(i.trimW), y1 = y0 + static_cast<float>(i.trimH);
    Vertex tl{{x0, y0}, kWhite, 0, 0}, tr{{x1, y0}, kWhite, 1, 0}, bl{{x0, y1}, kWhite, 0, 1},
        br{{x1, y1}, kWhite, 1, 1};
    Vertex v[6] = {tl, bl, br, tl, br, tr};
    r.drawTriangles(t, Blend::Alpha, v, 6);
}

void BM_SpritesSharingOnePicture(benchmark::State& state) {
    bool batching = state.range(0) != 0;
    int sprites = static_cast<int>(state.range(1));
    eng::HeadlessCanvas canvas;
    fs::path file = writePicture("bench-sprite", 48, 48, {4, 4, 40, 40});
    canvas.sdlRenderer().setBatching(batching);
    auto sprite = canvas.renderer().loadPicture(file);
    fs::remove(file);
    for (auto _ : state) {
        canvas.renderer().beginFrame(kBackground);
        for (int i = 0; i < sprites; ++i)
            drawPicture(canvas.renderer(), sprite.get(), static_cast<float>((i * 37) % 600),
                        static_cast<float>((i * 53) % 1050));
        canvas.renderer().endFrame();
    }
    state.counters["draws"] = canvas.renderer().lastFrameStats().draws;
}
BENCHMARK(BM_SpritesSharingOnePicture)
    ->ArgNames({"batching", "sprites"})
    ->ArgsProduct({{0, 1}, {50, 400}})
    ->Unit(benchmark::kMicrosecond);

void BM_MostlyTransparentLayers(benchmark::State& state) {
    bool trimming = state.range(0) != 0;
    eng::HeadlessCanvas canvas;
    canvas.sdlRenderer().setTrimming(trimming);
    // Full-screen layers whose ink is a strip somewhere on the screen, as scene decorations are.
    std::vector<std::shared_ptr<Texture>> layers;
    for (int i = 0; i < 6; ++i) {
        fs::path file =
            writePicture("bench-layer" + std::to_string(i), 640, 1096, {40, 120 + 150 * i, 560, 110});
        layers.push_back(canvas.renderer().loadPicture(file));
        fs::remove(file);
    }
    std::size_t bytes = 0;
    for (auto& l : layers) bytes += l->info().bytes;
    for (auto _ : state) {
        canvas.renderer().beginFrame(kBackground);
        for (auto& l : layers) drawPicture(canvas.renderer(), l.get(), 0, 0);
        canvas.renderer().endFrame();
    }
    state.counters["fill_screens"] = canvas.renderer().lastFrameStats().fillPixels / (640.0 * 1096.0);
    state.counters["texture_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MostlyTransparentLayers)->ArgName("trimming")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

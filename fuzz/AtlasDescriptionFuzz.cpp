// Any bytes as an atlas description beside a real page: read, every picture it names looked up, sized,
// hit-tested and drawn from its page, or the description named as damaged; never a crash or a hang.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/headless/HeadlessCanvas.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/services/Assets.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The page the descriptions may name: 64 x 48, half ink, half clear.
std::filesystem::path assetFolder() {
    static const std::filesystem::path folder = [] {
        auto f = fuzz::scratchFolder() / "atlas";
        std::filesystem::create_directories(f);
        SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(page, nullptr, 0);
        SDL_Rect inked{0, 0, 32, 48};
        SDL_FillRect(page, &inked, 0xff2040a0u);
        IMG_SavePNG(page, (f / "fuzz.atlas.0.png").c_str());
        SDL_FreeSurface(page);
        return f;
    }();
    return folder;
}

// The second word of every line: what a picture, ink or cover line names.
std::vector<std::string> namesIn(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line) && names.size() < 64) {
        std::istringstream words(line);
        std::string kind, name;
        if (words >> kind >> name) names.push_back(name);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static eng::HeadlessCanvas canvas(64, 64);
    const auto folder = assetFolder();
    fuzz::asFile("atlas/fuzz.atlas", data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::Assets assets(canvas.renderer(), folder);
    for (const std::string& name : namesIn(text)) {
        auto picture = assets.picture(name);
        if (!picture) continue;
        const auto& info = picture->info();
        picture->drawsAt(static_cast<float>(info.width) / 2, static_cast<float>(info.height) / 2);
        // Drawing decodes the page the picture sits on and takes its part of it.
        const eng::Vertex v[3] = {{{0, 0}, {255, 255, 255, 255}, 0, 0},
                                  {{0, 64}, {255, 255, 255, 255}, 0, 1},
                                  {{64, 64}, {255, 255, 255, 255}, 1, 1}};
        canvas.renderer().beginFrame({0, 0, 0, 255});
        canvas.renderer().drawTriangles(picture.get(), eng::Blend::Alpha, v, 3);
        canvas.renderer().endFrame();
    }
    return 0;
}

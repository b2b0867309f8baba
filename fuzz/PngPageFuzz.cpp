// Any bytes as an atlas page or a picture file: decoded by our own readers or refused, never a crash, a
// hang or a huge allocation. A page that decodes arrives in whole bands, top to bottom, each row once.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "engine/platform/headless/HeadlessCanvas.h"
#include "engine/platform/sdl/PageReader.h"
#include "engine/platform/sdl/PictureFile.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "fuzz/FuzzSupport.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

void checkBands(const std::filesystem::path& file) {
    int width = 0, height = 0, nextRow = 0;
    eng::PageBands bands;
    bands.begin = [&](int w, int h) {
        require(width == 0 && w > 0 && h > 0 && w <= eng::kLargestPictureSide &&
                h <= eng::kLargestPictureSide);
        width = w;
        height = h;
        return true;
    };
    bands.band = [&](const std::uint8_t*, int first, int rows, int pitch) {
        require(first == nextRow && rows > 0 && first + rows <= height && pitch == width * 4);
        nextRow += rows;
        return true;
    };
    if (eng::readPngInBands(file, bands)) require(width > 0 && nextRow == height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static eng::HeadlessCanvas canvas(64, 64);
    const auto file = fuzz::asFile("page.png", data, size);
    checkBands(file);
    if (SDL_Surface* picture = eng::decodePictureFile(file)) {
        require(picture->w <= eng::kLargestPictureSide && picture->h <= eng::kLargestPictureSide);
        SDL_FreeSurface(picture);
    }
    // Through the renderer too: the software renderer scans each band of a page as it arrives.
    canvas.sdlRenderer().loadPage(file);
    canvas.sdlRenderer().loadPicture(file);
    return 0;
}

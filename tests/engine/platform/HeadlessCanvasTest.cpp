/*
 * Tests the canvas that draws without a window: its size, reading pixels back, refusing an empty
 * frame and the lifetime of its textures. Pixels are read with pixelAt after a beginFrame and
 * endFrame pair on the canvas's renderer. One test lets textures live longer than the canvas that
 * made them.
 */
#include "engine/platform/headless/HeadlessCanvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using eng::Color;
using eng::HeadlessCanvas;

TEST(HeadlessCanvasTest, DefaultsToTheDesignSizeInOutputPixels) {
    HeadlessCanvas canvas;
    EXPECT_EQ(canvas.width(), 640);
    EXPECT_EQ(canvas.height(), 1096);
    EXPECT_EQ(canvas.renderer().outputWidth(), 640);
    EXPECT_EQ(canvas.renderer().outputHeight(), 1096);
}

TEST(HeadlessCanvasTest, NeedsNoVideoDriver) {
    // A driver that does not exist would make any window fail; the canvas must not care.
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // setenv may invalidate the pointer from getenv, so the value is copied; before itself serves
    // afterwards only to tell whether the variable was set.
    std::string saved = before ? before : "";
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::unique_ptr<HeadlessCanvas> canvas;
    EXPECT_NO_THROW(canvas = std::make_unique<HeadlessCanvas>(32, 32));
    // Restored before the ASSERT below, which would leave the test early on failure.
    if (before)
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
    ASSERT_NE(canvas, nullptr);
    canvas->renderer().beginFrame({10, 20, 30, 255});
    canvas->renderer().endFrame();
    EXPECT_EQ(canvas->pixelAt(16, 16), (Color{10, 20, 30, 255}));
}

TEST(HeadlessCanvasTest, PixelsOutsideTheFrameAreTransparent) {
    HeadlessCanvas canvas(8, 8);
    canvas.renderer().beginFrame({255, 255, 255, 255});
    canvas.renderer().endFrame();
    // One probe just past each edge: valid coordinates of an 8 x 8 canvas run from 0 to 7.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {8, 0}, {0, 8}}) EXPECT_EQ(canvas.pixelAt(x, y).a, 0);
}

TEST(HeadlessCanvasTest, RejectsAnEmptyFrame) {
    EXPECT_THROW(HeadlessCanvas(0, 10), std::runtime_error);
}

TEST(HeadlessCanvasTest, TexturesMayOutliveTheCanvas) {
    fs::path file = fs::temp_directory_path() / ("canvas-outlive-" + std::to_string(::getpid()) + ".png");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF00FF00u);
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
    SDL_FreeSurface(s);

    std::shared_ptr<eng::Texture> kept;
    std::shared_ptr<eng::Texture> text;
    {
        // The inner scope destroys the canvas and its renderer while both textures are still held.
        HeadlessCanvas canvas(16, 16);
        kept = canvas.renderer().loadPicture(file);
        text = canvas.renderer().renderText("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12, "a", {});
    }
    fs::remove(file);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(kept->info().width, 4);
    kept.reset();  // must not touch the destroyed renderer (the sanitizer build checks this)
    text.reset();
}

}  // namespace

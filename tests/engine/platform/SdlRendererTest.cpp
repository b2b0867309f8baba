/*
 * Draws small scenes on a software canvas and reads back pixels, texture sizes and frame
 * statistics to pin down how the SDL renderer loads, trims, merges, blends and saves. A test
 * typically writes a picture into the fixture's folder, loads it, submits triangles between
 * beginFrame and endFrame, and then looks at the result. The order matters: submissions may be
 * merged or moved within a frame, and the statistics describe the last finished frame. Offscreen
 * pictures are made inside a frame, between beginOffscreen and finishOffscreen, and then drawn
 * like other textures.
 */
#include "engine/platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/headless/HeadlessCanvas.h"

namespace {

namespace fs = std::filesystem;
using eng::Blend;
using eng::Color;
using eng::HeadlessCanvas;
using eng::Renderer;
using eng::RenderStats;
using eng::Texture;
using eng::Vec2;
using eng::Vertex;

constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kWhite{255, 255, 255, 255};
// The text test needs this font at exactly this path; without the file renderText gives null and
// the test fails.
const fs::path kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Box {
    int x, y, w, h;
};

// A picture of the given size, transparent except for the filled boxes.
void writePicture(const fs::path& file, int w, int h, const std::vector<std::pair<Box, Color>>& fills) {
    // Boxes are filled in order and replace what is there, alpha included, instead of blending: a
    // later opaque box inside a half-transparent one ends up fully opaque. A failed assertion
    // leaves this helper but does not stop the test that called it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0);
    for (auto& [box, c] : fills) {
        SDL_Rect r{box.x, box.y, box.w, box.h};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    }
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before the next line reads the file. An empty string still creates the file, with length
    // zero.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Two triangles covering the pixel rectangle, uv 0..1 over the stored part.
std::vector<Vertex> quad(float x, float y, float w, float h, Color c = kWhite) {
    // Both triangles share the diagonal from top left to bottom right. With quad(20, 20, 40, 40)
    // the covered pixels run from 20 to 59 in both directions, and 60 is the first one outside.
    Vertex tl{{x, y}, c, 0, 0}, tr{{x + w, y}, c, 1, 0}, bl{{x, y + h}, c, 0, 1}, br{{x + w, y + h}, c, 1, 1};
    return {tl, bl, br, tl, br, tr};
}

// A null texture draws the plain vertex colours.
void draw(Renderer& r, const Texture* t, const std::vector<Vertex>& v, Blend blend = Blend::Alpha) {
    r.drawTriangles(t, blend, v.data(), static_cast<int>(v.size()));
}

// Colour channels may differ by rounding in the software rasteriser.
::testing::AssertionResult near(Color actual, Color expected, int tolerance = 2) {
    // A difference equal to the tolerance still passes. Alpha is not compared, so a test that
    // cares about it has to check it separately.
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << "), want ("
               << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ")";
    return ::testing::AssertionSuccess();
}

// Gives each test a fresh renderer on a 128 x 96 canvas and an empty folder. Coordinates in the
// tests count on that size, such as (64, 48) for the centre; tests that need another size make
// their own canvas.
class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("sdlrenderer-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        canvas_ = std::make_unique<HeadlessCanvas>(128, 96);
    }
    void TearDown() override {
        // The renderer is destroyed before its files are deleted; after the last test its worker
        // may still have pages waiting to be decoded.
        canvas_.reset();
        fs::remove_all(folder_);
    }
    eng::SdlRenderer& renderer() { return canvas_->sdlRenderer(); }
    Color pixel(int x, int y) const { return canvas_->pixelAt(x, y); }

    fs::path folder_;
    std::unique_ptr<HeadlessCanvas> canvas_;
};

// A trimmed texture keeps two sizes: width and height of the whole picture for layout, and the
// trim rectangle for what is stored.
TEST_F(SdlRendererTest, TrimmingStoresOnlyTheInkAndKeepsTheLogicalSize) {
    struct Case {
        const char* name;
        bool trimming;
        std::vector<std::pair<Box, Color>> fills;
        Box stored;
    };
    // The stored part is the smallest box around the ink. For the two islands it runs from x 3 to
    // 30 and from y 4 to 21, hence 28 x 18 at (3, 4). A pixel of alpha 1 is already ink.
    const std::vector<Case> cases = {
        {"bordered", true, {{{10, 5, 10, 10}, kRed}}, {10, 5, 10, 10}},
        {"two islands", true, {{{3, 20, 2, 2}, kRed}, {{30, 4, 1, 1}, kBlue}}, {3, 4, 28, 18}},
        {"ink touching every edge", true, {{{0, 0, 40, 1}, kRed}, {{0, 29, 40, 1}, kRed}}, {0, 0, 40, 30}},
        {"faint pixel counts as ink", true, {{{39, 29, 1, 1}, {0, 0, 0, 1}}}, {39, 29, 1, 1}},
        {"trimming off", false, {{{10, 5, 10, 10}, kRed}}, {0, 0, 40, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = folder_ / (std::string(c.name) + ".png");
        writePicture(file, 40, 30, c.fills);
        // The cases share one renderer, so the setting is renewed for each, and before the load,
        // because the load decides what is stored.
        renderer().setTrimming(c.trimming);
        auto texture = renderer().loadPicture(file);
        ASSERT_NE(texture, nullptr);
        const auto& info = texture->info();
        EXPECT_EQ(info.width, 40);
        EXPECT_EQ(info.height, 30);
        EXPECT_EQ(info.trimX, c.stored.x);
        EXPECT_EQ(info.trimY, c.stored.y);
        EXPECT_EQ(info.trimW, c.stored.w);
        EXPECT_EQ(info.trimH, c.stored.h);
        // Four bytes for each stored pixel: the two islands cost 28 * 18 * 4 = 2016 bytes, where
        // the whole 40 x 30 picture would cost 4800.
        EXPECT_EQ(info.bytes, static_cast<std::size_t>(c.stored.w * c.stored.h * 4));
    }
}

// A single box around both squares would span x 8 to 89 and y 8 to 49 and so include (50, 30) and
// (18, 45), yet both must answer false. The answer therefore has to come from something finer than
// the trim rectangle.
TEST_F(SdlRendererTest, APictureKnowsWhereItDrawsToWithinACellOfFourPixels) {
    // Two squares apart on a transparent picture, and a faint haze that does not count as drawn.
    writePicture(folder_ / "apart.png", 100, 60,
                 {{{0, 0, 100, 60}, {0, 0, 0, 10}}, {{8, 8, 20, 20}, kRed}, {{70, 30, 20, 20}, kBlue}});
    auto texture = renderer().loadPicture(folder_ / "apart.png");
    ASSERT_NE(texture, nullptr);
    struct Case {
        float x, y;
        bool draws;
    };
    // The red square begins at x 8, so (5, 18) lies three pixels outside it and still answers
    // true: the answer is coarse and errs towards drawn near an edge. At (95, 5) there is just the
    // haze of alpha 10, which is too faint.
    for (Case c : {Case{18, 18, true}, Case{80, 40, true}, Case{5, 18, true} /* a cell off the edge */,
                   Case{50, 30, false}, Case{18, 45, false}, Case{95, 5, false}}) {
        EXPECT_EQ(texture->drawsAt(c.x, c.y), c.draws) << c.x << ", " << c.y;
    }
}

// Null is kept for pictures that could not be loaded. An empty picture is a real texture with its
// logical size and a stored part of 0 x 0.
TEST_F(SdlRendererTest, FullyTransparentPictureIsValidButEmpty) {
    writePicture(folder_ / "empty.png", 64, 48, {});
    auto texture = renderer().loadPicture(folder_ / "empty.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->info().width, 64);
    EXPECT_EQ(texture->info().height, 48);
    EXPECT_EQ(texture->info().trimW, 0);
    EXPECT_EQ(texture->info().trimH, 0);
    EXPECT_EQ(texture->info().bytes, 0u);

    renderer().beginFrame(kBlack);
    // Drawing a texture with nothing stored must be accepted and skipped: it adds no draw and
    // leaves the background alone.
    draw(renderer(), texture.get(), quad(0, 0, 128, 96));
    renderer().endFrame();
    EXPECT_EQ(renderer().lastFrameStats().draws, 0);
    EXPECT_TRUE(near(pixel(64, 48), kBlack));
}

TEST_F(SdlRendererTest, TrimmedPictureDrawsItsStoredPartAcrossTheQuad) {
    // Left half of the ink red, right half blue: a uv mapping over the whole picture instead of the
    // stored part would show transparent border or the wrong colour at these spots.
    writePicture(folder_ / "halves.png", 40, 30, {{{10, 5, 5, 10}, kRed}, {{15, 5, 5, 10}, kBlue}});
    auto texture = renderer().loadPicture(folder_ / "halves.png");
    ASSERT_NE(texture, nullptr);
    renderer().beginFrame(kBlack);
    // The stored 10 x 10 ink is stretched over 40 x 40 pixels, so red fills x 20 to 39 and blue 40
    // to 59. Mapped over the whole picture, x 25 would fall on column 5 of the file, which is
    // transparent.
    draw(renderer(), texture.get(), quad(20, 20, 40, 40));
    renderer().endFrame();
    EXPECT_TRUE(near(pixel(25, 40), kRed));
    EXPECT_TRUE(near(pixel(55, 40), kBlue));
    EXPECT_TRUE(near(pixel(15, 40), kBlack));
    EXPECT_TRUE(near(pixel(65, 40), kBlack));
}

TEST_F(SdlRendererTest, MissingOrDamagedPictureGivesNothing) {
    writePicture(folder_ / "good.png", 32, 32, {{{0, 0, 32, 32}, kRed}});
    std::string good = readBytes(folder_ / "good.png");
    writeBytes(folder_ / "garbage.png", std::string("this is not a picture at all, only some words\n"));
    // The first half still has a valid signature and header, so the failure shows only once the
    // image data runs out.
    writeBytes(folder_ / "truncated.png", good.substr(0, good.size() / 2));
    writeBytes(folder_ / "empty.png", "");
    // A folder that bears a picture's name exists on disk, so checking for existence is not enough
    // to tell that it can be loaded.
    fs::create_directories(folder_ / "folder.png");

    for (const char* name : {"absent.png", "garbage.png", "truncated.png", "empty.png", "folder.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(renderer().loadPicture(folder_ / name), nullptr);
    }
    // The intact file must still load after the failures, which also shows that the truncated copy
    // failed because of the cut and not because of the original.
    EXPECT_NE(renderer().loadPicture(folder_ / "good.png"), nullptr);
}

// Merging is judged by the number of draws in the finished frame. Each list of steps runs with
// batching on and off, and with quads that overlap or stand apart, since overlap decides whether a
// quad may be drawn earlier than submitted.
TEST_F(SdlRendererTest, DrawsMergeWhileTextureAndBlendStayTheSameOrWhatLiesBetweenIsElsewhere) {
    writePicture(folder_ / "a.png", 8, 8, {{{0, 0, 8, 8}, kRed}});
    writePicture(folder_ / "b.png", 8, 8, {{{0, 0, 8, 8}, kBlue}});
    auto a = renderer().loadPicture(folder_ / "a.png");
    auto b = renderer().loadPicture(folder_ / "b.png");
    ASSERT_TRUE(a && b);

    struct Step {
        const Texture* texture;
        Blend blend;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int stackedDraws;  // every quad over the one before
        int apartDraws;    // side by side: a quad may join an earlier draw past the ones in between
    };
    const Texture* none = nullptr;
    // For textures a, b, a stacked, the third quad lies partly over the second and cannot go
    // before it, so three draws remain. Apart, it joins the first draw and two remain. A change of
    // blend mode splits draws just as a change of texture does.
    const std::vector<Case> cases = {
        {"nothing", {}, 0, 0},
        {"same texture", {{a.get(), Blend::Alpha}, {a.get(), Blend::Alpha}, {a.get(), Blend::Alpha}}, 1, 1},
        {"texture change", {{a.get(), Blend::Alpha}, {b.get(), Blend::Alpha}, {a.get(), Blend::Alpha}}, 3, 2},
        {"pairs",
         {{a.get(), Blend::Alpha}, {a.get(), Blend::Alpha}, {b.get(), Blend::Alpha}, {b.get(), Blend::Alpha}},
         2,
         2},
        {"blend change",
         {{a.get(), Blend::Alpha}, {a.get(), Blend::Additive}, {a.get(), Blend::Additive}},
         2,
         2},
        {"untextured runs",
         {{none, Blend::Alpha}, {none, Blend::Alpha}, {a.get(), Blend::Alpha}, {none, Blend::Alpha}},
         3,
         2},
        {"alternating pages",
         {{a.get(), Blend::Alpha}, {b.get(), Blend::Alpha}, {a.get(), Blend::Alpha}, {b.get(), Blend::Alpha}},
         4,
         2},
    };
    for (bool batching : {true, false})
        for (bool stacked : {true, false}) {
            renderer().setBatching(batching);
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (batching ? " batched" : " unbatched") +
                             (stacked ? ", stacked" : ", apart"));
                renderer().beginFrame(kBlack);
                for (std::size_t i = 0; i < c.steps.size(); ++i) {
                    // Stacked quads overlap the one before by half; apart, two pixels lie between them.
                    float x = static_cast<float>(i) * (stacked ? 4 : 11);
                    draw(renderer(), c.steps[i].texture, quad(x, 0, 8, 8), c.steps[i].blend);
                }
                renderer().endFrame();
                // Without batching each submission is a draw of its own, so the expected number is
                // that of the steps, wherever the quads lie.
                int expected =
                    !batching ? static_cast<int>(c.steps.size()) : (stacked ? c.stackedDraws : c.apartDraws);
                EXPECT_EQ(renderer().lastFrameStats().draws, expected);
            }
        }
}

// The third quad touches nothing between it and the first draw and joins it. The fourth overlaps
// the blue quad from 10 to 14, so moving it back would hide it there. That leaves three draws: two
// red quads together, the blue one, and the last red one.
TEST_F(SdlRendererTest, AQuadMovedBackToItsPagesDrawStillShowsWhereItWasDrawn) {
    writePicture(folder_ / "a.png", 8, 8, {{{0, 0, 8, 8}, kRed}});
    writePicture(folder_ / "b.png", 8, 8, {{{0, 0, 8, 8}, kBlue}});
    auto a = renderer().loadPicture(folder_ / "a.png");
    auto b = renderer().loadPicture(folder_ / "b.png");
    renderer().beginFrame(kBlack);
    draw(renderer(), a.get(), quad(0, 0, 10, 10));
    draw(renderer(), b.get(), quad(5, 5, 10, 10));    // over the first
    draw(renderer(), a.get(), quad(40, 40, 10, 10));  // apart: joins the first draw
    draw(renderer(), a.get(), quad(10, 10, 10, 10));  // over the blue one: must stay on top of it
    renderer().endFrame();
    EXPECT_EQ(renderer().lastFrameStats().draws, 3);
    EXPECT_TRUE(near(pixel(2, 2), kRed));
    EXPECT_TRUE(near(pixel(7, 7), kBlue));
    EXPECT_TRUE(near(pixel(12, 12), kRed));
    EXPECT_TRUE(near(pixel(45, 45), kRed));
}

// The tint belongs to the vertices, so quads of different colours can share a draw. Merging must
// join the triangles and not their surrounding box, which is why the pixel at (30, 30) between
// them has to stay black.
TEST_F(SdlRendererTest, MergedDrawsStillPaintEverySubmission) {
    writePicture(folder_ / "a.png", 8, 8, {{{0, 0, 8, 8}, kWhite}});
    auto a = renderer().loadPicture(folder_ / "a.png");
    renderer().beginFrame(kBlack);
    draw(renderer(), a.get(), quad(0, 0, 10, 10, kRed));
    draw(renderer(), a.get(), quad(50, 50, 10, 10, kBlue));
    renderer().endFrame();
    EXPECT_EQ(renderer().lastFrameStats().draws, 1);
    EXPECT_TRUE(near(pixel(5, 5), kRed));  // vertex colour tints the texture
    EXPECT_TRUE(near(pixel(55, 55), kBlue));
    EXPECT_TRUE(near(pixel(30, 30), kBlack));
}

TEST_F(SdlRendererTest, TextureReleasedBeforeTheFrameEndsIsStillDrawn) {
    writePicture(folder_ / "a.png", 8, 8, {{{0, 0, 8, 8}, kRed}});
    auto a = renderer().loadPicture(folder_ / "a.png");
    renderer().beginFrame(kBlack);
    draw(renderer(), a.get(), quad(0, 0, 20, 20));
    // Drops the test's own hold on the texture while its quad may still be waiting to be merged,
    // so the renderer has to keep what it needs until the frame ends.
    a.reset();
    renderer().endFrame();
    EXPECT_TRUE(near(pixel(10, 10), kRed));
    EXPECT_EQ(renderer().lastFrameStats().draws, 1);
}

TEST_F(SdlRendererTest, TextureOfAnotherRendererDrawsNothing) {
    writePicture(folder_ / "a.png", 8, 8, {{{0, 0, 8, 8}, kRed}});
    // Declared before the texture loaded from it, so the texture is destroyed first and its
    // renderer last.
    HeadlessCanvas other(16, 16);
    auto foreign = other.renderer().loadPicture(folder_ / "a.png");
    ASSERT_NE(foreign, nullptr);
    renderer().beginFrame(kBlack);
    // An SDL texture belongs to the renderer that created it and cannot be drawn by another. The
    // submission must be left out altogether, so it does not count as a draw either.
    draw(renderer(), foreign.get(), quad(0, 0, 20, 20));
    renderer().endFrame();
    EXPECT_EQ(renderer().lastFrameStats().draws, 0);
    EXPECT_TRUE(near(pixel(10, 10), kBlack));
}

TEST_F(SdlRendererTest, BlendModesMixWithWhatIsBelow) {
    struct Case {
        const char* name;
        Color below, drawn;
        Blend blend;
        Color expected;
    };
    // Half alpha mixes 200 * 128 / 255 = 100 of the new blue with 200 * 127 / 255 = 100 of the old
    // red. Additive adds the colour scaled by its alpha and stops at 255, so 200 + 100 gives 255.
    const std::vector<Case> cases = {
        {"opaque alpha", {100, 0, 0, 255}, {50, 0, 0, 255}, Blend::Alpha, {50, 0, 0, 255}},
        {"half alpha", {200, 0, 0, 255}, {0, 0, 200, 128}, Blend::Alpha, {100, 0, 100, 255}},
        {"additive", {100, 20, 0, 255}, {50, 30, 0, 255}, Blend::Additive, {150, 50, 0, 255}},
        {"additive saturates", {200, 0, 0, 255}, {100, 0, 0, 255}, Blend::Additive, {255, 0, 0, 255}},
        {"additive scaled by alpha", {0, 0, 0, 255}, {200, 0, 0, 128}, Blend::Additive, {100, 0, 0, 255}},
    };
    writePicture(folder_ / "white.png", 4, 4, {{{0, 0, 4, 4}, kWhite}});
    auto white = renderer().loadPicture(folder_ / "white.png");
    // A white texture leaves the vertex colour as it is, so textured and plain quads must give the
    // same results. The casts give both list elements one type, which the loop needs to deduce its
    // list.
    for (const Texture* texture :
         {static_cast<const Texture*>(nullptr), static_cast<const Texture*>(white.get())}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (texture ? " textured" : " untextured"));
            renderer().beginFrame(c.below);
            draw(renderer(), texture, quad(0, 0, 128, 96, c.drawn), c.blend);
            renderer().endFrame();
            EXPECT_TRUE(near(pixel(64, 48), c.expected, 3));
        }
    }
}

// Samples are taken at points given in the picture's own axes and turned along with it, so one set
// of expectations serves each angle.
TEST_F(SdlRendererTest, ATurnedPictureLandsTurnedWhereItsQuadIs) {
    // Left half red, right half blue, drawn turned clockwise about the canvas centre, also mirrored.
    writePicture(folder_ / "halves.png", 40, 20, {{{0, 0, 20, 20}, kRed}, {{20, 0, 20, 20}, kBlue}});
    auto halves = renderer().loadPicture(folder_ / "halves.png");
    ASSERT_NE(halves, nullptr);
    struct Case {
        const char* name;
        float degrees;
        bool mirrored;
        float alpha = 255;
    };
    const std::vector<Case> cases = {
        {"a little", 8, false}, {"a quarter", 90, false},      {"back", -35, false},
        {"mirrored", 30, true}, {"half seen", 30, false, 128},
    };
    const float cx = 64, cy = 48;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double t = c.degrees * 3.14159265358979323846 / 180;
        // Turns an offset from the centre by the angle. As y grows downwards, positive degrees
        // turn clockwise: at 90 degrees the offset (-12, 0) lands at (64, 36), so the left half of
        // the picture ends up on top.
        auto at = [&](float du, float dv) {
            return Vec2{static_cast<float>(cx + du * std::cos(t) - dv * std::sin(t)),
                        static_cast<float>(cy + du * std::sin(t) + dv * std::cos(t))};
        };
        Color tint{255, 255, 255, static_cast<std::uint8_t>(c.alpha)};
        // Mirroring swaps the u values of the left and right edges and leaves the corners in
        // place, so blue then appears on the left.
        float u0 = c.mirrored ? 1.f : 0.f, u1 = 1 - u0;
        Vertex a{at(-20, -10), tint, u0, 0}, b{at(-20, 10), tint, u0, 1}, cc{at(20, 10), tint, u1, 1},
            d{at(20, -10), tint, u1, 0};
        renderer().beginFrame(kBlack);
        draw(renderer(), halves.get(), {a, b, cc, a, cc, d});
        renderer().endFrame();
        auto seen = [&](Vec2 p) { return pixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
        // Over black, alpha simply scales the colour: at 128 a full channel of 255 shows as 128.
        auto shade = [&](Color full) {
            return Color{static_cast<std::uint8_t>(full.r * c.alpha / 255), 0,
                         static_cast<std::uint8_t>(full.b * c.alpha / 255), 255};
        };
        Color left = shade(c.mirrored ? kBlue : kRed), right = shade(c.mirrored ? kRed : kBlue);
        EXPECT_TRUE(near(seen(at(-12, 0)), left, 3)) << "left half";
        EXPECT_TRUE(near(seen(at(-12, -6)), left, 3));
        EXPECT_TRUE(near(seen(at(12, 6)), right, 3)) << "right half";
        // The quad reaches 20 pixels sideways and 10 up and down from its centre. The two outside
        // points are 6 pixels beyond an edge, far enough that rounding of the turned edges does
        // not matter.
        EXPECT_TRUE(near(seen(at(0, 16)), kBlack)) << "below its bottom edge";
        EXPECT_TRUE(near(seen(at(26, 0)), kBlack)) << "past its right edge";
        EXPECT_EQ(renderer().lastFrameStats().draws, 1);
    }
}

TEST_F(SdlRendererTest, ABatchOfTurnedQuadsIsOneDrawAndPaintsEachOfThem) {
    // Particles: many small turned copies of one picture in one submission, blended and added.
    writePicture(folder_ / "dot.png", 8, 8, {{{0, 0, 8, 8}, kRed}});
    auto dot = renderer().loadPicture(folder_ / "dot.png");
    ASSERT_NE(dot, nullptr);
    for (Blend blend : {Blend::Alpha, Blend::Additive}) {
        std::vector<Vertex> batch;
        std::vector<Vec2> centres;
        for (int i = 0; i < 12; ++i) {
            // Angles run from 15 to 290 degrees in steps of 25, so none of the copies is upright
            // and each has another angle.
            const double t = (15 + 25 * i) * 3.14159265358979323846 / 180;
            // Two rows of six centres, 20 pixels apart across and 40 down. A quad's corner is at
            // most 6 * 1.41 = 8.5 pixels from its centre, so the copies do not overlap however
            // they are turned.
            const Vec2 centre{10.f + static_cast<float>(i % 6) * 20, 20.f + static_cast<float>(i / 6) * 40};
            auto at = [&](float du, float dv) {
                return Vec2{static_cast<float>(centre.x + du * std::cos(t) - dv * std::sin(t)),
                            static_cast<float>(centre.y + du * std::sin(t) + dv * std::cos(t))};
            };
            Vertex a{at(-6, -6), kWhite, 0, 0}, b{at(-6, 6), kWhite, 0, 1}, c{at(6, 6), kWhite, 1, 1},
                d{at(6, -6), kWhite, 1, 0};
            batch.insert(batch.end(), {a, b, c, a, c, d});
            centres.push_back(centre);
        }
        renderer().beginFrame(kBlue);
        draw(renderer(), dot.get(), batch, blend);
        renderer().endFrame();
        EXPECT_EQ(renderer().lastFrameStats().draws, 1);
        // The background is blue so that the modes can be told apart: added red gives magenta,
        // blended opaque red replaces the blue.
        const Color painted = blend == Blend::Additive ? Color{255, 0, 255, 255} : kRed;
        for (Vec2 c : centres) {
            EXPECT_TRUE(near(pixel(static_cast<int>(c.x), static_cast<int>(c.y)), painted));
            // Ten pixels below a centre is beyond the 8.5 that a corner can reach, so the
            // background must show there at each angle.
            EXPECT_TRUE(near(pixel(static_cast<int>(c.x), static_cast<int>(c.y) + 10), kBlue)) << "below it";
        }
    }
}

// Splitting the picture into a blended rim and a copied middle must show neither in the pixels nor
// in the statistics, which still count one draw.
TEST_F(SdlRendererTest, APictureWithAnOpaqueMiddleDrawsTheSameAsBlendedWhole) {
    // A half-transparent red rim 16 texels wide around an opaque blue middle, drawn over green at a
    // position SDL truncates to whole pixels; the software renderer copies the middle unblended.
    writePicture(folder_ / "framed.png", 200, 120,
                 {{{0, 0, 200, 120}, {255, 0, 0, 128}}, {{16, 16, 168, 88}, kBlue}});
    // The picture is 200 x 120 and would not fit on the fixture's 128 x 96 canvas.
    HeadlessCanvas canvas(320, 200);
    auto framed = canvas.renderer().loadPicture(folder_ / "framed.png");
    ASSERT_NE(framed, nullptr);
    canvas.renderer().beginFrame({0, 255, 0, 255});
    // The fractions are cut off, so texel (0, 0) lands on pixel (10, 20). The middle has to be
    // shifted by the same whole pixels as the rim, or a seam would appear between them.
    draw(canvas.renderer(), framed.get(), quad(10.6f, 20.3f, 200, 120));
    canvas.renderer().endFrame();
    EXPECT_EQ(canvas.renderer().lastFrameStats().draws, 1);
    // Half-transparent red over green: 255 * 128 / 255 = 128 red and 255 * 127 / 255 = 127 green.
    const Color rim{128, 127, 0, 255};
    struct Texel {
        int x, y;
        Color expected;
    };
    // The blue middle covers texels 16 to 183 across and 16 to 103 down. The samples stand
    // directly on both sides of those borders, so a middle that is off by one texel is noticed.
    const std::vector<Texel> texels = {
        {0, 0, rim},     {15, 50, rim},     {16, 50, kBlue},  {183, 50, kBlue},  {184, 50, rim},
        {199, 119, rim}, {100, 15, rim},    {100, 16, kBlue}, {100, 103, kBlue}, {100, 104, rim},
        {16, 16, kBlue}, {183, 103, kBlue}, {15, 15, rim},
    };
    for (const Texel& t : texels) {
        SCOPED_TRACE("texel " + std::to_string(t.x) + ", " + std::to_string(t.y));
        EXPECT_TRUE(near(canvas.pixelAt(10 + t.x, 20 + t.y), t.expected, 1));
    }
    EXPECT_TRUE(near(canvas.pixelAt(9, 60), {0, 255, 0, 255}, 0)) << "left of it";
    EXPECT_TRUE(near(canvas.pixelAt(210, 60), {0, 255, 0, 255}, 0)) << "right of it";
}

// Fill is the area of the submitted triangles, not the number of different pixels touched: the
// triangle lies wholly inside the quad and still adds its 10 * 10 / 2 = 50 to the quad's 5000.
TEST_F(SdlRendererTest, FillCountsCoveredPixelsPerFrame) {
    renderer().beginFrame(kBlack);
    draw(renderer(), nullptr, quad(0, 0, 100, 50));  // 5000
    Vertex tri[3] = {{{0, 0}, kRed, 0, 0}, {{0, 10}, kRed, 0, 0}, {{10, 0}, kRed, 0, 0}};
    renderer().drawTriangles(nullptr, Blend::Additive, tri, 3);  // 50, clockwise or not
    renderer().drawTriangles(nullptr, Blend::Alpha, tri, 2);     // not a whole triangle: ignored
    renderer().endFrame();
    EXPECT_DOUBLE_EQ(renderer().lastFrameStats().fillPixels, 5050);

    // Stats belong to one frame: the next frame starts from zero and an empty frame reports zero.
    renderer().beginFrame(kBlack);
    draw(renderer(), nullptr, quad(0, 0, 10, 10));
    // A frame has begun and has a submission, but its numbers replace the old ones only at
    // endFrame.
    EXPECT_DOUBLE_EQ(renderer().lastFrameStats().fillPixels, 5050);  // still the finished frame's
    renderer().endFrame();
    EXPECT_DOUBLE_EQ(renderer().lastFrameStats().fillPixels, 100);
    renderer().beginFrame(kBlack);
    renderer().endFrame();
    EXPECT_EQ(renderer().lastFrameStats().draws, 0);
    EXPECT_DOUBLE_EQ(renderer().lastFrameStats().fillPixels, 0);
}

TEST_F(SdlRendererTest, FillCountsOnlyWhatLiesOnTheScreen) {
    int w = renderer().outputWidth(), h = renderer().outputHeight();
    // Draws one shape in a frame of its own and returns its fill, so the results do not add up
    // from one check to the next.
    auto fill = [&](const std::vector<Vertex>& v) {
        renderer().beginFrame(kBlack);
        draw(renderer(), nullptr, v);
        renderer().endFrame();
        return renderer().lastFrameStats().fillPixels;
    };
    auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The quad reaches from -50 to 50 in both directions, which leaves 50 * 50 = 2500 pixels on
    // the screen.
    EXPECT_DOUBLE_EQ(fill(quad(-50, -50, 100, 100)), 2500);                 // a corner peeking in
    EXPECT_DOUBLE_EQ(fill(quad(-fw, -fh, 3 * fw, 3 * fh)), double(w) * h);  // larger than the screen
    EXPECT_DOUBLE_EQ(fill(quad(fw + 10, 0, 100, 100)), 0);                  // beside it
    // A triangle cut by the left edge: only its corner right of x = 0 is on screen.
    Vertex tri[3] = {{{-10, 0}, kRed, 0, 0}, {{-10, 20}, kRed, 0, 0}, {{10, 20}, kRed, 0, 0}};
    renderer().beginFrame(kBlack);
    renderer().drawTriangles(nullptr, Blend::Alpha, tri, 3);
    renderer().endFrame();
    EXPECT_NEAR(renderer().lastFrameStats().fillPixels, 50, 1e-3);
}

// Fading a finished picture differs from fading its layers one by one: there, the red layer would
// shine through the half-transparent white one.
TEST_F(SdlRendererTest, AnOffscreenPictureIsBlendedAsOneWhole) {
    renderer().beginFrame(kBlue);
    ASSERT_TRUE(renderer().beginOffscreen(0));
    EXPECT_FALSE(renderer().beginOffscreen(1)) << "one at a time";
    // A red back layer wholly covered by a white front one: the picture is white only.
    draw(renderer(), nullptr, quad(0, 0, 64, 48, kRed));
    draw(renderer(), nullptr, quad(0, 0, 64, 48, kWhite));
    // Ends the redirection, so the draws that follow go to the screen again. The picture comes as
    // a plain pointer, and the test does not free it.
    const Texture* picture = renderer().finishOffscreen();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->info().width, renderer().outputWidth());
    EXPECT_TRUE(near(pixel(32, 24), kBlue)) << "nothing reached the screen yet";
    Color half{255, 255, 255, 128};
    int w = renderer().outputWidth(), h = renderer().outputHeight();
    draw(renderer(), picture, quad(0, 0, static_cast<float>(w), static_cast<float>(h), half));
    renderer().endFrame();
    // White at half opacity over blue gives (128, 128, 255). Had both layers been faded
    // separately, red would have come through and the pixel would be about (192, 128, 191).
    EXPECT_TRUE(near(pixel(32, 24), Color{128, 128, 255, 255}, 3)) << "white over blue, no red";
    EXPECT_TRUE(near(pixel(w - 2, h - 2), Color{0, 0, 128, 255}, 3)) << "the picture is black elsewhere";
}

// Each slot holds a picture of its own that outlives the frame it was made in, until something
// draws into that slot again.
TEST_F(SdlRendererTest, OffscreenPicturesKeepWhatWasDrawnIntoThemFromFrameToFrame) {
    const int w = renderer().outputWidth(), h = renderer().outputHeight();
    const auto whole = [&](Color c) { return quad(0, 0, static_cast<float>(w), static_cast<float>(h), c); };
    renderer().beginFrame(kBlack);
    // Slots count from 0, so the number of slots is itself the first invalid index. The refused
    // call must not leave a picture open, as the next one has to succeed.
    EXPECT_FALSE(renderer().beginOffscreen(Renderer::kOffscreenSlots)) << "no such slot";
    ASSERT_TRUE(renderer().beginOffscreen(0));
    draw(renderer(), nullptr, quad(0, 0, 16, 16, kRed));
    const Texture* red = renderer().finishOffscreen();
    ASSERT_TRUE(renderer().beginOffscreen(1));
    draw(renderer(), nullptr, quad(0, 0, 16, 16, kBlue));
    const Texture* blue = renderer().finishOffscreen();
    ASSERT_NE(red, blue);
    renderer().endFrame();

    // Later frames draw them without drawing into them again, each as it was made.
    for (auto [picture, colour] : {std::pair{red, kRed}, {blue, kBlue}, {red, kRed}}) {
        renderer().beginFrame(kWhite);
        // Opaque copies the picture without mixing, and the screen was cleared to white, so black
        // at (32, 32) can only come from the picture itself.
        draw(renderer(), picture, whole(kWhite), Blend::Opaque);
        renderer().endFrame();
        EXPECT_TRUE(near(pixel(8, 8), colour));
        EXPECT_TRUE(near(pixel(32, 32), kBlack)) << "cleared to black where nothing was drawn";
    }
    // Drawing into a slot again starts its picture afresh.
    renderer().beginFrame(kBlack);
    ASSERT_TRUE(renderer().beginOffscreen(0));
    draw(renderer(), nullptr, quad(20, 20, 8, 8, kWhite));
    const Texture* again = renderer().finishOffscreen();
    draw(renderer(), again, whole(kWhite), Blend::Opaque);
    renderer().endFrame();
    // This spot was red in the slot's earlier picture, so black shows that beginning again cleared
    // it.
    EXPECT_TRUE(near(pixel(8, 8), kBlack));
    EXPECT_TRUE(near(pixel(24, 24), kWhite));
    renderer().releaseOffscreen();
    renderer().releaseOffscreen();  // nothing left to release
}

// blendOverOutput is a quicker way to fade a full-screen picture, and ordinary drawing is the
// measure for it. The comparison allows no rounding difference, so a change to its arithmetic has
// to keep SDL's results exactly.
TEST_F(SdlRendererTest, BlendingAnOffscreenPictureOverTheOutputIsDrawingItAtThatOpacity) {
    // An odd size (bands of rows and groups of pixels with some left over), pages of noise with every
    // alpha, the picture's and the screen's, and every opacity: pixel for pixel what SDL draws.
    const int w = 37, h = 99;
    // Replaces the fixture's canvas before a texture is loaded, since textures work only with the
    // renderer that made them; renderer() and pixel() use the new canvas from here on.
    canvas_ = std::make_unique<HeadlessCanvas>(w, h);
    auto noise = [&](const std::string& name, unsigned seed) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        auto* p = static_cast<Uint32*>(s->pixels);
        for (int i = 0; i < w * h; ++i) {
            // A fixed sequence from the seed, with unsigned wrap-around, so a failure comes back
            // with the same pixels on the next run.
            seed = seed * 1664525u + 1013904223u;
            // Pixels 0, 3, 6 and so on are made opaque; the others take their alpha from the top
            // byte of the seed. Writing the picture as one run relies on rows without padding, and
            // 37 pixels of four bytes are 148 bytes, already a multiple of four.
            p[i] = i % 3 ? seed : seed | 0xFF000000u;  // a third opaque, as a scene's picture mostly is
        }
        EXPECT_EQ(IMG_SavePNG(s, (folder_ / name).c_str()), 0);
        SDL_FreeSurface(s);
        return renderer().loadPage(folder_ / name);
    };
    auto under = noise("under.png", 1), over = noise("over.png", 2);
    ASSERT_TRUE(under && over);
    const auto whole = quad(0, 0, w, h);
    auto screen = [&] {
        std::vector<Color> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(pixel(x, y));
        return out;
    };
    // Both frames draw the screen's noise and the picture (the noise drawn into it as it is, alpha and
    // all); one blends the picture over the output, the other draws it at that opacity.
    auto frame = [&](int alpha, bool blended) {
        renderer().beginFrame(kBlack);
        draw(renderer(), under.get(), whole, Blend::Opaque);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so does not
        // compile in a lambda that returns one.
        EXPECT_TRUE(renderer().beginOffscreen(1));
        draw(renderer(), over.get(), whole, Blend::Opaque);
        const Texture* picture = renderer().finishOffscreen();
        const auto a = static_cast<std::uint8_t>(alpha);
        // The blend is tried only in the quicker frame. If it refuses, nothing is drawn in its
        // place, and the caller sees false.
        bool quicker = blended && renderer().blendOverOutput(picture, a);
        if (!blended) draw(renderer(), picture, quad(0, 0, w, h, {255, 255, 255, a}));
        renderer().endFrame();
        return quicker;
    };
    int differing = 0;
    for (int alpha = 1; alpha < 255; ++alpha) {
        ASSERT_TRUE(frame(alpha, true)) << alpha;
        const auto blended = screen();
        // Copied now, because the comparison frame that follows replaces the renderer's last
        // statistics.
        const RenderStats blendedStats = renderer().lastFrameStats();
        frame(alpha, false);
        const auto drawn = screen();
        for (std::size_t i = 0; i < drawn.size(); ++i) differing += blended[i] == drawn[i] ? 0 : 1;
        EXPECT_EQ(blendedStats.draws, renderer().lastFrameStats().draws);
        // Three full screens: the background page, the page drawn into the offscreen picture, and
        // the blend. That makes 3 * 37 * 99 = 10989 pixels.
        EXPECT_NEAR(blendedStats.fillPixels, 3.0 * w * h, 1e-6) << "the blend is a screen of fill";
    }
    EXPECT_EQ(differing, 0);
    // At no opacity and at full opacity there is nothing quicker to do.
    EXPECT_FALSE(frame(0, true));
    // False tells the caller that nothing was blended and that it has to choose for itself, for
    // example to draw the picture normally at full opacity.
    EXPECT_FALSE(frame(255, true));
}

TEST_F(SdlRendererTest, ScreenshotIsAnOpaquePngOfTheFrame) {
    renderer().beginFrame(kBlack);
    draw(renderer(), nullptr, quad(20, 30, 40, 40, kRed));
    draw(renderer(), nullptr, quad(80, 10, 10, 10, {0, 255, 0, 128}));
    renderer().endFrame();
    fs::path file = folder_ / "shot.png";
    ASSERT_TRUE(renderer().saveScreenshot(file));
    // No partly written file may stay behind beside the finished one.
    EXPECT_FALSE(fs::exists(folder_ / "shot.png.part"));

    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // Brings the loaded file into a known layout, since the shifts below read the channels as
    // alpha, red, green and blue from the top byte down.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 128);
    EXPECT_EQ(shot->h, 96);
    auto at = [&](int x, int y) {
        // The pitch counts bytes, so the row is found on a byte pointer before the cast to whole
        // pixels.
        Uint32 p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch)[x];
        return Color{Uint8(p >> 16), Uint8(p >> 8), Uint8(p), Uint8(p >> 24)};
    };
    EXPECT_TRUE(near(at(40, 50), kRed));
    EXPECT_TRUE(near(at(5, 5), kBlack));
    EXPECT_TRUE(near(at(85, 15), {0, 128, 0, 255}));
    // Checked separately because near() ignores alpha: even where a half-transparent quad was
    // drawn, the saved pixel must be opaque.
    EXPECT_EQ(at(85, 15).a, 255);
    EXPECT_EQ(at(5, 5).a, 255);
    SDL_FreeSurface(shot);
}

TEST_F(SdlRendererTest, ScreenshotIntoMissingFolderFailsAndLeavesNothing) {
    renderer().beginFrame(kBlack);
    renderer().endFrame();
    // Saving reports the failure and must not create the missing folders on the way.
    EXPECT_FALSE(renderer().saveScreenshot(folder_ / "no" / "such" / "shot.png"));
    EXPECT_FALSE(fs::exists(folder_ / "no"));
}

TEST_F(SdlRendererTest, TextRendersWithASystemFont) {
    auto line = renderer().renderText(kFont, 24, "Hello", kRed);
    ASSERT_NE(line, nullptr);
    const auto& info = line->info();
    EXPECT_GT(info.width, 24);
    EXPECT_GE(info.height, 24);
    // Rendered text is stored whole, with no transparent border cut off, unlike a picture loaded
    // with trimming on.
    EXPECT_EQ(info.trimW, info.width);
    EXPECT_EQ(info.trimH, info.height);
    EXPECT_EQ(info.bytes, static_cast<std::size_t>(info.width * info.height * 4));

    auto twoLines = renderer().renderText(kFont, 24, "Hello\nthere", kRed);
    ASSERT_NE(twoLines, nullptr);
    // A line break has to start a second line: the height must grow by more than half, which one
    // longer line would not do.
    EXPECT_GT(twoLines->info().height, info.height * 3 / 2);

    // The glyphs arrive in the label's colour.
    renderer().beginFrame(kBlack);
    // Drawn at its own size with white vertices, so the canvas shows the glyphs' pixels unscaled
    // and untinted.
    draw(renderer(), line.get(), quad(0, 0, static_cast<float>(info.width), static_cast<float>(info.height)));
    renderer().endFrame();
    int reddish = 0, other = 0;
    for (int y = 0; y < info.height; ++y)
        for (int x = 0; x < info.width; ++x) {
            Color c = pixel(x, y);
            // Smoothed glyph edges are a darker red over black and are left out of this count, but
            // they too must have no green or blue beyond the limit of 8.
            if (c.r > 128 && c.g < 8 && c.b < 8) ++reddish;
            if (c.g > 8 || c.b > 8) ++other;
        }
    EXPECT_GT(reddish, 20);
    EXPECT_EQ(other, 0);
}

TEST_F(SdlRendererTest, TextWithoutFontOrContentGivesNothing) {
    EXPECT_EQ(renderer().renderText(folder_ / "absent.ttf", 24, "Hello", kRed), nullptr);
    writeBytes(folder_ / "broken.ttf", "not a font");
    EXPECT_EQ(renderer().renderText(folder_ / "broken.ttf", 24, "Hello", kRed), nullptr);
    // An empty text and a size of 0 are answered with null, just as a missing font is, so callers
    // have to expect null from valid fonts too.
    EXPECT_EQ(renderer().renderText(kFont, 24, "", kRed), nullptr);
    EXPECT_EQ(renderer().renderText(kFont, 0, "Hello", kRed), nullptr);
}

}  // namespace

// Pages are read a band of rows at a time straight into their texture: rows on both sides of a band's
// edge and the last short band land where they belong, with and without an alpha channel in the file.
TEST_F(SdlRendererTest, APageArrivesWholeAcrossItsBandsAndFileLayouts) {
    constexpr int kW = 4, kH = 150;
    // With 150 rows both channels stay within a byte, and no two rows have the same colour, so a
    // misplaced row is always noticed.
    auto rowColour = [](int y) { return Color{static_cast<Uint8>(y), static_cast<Uint8>(255 - y), 7, 255}; };
    for (Uint32 layout : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB24}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(layout));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, layout);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < kH; ++y) {
            SDL_Rect r{0, y, kW, 1};
            Color c = rowColour(y);
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        }
        ASSERT_EQ(IMG_SavePNG(s, (folder_ / "page.png").c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        auto page = renderer().loadPage(folder_ / "page.png");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->info().width, kW);
        EXPECT_EQ(page->info().height, kH);
        // Rows 60..149 of the page one to one onto the canvas's rows 0..89.
        renderer().beginFrame(kBlack);
        // The canvas has 96 rows and the page 150, so just the lower part is shown: v starts at 60
        // / 150 = 0.4, and 90 rows of the page fall on 90 rows of the canvas without scaling.
        const float v0 = 60.f / kH;
        Vertex tl{{0, 0}, kWhite, 0, v0}, tr{{kW, 0}, kWhite, 1, v0}, bl{{0, 90}, kWhite, 0, 1},
            br{{kW, 90}, kWhite, 1, 1};
        draw(renderer(), page.get(), {tl, bl, br, tl, br, tr}, Blend::Opaque);
        renderer().endFrame();
        for (int row : {60, 63, 64, 127, 128, 149}) {
            SCOPED_TRACE(row);
            // Page row 128 is read at canvas row 68. An opaque copy without scaling has nothing to
            // round, hence the tolerance of 0.
            EXPECT_TRUE(near(pixel(1, row - 60), rowColour(row), 0));
        }
    }
}

// A page is read in bands, so a truncated file can deliver good rows before it fails; the result
// must be null all the same, not a page filled halfway.
TEST_F(SdlRendererTest, MissingOrDamagedPageGivesNothing) {
    writePicture(folder_ / "good.png", 64, 200, {{{0, 0, 64, 200}, kRed}});
    std::string good = readBytes(folder_ / "good.png");
    writeBytes(folder_ / "garbage.png", std::string("this is not a picture at all, only some words\n"));
    writeBytes(folder_ / "truncated.png", good.substr(0, good.size() / 2));
    writeBytes(folder_ / "empty.png", "");
    for (const char* name : {"absent.png", "garbage.png", "truncated.png", "empty.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(renderer().loadPage(folder_ / name), nullptr);
    }
    EXPECT_NE(renderer().loadPage(folder_ / "good.png"), nullptr);
}

TEST_F(SdlRendererTest, APageDecodedAheadOnTheWorkerDrawsAsOneDecodedWhenDrawn) {
    constexpr int kW = 4, kH = 150;
    auto rowColour = [](int y) { return Color{static_cast<Uint8>(y), 3, static_cast<Uint8>(255 - y), 255}; };
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < kH; ++y) {
        SDL_Rect r{0, y, kW, 1};
        Color c = rowColour(y);
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    }
    ASSERT_EQ(IMG_SavePNG(s, (folder_ / "page.png").c_str()), 0) << IMG_GetError();
    ASSERT_EQ(IMG_SavePNG(s, (folder_ / "other.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    // Switched on before the first request, so that the pages asked for below can go to the
    // worker.
    renderer().setDecodingAhead(true);
    // Asked ahead, then loaded: taken from the worker (waiting for it if need be).
    renderer().preparePage(folder_ / "page.png");
    // Asked ahead and dropped: loaded from the file as if never asked.
    renderer().preparePage(folder_ / "other.png");
    renderer().preparePage(folder_ / "missing.png");
    // Asked for and not dropped, so this is the load that can take over the worker's result.
    auto page = renderer().loadPage(folder_ / "page.png");
    // Forgets the requests that no load has collected, here those for other.png and missing.png.
    renderer().dropPreparedPages();
    // Both files hold the same rows, so one set of checks below covers the page decoded ahead and
    // the one read directly.
    auto other = renderer().loadPage(folder_ / "other.png");
    EXPECT_EQ(renderer().loadPage(folder_ / "missing.png"), nullptr);
    for (const auto& p : {page, other}) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->info().width, kW);
        EXPECT_EQ(p->info().height, kH);
        renderer().beginFrame(kBlack);
        // Shows the top 96 of 150 rows, v up to 0.64, on the 96 rows of the canvas, so each canvas
        // row is the page row of the same number.
        Vertex tl{{0, 0}, kWhite, 0, 0}, tr{{kW, 0}, kWhite, 1, 0}, bl{{0, 96}, kWhite, 0, 96.f / kH},
            br{{kW, 96}, kWhite, 1, 96.f / kH};
        draw(renderer(), p.get(), {tl, bl, br, tl, br, tr}, Blend::Opaque);
        renderer().endFrame();
        for (int row : {0, 63, 64, 95}) {
            SCOPED_TRACE(row);
            EXPECT_TRUE(near(pixel(1, row), rowColour(row), 0));
        }
    }
    // Many asked at once and the renderer gone before the worker is done: it stops cleanly.
    for (int i = 0; i < 20; ++i) renderer().preparePage(folder_ / (i % 2 ? "page.png" : "other.png"));
}

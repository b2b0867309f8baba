/*
 * Builds picture files on disk and checks what the decoder makes of them: sound PNGs and JPEGs
 * must give the pixels written, while damaged, foreign or oversized files must give a null
 * pointer. The fixture writes one striped picture in both formats into a folder of its own and
 * keeps the raw bytes, from which the tests make damaged or misnamed variants. A file goes through
 * decodePictureFile directly and through the loaders of the canvas's renderer, so the canvas must
 * exist before a test asks for the renderer.
 */
#include "engine/platform/sdl/PictureFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/headless/HeadlessCanvas.h"
#include "engine/platform/sdl/PageReader.h"
#include "engine/platform/sdl/SdlRenderer.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, because the stream iterator is at its end
// from the start.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Rows of one colour each, so a picture decoded in the wrong order or half shows.
SDL_Surface* stripes(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        SDL_Rect r{0, y, w, 1};
        // The cast wraps after row 85: row 86 gives 258 - 256 = 2 and row 100 gives 44, yet
        // neighbouring rows still differ.
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, static_cast<Uint8>(y * 3), 40, 200, 255));
    }
    // The caller owns the surface and frees it.
    return s;
}

// libpng writes the interlaced file (SDL_image only writes plain ones).
void writeInterlacedPng(const fs::path& file, SDL_Surface* argb) {
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a value other than 0, which then
    // fails the assertion.
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(argb->w), static_cast<png_uint_32>(argb->h), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // On a little-endian machine ARGB8888 pixels lie in memory as blue, green, red, alpha, while
    // the file wants red first, so libpng swaps the two while writing.
    png_set_bgr(png);
    std::vector<png_bytep> rows;
    for (int y = 0; y < argb->h; ++y) rows.push_back(static_cast<png_bytep>(argb->pixels) + y * argb->pitch);
    // Interlacing goes over the picture several times, so libpng gets the pointers to the whole
    // set of rows at once and runs the passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

class PictureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run side by side out of each other's files.
        folder_ =
            fs::temp_directory_path() / ("picturefile-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        canvas_ = std::make_unique<eng::HeadlessCanvas>(64, 64);
        SDL_Surface* s = stripes(40, 150);
        IMG_SavePNG(s, (folder_ / "good.png").c_str());
        IMG_SaveJPG(s, (folder_ / "good.jpg").c_str(), 90);
        SDL_FreeSurface(s);
        png_ = readBytes(folder_ / "good.png");
        jpeg_ = readBytes(folder_ / "good.jpg");
    }
    void TearDown() override {
        canvas_.reset();
        fs::remove_all(folder_);
    }
    eng::SdlRenderer& renderer() { return canvas_->sdlRenderer(); }

    fs::path folder_;
    std::unique_ptr<eng::HeadlessCanvas> canvas_;
    std::string png_, jpeg_;
};

// A PNG whose header claims 100000 x 100000 pixels, with a good checksum.
const std::string kHugeHeader = [] {
    const unsigned char bytes[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00,
                                   0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x01, 0x86, 0xa0, 0x00, 0x01,
                                   0x86, 0xa0, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa8, 0x52, 0x0b, 0xc8};
    // The length is passed along because the bytes contain zeros, at which a plain C string would
    // end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes) + std::string(64, 'x');
}();

// The start of a GIMP file: its own format, which a decoder that guesses took for a picture of terabytes.
constexpr char kGimpHeader[] = "gimp xcf v011\0\0\x10\0\0\0\x10\0\0\0\0";

// Each of these once froze the game, asked for terabytes, leaked or decoded as something else: as a
// page and as a picture they must come back as nothing, at once.
TEST_F(PictureFileTest, ADamagedOrForeignFileIsNeitherPageNorPicture) {
    std::string flipped = png_;
    // The signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, so byte 33 is the
    // highest byte of the next chunk's length; its lowest bit adds 16777216 to that length.
    flipped[33] = static_cast<char>(flipped[33] ^ 1);  // the length of the chunk after the header
    std::string garbledData = png_;
    // Inverts every seventh byte and spares the last 20, so the closing chunk of 12 bytes stays
    // intact. The bound is unsigned, so the file has to be longer than 20 bytes.
    for (std::size_t i = 60; i < garbledData.size() - 20; i += 7)
        garbledData[i] = static_cast<char>(~garbledData[i]);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"a flipped bit in a chunk length", flipped},
        {"garbled image data", garbledData},
        {"cut after the header", png_.substr(0, 40)},
        {"cut in half", png_.substr(0, png_.size() / 2)},
        {"cut before its last row", png_.substr(0, png_.size() - 16)},
        {"a header of 100000 x 100000", kHugeHeader},
        {"a GIMP picture", std::string(kGimpHeader, sizeof kGimpHeader - 1) + std::string(200, '\xff')},
        {"an SVG",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" "
         "height=\"8\"/></svg>\n"},
        {"a JPEG cut in half", jpeg_.substr(0, jpeg_.size() / 2)},
        {"a JPEG of its header only", jpeg_.substr(0, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One file name serves each case, whatever the format, so the extension tells the decoder
        // nothing true about the JPEG, SVG or GIMP bytes.
        writeBytes(folder_ / "damaged.png", c.bytes);
        EXPECT_EQ(eng::decodePictureFile(folder_ / "damaged.png"), nullptr);
        EXPECT_EQ(renderer().loadPicture(folder_ / "damaged.png"), nullptr);
        EXPECT_EQ(renderer().loadPage(folder_ / "damaged.png"), nullptr);
    }
}

// What our own reader must take: plain and interlaced PNGs and JPEGs, whatever their file is called.
TEST_F(PictureFileTest, PngsInterlacedOrNotAndJpegsDecodeRowForRow) {
    SDL_Surface* want = stripes(40, 150);
    writeInterlacedPng(folder_ / "interlaced.png", want);
    writeBytes(folder_ / "jpeg-named.png", jpeg_);
    struct Case {
        const char* name;
        int tolerance;  // JPEG is lossy
    };
    for (const Case& c :
         {Case{"good.png", 0}, Case{"interlaced.png", 0}, Case{"good.jpg", 8}, Case{"jpeg-named.png", 8}}) {
        SCOPED_TRACE(c.name);
        SDL_Surface* got = eng::decodePictureFile(folder_ / c.name);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->format->format, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_EQ(got->w, 40);
        ASSERT_EQ(got->h, 150);
        for (int y : {0, 63, 64, 100, 149}) {
            SCOPED_TRACE(y);
            const auto* row = static_cast<const Uint8*>(got->pixels) + y * got->pitch;
            const auto* wantRow = static_cast<const Uint8*>(want->pixels) + y * want->pitch;
            // Compares the four channel bytes of column 20, the middle of the 40 pixels. Both
            // surfaces must be ARGB8888 for this, and rows are found by each surface's own pitch.
            for (int byte = 0; byte < 4; ++byte)
                EXPECT_NEAR(row[20 * 4 + byte], wantRow[20 * 4 + byte], c.tolerance);
        }
        SDL_FreeSurface(got);
        EXPECT_NE(renderer().loadPicture(folder_ / c.name), nullptr);
    }
    // An interlaced file spreads its rows over seven passes, so a page cannot be had by reading it
    // once from top to bottom.
    EXPECT_NE(renderer().loadPage(folder_ / "interlaced.png"), nullptr);
    SDL_FreeSurface(want);
}

// One side exceeds the limit by a single pixel while the other is 2, so width and height are each
// tested alone and the pixel count stays small.
TEST_F(PictureFileTest, APictureLargerThanTheLargestSideIsRefused) {
    for (auto [w, h] :
         {std::pair{eng::kLargestPictureSide + 1, 2}, std::pair{2, eng::kLargestPictureSide + 1}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0xff00ff00u);
        IMG_SavePNG(s, (folder_ / "wide.png").c_str());
        IMG_SaveJPG(s, (folder_ / "wide.jpg").c_str(), 90);
        SDL_FreeSurface(s);
        EXPECT_EQ(eng::decodePictureFile(folder_ / "wide.png"), nullptr);
        EXPECT_EQ(eng::decodePictureFile(folder_ / "wide.jpg"), nullptr);
        EXPECT_EQ(renderer().loadPage(folder_ / "wide.png"), nullptr);
    }
}

}  // namespace

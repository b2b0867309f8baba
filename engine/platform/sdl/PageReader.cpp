#include "engine/platform/sdl/PageReader.h"

#ifdef __EMSCRIPTEN__
namespace eng {

// The browser build has no libpng of its own: its pages go through SDL_image whole.
bool readPngInBands(const std::filesystem::path&, const PageBands&) {
    return false;
}

}  // namespace eng

#else
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace eng {

namespace {

// Rows per band: about half a megabyte for the widest page.
constexpr int kBandRows = 64;

struct Reading {
    const PageBands* to = nullptr;
    std::vector<std::uint8_t> band;
    bool stopped = false;
};

// Asks libpng for 8-bit B, G, R, A bytes whatever the file holds (palette, grey, no alpha, 16 bits).
void askForArgb(png_structp png, png_infop info) {
    const png_byte type = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
}

// A damaged page is reported once, by whoever asked for it: libpng itself stays quiet.
[[noreturn]] void failQuietly(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: this frame holds only plain pointers, and the vector it fills
// lives in the caller's frame, so the jump skips no destructor.
bool decode(FILE* in, Reading& r) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    // Interlaced rows arrive in several passes: they cannot be handed on as they come.
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE || width <= 0 || height <= 0 ||
        !r.to->begin(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    askForArgb(png, info);
    png_read_update_info(png, info);
    const auto pitch = static_cast<std::size_t>(width) * 4;
    if (png_get_rowbytes(png, info) != pitch) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    r.band.resize(pitch * static_cast<std::size_t>(kBandRows));
    for (int first = 0; first < height && !r.stopped; first += kBandRows) {
        const int rows = first + kBandRows <= height ? kBandRows : height - first;
        for (int y = 0; y < rows; ++y)
            png_read_row(png, r.band.data() + pitch * static_cast<std::size_t>(y), nullptr);
        if (!r.to->band(r.band.data(), first, rows, static_cast<int>(pitch))) r.stopped = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return !r.stopped;
}

}  // namespace

bool readPngInBands(const std::filesystem::path& file, const PageBands& to) {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    Reading reading;
    reading.to = &to;
    const bool read = decode(in, reading);
    std::fclose(in);
    return read;
}

}  // namespace eng

#endif

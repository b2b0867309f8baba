#include "engine/platform/sdl/PageReader.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {

constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The size in the header (IHDR follows the signature at once), read before anything is decoded.
bool readPngSize(const std::filesystem::path& file, int& width, int& height) {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    unsigned char head[24];
    const bool read = std::fread(head, 1, sizeof head, in) == sizeof head;
    std::fclose(in);
    if (!read || std::memcmp(head, kPngSignature.data(), kPngSignature.size()) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    auto word = [&](int at) {
        return (unsigned{head[at]} << 24) | (unsigned{head[at + 1]} << 16) | (unsigned{head[at + 2]} << 8) |
               unsigned{head[at + 3]};
    };
    constexpr auto kLargest = static_cast<unsigned>(kLargestPictureSide);
    if (word(16) > kLargest || word(20) > kLargest) return false;
    width = static_cast<int>(word(16));
    height = static_cast<int>(word(20));
    return width > 0 && height > 0;
}

}  // namespace

// The browser build has no libpng of its own: its PNG decoder is SDL_image's built-in one, asked for a
// PNG by name (never left to guess the format from the bytes) once the header has been checked here,
// and the decoded picture is handed on as one band.
bool readPngInBands(const std::filesystem::path& file, const PageBands& to) {
    int width = 0, height = 0;
    if (!readPngSize(file, width, height)) return false;
    SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
    if (!in) return false;
    SDL_Surface* decoded = IMG_LoadPNG_RW(in);
    SDL_RWclose(in);
    if (!decoded) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    bool read = argb && argb->w == width && argb->h == height && to.begin(width, height);
    if (read) {
        SDL_LockSurface(argb);
        read = to.band(static_cast<const std::uint8_t*>(argb->pixels), 0, height, argb->pitch);
        SDL_UnlockSurface(argb);
    }
    SDL_FreeSurface(argb);
    return read;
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
    std::vector<std::uint8_t> whole;  // an interlaced file, decoded before it is handed on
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

// Every read must deliver all it was asked for: a file that ends early is damage, and libpng is told
// so at once rather than handed stale bytes.
void readExactly(png_structp png, png_bytep into, png_size_t length) {
    auto* in = static_cast<FILE*>(png_get_io_ptr(png));
    if (std::fread(into, 1, length, in) != length) png_error(png, "the file ends early");
}

void readStraight(png_structp png, Reading& r, int height, std::size_t pitch) {
    r.band.resize(pitch * static_cast<std::size_t>(kBandRows));
    for (int first = 0; first < height && !r.stopped; first += kBandRows) {
        const int rows = first + kBandRows <= height ? kBandRows : height - first;
        for (int y = 0; y < rows; ++y)
            png_read_row(png, r.band.data() + pitch * static_cast<std::size_t>(y), nullptr);
        if (!r.to->band(r.band.data(), first, rows, static_cast<int>(pitch))) r.stopped = true;
    }
}

void readInterlaced(png_structp png, Reading& r, int height, std::size_t pitch, int passes) {
    r.whole.assign(pitch * static_cast<std::size_t>(height), 0);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y)
            png_read_row(png, r.whole.data() + pitch * static_cast<std::size_t>(y), nullptr);
    for (int first = 0; first < height && !r.stopped; first += kBandRows) {
        const int rows = first + kBandRows <= height ? kBandRows : height - first;
        if (!r.to->band(r.whole.data() + pitch * static_cast<std::size_t>(first), first, rows,
                        static_cast<int>(pitch)))
            r.stopped = true;
    }
}

// libpng reports errors by longjmp: this frame holds only plain pointers, and the vectors it fills
// live in the caller's frame, so the jump skips no destructor.
bool decode(FILE* in, Reading& r) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, in, readExactly);
    png_set_user_limits(png, kLargestPictureSide, kLargestPictureSide);
    png_read_info(png, info);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    if (width <= 0 || height <= 0 || !r.to->begin(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    askForArgb(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const auto pitch = static_cast<std::size_t>(width) * 4;
    if (png_get_rowbytes(png, info) != pitch) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (passes > 1)
        readInterlaced(png, r, height, pitch, passes);
    else
        readStraight(png, r, height, pitch);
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

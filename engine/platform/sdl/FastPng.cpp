#include "engine/platform/sdl/FastPng.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
// The browser build has no libpng of its own; SDL_image writes the shot (a page takes few of them).
#include <SDL_image.h>

namespace eng {

bool writeFastPng(SDL_Surface* rgb888, const std::filesystem::path& file) {
    return IMG_SavePNG(rgb888, file.string().c_str()) == 0;
}

}  // namespace eng

#else
#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace eng {

namespace {

// libpng reports errors by longjmp; only plain data lives in this frame, so the jump skips nothing.
bool encode(FILE* out, SDL_Surface* s) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s->w), static_cast<png_uint_32>(s->h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // RGB888 is one little-endian word 0x00RRGGBB a pixel: bytes B, G, R, unused.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < s->h; ++y) png_write_row(png, static_cast<png_const_bytep>(s->pixels) + y * s->pitch);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writeFastPng(SDL_Surface* rgb888, const std::filesystem::path& file) {
    if (!rgb888 || rgb888->format->format != SDL_PIXELFORMAT_RGB888) return false;
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return false;
    bool written = encode(out, rgb888);
    if (std::fclose(out) != 0) written = false;
    return written;
}

}  // namespace eng

#endif

#include "engine/platform/sdl/PictureFile.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "engine/platform/sdl/PageReader.h"

#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#else
#include <jpeglib.h>
// After jpeglib.h, which it needs: the message codes.
#include <jerror.h>

#include <csetjmp>
#endif

namespace eng {

namespace {

enum class PictureKind { Png, Jpeg, Other };

PictureKind kindOf(const std::filesystem::path& file) {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return PictureKind::Other;
    unsigned char head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got == sizeof head && std::memcmp(head, kPng, sizeof kPng) == 0) return PictureKind::Png;
    if (got >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return PictureKind::Jpeg;
    return PictureKind::Other;
}

SDL_Surface* decodePng(const std::filesystem::path& file) {
    SDL_Surface* surface = nullptr;
    PageBands bands;
    bands.begin = [&](int width, int height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        return surface != nullptr;
    };
    bands.band = [&](const std::uint8_t* pixels, int first, int rows, int pitch) {
        const auto bytes = static_cast<std::size_t>(surface->w) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + (first + y) * surface->pitch,
                        pixels + y * pitch, bytes);
        return true;
    };
    if (readPngInBands(file, bands)) return surface;
    SDL_FreeSurface(surface);
    return nullptr;
}

#ifdef __EMSCRIPTEN__

// The browser build has no libjpeg of its own: SDL_image's built-in decoder, asked for a JPEG by name.
SDL_Surface* decodeJpeg(const std::filesystem::path& file) {
    SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
    if (!in) return nullptr;
    SDL_Surface* decoded = IMG_LoadJPG_RW(in);
    SDL_RWclose(in);
    if (!decoded) return nullptr;
    SDL_Surface* argb = nullptr;
    if (decoded->w <= kLargestPictureSide && decoded->h <= kLargestPictureSide)
        argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    return argb;
}

#else

struct JpegErrors {
    jpeg_error_mgr standard;
    std::jmp_buf jump;
    bool endedEarly = false;
};

// libjpeg reports a fatal error by calling this, which must not return; the message is not printed:
// whoever asked for the picture names it once.
[[noreturn]] void failJpeg(j_common_ptr jpeg) {
    std::longjmp(reinterpret_cast<JpegErrors*>(jpeg->err)->jump, 1);
}

// A JPEG that ends early would be padded with grey by libjpeg; it is damage like a PNG cut short.
void noteJpegWarning(j_common_ptr jpeg, int level) {
    if (level < 0 && jpeg->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrors*>(jpeg->err)->endedEarly = true;
}

// The jump skips only this frame, which holds plain pointers (the surface is freed on the way out).
SDL_Surface* decodeJpegFrom(FILE* in) {
    jpeg_decompress_struct jpeg;
    JpegErrors errors;
    jpeg.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = failJpeg;
    errors.standard.emit_message = noteJpegWarning;
    SDL_Surface* volatile surface = nullptr;
    jpeg_create_decompress(&jpeg);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&jpeg);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    jpeg_stdio_src(&jpeg, in);
    jpeg_read_header(&jpeg, TRUE);
    if (jpeg.image_width > static_cast<JDIMENSION>(kLargestPictureSide) ||
        jpeg.image_height > static_cast<JDIMENSION>(kLargestPictureSide))
        failJpeg(reinterpret_cast<j_common_ptr>(&jpeg));
    // Little-endian ARGB8888 is the bytes B, G, R, A.
    jpeg.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&jpeg);
    surface =
        SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(jpeg.output_width),
                                       static_cast<int>(jpeg.output_height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) failJpeg(reinterpret_cast<j_common_ptr>(&jpeg));
    while (jpeg.output_scanline < jpeg.output_height && !errors.endedEarly) {
        JSAMPROW row = static_cast<JSAMPROW>(surface->pixels) +
                       static_cast<std::ptrdiff_t>(jpeg.output_scanline) * surface->pitch;
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    if (errors.endedEarly) failJpeg(reinterpret_cast<j_common_ptr>(&jpeg));
    jpeg_abort_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    return surface;
}

SDL_Surface* decodeJpeg(const std::filesystem::path& file) {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return nullptr;
    SDL_Surface* surface = decodeJpegFrom(in);
    std::fclose(in);
    return surface;
}

#endif

}  // namespace

SDL_Surface* decodePictureFile(const std::filesystem::path& file) {
    switch (kindOf(file)) {
        case PictureKind::Png:
            return decodePng(file);
        case PictureKind::Jpeg:
            return decodeJpeg(file);
        case PictureKind::Other:
            break;
    }
    return nullptr;
}

}  // namespace eng

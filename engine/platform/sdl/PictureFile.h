#pragma once
#include <filesystem>

struct SDL_Surface;

namespace eng {

// Decodes a picture file (PNG or JPEG, told apart by their first bytes, never by guessing among every
// format a library knows) into a new 32-bit ARGB8888 surface the caller frees. nullptr when the file
// is missing, is neither, is damaged or cut short, or is larger than kLargestPictureSide: the caller
// names it and goes on without it. PNGs go through readPngInBands, JPEGs through libjpeg, both with
// their errors caught and every read checked.
SDL_Surface* decodePictureFile(const std::filesystem::path& file);

}  // namespace eng

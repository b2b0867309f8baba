#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>

namespace eng {

// Reads a PNG a band of rows at a time as 32-bit pixels with alpha in the top byte (ARGB8888, the
// renderer's layout), so a whole page never sits in memory beside the texture it fills: a page of
// 2048 x 2048 would otherwise pass through two full-size copies on its way to the renderer.
// `begin` gets the size once the header is read and says whether to go on; `band` gets each band
// (`rows` rows from row `first`, `pitch` bytes apart) and says whether to go on.
// False when the file is missing, damaged, cut short, interlaced, or a callback said stop; the
// caller then reads the file another way or gives up.
struct PageBands {
    std::function<bool(int width, int height)> begin;
    std::function<bool(const std::uint8_t* pixels, int first, int rows, int pitch)> band;
};
bool readPngInBands(const std::filesystem::path& file, const PageBands& to);

}  // namespace eng

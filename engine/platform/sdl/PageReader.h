#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>

namespace eng {

// The widest and tallest picture or page the game decodes. Pages are at most 2048 x 2048 and the
// biggest picture is a full screen; a header that claims more is damage, not a reason to ask for
// gigabytes.
constexpr int kLargestPictureSide = 4096;

// Reads a PNG a band of rows at a time as 32-bit pixels with alpha in the top byte (ARGB8888, the
// renderer's layout), so a whole page never sits in memory beside the texture it fills: a page of
// 2048 x 2048 would otherwise pass through two full-size copies on its way to the renderer.
// `begin` gets the size once the header is read and says whether to go on; `band` gets each band
// (`rows` rows from row `first`, `pitch` bytes apart) and says whether to go on. An interlaced file is
// decoded whole first (its rows arrive in several passes) and then handed on in the same bands.
// False when the file is missing, is not a PNG, is damaged or cut short, is larger than
// kLargestPictureSide, or a callback said stop. Every read is checked: a file that ends early fails at
// once, it is never read again and again.
struct PageBands {
    std::function<bool(int width, int height)> begin;
    std::function<bool(const std::uint8_t* pixels, int first, int rows, int pitch)> band;
};
bool readPngInBands(const std::filesystem::path& file, const PageBands& to);

}  // namespace eng

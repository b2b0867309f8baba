#pragma once
#include <filesystem>

struct SDL_Surface;

namespace eng {

// Writes a 32-bit RGB888 surface (the screen read back) as an RGB PNG, compressed for speed rather than
// size: a shot is looked at once, and the best compression costs many times the frame it shows.
// False when the file cannot be written.
bool writeFastPng(SDL_Surface* rgb888, const std::filesystem::path& file);

}  // namespace eng

/*
 * Opens a font on its first request and returns the same handle afterwards. The cache owns the
 * handles, so a pointer from get() must not be closed by the caller or used after clear().
 */
#include "engine/platform/sdl/FontCache.h"

namespace eng {

FontCache::~FontCache() {
    clear();
}

TTF_Font* FontCache::get(const std::filesystem::path& file, int pointSize) {
    if (pointSize <= 0 || !TTF_WasInit()) return nullptr;
    auto key = std::make_pair(file.string(), pointSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(key.first.c_str(), pointSize);
    if (font) fonts_.emplace(std::move(key), font);
    return font;
}

void FontCache::clear() {
    // Fonts can only be closed while the font library is running; otherwise the handles are just
    // forgotten.
    if (TTF_WasInit())
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
}

}  // namespace eng

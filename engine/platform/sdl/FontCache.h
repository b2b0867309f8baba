#pragma once
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace eng {

// Open fonts by file and point size, so labels that change their text every frame do not reopen
// the font file each time. Requires TTF_Init; the owner closes the cache before TTF_Quit.
class FontCache {
public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // nullptr when the font file is missing or unreadable (a failure is not cached: the next call
    // tries again).
    TTF_Font* get(const std::filesystem::path& file, int pointSize);
    void clear();
    std::size_t size() const { return fonts_.size(); }

private:
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

}  // namespace eng

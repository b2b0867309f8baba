#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/render/Texture.h"
#include "engine/services/Atlas.h"

namespace eng {

class Renderer;

// Resolves the file names the game asks for through the asset folder, caches textures, and keeps a
// list of every name that was asked for but could not be loaded (tests fail on it). Pictures packed
// into atlas pages are known by their description alone; their page is decoded when first drawn.
class Assets {
public:
    // `atlases` off: every picture comes from its own file (the naive baseline of the benchmarks).
    Assets(Renderer& renderer, std::filesystem::path folder, bool atlases = true);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path resolve(const std::string& name) const { return folder_ / name; }
    bool exists(const std::string& name) const;

    // Cached; nullptr (and a recorded miss) when the picture is missing or damaged.
    std::shared_ptr<Texture> picture(const std::string& name);
    void recordMissing(const std::string& name) { missing_.insert(name); }
    const std::set<std::string>& missing() const { return missing_; }

    // Decoded textures (atlas pages and pictures of their own) and the memory they take.
    std::size_t textureCount() const;
    std::size_t textureBytes() const;
    // Lets go of every texture no node holds any more (at the end of a scene change).
    void releaseUnused();

private:
    void readAtlases();

    Renderer& renderer_;
    std::filesystem::path folder_;
    bool atlases_;
    bool atlasesRead_ = false;
    AtlasIndex atlasIndex_;
    std::map<std::string, std::shared_ptr<Texture>> pictures_;
    std::set<std::string> missing_;
};

}  // namespace eng

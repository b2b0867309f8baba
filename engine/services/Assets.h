#pragma once
#include <filesystem>
#include <functional>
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
    // The path of an asset name; every file the game opens is named through here.
    std::filesystem::path resolve(const std::string& name) const {
        requested_.insert(name);
        return folder_ / name;
    }
    // Every name resolved so far (tests damage exactly the files a run uses).
    const std::set<std::string>& requested() const { return requested_; }
    // A regular file with something in it: an empty file is no more a picture or a sound than none.
    bool exists(const std::string& name) const;

    // Cached; nullptr (and a recorded miss) when the picture is missing or damaged.
    std::shared_ptr<Texture> picture(const std::string& name);
    // Remembers a file that is missing or cannot be decoded, and names it to the observer the first time.
    void recordMissing(const std::string& name);
    void setMissingObserver(std::function<void(const std::string& name)> fn) { onMissing_ = std::move(fn); }
    const std::set<std::string>& missing() const { return missing_; }

    // Decoded textures (atlas pages and pictures of their own) and the memory they take.
    std::size_t textureCount() const;
    std::size_t textureBytes() const;
    // Lets go of every texture no node holds any more (at the end of a scene change).
    void releaseUnused();
    // Lets go of every decoded atlas page; a page is decoded again when something on it is drawn. Where
    // the renderer decodes ahead, the pages the arriving scene of a transition wants stay.
    void releaseDecodedPages();
    // While a transition runs: uploads one page decoded ahead for the arriving scene, if one waits, so
    // that the frame that first draws the scene has nothing left to upload. Whether it did.
    bool uploadOnePreparedPage();
    // The transition is over: no page is wanted by an arrival any more.
    void arrivalDone();

private:
    void readAtlases();

    Renderer& renderer_;
    std::filesystem::path folder_;
    bool atlases_;
    bool atlasesRead_ = false;
    AtlasIndex atlasIndex_;
    std::map<std::string, std::shared_ptr<Texture>> pictures_;
    std::set<std::string> missing_;
    mutable std::set<std::string> requested_;
    std::function<void(const std::string&)> onMissing_;
};

}  // namespace eng

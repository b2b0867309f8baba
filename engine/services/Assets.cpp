/*
 * Turns asset names into shared textures and remembers the names that gave none. The first
 * uncached picture request reads the atlas descriptions; a packed name then gets a light picture
 * pointing at its pages, and other names load their own file. Pages decode later, when drawn or
 * uploaded ahead, so the release and count functions treat pages and pictures separately.
 */
#include "engine/services/Assets.h"

#include <system_error>

#include "engine/render/Renderer.h"

namespace eng {

Assets::Assets(Renderer& renderer, std::filesystem::path folder, bool atlases)
    : renderer_(renderer), folder_(std::move(folder)), atlases_(atlases) {}

void Assets::readAtlases() {
    atlasesRead_ = true;
    // Pages keep this callback and call it when a later decode fails, so this object must stay at
    // its address while they live.
    if (atlases_)
        atlasIndex_.read(renderer_, folder_, [this](const std::string& file) { recordMissing(file); });
}

bool Assets::exists(const std::string& name) const {
    std::error_code ec;
    // The empty name is turned away first, so it never enters the requested names.
    if (name.empty() || !std::filesystem::is_regular_file(resolve(name), ec)) return false;
    const auto size = std::filesystem::file_size(resolve(name), ec);
    return !ec && size > 0;
}

void Assets::recordMissing(const std::string& name) {
    if (name.empty()) return;  // no file was asked for
    if (missing_.insert(name).second && onMissing_) onMissing_(name);
}

std::shared_ptr<Texture> Assets::picture(const std::string& name) {
    if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
    if (!atlasesRead_) readAtlases();
    std::shared_ptr<Texture> tex;
    // A packed name yields a texture even if its page proves damaged; that miss is recorded later,
    // under the page's file name.
    if (auto packed = atlasIndex_.copies(name); !packed.empty()) {
        std::vector<AtlasPicture::Copy> copies;
        for (const AtlasIndex::Placement* p : packed)
            copies.push_back({atlasIndex_.page(p->page), p->x, p->y});
        tex = std::make_shared<AtlasPicture>(std::move(copies), packed.front()->info);
        tex->setInk(AtlasIndex::inkMap(*packed.front()));
    } else if (!name.empty())
        tex = renderer_.loadPicture(resolve(name));
    if (!tex) recordMissing(name);
    pictures_[name] = tex;  // a miss is remembered too, so a missing file is not probed every frame
    return tex;
}

std::size_t Assets::textureCount() const {
    std::size_t n = 0;
    for (auto& [name, tex] : pictures_)
        if (tex && !dynamic_cast<const AtlasPicture*>(tex.get())) ++n;
    for (auto& page : atlasIndex_.pages())
        if (page->decoded()) ++n;
    return n;
}

std::size_t Assets::textureBytes() const {
    std::size_t n = 0;
    // Packed pictures add 0 here, since parsing leaves their byte count unset; their memory is
    // counted through the pages.
    for (auto& [name, tex] : pictures_)
        if (tex) n += tex->info().bytes;
    for (auto& page : atlasIndex_.pages()) n += page->bytes();
    return n;
}

void Assets::releaseUnused() {
    // Only the cache holds it: no node shows it. Misses stay remembered.
    std::erase_if(pictures_, [](const auto& entry) { return entry.second && entry.second.use_count() == 1; });
    // Runs after the erase, because dropped pictures give up their hold on pages, which can bring
    // a page's count down to 1.
    for (auto& page : atlasIndex_.pages())
        if (page.use_count() == 1) page->release();
}

void Assets::releaseDecodedPages() {
    const bool keepArriving = renderer_.decodesAhead();
    for (auto& page : atlasIndex_.pages())
        if (!keepArriving || !page->wantedByArrival()) page->release();
}

bool Assets::uploadOnePreparedPage() {
    if (!renderer_.decodesAhead()) return false;
    // Stops at the first upload, so three waiting pages take three calls.
    for (auto& page : atlasIndex_.pages())
        if (page->wantedByArrival() && page->uploadIfPrepared()) return true;
    return false;
}

void Assets::arrivalDone() {
    for (auto& page : atlasIndex_.pages()) page->arrivalDone();
}

}  // namespace eng

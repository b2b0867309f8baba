#include "engine/services/Assets.h"

#include <system_error>

#include "engine/render/Renderer.h"

namespace eng {

Assets::Assets(Renderer& renderer, std::filesystem::path folder)
    : renderer_(renderer), folder_(std::move(folder)) {}

bool Assets::exists(const std::string& name) const {
    std::error_code ec;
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
    std::shared_ptr<Texture> tex = name.empty() ? nullptr : renderer_.loadPicture(resolve(name));
    if (!tex) recordMissing(name);
    pictures_[name] = tex;  // a miss is remembered too, so a missing file is not probed every frame
    return tex;
}

std::size_t Assets::textureCount() const {
    std::size_t n = 0;
    for (auto& [name, tex] : pictures_)
        if (tex) ++n;
    return n;
}

std::size_t Assets::textureBytes() const {
    std::size_t n = 0;
    for (auto& [name, tex] : pictures_)
        if (tex) n += tex->info().bytes;
    return n;
}

}  // namespace eng

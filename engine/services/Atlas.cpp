#include "engine/services/Atlas.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/render/Renderer.h"

namespace eng {

AtlasPage::AtlasPage(Renderer& renderer, std::filesystem::path file, int width, int height,
                     std::function<void(const std::string&)> onDamaged)
    : renderer_(renderer),
      file_(std::move(file)),
      width_(width),
      height_(height),
      onDamaged_(std::move(onDamaged)) {}

const Texture* AtlasPage::pixels() {
    if (texture_ || failed_) return texture_.get();
    texture_ = renderer_.loadPage(file_);
    if (texture_ && (texture_->info().width != width_ || texture_->info().height != height_))
        texture_.reset();
    if (!texture_) {
        failed_ = true;  // asked once: a damaged page is not decoded again every frame
        if (onDamaged_) onDamaged_(file_.filename().string());
    }
    return texture_.get();
}

std::size_t AtlasPage::bytes() const {
    return texture_ ? texture_->info().bytes : 0;
}

AtlasPicture::AtlasPicture(std::shared_ptr<AtlasPage> page, const Info& info, int pageX, int pageY)
    : page_(std::move(page)), pageX_(pageX), pageY_(pageY) {
    info_ = info;
}

Texture::Source AtlasPicture::source() const {
    if (info_.trimW <= 0 || info_.trimH <= 0) return {};
    const Texture* pixels = page_->pixels();
    if (!pixels) return {};
    auto w = static_cast<float>(page_->width()), h = static_cast<float>(page_->height());
    // A sixty-fourth of a texel past each edge: a picture drawn one to one then still maps onto whole
    // texels after float rounding, which keeps a software renderer on its plain copy instead of its
    // ten times slower scaling path. The gutter repeats the edge, so nothing else is sampled.
    constexpr float kBias = 1.f / 64;
    auto x0 = static_cast<float>(pageX_) + kBias, y0 = static_cast<float>(pageY_) + kBias;
    return {pixels, x0 / w, y0 / h, (x0 + static_cast<float>(info_.trimW)) / w,
            (y0 + static_cast<float>(info_.trimH)) / h};
}

void AtlasIndex::read(Renderer& renderer, const std::filesystem::path& folder,
                      const std::function<void(const std::string&)>& onDamaged) {
    std::error_code ec;
    std::vector<std::filesystem::path> descriptions;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".atlas") descriptions.push_back(it->path());
    std::sort(descriptions.begin(), descriptions.end());  // the same order on every machine
    for (const auto& file : descriptions) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in.good() && !in.eof()) {
            if (onDamaged) onDamaged(file.filename().string());
            continue;
        }
        if (!parse(renderer, folder, text.str(), onDamaged) && onDamaged) onDamaged(file.filename().string());
    }
}

bool AtlasIndex::parse(Renderer& renderer, const std::filesystem::path& folder, const std::string& text,
                       const std::function<void(const std::string&)>& onDamaged) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != "chalkstorm-atlas 1") return false;
    bool intact = true;
    std::size_t firstPage = pages_.size();
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string kind, name;
        fields >> kind >> name;
        if (kind == "ink") {
            // Kept as written; decoded when the picture is first asked for.
            std::string rest;
            std::getline(fields >> std::ws, rest);
            auto it = pictures_.find(name);
            if (it != pictures_.end() && !rest.empty())
                it->second.inkRuns = rest;
            else
                intact = false;
            continue;
        }
        if (kind == "cover") {
            auto it = pictures_.find(name);
            int x = 0, y = 0, w = 0, h = 0;
            bool read =
                it != pictures_.end() && static_cast<bool>(fields >> x >> y >> w >> h) && fields.eof();
            Texture::Info* i = read ? &it->second.info : nullptr;
            // Only inside the stored part: what a cover promises must really be drawn there.
            if (i && w > 0 && h > 0 && x >= i->trimX && y >= i->trimY && x + w <= i->trimX + i->trimW &&
                y + h <= i->trimY + i->trimH) {
                i->coverX = x;
                i->coverY = y;
                i->coverW = w;
                i->coverH = h;
            } else {
                intact = false;
            }
            continue;
        }
        if (kind == "page") {
            int w = 0, h = 0;
            // Page files are plain names next to the description, never paths elsewhere.
            bool plain = !name.empty() && name.find('/') == std::string::npos && name[0] != '.';
            if (fields >> w >> h && plain && w > 0 && h > 0 && fields.eof())
                pages_.push_back(std::make_shared<AtlasPage>(renderer, folder / name, w, h, onDamaged));
            else
                intact = false;
            continue;
        }
        Placement p;
        std::size_t page = 0;
        Texture::Info& i = p.info;
        bool read = kind == "picture" && !name.empty() &&
                    static_cast<bool>(fields >> page >> p.x >> p.y >> i.trimW >> i.trimH >> i.trimX >>
                                      i.trimY >> i.width >> i.height);
        std::string flag;
        if (read && fields >> flag) i.opaque = flag == "opaque";
        read = read && (flag.empty() || flag == "opaque") && fields.eof();
        p.page = firstPage + page;
        bool fits = read && p.page < pages_.size() && i.trimW >= 0 && i.trimH >= 0 && i.trimX >= 0 &&
                    i.trimY >= 0 && i.width > 0 && i.height > 0 && i.trimX + i.trimW <= i.width &&
                    i.trimY + i.trimH <= i.height;
        if (fits && i.trimW > 0 && i.trimH > 0) {
            const AtlasPage& on = *pages_[p.page];
            fits = p.x >= 0 && p.y >= 0 && p.x + i.trimW <= on.width() && p.y + i.trimH <= on.height();
        }
        if (!fits) {
            intact = false;
            continue;
        }
        if (i.trimW == 0 || i.trimH == 0) i.trimW = i.trimH = 0;
        pictures_.emplace(name, p);  // the first description that has a name keeps it
    }
    return intact;
}

InkMap AtlasIndex::inkMap(const Placement& placement) {
    InkMap ink;
    if (placement.inkRuns.empty()) return ink;
    std::istringstream in(placement.inkRuns);
    std::string runs;
    if (!(in >> ink.cell >> ink.columns >> ink.rows >> runs) || ink.cell <= 0 || ink.columns <= 0 ||
        ink.rows <= 0)
        return {};
    const Texture::Info& i = placement.info;
    if (ink.columns != (i.trimW + ink.cell - 1) / ink.cell || ink.rows != (i.trimH + ink.cell - 1) / ink.cell)
        return {};
    const std::size_t total = static_cast<std::size_t>(ink.columns) * static_cast<std::size_t>(ink.rows);
    ink.cells.reserve(total);
    std::uint8_t value = 0;
    std::istringstream lengths(runs);
    for (std::string run; std::getline(lengths, run, '.'); value ^= 1) {
        char* end = nullptr;
        unsigned long n = std::strtoul(run.c_str(), &end, 10);
        if (run.empty() || *end != '\0' || n > total - ink.cells.size()) return {};
        ink.cells.insert(ink.cells.end(), n, value);
    }
    if (ink.cells.size() != total) return {};
    return ink;
}

const AtlasIndex::Placement* AtlasIndex::find(const std::string& picture) const {
    auto it = pictures_.find(picture);
    return it == pictures_.end() ? nullptr : &it->second;
}

}  // namespace eng

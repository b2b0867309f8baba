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

namespace {

// Orders the draws from atlas pages; only which page came later matters.
std::uint64_t nextDraw() {
    static std::uint64_t clock = 0;
    return ++clock;
}

// Counts which scene's drawing the pages' wants belong to.
std::uint64_t wantRound = 0;

}  // namespace

const Texture* AtlasPage::pixels() {
    if (texture_ || failed_) {
        if (texture_) lastDrawn_ = nextDraw();
        return texture_.get();
    }
    texture_ = renderer_.loadPage(file_);
    if (texture_ && (texture_->info().width != width_ || texture_->info().height != height_))
        texture_.reset();
    if (!texture_) {
        failed_ = true;  // asked once: a damaged page is not decoded again every frame
        if (onDamaged_) onDamaged_(file_.filename().string());
    } else {
        lastDrawn_ = nextDraw();
    }
    return texture_.get();
}

void AtlasPage::startWantRound() {
    ++wantRound;
}

void AtlasPage::markWanted() {
    if (wantRound_ != wantRound) {
        wantRound_ = wantRound;
        wants_ = 0;
    }
    ++wants_;
}

int AtlasPage::wantsThisRound() const {
    return wantRound_ == wantRound ? wants_ : 0;
}

std::size_t AtlasPage::bytes() const {
    return texture_ ? texture_->info().bytes : 0;
}

void AtlasPage::prepare() {
    if (failed_) return;
    wantedByArrival_ = true;
    if (texture_) return;
    renderer_.preparePage(file_);
}

bool AtlasPage::uploadIfPrepared() {
    if (texture_ || failed_ || !renderer_.pagePrepared(file_)) return false;
    const std::uint64_t drawn = lastDrawn_;
    pixels();
    lastDrawn_ = drawn;  // uploaded, not drawn from
    return true;
}

AtlasPicture::AtlasPicture(std::vector<Copy> copies, const Info& info) : copies_(std::move(copies)) {
    info_ = info;
}

void AtlasPicture::chooseCopy() const {
    const Copy* chosen = nullptr;
    for (const Copy& c : copies_)
        if (c.page->lastDrawn() > 0 && (!chosen || c.page->lastDrawn() > chosen->page->lastDrawn()))
            chosen = &c;
    // None of their pages in use: the page most of the scene's other pictures come from, if any does.
    for (const Copy& c : copies_)
        if (c.page->wantsThisRound() > 0 &&
            (!chosen || c.page->wantsThisRound() > chosen->page->wantsThisRound()))
            chosen = &c;
    // Else the first copy whose page can be decoded (a damaged one is passed over).
    for (std::size_t i = 0; !chosen && i < copies_.size(); ++i)
        if (copies_[i].page->pixels()) chosen = &copies_[i];
    if (!chosen) chosen = &copies_.front();
    Copy kept = *chosen;
    copies_.assign(1, std::move(kept));
}

void AtlasPicture::prepare() const {
    // A picture with copies on several pages takes the one its scene draws from, whose page the
    // scene's other pictures have prepared.
    if (copies_.size() == 1) copies_.front().page->prepare();
}

void AtlasPicture::markWanted() const {
    // Only a picture on one page says which page its scene draws from.
    if (copies_.size() == 1) copies_.front().page->markWanted();
}

Texture::Source AtlasPicture::source() const {
    if (info_.trimW <= 0 || info_.trimH <= 0 || copies_.empty()) return {};
    if (copies_.size() > 1) chooseCopy();
    const Copy& copy = copies_.front();
    const Texture* pixels = copy.page->pixels();
    if (!pixels) return {};
    auto w = static_cast<float>(copy.page->width()), h = static_cast<float>(copy.page->height());
    // A sixty-fourth of a texel past each edge: a picture drawn one to one then still maps onto whole
    // texels after float rounding, which keeps a software renderer on its plain copy instead of its
    // ten times slower scaling path. The gutter repeats the edge, so nothing else is sampled.
    constexpr float kBias = 1.f / 64;
    auto x0 = static_cast<float>(copy.x) + kBias, y0 = static_cast<float>(copy.y) + kBias;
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
    // This description's pictures: its ink and cover lines speak of these, never of another's copies.
    std::map<std::string, Placement> mine;
    std::vector<std::string> order;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string kind, name;
        fields >> kind >> name;
        auto it = mine.find(name);
        if (kind == "ink") {
            // Kept as written; decoded when the picture is first asked for.
            std::string rest;
            std::getline(fields >> std::ws, rest);
            if (it != mine.end() && !rest.empty())
                it->second.inkRuns = rest;
            else
                intact = false;
            continue;
        }
        if (kind == "cover") {
            if (it == mine.end() || !parseCover(fields, it->second.info)) intact = false;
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
        if (kind != "picture" || name.empty() || it != mine.end() || !parsePicture(fields, firstPage, p)) {
            intact = false;
            continue;
        }
        mine.emplace(name, std::move(p));
        order.push_back(name);
    }
    for (const std::string& name : order) keep(name, std::move(mine[name]));
    return intact;
}

bool AtlasIndex::parsePicture(std::istringstream& fields, std::size_t firstPage, Placement& p) const {
    std::size_t page = 0;
    Texture::Info& i = p.info;
    if (!(fields >> page >> p.x >> p.y >> i.trimW >> i.trimH >> i.trimX >> i.trimY >> i.width >> i.height))
        return false;
    // Then its flags, each at most once.
    for (std::string flag; fields >> flag;) {
        bool& set = flag == "opaque" ? i.opaque : p.borrowed;
        if ((flag != "opaque" && flag != "borrowed") || set) return false;
        set = true;
    }
    p.page = firstPage + page;
    bool fits = p.page < pages_.size() && i.trimW >= 0 && i.trimH >= 0 && i.trimX >= 0 && i.trimY >= 0 &&
                i.width > 0 && i.height > 0 && i.trimX + i.trimW <= i.width && i.trimY + i.trimH <= i.height;
    if (fits && i.trimW > 0 && i.trimH > 0) {
        const AtlasPage& on = *pages_[p.page];
        fits = p.x >= 0 && p.y >= 0 && p.x + i.trimW <= on.width() && p.y + i.trimH <= on.height();
    }
    if (i.trimW == 0 || i.trimH == 0) i.trimW = i.trimH = 0;
    return fits;
}

bool AtlasIndex::parseCover(std::istringstream& fields, Texture::Info& i) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!(fields >> x >> y >> w >> h) || !fields.eof()) return false;
    // Only inside the stored part: what a cover promises must really be drawn there.
    if (w <= 0 || h <= 0 || x < i.trimX || y < i.trimY || x + w > i.trimX + i.trimW ||
        y + h > i.trimY + i.trimH)
        return false;
    if (i.coverCount >= Texture::Info::kMostCovers) return false;
    i.covers[static_cast<std::size_t>(i.coverCount++)] = {x, y, w, h};
    return true;
}

void AtlasIndex::keep(const std::string& name, Placement placement) {
    std::vector<Placement>& copies = pictures_[name];
    if (placement.borrowed) {
        copies.push_back(std::move(placement));
        return;
    }
    // The first description that has a name as its own keeps it.
    if (copies.empty() || copies.front().borrowed) copies.insert(copies.begin(), std::move(placement));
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
    return it == pictures_.end() || it->second.empty() ? nullptr : &it->second.front();
}

namespace {

bool looksAlike(const Texture::Info& a, const Texture::Info& b) {
    return a.width == b.width && a.height == b.height && a.trimX == b.trimX && a.trimY == b.trimY &&
           a.trimW == b.trimW && a.trimH == b.trimH && a.opaque == b.opaque && a.coverCount == b.coverCount &&
           a.covers == b.covers;
}

}  // namespace

std::vector<const AtlasIndex::Placement*> AtlasIndex::copies(const std::string& picture) const {
    std::vector<const Placement*> out;
    auto it = pictures_.find(picture);
    if (it == pictures_.end()) return out;
    for (const Placement& p : it->second)
        if (out.empty() || (looksAlike(p.info, out.front()->info) && p.inkRuns == out.front()->inkRuns))
            out.push_back(&p);
    return out;
}

}  // namespace eng

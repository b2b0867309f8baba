#include "engine/platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "engine/platform/sdl/FastPng.h"
#include "engine/platform/sdl/PageReader.h"
#include "engine/platform/sdl/PictureFile.h"
#include "engine/platform/sdl/SdlGeometry.h"
#include "engine/platform/sdl/SoftwarePaths.h"

namespace eng {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Both loaded pictures and rendered text are brought to one 32-bit layout with alpha in the top byte.
constexpr Uint32 kPixelFormat = SdlTexture::kPixelFormat;

SurfacePtr toArgb(SDL_Surface* source) {
    if (!source) return nullptr;
    SurfacePtr converted(SDL_ConvertSurfaceFormat(source, kPixelFormat, 0));
    SDL_FreeSurface(source);
    return converted;
}

const Uint32* row(const SDL_Surface* s, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
}

bool rowHasInk(const SDL_Surface* s, int y) {
    const Uint32* p = row(s, y);
    for (int x = 0; x < s->w; ++x)
        if (p[x] >> 24) return true;
    return false;
}

// The box of pixels that are not fully transparent; an empty box for an invisible picture.
SDL_Rect inkBox(SDL_Surface* s) {
    SDL_LockSurface(s);
    int top = 0;
    while (top < s->h && !rowHasInk(s, top)) ++top;
    if (top == s->h) {
        SDL_UnlockSurface(s);
        return {0, 0, 0, 0};
    }
    int bottom = s->h - 1;
    while (!rowHasInk(s, bottom)) --bottom;
    int left = s->w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const Uint32* p = row(s, y);
        for (int x = 0; x < left; ++x)
            if (p[x] >> 24) {
                left = x;
                break;
            }
        for (int x = s->w - 1; x > right; --x)
            if (p[x] >> 24) {
                right = x;
                break;
            }
    }
    SDL_UnlockSurface(s);
    return {left, top, right - left + 1, bottom - top + 1};
}

// Where the stored part of a picture draws, in cells of 4 x 4 pixels; a pixel counts from an alpha of
// about a tenth (soft shadows and antialiased rims barely show), and every inked cell also marks its
// neighbours, so a finger a few pixels off the edge still hits.
InkMap inkMap(SDL_Surface* s, const SDL_Rect& part) {
    constexpr int kCell = 4;
    constexpr Uint32 kFaint = 24;
    InkMap ink;
    if (part.w <= 0 || part.h <= 0) return ink;
    ink.cell = kCell;
    ink.columns = (part.w + kCell - 1) / kCell;
    ink.rows = (part.h + kCell - 1) / kCell;
    std::vector<std::uint8_t> inked(static_cast<std::size_t>(ink.columns * ink.rows), 0);
    SDL_LockSurface(s);
    for (int y = 0; y < part.h; ++y) {
        const Uint32* p = row(s, part.y + y) + part.x;
        for (int x = 0; x < part.w; ++x)
            if ((p[x] >> 24) >= kFaint)
                inked[static_cast<std::size_t>((y / kCell) * ink.columns + x / kCell)] = 1;
    }
    SDL_UnlockSurface(s);
    ink.cells.assign(inked.size(), 0);
    for (int r = 0; r < ink.rows; ++r)
        for (int c = 0; c < ink.columns; ++c) {
            if (!inked[static_cast<std::size_t>(r * ink.columns + c)]) continue;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    int rr = r + dr, cc = c + dc;
                    if (rr >= 0 && cc >= 0 && rr < ink.rows && cc < ink.columns)
                        ink.cells[static_cast<std::size_t>(rr * ink.columns + cc)] = 1;
                }
        }
    return ink;
}

SDL_Vertex toSdl(const Vertex& v) {
    return {{v.pos.x, v.pos.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {v.u, v.v}};
}

double polygonArea(const Vec2* p, int n) {
    double twice = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[(i + 1) % n];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(twice) / 2;
}

// Keeps the part of a convex polygon on the inner side of one screen edge (axis 0: x, 1: y).
int clipEdge(const Vec2* in, int n, Vec2* out, int axis, float limit, bool keepBelow) {
    auto coord = [axis](const Vec2& v) { return axis == 0 ? v.x : v.y; };
    auto inside = [&](const Vec2& v) { return keepBelow ? coord(v) <= limit : coord(v) >= limit; };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2& a = in[i];
        const Vec2& b = in[(i + 1) % n];
        bool ia = inside(a), ib = inside(b);
        if (ia) out[m++] = a;
        if (ia != ib) {
            float k = (limit - coord(a)) / (coord(b) - coord(a));
            out[m++] = {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k};
        }
    }
    return m;
}

// Pixels of the screen a triangle covers: the parts beyond its edges fill nothing.
double areaOnScreen(const Vertex& a, const Vertex& b, const Vertex& c, float width, float height) {
    Vec2 poly[2][8] = {{a.pos, b.pos, c.pos}};
    float x0 = std::min({a.pos.x, b.pos.x, c.pos.x}), x1 = std::max({a.pos.x, b.pos.x, c.pos.x});
    float y0 = std::min({a.pos.y, b.pos.y, c.pos.y}), y1 = std::max({a.pos.y, b.pos.y, c.pos.y});
    if (x0 >= 0 && y0 >= 0 && x1 <= width && y1 <= height) return polygonArea(poly[0], 3);
    int n = 3;
    n = clipEdge(poly[0], n, poly[1], 0, 0, false);
    n = clipEdge(poly[1], n, poly[0], 0, width, true);
    n = clipEdge(poly[0], n, poly[1], 1, 0, false);
    n = clipEdge(poly[1], n, poly[0], 1, height, true);
    return n >= 3 ? polygonArea(poly[0], n) : 0;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool presents)
    : renderer_(renderer), presents_(presents), owner_(std::make_shared<SdlTexture::Owner>()) {
    owner_->renderer = this;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        software_ = std::make_unique<SoftwarePaths>(renderer);
    frameW_ = static_cast<float>(outputWidth());
    frameH_ = static_cast<float>(outputHeight());
    if (software_) software_->setFrameSize(frameW_, frameH_);
}

SdlRenderer::~SdlRenderer() {
    owner_->renderer = nullptr;
}

std::shared_ptr<Texture> SdlRenderer::loadPicture(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    // Decoded by our own reader only: a file that does not decode is missing, never handed to a
    // decoder that guesses its format.
    SurfacePtr picture(decodePictureFile(file));
    if (!picture) return nullptr;
    SDL_Rect part = trimming_ ? inkBox(picture.get()) : SDL_Rect{0, 0, picture->w, picture->h};
    std::shared_ptr<Texture> texture = upload(picture.get(), part);
    if (texture) texture->setInk(inkMap(picture.get(), part));
    return texture;
}

std::shared_ptr<Texture> SdlRenderer::loadPage(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    // A page that does not stream is damaged: it is not tried again another way.
    return streamPage(file);
}

std::shared_ptr<Texture> SdlRenderer::streamPage(const std::filesystem::path& file) {
    // Pages are stored whole and already in the renderer's layout once decoded: each band of rows goes
    // straight into the texture.
    SDL_Texture* texture = nullptr;
    Texture::Info info;
    PageBands bands;
    bands.begin = [&](int width, int height) {
        texture = SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_STATIC, width, height);
        info.width = info.trimW = width;
        info.height = info.trimH = height;
        info.bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        if (software_) software_->beginPage(width, height);
        return texture != nullptr;
    };
    bands.band = [&](const std::uint8_t* pixels, int first, int rows, int pitch) {
        const SDL_Rect part{0, first, info.width, rows};
        if (software_) software_->scanPageBand(pixels, first, rows, pitch);
        return SDL_UpdateTexture(texture, &part, pixels, pitch) == 0;
    };
    DecodedPage ahead;
    bool read = false;
    if (worker_ && worker_->take(file, ahead)) {
        // Decoded ahead: handed on in the same bands as from the file.
        constexpr int kBand = 64;
        const int pitch = ahead.width * 4;
        read = bands.begin(ahead.width, ahead.height);
        for (int first = 0; read && first < ahead.height; first += kBand)
            read = bands.band(ahead.pixels.data() + static_cast<std::ptrdiff_t>(first) * pitch, first,
                              std::min(kBand, ahead.height - first), pitch);
    } else {
        read = readPngInBands(file, bands);
    }
    if (!read) {
        if (texture) SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    if (software_) software_->keepPage(texture);
    return std::make_shared<SdlTexture>(owner_, texture, info);
}

std::shared_ptr<Texture> SdlRenderer::renderText(const std::filesystem::path& font, int pointSize,
                                                 const std::string& text, Color color) {
    if (text.empty()) return nullptr;
    TTF_Font* ttf = fonts_.get(font, pointSize);
    if (!ttf) return nullptr;
    SDL_Color c{color.r, color.g, color.b, color.a};
    // Line breaks start new lines (wrap width 0 breaks at newlines only).
    SDL_Surface* rendered = text.find('\n') == std::string::npos
                                ? TTF_RenderUTF8_Blended(ttf, text.c_str(), c)
                                : TTF_RenderUTF8_Blended_Wrapped(ttf, text.c_str(), c, 0);
    SurfacePtr surface = toArgb(rendered);
    if (!surface) return nullptr;
    return upload(surface.get(), {0, 0, surface->w, surface->h});
}

std::shared_ptr<Texture> SdlRenderer::upload(SDL_Surface* argb, const SDL_Rect& part) {
    Texture::Info info;
    info.width = argb->w;
    info.height = argb->h;
    SDL_Texture* texture = nullptr;
    if (part.w > 0 && part.h > 0) {
        texture = SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_STATIC, part.w, part.h);
        if (!texture) return nullptr;
        SDL_LockSurface(argb);
        const Uint8* first = static_cast<const Uint8*>(argb->pixels) + part.y * argb->pitch + part.x * 4;
        int updated = SDL_UpdateTexture(texture, nullptr, first, argb->pitch);
        SDL_UnlockSurface(argb);
        if (updated != 0) {
            SDL_DestroyTexture(texture);
            return nullptr;
        }
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        if (software_) software_->learnTexture(texture, argb, part);
        info.trimX = part.x;
        info.trimY = part.y;
        info.trimW = part.w;
        info.trimH = part.h;
        info.bytes = static_cast<std::size_t>(part.w) * static_cast<std::size_t>(part.h) * 4;
    }
    return std::make_shared<SdlTexture>(owner_, texture, info);
}

int SdlRenderer::outputWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::outputHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlRenderer::beginFrame(Color clear) {
    pending_.clear();
    frameStats_ = {};
    frameW_ = static_cast<float>(outputWidth());
    frameH_ = static_cast<float>(outputHeight());
    if (software_) software_->setFrameSize(frameW_, frameH_);
    clear_ = {clear.r, clear.g, clear.b, clear.a};
    // A software renderer clears when the frame's draws are issued, and only what they leave showing.
    clearPending_ = true;
    if (!software_) clearNow();
}

void SdlRenderer::clearNow() {
    if (!clearPending_) return;
    clearPending_ = false;
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawTriangles(const Texture* texture, Blend blend, const Vertex* vertices, int count) {
    if (!vertices || count < 3) return;
    count -= count % 3;
    // A batch of quads (a particle system's) joins the waiting draws quad by quad, each exactly as it
    // would alone.
    if (count > 6 && count % 6 == 0) {
        for (int i = 0; i < count; i += 6) drawTriangles(texture, blend, vertices + i, 6);
        return;
    }
    SDL_Texture* sdl = nullptr;
    if (texture) {
        auto* own = dynamic_cast<const SdlTexture*>(texture);
        // Textures of another renderer cannot be drawn here; an invisible picture has nothing to draw.
        if (!own || !own->belongsTo(owner_.get()) || !own->sdlTexture()) return;
        sdl = own->sdlTexture();
    }
    PendingDraw::Box box{vertices[0].pos.x, vertices[0].pos.y, vertices[0].pos.x, vertices[0].pos.y};
    for (int i = 1; i < count; ++i) {
        box.x0 = std::min(box.x0, vertices[i].pos.x);
        box.y0 = std::min(box.y0, vertices[i].pos.y);
        box.x1 = std::max(box.x1, vertices[i].pos.x);
        box.y1 = std::max(box.y1, vertices[i].pos.y);
    }
    // A pixel of slack: a rasteriser may round an edge outwards.
    box = {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
    auto overlaps = [&box](const PendingDraw::Box& o) {
        return box.x0 < o.x1 && o.x0 < box.x1 && box.y0 < o.y1 && o.y0 < box.y1;
    };
    PendingDraw* into = nullptr;
    for (std::size_t back = 0; batching_ && back < std::min(pending_.size(), kLookBack); ++back) {
        PendingDraw& candidate = pending_[pending_.size() - 1 - back];
        if (candidate.texture == sdl && candidate.blend == blend) {
            into = &candidate;
            break;
        }
        // Drawn after it and under this one: this one must stay on top, so it cannot move back.
        if (std::any_of(candidate.boxes.begin(), candidate.boxes.end(), overlaps)) break;
    }
    if (!into) {
        pending_.push_back({sdl, blend, {}, {}});
        into = &pending_.back();
    }
    into->boxes.push_back(box);
    for (int i = 0; i < count; i += 3) {
        frameStats_.fillPixels +=
            areaOnScreen(vertices[i], vertices[i + 1], vertices[i + 2], frameW_, frameH_);
        into->vertices.push_back(toSdl(vertices[i]));
        into->vertices.push_back(toSdl(vertices[i + 1]));
        into->vertices.push_back(toSdl(vertices[i + 2]));
    }
    if (!batching_) flush();
}

void SdlRenderer::flush() {
    // Only a software renderer leaves its clear waiting.
    if (clearPending_) {
        clearPending_ = false;
        software_->clearWhatShows(pending_, clear_);
    }
    for (PendingDraw& draw : pending_) issue(draw);
    pending_.clear();
}

void SdlRenderer::issue(PendingDraw& draw) {
    if (draw.vertices.empty()) return;
    ++frameStats_.draws;
    if (software_) {
        software_->issue(draw);
        return;
    }
    drawGeometry(renderer_, draw.texture, draw.blend, draw.vertices.data(), draw.vertices.size());
}

void SdlRenderer::endFrame() {
    flush();
    if (presents_)
        SDL_RenderPresent(renderer_);
    else
        SDL_RenderFlush(renderer_);
    lastStats_ = frameStats_;
    frameStats_ = {};
}

bool SdlRenderer::beginOffscreen(int slot) {
    if (drawingOffscreen_ >= 0 || slot < 0 || slot >= kOffscreenSlots) return false;
    int w = outputWidth(), h = outputHeight();
    std::shared_ptr<Texture>& picture = offscreen_[static_cast<std::size_t>(slot)];
    if (!picture || picture->info().width != w || picture->info().height != h) {
        picture.reset();
        SDL_Texture* target = SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!target) return false;
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
        Texture::Info info;
        info.width = info.trimW = w;
        info.height = info.trimH = h;
        info.bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        picture = std::make_shared<SdlTexture>(owner_, target, info);
    }
    flush();
    if (SDL_SetRenderTarget(renderer_, static_cast<SdlTexture*>(picture.get())->sdlTexture()) != 0)
        return false;
    drawingOffscreen_ = slot;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    return true;
}

const Texture* SdlRenderer::finishOffscreen() {
    if (drawingOffscreen_ < 0) return nullptr;
    flush();
    SDL_SetRenderTarget(renderer_, nullptr);
    const Texture* picture = offscreen_[static_cast<std::size_t>(drawingOffscreen_)].get();
    drawingOffscreen_ = -1;
    return picture;
}

void SdlRenderer::releaseOffscreen() {
    finishOffscreen();
    // A texture about to go flushes the draws waiting on it first (forgetTexture).
    for (std::shared_ptr<Texture>& picture : offscreen_) picture.reset();
    if (software_) software_->releaseBlending();
}

bool SdlRenderer::blendOverOutput(const Texture* picture, std::uint8_t alpha) {
    // At full opacity SDL copies by another rule, and there is nothing to save.
    if (!software_ || drawingOffscreen_ >= 0 || !picture || alpha == 0 || alpha == 255) return false;
    // Only a picture of ours drawn off screen, of the output's size.
    if (std::none_of(offscreen_.begin(), offscreen_.end(),
                     [picture](const auto& p) { return p.get() == picture; }))
        return false;
    const int w = outputWidth(), h = outputHeight();
    if (picture->info().width != w || picture->info().height != h || !software_->outputReadsBackExactly())
        return false;
    if (!software_->readyToBlend(w)) return false;
    flush();
    software_->blendOverOutput(static_cast<const SdlTexture*>(picture)->sdlTexture(), w, h, alpha);
    frameStats_.fillPixels += static_cast<double>(w) * h;
    ++frameStats_.draws;
    return true;
}

void SdlRenderer::forgetTexture(SDL_Texture* texture) {
    if (texture && std::any_of(pending_.begin(), pending_.end(),
                               [texture](const PendingDraw& p) { return p.texture == texture; }))
        flush();
    if (software_) software_->forgetTexture(texture);
}

void SdlRenderer::setDecodingAhead(bool on) {
#ifdef __EMSCRIPTEN__
    (void)on;  // one thread in the browser
#else
    if (on && !worker_) worker_ = std::make_unique<PageWorker>();
    if (!on) worker_.reset();
#endif
}

void SdlRenderer::preparePage(const std::filesystem::path& file) {
    if (worker_) worker_->request(file);
}

bool SdlRenderer::pagePrepared(const std::filesystem::path& file) const {
    return worker_ && worker_->ready(file);
}

void SdlRenderer::dropPreparedPages() {
    if (worker_) worker_->dropUntaken();
}

void SdlRenderer::setOutputSurface(SDL_Surface* surface) {
    if (software_) software_->setOutputSurface(surface);
}

void SdlRenderer::setFillingTurnedQuads(bool on) {
    flush();
    if (software_) software_->setFillingTurnedQuads(on);
}

void SdlRenderer::setBatching(bool on) {
    flush();
    batching_ = on;
}

bool SdlRenderer::saveScreenshot(const std::filesystem::path& file) {
    int w = outputWidth(), h = outputHeight();
    if (w <= 0 || h <= 0) return false;
    // The screen is opaque: read without alpha so the PNG shows exactly what the player sees.
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
    if (!shot) return false;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, shot->pixels, shot->pitch) != 0)
        return false;
    // Written next to the target and renamed, so a reader never sees half a PNG.
    std::filesystem::path temp = file;
    temp += ".part";
    std::error_code ec;
    if (!writeFastPng(shot.get(), temp)) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace eng

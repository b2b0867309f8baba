#include "engine/platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "engine/platform/sdl/FastPng.h"
#include "engine/platform/sdl/PageReader.h"
#include "engine/platform/sdl/SoftwareQuads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Both loaded pictures and rendered text are brought to one 32-bit layout with alpha in the top byte.
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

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

// Whole blocks of `block` x `block` texels of the part that are opaque in every texel.
// Clears in `full` (whole blocks of `block` x `block` texels, `columns` a row) every block that has a
// texel short of fully opaque among `count` rows starting at row `first`; `pixels` is the first of them,
// rows `pitch` bytes apart. Rows past the last whole block are left out.
void clearSeeThroughBlocks(const Uint8* pixels, int pitch, int first, int count, int block, int columns,
                           std::vector<std::uint8_t>& full) {
    const int rows = static_cast<int>(full.size()) / std::max(columns, 1);
    for (int y = first; y < first + count && y < rows * block; ++y) {
        const auto* p =
            reinterpret_cast<const Uint32*>(pixels + static_cast<std::ptrdiff_t>(y - first) * pitch);
        for (int c = 0; c < columns; ++c) {
            std::uint8_t& f = full[static_cast<std::size_t>((y / block) * columns + c)];
            if (!f) continue;
            for (int x = c * block; x < (c + 1) * block; ++x)
                if ((p[x] >> 24) != 255) {
                    f = 0;
                    break;
                }
        }
    }
}

// Whole blocks of `block` x `block` texels of the part that are opaque in every texel.
std::vector<std::uint8_t> opaqueBlocks(SDL_Surface* s, const SDL_Rect& part, int block, int& columns,
                                       int& rows) {
    columns = part.w / block;
    rows = part.h / block;
    std::vector<std::uint8_t> full(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 1);
    const Uint8* first = static_cast<const Uint8*>(s->pixels) + part.y * s->pitch + part.x * 4;
    clearSeeThroughBlocks(first, s->pitch, 0, rows * block, block, columns, full);
    return full;
}

// The largest rectangle of set cells in columns [c0, c1) and rows [r0, r1) of a grid `columns` wide.
SDL_Rect largestFullRectangle(const std::vector<std::uint8_t>& full, int columns, int c0, int c1, int r0,
                              int r1) {
    SDL_Rect best{0, 0, 0, 0};
    std::vector<int> height(static_cast<std::size_t>(c1 - c0), 0);
    std::vector<int> stack;
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
            int& h = height[static_cast<std::size_t>(c - c0)];
            h = full[static_cast<std::size_t>(r * columns + c)] ? h + 1 : 0;
        }
        // Largest rectangle under the histogram of heights ending on this row.
        stack.clear();
        for (int i = 0; i <= c1 - c0; ++i) {
            int h = i < c1 - c0 ? height[static_cast<std::size_t>(i)] : 0;
            while (!stack.empty() && height[static_cast<std::size_t>(stack.back())] >= h) {
                int top = height[static_cast<std::size_t>(stack.back())];
                stack.pop_back();
                int left = stack.empty() ? 0 : stack.back() + 1;
                if (top * (i - left) > best.w * best.h) best = {c0 + left, r - top + 1, i - left, top};
            }
            stack.push_back(i);
        }
    }
    return best;
}

SDL_BlendMode sdlBlend(Blend blend) {
    switch (blend) {
        case Blend::Additive:
            return SDL_BLENDMODE_ADD;
        case Blend::Opaque:
            return SDL_BLENDMODE_NONE;
        case Blend::Alpha:
            break;
    }
    return SDL_BLENDMODE_BLEND;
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

// x / 255 rounded down, for x up to 255 * 255.
constexpr unsigned div255(unsigned x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// One pixel of a picture blended at opacity `alpha` (below 255) over another, as SDL's software
// blitter does it: the picture's alpha scaled by the opacity, its colour by that, what shows through by
// the rest, each product rounded down on its own.
Uint32 blendPixel(Uint32 over, Uint32 under, unsigned alpha) {
    const unsigned a = div255((over >> 24) * alpha);
    Uint32 out = (a + div255((255 - a) * (under >> 24))) << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (div255(((over >> shift) & 0xFF) * a) + div255((255 - a) * ((under >> shift) & 0xFF)))
               << shift;
    return out;
}

// Blends `over` at opacity `alpha` (below 255) onto `under`, pixel by pixel; four at a time where
// the processor has the instructions.
void blendOver(Uint32* under, const Uint32* over, std::size_t pixels, unsigned alpha) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i opacity = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i full = _mm_set1_epi16(255), one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
    // For every 16-bit lane: x * k / 255, rounded down (x * k is at most 255 * 255).
    auto scaled = [&](__m128i x, __m128i k) {
        x = _mm_mullo_epi16(x, k);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    };
    // Two pixels in 16-bit lanes: the picture's alpha scaled by the opacity, in all four lanes of each.
    auto weight = [&](__m128i o) {
        o = _mm_shufflehi_epi16(_mm_shufflelo_epi16(o, 0xFF), 0xFF);
        return scaled(o, opacity);
    };
    // The picture's colour scaled by its weight, and what shows through by the rest; in the alpha lane
    // the weight itself (the picture's alpha counts as full there).
    auto blend = [&](__m128i o, __m128i u) {
        const __m128i a = weight(o);
        const __m128i colour = _mm_or_si128(o, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
        return _mm_add_epi16(scaled(colour, a), scaled(u, _mm_sub_epi16(full, a)));
    };
    for (; i + 4 <= pixels; i += 4) {
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        const __m128i low = blend(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi8(u, zero));
        const __m128i high = blend(_mm_unpackhi_epi8(o, zero), _mm_unpackhi_epi8(u, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(under + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < pixels; ++i) under[i] = blendPixel(over[i], under[i], alpha);
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool presents)
    : renderer_(renderer), presents_(presents), owner_(std::make_shared<SdlTexture::Owner>()) {
    owner_->renderer = this;
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    frameW_ = static_cast<float>(outputWidth());
    frameH_ = static_cast<float>(outputHeight());
}

SdlRenderer::~SdlRenderer() {
    owner_->renderer = nullptr;
    for (const Tile& tile : tiles_) SDL_DestroyTexture(tile.texture);
}

std::shared_ptr<Texture> SdlRenderer::loadPicture(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    SurfacePtr picture = toArgb(IMG_Load(file.c_str()));
    if (!picture) return nullptr;
    SDL_Rect part = trimming_ ? inkBox(picture.get()) : SDL_Rect{0, 0, picture->w, picture->h};
    std::shared_ptr<Texture> texture = upload(picture.get(), part);
    if (texture) texture->setInk(inkMap(picture.get(), part));
    return texture;
}

std::shared_ptr<Texture> SdlRenderer::loadPage(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    if (auto streamed = streamPage(file)) return streamed;
    SurfacePtr page = toArgb(IMG_Load(file.c_str()));
    if (!page) return nullptr;
    return upload(page.get(), {0, 0, page->w, page->h});
}

std::shared_ptr<Texture> SdlRenderer::streamPage(const std::filesystem::path& file) {
    // Pages are stored whole and already in the renderer's layout once decoded: each band of rows goes
    // straight into the texture.
    SDL_Texture* texture = nullptr;
    Texture::Info info;
    OpaqueBlocks blocks;
    PageBands bands;
    bands.begin = [&](int width, int height) {
        texture = SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_STATIC, width, height);
        info.width = info.trimW = width;
        info.height = info.trimH = height;
        info.bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        blocks.columns = width / kBlock;
        blocks.rows = height / kBlock;
        if (software_) blocks.full.assign(static_cast<std::size_t>(blocks.columns * blocks.rows), 1);
        return texture != nullptr;
    };
    bands.band = [&](const std::uint8_t* pixels, int first, int rows, int pitch) {
        const SDL_Rect part{0, first, info.width, rows};
        if (software_) clearSeeThroughBlocks(pixels, pitch, first, rows, kBlock, blocks.columns, blocks.full);
        return SDL_UpdateTexture(texture, &part, pixels, pitch) == 0;
    };
    if (!readPngInBands(file, bands)) {
        if (texture) SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    if (software_) opaqueBlocks_[texture] = std::move(blocks);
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
        if (software_) {
            OpaqueBlocks blocks;
            SDL_LockSurface(argb);
            blocks.full = opaqueBlocks(argb, part, kBlock, blocks.columns, blocks.rows);
            SDL_UnlockSurface(argb);
            opaqueBlocks_[texture] = std::move(blocks);
        }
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

void SdlRenderer::clearWhatShows() {
    std::vector<SDL_Rect> parts =
        uncoveredParts(opaqueTargetsPending(), static_cast<int>(frameW_), static_cast<int>(frameH_));
    if (parts.size() == 1 && parts[0].w == static_cast<int>(frameW_) &&
        parts[0].h == static_cast<int>(frameH_)) {
        clearNow();
        return;
    }
    clearPending_ = false;
    if (parts.empty()) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderFillRects(renderer_, parts.data(), static_cast<int>(parts.size()));
}

std::vector<SDL_Rect> SdlRenderer::opaqueTargetsPending() {
    std::vector<SDL_Rect> opaque;
    for (const Pending& draw : pending_) {
        int textureW = 0, textureH = 0;
        if (draw.texture) SDL_QueryTexture(draw.texture, nullptr, nullptr, &textureW, &textureH);
        for (std::size_t i = 0; i + 6 <= draw.vertices.size(); i += 6) {
            const SDL_Vertex* quad = &draw.vertices[i];
            if (!draw.texture) {
                std::optional<SolidRect> solid =
                    draw.blend == Blend::Alpha ? solidRectOf(quad) : std::nullopt;
                if (solid && solid->color.a == 255) opaque.push_back(solid->rect);
            } else if (draw.blend == Blend::Opaque) {
                if (std::optional<SDL_Rect> target = uprightTargetOf(quad)) opaque.push_back(*target);
            } else if (draw.blend == Blend::Alpha) {
                std::optional<PlainCopy> plain = plainCopyOf(quad, textureW, textureH);
                if (!plain) continue;
                SDL_Rect core = opaqueCoreOf(draw.texture, plain->source);
                if (core.w > 0)
                    opaque.push_back({plain->target.x + core.x - plain->source.x,
                                      plain->target.y + core.y - plain->source.y, core.w, core.h});
            }
        }
    }
    return opaque;
}

void SdlRenderer::drawTriangles(const Texture* texture, Blend blend, const Vertex* vertices, int count) {
    if (!vertices || count < 3) return;
    count -= count % 3;
    SDL_Texture* sdl = nullptr;
    if (texture) {
        auto* own = dynamic_cast<const SdlTexture*>(texture);
        // Textures of another renderer cannot be drawn here; an invisible picture has nothing to draw.
        if (!own || !own->belongsTo(owner_.get()) || !own->sdlTexture()) return;
        sdl = own->sdlTexture();
    }
    Box box{vertices[0].pos.x, vertices[0].pos.y, vertices[0].pos.x, vertices[0].pos.y};
    for (int i = 1; i < count; ++i) {
        box.x0 = std::min(box.x0, vertices[i].pos.x);
        box.y0 = std::min(box.y0, vertices[i].pos.y);
        box.x1 = std::max(box.x1, vertices[i].pos.x);
        box.y1 = std::max(box.y1, vertices[i].pos.y);
    }
    // A pixel of slack: a rasteriser may round an edge outwards.
    box = {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
    auto overlaps = [&box](const Box& o) {
        return box.x0 < o.x1 && o.x0 < box.x1 && box.y0 < o.y1 && o.y0 < box.y1;
    };
    Pending* into = nullptr;
    for (std::size_t back = 0; batching_ && back < std::min(pending_.size(), kLookBack); ++back) {
        Pending& candidate = pending_[pending_.size() - 1 - back];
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
    if (clearPending_) clearWhatShows();
    for (Pending& draw : pending_) issue(draw);
    pending_.clear();
}

void SdlRenderer::issue(Pending& draw) {
    if (draw.vertices.empty()) return;
    ++frameStats_.draws;
    if (software_) {
        issueOnSoftware(draw);
        return;
    }
    drawGeometry(draw.texture, draw.blend, draw.vertices.data(), draw.vertices.size());
}

void SdlRenderer::drawGeometry(SDL_Texture* texture, Blend blend, const SDL_Vertex* vertices,
                               std::size_t count) {
    if (count == 0) return;
    // Untextured geometry uses the renderer's draw blend mode, textured geometry the texture's.
    if (texture)
        SDL_SetTextureBlendMode(texture, sdlBlend(blend));
    else
        SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(blend));
    SDL_RenderGeometry(renderer_, texture, vertices, static_cast<int>(count), nullptr, 0);
}

void SdlRenderer::issueOnSoftware(Pending& draw) {
    // SDL's software renderer turns untextured upright rectangles into rectangle fills and loses
    // additive blending on the way. A nudge far below its sub-pixel precision keeps them triangles,
    // so headless frames show glows the way the desktop does.
    if (!draw.texture && draw.blend == Blend::Additive) {
        for (std::size_t i = 0; i < draw.vertices.size(); i += 3) draw.vertices[i].position.x += 1.0f / 4096;
        drawGeometry(nullptr, draw.blend, draw.vertices.data(), draw.vertices.size());
        return;
    }
    int textureW = 0, textureH = 0;
    if (draw.texture) SDL_QueryTexture(draw.texture, nullptr, nullptr, &textureW, &textureH);
    // Quads with a cheaper call of their own go that way; the runs between them stay one geometry call.
    std::size_t run = 0;
    const std::size_t count = draw.vertices.size();
    for (std::size_t i = 0; i + 6 <= count; i += 6) {
        const SDL_Vertex* quad = &draw.vertices[i];
        if (draw.texture) {
            if (std::optional<TurnedCopy> turned = turnedCopyOf(quad, textureW, textureH, frameW_, frameH_)) {
                drawGeometry(draw.texture, draw.blend, &draw.vertices[run], i - run);
                copyTurned(draw.texture, draw.blend, *turned);
            } else if (std::optional<PlainCopy> plain = draw.blend == Blend::Alpha
                                                            ? plainCopyOf(quad, textureW, textureH)
                                                            : std::nullopt) {
                SDL_Rect core = opaqueCoreOf(draw.texture, plain->source);
                if (core.w <= 0) continue;
                drawGeometry(draw.texture, draw.blend, &draw.vertices[run], i - run);
                copyAroundCore(draw.texture, *plain, core);
            } else {
                continue;
            }
        } else {
            std::optional<SolidRect> solid = solidRectOf(quad);
            if (!solid) continue;
            drawGeometry(nullptr, draw.blend, &draw.vertices[run], i - run);
            fillSolid(*solid);
        }
        run = i + 6;
    }
    drawGeometry(draw.texture, draw.blend, &draw.vertices[run], count - run);
}

void SdlRenderer::copyTurned(SDL_Texture* texture, Blend blend, const TurnedCopy& copy) {
    // An opaque picture blends to exactly its own pixels; unblended, SDL would turn a mask with it and
    // copy three times to keep the corners around it.
    SDL_SetTextureBlendMode(texture, blend == Blend::Opaque ? SDL_BLENDMODE_BLEND : sdlBlend(blend));
    SDL_SetTextureColorMod(texture, copy.color.r, copy.color.g, copy.color.b);
    SDL_SetTextureAlphaMod(texture, copy.color.a);
    // The triangles this replaces pick the nearest texel too; a filtered turn costs more than they did.
    // SDL reads the scale mode when it runs a command, so what was queued before runs first.
    SDL_RenderFlush(renderer_);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_RenderCopyEx(renderer_, texture, &copy.source, &copy.target, copy.degrees, nullptr, copy.flip);
    SDL_RenderFlush(renderer_);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
}

SDL_Rect SdlRenderer::opaqueCoreOf(SDL_Texture* texture, const SDL_Rect& source) {
    auto key = std::make_tuple(texture, source.x, source.y, source.w, source.h);
    if (auto known = cores_.find(key); known != cores_.end()) return known->second;
    SDL_Rect core{0, 0, 0, 0};
    if (auto blocks = opaqueBlocks_.find(texture); blocks != opaqueBlocks_.end()) {
        const OpaqueBlocks& b = blocks->second;
        // Blocks wholly inside the source.
        int c0 = (source.x + kBlock - 1) / kBlock, c1 = std::min(b.columns, (source.x + source.w) / kBlock);
        int r0 = (source.y + kBlock - 1) / kBlock, r1 = std::min(b.rows, (source.y + source.h) / kBlock);
        if (c1 > c0 && r1 > r0) {
            SDL_Rect cells = largestFullRectangle(b.full, b.columns, c0, c1, r0, r1);
            core = {cells.x * kBlock, cells.y * kBlock, cells.w * kBlock, cells.h * kBlock};
        }
    }
    // Below this, the four more copies cost about what the unblended middle saves.
    if (core.w * core.h < kMinCoreTexels) core = {0, 0, 0, 0};
    cores_.emplace(key, core);
    return core;
}

void SdlRenderer::copyAroundCore(SDL_Texture* texture, const PlainCopy& copy, const SDL_Rect& core) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const SDL_Rect& s = copy.source;
    auto part = [&](int x0, int y0, int x1, int y1, SDL_BlendMode blend) {
        if (x1 <= x0 || y1 <= y0) return;
        SDL_Rect from{x0, y0, x1 - x0, y1 - y0};
        SDL_Rect to{copy.target.x + x0 - s.x, copy.target.y + y0 - s.y, from.w, from.h};
        SDL_SetTextureBlendMode(texture, blend);
        SDL_RenderCopy(renderer_, texture, &from, &to);
    };
    const int cx1 = core.x + core.w, cy1 = core.y + core.h, sx1 = s.x + s.w, sy1 = s.y + s.h;
    part(s.x, s.y, sx1, core.y, SDL_BLENDMODE_BLEND);  // above
    part(s.x, cy1, sx1, sy1, SDL_BLENDMODE_BLEND);     // below
    part(s.x, core.y, core.x, cy1, SDL_BLENDMODE_BLEND);
    part(cx1, core.y, sx1, cy1, SDL_BLENDMODE_BLEND);
    part(core.x, core.y, cx1, cy1, SDL_BLENDMODE_NONE);  // opaque: blending would give the same
}

void SdlRenderer::fillSolid(const SolidRect& solid) {
    const SDL_Color& c = solid.color;
    if (c.a == 0) return;  // blends to what is there
    if (c.a == 255) {
        // Blending at full opacity gives exactly the colour: a plain fill.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
        SDL_RenderFillRect(renderer_, &solid.rect);
        return;
    }
    SDL_Texture* tile = tileOf(c);
    if (!tile) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer_, &solid.rect);
        return;
    }
    // A tile without an alpha channel, blended with an alpha of its own: SDL's two-pixels-at-a-time
    // blit, a third of the cost of its translucent fill (colours within one step of it).
    SDL_SetTextureAlphaMod(tile, c.a);
    int tileW = 0, tileH = 0;
    SDL_QueryTexture(tile, nullptr, nullptr, &tileW, &tileH);
    const SDL_Rect& r = solid.rect;
    for (int y = r.y; y < r.y + r.h; y += tileH)
        for (int x = r.x; x < r.x + r.w; x += tileW) {
            SDL_Rect part{0, 0, std::min(tileW, r.x + r.w - x), std::min(tileH, r.y + r.h - y)};
            SDL_Rect to{x, y, part.w, part.h};
            SDL_RenderCopy(renderer_, tile, &part, &to);
        }
}

SDL_Texture* SdlRenderer::tileOf(SDL_Color color) {
    const Uint32 rgb = (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
    auto known = std::find_if(tiles_.begin(), tiles_.end(), [rgb](const Tile& t) { return t.rgb == rgb; });
    if (known != tiles_.end()) return known->texture;
    // Dimmers and fades use one or two colours; a few tiles cover them.
    if (tiles_.size() >= kTiles) {
        SDL_RenderFlush(renderer_);
        SDL_DestroyTexture(tiles_.front().texture);
        tiles_.erase(tiles_.begin());
    }
    const int w = std::max(64, static_cast<int>(frameW_)), h = kTileRows;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) return nullptr;
    std::vector<Uint32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0xff000000u | rgb);
    if (SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    tiles_.push_back({rgb, texture});
    return texture;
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
    blendBand_.reset();
    under_ = {};
    over_ = {};
}

bool SdlRenderer::outputReadsBackExactly() const {
    // A software renderer without a window draws on a surface of ours (the headless canvas, 32 bits).
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    if (!window) return true;
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888 ||
           format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_BGR888 ||
           format == SDL_PIXELFORMAT_RGBA8888 || format == SDL_PIXELFORMAT_BGRA8888;
}

bool SdlRenderer::blendOverOutput(const Texture* picture, std::uint8_t alpha) {
    // At full opacity SDL copies by another rule, and there is nothing to save.
    if (!software_ || drawingOffscreen_ >= 0 || !picture || alpha == 0 || alpha == 255) return false;
    // Only a picture of ours drawn off screen, of the output's size.
    if (std::none_of(offscreen_.begin(), offscreen_.end(),
                     [picture](const auto& p) { return p.get() == picture; }))
        return false;
    const int w = outputWidth(), h = outputHeight();
    if (picture->info().width != w || picture->info().height != h || !outputReadsBackExactly()) return false;
    SDL_Texture* source = static_cast<const SdlTexture*>(picture)->sdlTexture();
    if (!blendBand_ || blendBand_->info().width != w) {
        blendBand_.reset();
        SDL_Texture* band =
            SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_STREAMING, w, kBlendRows);
        if (!band) return false;
        SDL_SetTextureBlendMode(band, SDL_BLENDMODE_NONE);
        Texture::Info info;
        info.width = info.trimW = w;
        info.height = info.trimH = kBlendRows;
        blendBand_ = std::make_shared<SdlTexture>(owner_, band, info);
    }
    SDL_Texture* band = static_cast<SdlTexture*>(blendBand_.get())->sdlTexture();
    const std::size_t bandPixels = static_cast<std::size_t>(w) * kBlendRows;
    under_.resize(bandPixels);
    over_.resize(bandPixels);
    flush();
    for (int y = 0; y < h; y += kBlendRows) {
        const int rows = std::min(kBlendRows, h - y);
        const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(rows);
        const SDL_Rect part{0, y, w, rows};
        SDL_SetRenderTarget(renderer_, source);
        const bool read = SDL_RenderReadPixels(renderer_, &part, kPixelFormat, over_.data(), w * 4) == 0;
        SDL_SetRenderTarget(renderer_, nullptr);
        if (!read || SDL_RenderReadPixels(renderer_, &part, kPixelFormat, under_.data(), w * 4) != 0) {
            // Nothing to read the band from: SDL blends it itself.
            SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(source, alpha);
            SDL_RenderCopy(renderer_, source, &part, &part);
            SDL_SetTextureAlphaMod(source, 255);
            continue;
        }
        blendOver(under_.data(), over_.data(), pixels, alpha);
        const SDL_Rect rowsOfBand{0, 0, w, rows};
        SDL_UpdateTexture(band, &rowsOfBand, under_.data(), w * 4);
        SDL_RenderCopy(renderer_, band, &rowsOfBand, &part);
    }
    frameStats_.fillPixels += static_cast<double>(w) * h;
    ++frameStats_.draws;
    return true;
}

void SdlRenderer::forgetTexture(SDL_Texture* texture) {
    if (texture && std::any_of(pending_.begin(), pending_.end(),
                               [texture](const Pending& p) { return p.texture == texture; }))
        flush();
    opaqueBlocks_.erase(texture);
    std::erase_if(cores_, [texture](const auto& entry) { return std::get<0>(entry.first) == texture; });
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

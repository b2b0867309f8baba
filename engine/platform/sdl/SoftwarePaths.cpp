#include "engine/platform/sdl/SoftwarePaths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/platform/sdl/SdlGeometry.h"
#include "engine/platform/sdl/SdlTexture.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

namespace {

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

SoftwarePaths::SoftwarePaths(SDL_Renderer* renderer) : renderer_(renderer) {}

SoftwarePaths::~SoftwarePaths() {
    for (const Tile& tile : tiles_) SDL_DestroyTexture(tile.texture);
    if (blendBand_) SDL_DestroyTexture(blendBand_);
}

void SoftwarePaths::learnTexture(SDL_Texture* texture, SDL_Surface* argb, const SDL_Rect& part) {
    OpaqueBlocks blocks;
    SDL_LockSurface(argb);
    blocks.full = opaqueBlocks(argb, part, kBlock, blocks.columns, blocks.rows);
    SDL_UnlockSurface(argb);
    opaqueBlocks_[texture] = std::move(blocks);
    if (part.w * part.h <= kMaxTexelCopy) {
        Texels texels{part.w, part.h, std::vector<Uint32>(static_cast<std::size_t>(part.w * part.h))};
        SDL_LockSurface(argb);
        for (int y = 0; y < part.h; ++y) {
            const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                               (part.y + y) * argb->pitch) +
                               part.x;
            std::copy(from, from + part.w, texels.pixels.begin() + static_cast<std::ptrdiff_t>(y * part.w));
        }
        SDL_UnlockSurface(argb);
        texels_[texture] = std::move(texels);
    }
}

void SoftwarePaths::beginPage(int width, int height) {
    page_ = {};
    page_.columns = width / kBlock;
    page_.rows = height / kBlock;
    page_.full.assign(static_cast<std::size_t>(page_.columns * page_.rows), 1);
    pageTexels_ = {};
    if (width * height <= kMaxTexelCopy)
        pageTexels_ = {width, height, std::vector<Uint32>(static_cast<std::size_t>(width * height))};
}

void SoftwarePaths::scanPageBand(const std::uint8_t* pixels, int first, int rows, int pitch) {
    clearSeeThroughBlocks(pixels, pitch, first, rows, kBlock, page_.columns, page_.full);
    if (pageTexels_.pixels.empty()) return;
    for (int y = first; y < first + rows && y < pageTexels_.h; ++y) {
        const auto* from =
            reinterpret_cast<const Uint32*>(pixels + static_cast<std::ptrdiff_t>(y - first) * pitch);
        std::copy(from, from + pageTexels_.w,
                  pageTexels_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * pageTexels_.w);
    }
}

void SoftwarePaths::keepPage(SDL_Texture* texture) {
    opaqueBlocks_[texture] = std::move(page_);
    page_ = {};
    if (!pageTexels_.pixels.empty()) texels_[texture] = std::move(pageTexels_);
    pageTexels_ = {};
}

void SoftwarePaths::forgetTexture(SDL_Texture* texture) {
    opaqueBlocks_.erase(texture);
    texels_.erase(texture);
    std::erase_if(cores_, [texture](const auto& entry) { return std::get<0>(entry.first) == texture; });
}

void SoftwarePaths::setFrameSize(float width, float height) {
    frameW_ = width;
    frameH_ = height;
}

void SoftwarePaths::clearWhatShows(const std::vector<PendingDraw>& pending, SDL_Color clear) {
    std::vector<SDL_Rect> parts =
        uncoveredParts(opaqueTargets(pending), static_cast<int>(frameW_), static_cast<int>(frameH_));
    if (parts.size() == 1 && parts[0].w == static_cast<int>(frameW_) &&
        parts[0].h == static_cast<int>(frameH_)) {
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer_);
        return;
    }
    if (parts.empty()) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderFillRects(renderer_, parts.data(), static_cast<int>(parts.size()));
}

std::vector<SDL_Rect> SoftwarePaths::opaqueTargets(const std::vector<PendingDraw>& pending) {
    std::vector<SDL_Rect> opaque;
    for (const PendingDraw& draw : pending) {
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

void SoftwarePaths::issue(PendingDraw& draw) {
    // SDL's software renderer turns untextured upright rectangles into rectangle fills and loses
    // additive blending on the way. A nudge far below its sub-pixel precision keeps them triangles,
    // so headless frames show glows the way the desktop does.
    if (!draw.texture && draw.blend == Blend::Additive) {
        for (std::size_t i = 0; i < draw.vertices.size(); i += 3) draw.vertices[i].position.x += 1.0f / 4096;
        drawGeometry(renderer_, nullptr, draw.blend, draw.vertices.data(), draw.vertices.size());
        return;
    }
    int textureW = 0, textureH = 0;
    if (draw.texture) SDL_QueryTexture(draw.texture, nullptr, nullptr, &textureW, &textureH);
    // Quads with a cheaper call of their own go that way; the runs between them stay one geometry call.
    const Texels* texels = draw.texture ? texelsOf(draw.texture) : nullptr;
    SDL_Surface* out = texels ? writableOutput() : nullptr;
    // Whether SDL may hold drawing not yet done, which must be done before pixels are written here.
    bool queued = true;
    std::size_t run = 0;
    const std::size_t count = draw.vertices.size();
    for (std::size_t i = 0; i + 6 <= count; i += 6) {
        const SDL_Vertex* quad = &draw.vertices[i];
        if (draw.texture) {
            std::optional<TurnedQuad> own = out ? turnedQuadOf(quad, textureW, textureH) : std::nullopt;
            if (own) {
                if (i > run) {
                    drawGeometry(renderer_, draw.texture, draw.blend, &draw.vertices[run], i - run);
                    queued = true;
                }
                if (queued) SDL_RenderFlush(renderer_);
                queued = false;
                fillTurned(*texels, draw.blend, *own, out);
            } else if (std::optional<TurnedCopy> turned =
                           turnedCopyOf(quad, textureW, textureH, frameW_, frameH_)) {
                drawGeometry(renderer_, draw.texture, draw.blend, &draw.vertices[run], i - run);
                copyTurned(draw.texture, draw.blend, *turned);
                queued = true;
            } else if (std::optional<PlainCopy> plain = draw.blend == Blend::Alpha
                                                            ? plainCopyOf(quad, textureW, textureH)
                                                            : std::nullopt) {
                SDL_Rect core = opaqueCoreOf(draw.texture, plain->source);
                if (core.w <= 0) continue;
                drawGeometry(renderer_, draw.texture, draw.blend, &draw.vertices[run], i - run);
                copyAroundCore(draw.texture, *plain, core);
                queued = true;
            } else {
                continue;
            }
        } else {
            std::optional<SolidRect> solid = solidRectOf(quad);
            if (!solid) continue;
            drawGeometry(renderer_, nullptr, draw.blend, &draw.vertices[run], i - run);
            fillSolid(*solid);
            queued = true;
        }
        run = i + 6;
    }
    drawGeometry(renderer_, draw.texture, draw.blend, &draw.vertices[run], count - run);
}

const SoftwarePaths::Texels* SoftwarePaths::texelsOf(SDL_Texture* texture) const {
    auto found = texels_.find(texture);
    return found == texels_.end() ? nullptr : &found->second;
}

SDL_Surface* SoftwarePaths::writableOutput() const {
    // Off screen, SDL draws on a surface of its own.
    if (!fillsTurned_ || !output_ || SDL_GetRenderTarget(renderer_) || SDL_MUSTLOCK(output_)) return nullptr;
    const Uint32 format = output_->format->format;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return nullptr;
    return output_;
}

void SoftwarePaths::fillTurned(const Texels& texels, Blend blend, const TurnedQuad& q, SDL_Surface* out) {
    // Pixel centres p = at + s * U + t * V, solved for s and t, which move by a fixed step a pixel.
    const double det = q.uX * q.vY - q.uY * q.vX;
    const double sX = q.vY / det, sY = -q.vX / det, tX = -q.uY / det, tY = q.uX / det;
    const double xs[4] = {q.atX, q.atX + q.uX, q.atX + q.vX, q.atX + q.uX + q.vX};
    const double ys[4] = {q.atY, q.atY + q.uY, q.atY + q.vY, q.atY + q.uY + q.vY};
    const int x0 = std::max(0, static_cast<int>(std::floor(*std::min_element(xs, xs + 4))));
    const int x1 = std::min(out->w, static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))));
    const int y0 = std::max(0, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))));
    const int y1 = std::min(out->h, static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))));
    if (x0 >= x1 || y0 >= y1) return;
    const int sx0 = std::max(q.source.x, 0), sx1 = std::min(q.source.x + q.source.w, texels.w) - 1;
    const int sy0 = std::max(q.source.y, 0), sy1 = std::min(q.source.y + q.source.h, texels.h) - 1;
    if (sx1 < sx0 || sy1 < sy0) return;
    const unsigned modR = q.color.r, modG = q.color.g, modB = q.color.b, modA = q.color.a;
    const bool additive = blend == Blend::Additive;
    // Texel coordinates move by a fixed step a pixel too.
    const double uStep = sX * q.du, vStep = tX * q.dv;
    // The pixels of a row whose centres may lie inside: where s and t are both in [0, 1), a pixel of
    // slack on each side (the test below decides).
    auto narrow = [](double at, double step, double& lo, double& hi) {
        if (step > 0) {
            lo = std::max(lo, -at / step - 1);
            hi = std::min(hi, (1 - at) / step + 1);
        } else if (step < 0) {
            lo = std::max(lo, (1 - at) / step - 1);
            hi = std::min(hi, -at / step + 1);
        } else if (at < 0 || at >= 1) {
            hi = lo;
        }
    };
    for (int y = y0; y < y1; ++y) {
        const double px = x0 + 0.5 - q.atX, py = y + 0.5 - q.atY;
        const double sRow = px * sX + py * sY, tRow = px * tX + py * tY;
        double lo = 0, hi = x1 - x0;
        narrow(sRow, sX, lo, hi);
        narrow(tRow, tX, lo, hi);
        if (hi <= lo) continue;
        const int first = std::max(0, static_cast<int>(lo)),
                  last = std::min(x1 - x0, static_cast<int>(hi) + 1);
        // In 16.16 fixed point from here on: s and t in [0, 1) are 0 .. 65535.
        auto fixed = [](double v) {
            const double f = v * 65536;
            return static_cast<std::int32_t>(f < 0 ? f - 0.5 : f + 0.5);
        };
        const double s = sRow + first * sX, t = tRow + first * tX;
        std::int32_t fs = fixed(s), ft = fixed(t), fu = fixed(q.u0 + s * q.du), fv = fixed(q.v0 + t * q.dv);
        const std::int32_t fsX = fixed(sX), ftX = fixed(tX), fuX = fixed(uStep), fvX = fixed(vStep);
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch) + x0;
        for (int x = first; x < last; ++x, fs += fsX, ft += ftX, fu += fuX, fv += fvX) {
            if (static_cast<std::uint32_t>(fs) >= 65536u || static_cast<std::uint32_t>(ft) >= 65536u)
                continue;
            const int tu = std::clamp(fu >> 16, sx0, sx1);
            const int tv = std::clamp(fv >> 16, sy0, sy1);
            const Uint32 texel = texels.pixels[static_cast<std::size_t>(tv * texels.w + tu)];
            // SDL's blend of a modulated texel: colour and alpha scaled by the modulation, the colour
            // by the alpha, each rounded down.
            unsigned a = (texel >> 24) * modA / 255;
            if (a == 0) continue;
            unsigned r = ((texel >> 16) & 0xFF) * modR / 255, g = ((texel >> 8) & 0xFF) * modG / 255,
                     b = (texel & 0xFF) * modB / 255;
            if (a < 255) {
                r = r * a / 255;
                g = g * a / 255;
                b = b * a / 255;
            }
            const Uint32 under = row[x];
            unsigned ur = (under >> 16) & 0xFF, ug = (under >> 8) & 0xFF, ub = under & 0xFF, ua = under >> 24;
            if (additive) {
                ur = std::min(255u, r + ur);
                ug = std::min(255u, g + ug);
                ub = std::min(255u, b + ub);
            } else if (a == 255) {
                ur = r;
                ug = g;
                ub = b;
                ua = 255;
            } else {
                ur = r + (255 - a) * ur / 255;
                ug = g + (255 - a) * ug / 255;
                ub = b + (255 - a) * ub / 255;
                ua = a + (255 - a) * ua / 255;
            }
            row[x] = (ua << 24) | (ur << 16) | (ug << 8) | ub;
        }
    }
}

void SoftwarePaths::copyTurned(SDL_Texture* texture, Blend blend, const TurnedCopy& copy) {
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

SDL_Rect SoftwarePaths::opaqueCoreOf(SDL_Texture* texture, const SDL_Rect& source) {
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

void SoftwarePaths::copyAroundCore(SDL_Texture* texture, const PlainCopy& copy, const SDL_Rect& core) {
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

void SoftwarePaths::fillSolid(const SolidRect& solid) {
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

SDL_Texture* SoftwarePaths::tileOf(SDL_Color color) {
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

bool SoftwarePaths::outputReadsBackExactly() const {
    // A software renderer without a window draws on a surface of ours (the headless canvas, 32 bits).
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    if (!window) return true;
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888 ||
           format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_BGR888 ||
           format == SDL_PIXELFORMAT_RGBA8888 || format == SDL_PIXELFORMAT_BGRA8888;
}

bool SoftwarePaths::readyToBlend(int width) {
    if (!blendBand_ || blendBandWidth_ != width) {
        releaseBand();
        blendBand_ = SDL_CreateTexture(renderer_, SdlTexture::kPixelFormat, SDL_TEXTUREACCESS_STREAMING,
                                       width, kBlendRows);
        if (!blendBand_) return false;
        SDL_SetTextureBlendMode(blendBand_, SDL_BLENDMODE_NONE);
        blendBandWidth_ = width;
    }
    const std::size_t bandPixels = static_cast<std::size_t>(width) * kBlendRows;
    under_.resize(bandPixels);
    over_.resize(bandPixels);
    return true;
}

void SoftwarePaths::blendOverOutput(SDL_Texture* picture, int w, int h, std::uint8_t alpha) {
    for (int y = 0; y < h; y += kBlendRows) {
        const int rows = std::min(kBlendRows, h - y);
        const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(rows);
        const SDL_Rect part{0, y, w, rows};
        SDL_SetRenderTarget(renderer_, picture);
        const bool read =
            SDL_RenderReadPixels(renderer_, &part, SdlTexture::kPixelFormat, over_.data(), w * 4) == 0;
        SDL_SetRenderTarget(renderer_, nullptr);
        if (!read ||
            SDL_RenderReadPixels(renderer_, &part, SdlTexture::kPixelFormat, under_.data(), w * 4) != 0) {
            // Nothing to read the band from: SDL blends it itself.
            SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(picture, alpha);
            SDL_RenderCopy(renderer_, picture, &part, &part);
            SDL_SetTextureAlphaMod(picture, 255);
            continue;
        }
        blendOver(under_.data(), over_.data(), pixels, alpha);
        const SDL_Rect rowsOfBand{0, 0, w, rows};
        SDL_UpdateTexture(blendBand_, &rowsOfBand, under_.data(), w * 4);
        SDL_RenderCopy(renderer_, blendBand_, &rowsOfBand, &part);
    }
}

void SoftwarePaths::releaseBlending() {
    releaseBand();
    under_ = {};
    over_ = {};
}

void SoftwarePaths::releaseBand() {
    if (blendBand_) SDL_DestroyTexture(blendBand_);
    blendBand_ = nullptr;
    blendBandWidth_ = 0;
}

}  // namespace eng

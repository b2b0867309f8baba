/*
 * Draws each six-vertex quad it is given with its own SDL call into a software surface, as the
 * yardstick for the engine's renderer. Pictures become NaiveTexture objects, while labels come
 * from an inner SdlRenderer on the same SDL renderer, so drawTriangles has to recognise two
 * texture types before it hands quads to drawQuad. Draw counts and filled pixels gather in
 * current_ from beginFrame on, and endFrame copies them to last_, where lastFrameStats reads them.
 */
#include "NaiveRenderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/platform/sdl/SdlTexture.h"

namespace {

class NaiveTexture : public eng::Texture {
public:
    // The trimmed size equals the full size, since nothing is cut off. Memory is counted at four
    // bytes a pixel: 640 by 1096 gives 2,805,760 bytes.
    NaiveTexture(SDL_Texture* texture, int w, int h) : texture_(texture) {
        info_.width = info_.trimW = w;
        info_.height = info_.trimH = h;
        info_.bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    }
    // The texture is owned here. SDL frees a renderer's textures along with it, so these objects
    // must be gone before the NaiveRenderer that loaded them.
    ~NaiveTexture() override { SDL_DestroyTexture(texture_); }
    NaiveTexture(const NaiveTexture&) = delete;
    NaiveTexture& operator=(const NaiveTexture&) = delete;
    SDL_Texture* sdl() const { return texture_; }

private:
    SDL_Texture* texture_;
};

float distance(eng::Vec2 a, eng::Vec2 b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

SDL_BlendMode sdlBlend(eng::Blend blend) {
    return blend == eng::Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

}  // namespace

NaiveRenderer::NaiveRenderer(int width, int height) {
    SDL_Init(0);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (TTF_Init() != 0) throw std::runtime_error("naive renderer: fonts");
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) throw std::runtime_error(std::string("naive renderer: ") + SDL_GetError());
    // It shares sdl_ because an SDL texture can only be drawn by the renderer that created it.
    text_ = std::make_unique<eng::SdlRenderer>(sdl_, false);
}

NaiveRenderer::~NaiveRenderer() {
    // Teardown runs against construction: the text renderer uses sdl_, and sdl_ draws into
    // surface_, so the surface goes last.
    text_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
    TTF_Quit();
}

std::shared_ptr<eng::Texture> NaiveRenderer::loadPicture(const std::filesystem::path& file) {
    SDL_Surface* picture = IMG_Load(file.c_str());
    if (!picture) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl_, picture);
    int w = picture->w, h = picture->h;
    SDL_FreeSurface(picture);
    if (!texture) return nullptr;
    return std::make_shared<NaiveTexture>(texture, w, h);
}

std::shared_ptr<eng::Texture> NaiveRenderer::renderText(const std::filesystem::path& font, int pointSize,
                                                        const std::string& text, eng::Color color) {
    return text_->renderText(font, pointSize, text, color);
}

void NaiveRenderer::beginFrame(eng::Color clear) {
    current_ = {};
    SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(sdl_);
}

void NaiveRenderer::drawTriangles(const eng::Texture* texture, eng::Blend blend, const eng::Vertex* vertices,
                                  int count) {
    // A null texture fails both casts and the last test, leaving sdl null, which drawQuad takes as
    // a plain colour fill. A texture of some other type is skipped.
    SDL_Texture* sdl = nullptr;
    if (auto* own = dynamic_cast<const NaiveTexture*>(texture))
        sdl = own->sdl();
    else if (auto* text = dynamic_cast<const eng::SdlTexture*>(texture))
        sdl = text->sdlTexture();
    else if (texture)
        return;
    // The engine sends rectangles as two triangles: top-left, bottom-left, bottom-right, top-left,
    // bottom-right, top-right.
    for (int i = 0; i + 6 <= count; i += 6) drawQuad(sdl, blend, vertices + i);
}

// Recovers an upright rectangle and an angle from the corners, as SDL turns a copy about its
// centre. With top-left (100,0), top-right (100,50) and bottom-left (80,0), the size is 50 by 20,
// the centre (90,25), the rectangle starts at (65,15) and the angle is 90 degrees.
void NaiveRenderer::drawQuad(SDL_Texture* texture, eng::Blend blend, const eng::Vertex* v) {
    const eng::Vertex &tl = v[0], &bl = v[1], &br = v[2], &tr = v[5];
    float w = distance(tl.pos, tr.pos), h = distance(tl.pos, bl.pos);
    float cx = (tl.pos.x + br.pos.x) / 2, cy = (tl.pos.y + br.pos.y) / 2;
    SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
    ++current_.draws;
    current_.fillPixels += static_cast<double>(w) * h;
    const eng::Color& c = tl.color;
    if (!texture) {
        SDL_SetRenderDrawBlendMode(sdl_, sdlBlend(blend));
        SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(sdl_, &dst);
        return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    float u0 = std::min(tl.u, tr.u), u1 = std::max(tl.u, tr.u);
    float v0 = std::min(tl.v, bl.v), v1 = std::max(tl.v, bl.v);
    // Adding 0.5 rounds to the nearest texel where the cast alone would cut down: 4.8 becomes 5,
    // not 4.
    SDL_Rect src{static_cast<int>(u0 * static_cast<float>(tw) + 0.5f),
                 static_cast<int>(v0 * static_cast<float>(th) + 0.5f),
                 static_cast<int>((u1 - u0) * static_cast<float>(tw) + 0.5f),
                 static_cast<int>((v1 - v0) * static_cast<float>(th) + 0.5f)};
    // The source rectangle was made positive with min and max, so mirroring, seen as swapped
    // texture coordinates, has to travel separately as flip flags.
    int flip = (tr.u < tl.u ? SDL_FLIP_HORIZONTAL : 0) | (bl.v < tl.v ? SDL_FLIP_VERTICAL : 0);
    double angle = std::atan2(tr.pos.y - tl.pos.y, tr.pos.x - tl.pos.x) * 180.0 / 3.14159265358979;
    SDL_SetTextureBlendMode(texture, sdlBlend(blend));
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopyExF(sdl_, texture, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void NaiveRenderer::endFrame() {
    // SDL queues draw commands; flushing makes the pixel work happen inside this frame.
    SDL_RenderFlush(sdl_);
    last_ = current_;
}

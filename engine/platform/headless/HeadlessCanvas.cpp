/*
 * Keeps a frame in memory: an ARGB surface, an SDL software renderer drawing into it and an
 * SdlRenderer wrapped around that. The constructor builds them in this order and release undoes
 * them in reverse, both on destruction and when creating the surface or renderer fails. Size and
 * pixel queries read the surface directly.
 */
#include "engine/platform/headless/HeadlessCanvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <stdexcept>
#include <string>

#include "engine/platform/sdl/SdlRenderer.h"

namespace eng {

HeadlessCanvas::HeadlessCanvas(int width, int height) {
    if (width <= 0 || height <= 0) throw std::runtime_error("headless canvas: size must be positive");
    // Drawing into memory needs no video subsystem, only the picture and font libraries.
    SDL_Init(0);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (TTF_Init() != 0) throw std::runtime_error(std::string("headless canvas: fonts: ") + TTF_GetError());
    ttfStarted_ = true;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) {
        // The message is copied first, since the SDL calls in release could replace it. Release is
        // called by hand because a constructor that throws never runs its destructor.
        std::string reason = SDL_GetError();
        release();
        throw std::runtime_error("headless canvas: " + reason);
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_, false);
    renderer_->setOutputSurface(surface_);
}

HeadlessCanvas::~HeadlessCanvas() {
    release();
}

void HeadlessCanvas::release() {
    renderer_.reset();  // closes its fonts, before the font library goes
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    if (ttfStarted_) TTF_Quit();
    ttfStarted_ = false;
}

Renderer& HeadlessCanvas::renderer() {
    return *renderer_;
}
SdlRenderer& HeadlessCanvas::sdlRenderer() {
    return *renderer_;
}
int HeadlessCanvas::width() const {
    return surface_->w;
}
int HeadlessCanvas::height() const {
    return surface_->h;
}

Color HeadlessCanvas::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    // Rows lie pitch bytes apart, which can be more than width * 4, so the row is found in bytes.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
    // Alpha sits in the top byte: 0xFF336699 reads as r 0x33, g 0x66, b 0x99, a 0xFF.
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
}

}  // namespace eng

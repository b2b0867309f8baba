#pragma once
#include <SDL.h>

#include <memory>

#include "engine/render/Texture.h"

namespace eng {

class SdlRenderer;

// A picture held in an SDL texture. Textures are shared with the scene graph and may outlive the
// renderer that made them; the SDL renderer frees all its textures when it is destroyed, so a texture
// frees its SDL texture itself only while its renderer is still alive.
class SdlTexture : public Texture {
public:
    // The layout of every texture's texels (pictures, text, off-screen pictures): 32 bits with alpha in
    // the top byte.
    static constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

    // Shared between a renderer and its textures; `renderer` is cleared when the renderer goes away.
    struct Owner {
        SdlRenderer* renderer = nullptr;
    };

    // `texture` may be null: a fully transparent picture stores nothing and draws nothing.
    SdlTexture(std::shared_ptr<Owner> owner, SDL_Texture* texture, const Info& info);
    ~SdlTexture() override;
    SdlTexture(const SdlTexture&) = delete;
    SdlTexture& operator=(const SdlTexture&) = delete;

    SDL_Texture* sdlTexture() const { return texture_; }
    bool belongsTo(const Owner* owner) const { return owner_.get() == owner; }

private:
    std::shared_ptr<Owner> owner_;
    SDL_Texture* texture_;
};

}  // namespace eng

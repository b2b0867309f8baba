#include "engine/platform/sdl/SdlTexture.h"

#include <utility>

#include "engine/platform/sdl/SdlRenderer.h"

namespace eng {

SdlTexture::SdlTexture(std::shared_ptr<Owner> owner, SDL_Texture* texture, const Info& info)
    : owner_(std::move(owner)), texture_(texture) {
    info_ = info;
}

SdlTexture::~SdlTexture() {
    if (!texture_ || !owner_->renderer) return;
    // A batch that still refers to this texture is drawn before the texture disappears.
    owner_->renderer->forgetTexture(texture_);
    SDL_DestroyTexture(texture_);
}

}  // namespace eng

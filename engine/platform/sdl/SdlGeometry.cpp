/*
 * Converts the engine's blend to SDL's and leaves it set on the texture or renderer after
 * submitting the triangles.
 */
#include "engine/platform/sdl/SdlGeometry.h"

namespace eng {

SDL_BlendMode sdlBlend(Blend blend) {
    switch (blend) {
        case Blend::Additive:
            return SDL_BLENDMODE_ADD;
        case Blend::Opaque:
            return SDL_BLENDMODE_NONE;
        case Blend::Alpha:
            break;
    }
    // Alpha ends here, as would a value outside the enumerators.
    return SDL_BLENDMODE_BLEND;
}

void drawGeometry(SDL_Renderer* renderer, SDL_Texture* texture, Blend blend, const SDL_Vertex* vertices,
                  std::size_t count) {
    if (count == 0) return;
    // Untextured geometry uses the renderer's draw blend mode, textured geometry the texture's.
    if (texture)
        SDL_SetTextureBlendMode(texture, sdlBlend(blend));
    else
        SDL_SetRenderDrawBlendMode(renderer, sdlBlend(blend));
    // Without indices, vertices are taken in order, three a triangle: 6 make two.
    SDL_RenderGeometry(renderer, texture, vertices, static_cast<int>(count), nullptr, 0);
}

}  // namespace eng

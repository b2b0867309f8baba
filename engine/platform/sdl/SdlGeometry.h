#pragma once
#include <SDL.h>

#include <cstddef>

#include "engine/render/Renderer.h"

namespace eng {

// How the engine's blends map onto SDL's.
SDL_BlendMode sdlBlend(Blend blend);

// Issues triangles as one SDL_RenderGeometry call in `blend` (nothing for none).
void drawGeometry(SDL_Renderer* renderer, SDL_Texture* texture, Blend blend, const SDL_Vertex* vertices,
                  std::size_t count);

}  // namespace eng

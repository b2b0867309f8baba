#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

// A draw of a frame waiting to be issued: triangles of one texture and blend, and the screen box of
// each submission that joined it, a pixel larger on each side (a later submission may move back past
// this draw, to an earlier one of its own texture, only when it overlaps none of them).
struct PendingDraw {
    struct Box {
        float x0, y0, x1, y1;
    };
    SDL_Texture* texture = nullptr;
    Blend blend = Blend::Alpha;
    std::vector<SDL_Vertex> vertices;
    std::vector<Box> boxes;
};

}  // namespace eng

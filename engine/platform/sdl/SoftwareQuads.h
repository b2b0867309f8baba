#pragma once
#include <SDL.h>

#include <optional>
#include <vector>

namespace eng {

// SDL's software renderer turns an upright textured quad into a copy, but fills a turned one texel by
// texel through its triangle loop (two divisions a pixel, each triangle over its whole bounding box),
// several times slower than its rotating copy, and blends a translucent filled rectangle a channel at a
// time where a copy of a plain tile with an alpha of its own blends two pixels at a time. These
// functions recognise the quads that have a cheaper call. A quad is six vertices as the engine sends a
// rectangle: a, b, c, a, c, d, with a at (u0, v0), b at (u0, v1), c at (u1, v1) and d at (u1, v0).

// A turned (or quarter-turned) textured rectangle as SDL_RenderCopyEx draws it: the source texels,
// scaled to `target` (unturned, centred where the quad's centre is), turned `degrees` clockwise about
// its centre, mirrored first when `flip` says so.
struct TurnedCopy {
    SDL_Rect source{};
    SDL_Rect target{};
    double degrees = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{};
};

// The copy that draws `quad` of a texture of `textureW` x `textureH` texels, or nothing when the quad
// is upright (SDL copies it anyway), not a rectangle of one colour, smaller than a pixel, or mostly off
// an output of `outputW` x `outputH` pixels (the copy turns all of it; triangles fill what shows).
std::optional<TurnedCopy> turnedCopyOf(const SDL_Vertex* quad, int textureW, int textureH, float outputW,
                                       float outputH);

// A turned (or mirrored and turned) textured rectangle as the renderer fills it itself, pixel by pixel:
// pixel centres p = at + s * alongU + t * alongV with s and t in [0, 1) take the texel at u0 + s * du,
// v0 + t * dv (in texels), the nearest one, as the rotating copy does.
struct TurnedQuad {
    double atX = 0, atY = 0;                // where texture corner (u0, v0) lands on screen
    double uX = 0, uY = 0, vX = 0, vY = 0;  // the screen sides along the texture's u and v
    double u0 = 0, v0 = 0, du = 0, dv = 0;
    SDL_Rect source{};  // the texels it may take
    SDL_Color color{};
};

// The quad as the renderer fills it, or nothing when it is upright (a copy draws it), not a rectangle
// of one colour mapping a rectangle of texels, or of no area.
std::optional<TurnedQuad> turnedQuadOf(const SDL_Vertex* quad, int textureW, int textureH);

// An upright, unmirrored textured quad that SDL copies texel for pixel at full colour and opacity, in
// the whole texels and pixels SDL's software renderer truncates it to.
struct PlainCopy {
    SDL_Rect source{};
    SDL_Rect target{};
};

std::optional<PlainCopy> plainCopyOf(const SDL_Vertex* quad, int textureW, int textureH);

// An untextured upright rectangle of one colour, in whole pixels as SDL's software renderer fills it.
struct SolidRect {
    SDL_Rect rect{};
    SDL_Color color{};
};

std::optional<SolidRect> solidRectOf(const SDL_Vertex* quad);

// The pixels an upright textured quad of any size lands on, as SDL truncates it (a copy, scaled or not,
// writes every one of them); nothing for a turned quad.
std::optional<SDL_Rect> uprightTargetOf(const SDL_Vertex* quad);

// The parts of a w x h output that none of the rectangles covers, in bands from top to bottom.
std::vector<SDL_Rect> uncoveredParts(std::vector<SDL_Rect> rects, int w, int h);

}  // namespace eng

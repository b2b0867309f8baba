#pragma once
#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"

namespace eng {

// What a node needs to draw itself: the renderer and the mapping from design points (y up) to output
// pixels (y down), plus the frame's node count for the statistics.
class RenderContext {
public:
    RenderContext(Renderer& renderer, const Affine& designToPixels);

    Renderer& renderer() { return renderer_; }
    const Affine& designToPixels() const { return designToPixels_; }
    void countNode() { ++nodes_; }
    int nodes() const { return nodes_; }
    // Whether the rectangle `local` of a node with transform `world` has any part on the screen.
    bool onScreen(const Affine& world, const Rect& local) const;

    // Draws the part of a texture that lies in `local` (content coordinates, y up) of a node with
    // transform `world`, `uv` giving the texture coordinates of the rectangle's corners.
    void drawTexturedRect(const Texture* texture, const Affine& world, const Rect& local, float u0, float v0,
                          float u1, float v1, Color color, Blend blend = Blend::Alpha);

    // Draws a whole picture over its logical rectangle (0, 0, width, height), only its stored part.
    void drawPicture(const Texture* texture, const Affine& world, Color color, bool mirrored = false,
                     Blend blend = Blend::Alpha);

private:
    Renderer& renderer_;
    Affine designToPixels_;
    Rect screen_;  // the output in pixels
    int nodes_ = 0;
};

}  // namespace eng

#pragma once
#include <span>
#include <vector>

#include "engine/core/DrawList.h"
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
    void countNodes(int n) { nodes_ += n; }
    int nodes() const { return nodes_; }

    // While recording, the drawing passes issue nothing: what they would draw goes into `list` instead,
    // to be drawn from there or compared with what a picture made earlier shows. The nodes such a pass
    // draws are not counted; finishRecording says how many there were.
    void beginRecording(DrawList& list);
    int finishRecording();

    // A scene is drawn in two passes over the same tree. The first only looks for the last picture that
    // covers the whole screen with opaque pixels; the second draws from that one on, since nothing
    // drawn before it could be seen. Nodes are numbered in draw order in both passes alike.
    void beginCoverSearch();
    void beginDrawing();
    // After the drawing pass: what follows (a fade's black, the bars) lies over the whole scene.
    void endDrawing();
    bool searchingCover() const { return searching_; }
    // The number of the next node in draw order; in the drawing pass, whether it is seen at all.
    int nextNode() {
        current_ = ordinal_;
        return ordinal_++;
    }
    bool hidden(int node) const { return node < firstSeen_; }
    void foundCover(int node) { firstSeen_ = node; }
    // Whether a picture of `size` (with every pixel opaque) under `world` covers the whole screen.
    bool coversScreen(const Affine& world, Size size) const;
    // In the search pass: node `node` under `world` fills `local` with opaque pixels. In the drawing
    // pass the parts of pictures drawn before it that lie under that rectangle are left out, since they
    // would be painted over (only for upright pictures: a turned one is drawn whole, unless it lies wholly
    // under such a rectangle and is left out altogether).
    void addCover(int node, const Affine& world, const Rect& local);
    // Off: everything is drawn, on screen or not, hidden or not (the naive baseline of the benchmarks).
    void setCulling(bool on) { culling_ = on; }
    // The part of the output that shows the scene (pixels); the whole output unless set, or when `pixels`
    // does not overlap it.
    void setVisibleArea(const Rect& pixels);
    // Whether the rectangle `local` of a node with transform `world` has any part on the screen.
    bool onScreen(const Affine& world, const Rect& local) const;

    // Draws the part of a texture that lies in `local` (content coordinates, y up) of a node with
    // transform `world`, `uv` giving the texture coordinates of the rectangle's corners.
    void drawTexturedRect(const Texture* texture, const Affine& world, const Rect& local, float u0, float v0,
                          float u1, float v1, Color color, Blend blend = Blend::Alpha);

    // Draws a whole picture over its logical rectangle (0, 0, width, height), only its stored part.
    void drawPicture(const Texture* texture, const Affine& world, Color color, bool mirrored = false,
                     Blend blend = Blend::Alpha);

    // Many copies of one whole picture, each under its own transform and colour (a particle system's
    // quads), handed to the renderer as one batch of triangles. Each is left out, or cut around what
    // covers it, exactly as drawPicture would do with it alone.
    struct PictureCopy {
        Affine world;
        Color color;
    };
    void drawPictures(const Texture* texture, std::span<const PictureCopy> copies,
                      Blend blend = Blend::Alpha);

private:
    // What drawTexturedRect does with a rectangle: nothing, one quad, or parts around later covers.
    enum class Placed { Nothing, Quad, Parts };
    Placed place(const Texture* texture, const Affine& world, const Rect& local, float u0, float v0, float u1,
                 float v1, Color color, Blend blend, Vertex (&quad)[6], const Texture*& pixels);
    struct Cover {
        int node;
        Rect pixels;  // whole output pixels
    };
    // Whether `box` (output pixels) lies wholly inside the cover of a picture drawn later: then nothing of
    // it can be seen, however it is turned or scaled.
    bool hiddenByLaterCover(const Rect& box) const;
    // Draws the parts of the upright rectangle `pixels` (output pixels) that no later cover hides, with
    // texture coordinates and colour as the whole rectangle would have them.
    // Whether drawing `box` in parts comes out exactly as drawing it whole on this renderer.
    bool cutsExactly(const Texture* pixels, const Rect& box, float du, float dv) const;
    void drawUncovered(const Texture* pixels, const Rect& box, float u0, float v0, float u1, float v1,
                       bool flipU, bool flipV, Color color, Blend blend);
    // Hands the quads drawPictures has gathered to the renderer, as one submission.
    void flushBatch();
    // Hands triangles to the renderer, or to the list being recorded.
    void submit(const Texture* pixels, Blend blend, const Vertex* vertices, int count);

    Renderer& renderer_;
    Affine designToPixels_;
    Rect output_;  // the whole output, in pixels
    Rect screen_;  // the part of it that shows the scene
    int nodes_ = 0;
    bool culling_ = true;
    bool searching_ = false;
    int ordinal_ = 0;
    int firstSeen_ = 0;
    int current_ = -1;  // the node being drawn; -1 outside a scene's drawing pass
    std::vector<Cover> covers_;
    DrawList* recording_ = nullptr;
    std::vector<Vertex> batch_;  // drawPictures' quads, not yet submitted
    const Texture* batchPixels_ = nullptr;
    Blend batchBlend_ = Blend::Alpha;
    int nodesBeforeRecording_ = 0;
};

}  // namespace eng

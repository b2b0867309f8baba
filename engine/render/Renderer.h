#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/render/Texture.h"

namespace eng {

// One corner of a textured triangle, already in output pixels (top-left origin).
struct Vertex {
    Vec2 pos;
    Color color;
    float u = 0, v = 0;  // 0..1 over the stored (trimmed) part of the texture
};

// Opaque: the picture replaces what is below, no blending (only for pictures without see-through
// pixels, drawn at full opacity).
enum class Blend { Alpha, Additive, Opaque };

struct RenderStats {
    int draws = 0;          // draw calls issued this frame
    double fillPixels = 0;  // pixels covered by drawn triangles this frame
};

// Draws batches of textured triangles. Consecutive submissions with the same texture and blend mode
// are merged into one draw call; a renderer may also merge a submission into an earlier draw of its
// texture and blend when nothing submitted in between overlaps it. What is drawn looks as if every
// submission were drawn in order.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Picture file -> texture with transparent borders trimmed (unless trimming is off).
    // nullptr when the file is missing or cannot be decoded.
    virtual std::shared_ptr<Texture> loadPicture(const std::filesystem::path& file) = 0;
    // A page of packed pictures, stored whole (its pictures are already cut to their ink).
    virtual std::shared_ptr<Texture> loadPage(const std::filesystem::path& file) = 0;
    // Starts decoding a page ahead of the loadPage that will want it, off the frame, where the renderer
    // can (a worker thread); loadPage then only has to upload it. What is drawn is the same either way.
    virtual void preparePage(const std::filesystem::path& /*file*/) {}
    // Frees the pages decoded ahead that no loadPage took.
    virtual void dropPreparedPages() {}
    // Whether pages are decoded ahead at all, and whether one asked for is decoded and waiting, so
    // that loadPage would only upload it.
    virtual bool decodesAhead() const { return false; }
    virtual bool pagePrepared(const std::filesystem::path& /*file*/) const { return false; }
    // Text rendered with a font file; nullptr when the font is missing or the text is empty.
    virtual std::shared_ptr<Texture> renderText(const std::filesystem::path& font, int pointSize,
                                                const std::string& text, Color color) = 0;

    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;

    virtual void beginFrame(Color clear) = 0;
    // `texture` may be null for untextured (solid colour) triangles. `count` is a multiple of 3.
    virtual void drawTriangles(const Texture* texture, Blend blend, const Vertex* vertices, int count) = 0;
    virtual void endFrame() = 0;  // flushes and presents
    // Off-screen pictures of the output's size, numbered 0 .. kOffscreenSlots - 1, which a caller may keep
    // from frame to frame (a cross-fade keeps one for each of its scenes). beginOffscreen(slot) draws what
    // follows into that slot's picture, cleared to opaque black, until finishOffscreen() hands it back to
    // be drawn like any texture. A picture stays as drawn, and valid, until its slot is drawn into again
    // or releaseOffscreen(). False when the renderer cannot draw off screen, is drawing off screen
    // already or there is no such slot; then nothing changes.
    static constexpr int kOffscreenSlots = 2;
    virtual bool beginOffscreen(int slot) = 0;
    virtual const Texture* finishOffscreen() = 0;
    // Frees every off-screen picture.
    virtual void releaseOffscreen() = 0;
    // Blends an off-screen picture over the whole output at `alpha`, pixel for pixel as drawing it over
    // the output at that opacity would, where the renderer has a quicker way to do so. False when it
    // has none: then draw it.
    virtual bool blendOverOutput(const Texture* /*picture*/, std::uint8_t /*alpha*/) { return false; }
    virtual RenderStats lastFrameStats() const = 0;
    // Whether a scaled or shifted picture drawn in parts looks exactly as drawn whole. A GPU spreads
    // texture coordinates over each part as over the whole; a software scaler rounds each part's
    // source and place to whole pixels, so there only parts drawn one to one on whole pixels match.
    virtual bool cutsAnywhereExactly() const { return true; }

    // Writes the last finished frame as PNG; false on failure.
    virtual bool saveScreenshot(const std::filesystem::path& file) = 0;
};

}  // namespace eng

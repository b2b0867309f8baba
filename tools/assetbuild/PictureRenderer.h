#pragma once

#include <librsvg/rsvg.h>

#include <string>

#include "CairoSurface.h"
#include "PictureJob.h"
#include "PixelBox.h"

// Renders the groups of one (already expanded) source with librsvg's layer rendering, which draws a
// group the way it appears in the whole document (inherited styles, opacity, defs).
class PictureRenderer {
public:
    static constexpr int kCanvasWidth = 640;
    static constexpr int kCanvasHeight = 1096;
    static constexpr int kMaxItemSide = 4096;

    // `basePath` is the source file, so relative references resolve next to it. Throws BuildError.
    PictureRenderer(const std::string& svgText, const std::string& basePath);
    ~PictureRenderer();
    PictureRenderer(const PictureRenderer&) = delete;
    PictureRenderer& operator=(const PictureRenderer&) = delete;

    // A layer covers the canvas; an item is cut tight around the pixels it actually covers.
    CairoSurface render(const PictureJob& picture) const;
    // The canvas region `region` of the group drawn into a `width` x `height` picture, straight from the
    // vectors at that scale (a web page icon or the page's loading picture); opaque for a JPEG.
    CairoSurface renderScaled(const PictureJob& picture, const PixelBox& region, int width, int height) const;
    // The smallest box of an ARGB32 surface holding every pixel with any coverage (alpha > 0); width 0
    // when there is none. Items are cut to it, and the atlas records it.
    static PixelBox coveredPixels(cairo_surface_t* drawn);

private:
    void checkCanvas() const;
    CairoSurface renderItem(const PictureJob& picture) const;
    // librsvg's ink box of the group, rounded outward. For rotated content it can be about twice the real
    // ink, so it only says where to draw, never how big the picture is.
    PixelBox measureItem(const PictureJob& picture) const;
    static CairoSurface cutOut(const PictureJob& picture, cairo_surface_t* drawn, const PixelBox& box);
    static CairoSurface newSurface(const PictureJob& picture, cairo_format_t format, int width, int height);
    void drawGroup(const PictureJob& picture, cairo_surface_t* surface, double originX, double originY) const;

    RsvgHandle* handle_ = nullptr;
};

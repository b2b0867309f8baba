#pragma once

#include <librsvg/rsvg.h>

#include <string>

#include "CairoSurface.h"
#include "PictureSpec.h"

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

    // A layer covers the canvas; an item is cut tight around its ink, rounded outward to whole pixels.
    CairoSurface render(const PictureSpec& picture) const;

  private:
    void checkCanvas() const;
    CairoSurface newSurface(const PictureSpec& picture, int width, int height) const;
    void drawGroup(const PictureSpec& picture, cairo_surface_t* surface, double originX,
                   double originY) const;

    RsvgHandle* handle_ = nullptr;
};

#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "CairoSurface.h"
#include "PixelBox.h"

// Packs the pictures of one source into a few large pages, so a screen draws from a handful of
// textures instead of one per picture. Only each picture's ink is stored (its fully transparent border
// is cut away); the description keeps where the ink sat in the picture and the picture's own size, so
// the game places and hits a packed picture exactly as it would the file.
//
// Description (text, one record a line):
//   chalkstorm-atlas 1
//   page FILE WIDTH HEIGHT
//   picture NAME PAGE X Y W H TRIM_X TRIM_Y WIDTH HEIGHT [opaque] [borrowed]
// X Y W H is the ink's place in the page (top-left origin), TRIM_X TRIM_Y its place in the picture,
// WIDTH HEIGHT the picture's size. A picture without ink has W = H = 0. "opaque": every pixel of the
// ink is fully opaque (what lies behind it where it covers the screen need not be drawn). "borrowed":
// a picture of another source, packed here too because this source's screen draws it among its own.
//   ink NAME CELL COLUMNS ROWS RUNS
// where the picture draws, for hit tests without its pixels: its ink box in cells of CELL x CELL pixels,
// a cell set where a pixel of it or of a neighbouring cell has an alpha of at least kFaint; RUNS are the
// lengths of alternating unset and set runs over the cells row by row, joined by '.', unset first.
//   cover NAME X Y W H
// a rectangle of the picture (top-left origin, in the picture) where every pixel is fully opaque, both
// its sides at least kMinCoverSide: what lies behind it there need not be drawn. The first is the
// largest; then, up to kMostCovers in all, each the one adding most to those before it, while that
// adds at least kMinCoverGain pixels (a rounded card: its middle, then its full width and its full
// height).
class AtlasPacker {
public:
    static constexpr int kMaxPageSide = 2048;
    // Free pixels around each picture; the innermost ring repeats the picture's edge, so a scaled or
    // turned picture never blends in its neighbour.
    static constexpr int kGutter = 2;
    static constexpr int kInkCell = 4;
    static constexpr unsigned kFaint = 24;
    static constexpr int kMinCoverSide = 48;
    static constexpr int kMostCovers = 3;  // as many as the game reads (Texture::Info::kMostCovers)
    static constexpr long long kMinCoverGain = 4LL * kMinCoverSide * kMinCoverSide;

    // Pages are named STEM.atlas.N.png and the description STEM.atlas.
    explicit AtlasPacker(std::string stem);

    // Keeps a copy of the ink of `picture` (ARGB32 or opaque RGB24); `borrowed` for another source's.
    void add(const std::string& fileName, cairo_surface_t* picture, bool borrowed = false);
    // Places every picture and draws the pages. Throws BuildError when cairo fails.
    void pack();

    std::string descriptionName() const { return stem_ + ".atlas"; }
    std::string description() const;
    size_t pageCount() const { return pages_.size(); }
    std::string pageName(size_t page) const;
    cairo_surface_t* page(size_t page) const { return pages_[page].get(); }

    // The box of pixels with any coverage; everything for an opaque picture; width 0 when empty.
    static PixelBox inkBox(cairo_surface_t* picture);
    static bool opaqueInside(cairo_surface_t* picture, const PixelBox& box);
    static std::string inkRuns(cairo_surface_t* picture, const PixelBox& box);
    // The fully opaque rectangles inside `ink` described by the "cover" lines; none when there is none.
    static std::vector<PixelBox> coverBoxes(cairo_surface_t* picture, const PixelBox& ink);

private:
    struct Entry {
        std::string name;
        int width = 0, height = 0;     // the picture's size
        PixelBox ink;                  // in the picture
        bool opaque = false;           // no pixel of the ink lets anything through
        bool borrowed = false;         // another source's picture
        std::string inkRuns;           // where it draws, see the description above
        std::vector<PixelBox> covers;  // fully opaque, see the description above
        CairoSurface pixels;           // the ink only
        int page = 0, x = 0, y = 0;
    };
    struct PageSize {
        int width = 0, height = 0;
    };
    // The fully opaque rectangle inside `ink` with both sides at least kMinCoverSide holding the most
    // pixels outside `taken`; width 0 when there is none.
    static PixelBox bestOpaqueRectangle(cairo_surface_t* picture, const PixelBox& ink,
                                        const std::vector<PixelBox>& taken);
    void place();
    void draw();

    std::string stem_;
    std::vector<Entry> entries_;
    std::vector<PageSize> sizes_;
    std::vector<CairoSurface> pages_;
};

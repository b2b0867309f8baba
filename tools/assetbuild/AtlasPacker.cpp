/*
 * Cuts each picture down to its ink, arranges the pieces on pages by skyline packing, and writes
 * the text that tells where each piece went. `add` does all the analysis of a picture and copies
 * its ink, so the caller's surface is not needed afterwards. `pack` first settles page sizes and
 * positions, then draws the pages from them. `description` reports what `pack` stored, so it must
 * come later, and a picture added after packing needs another `pack`. Ink and cover boxes are in
 * picture pixels, while an entry's `x` and `y` are in page pixels.
 */
#include "AtlasPacker.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BuildError.h"
#include "PictureRenderer.h"

AtlasPacker::AtlasPacker(std::string stem) : stem_(std::move(stem)) {}

PixelBox AtlasPacker::inkBox(cairo_surface_t* picture) {
    // Cairo wants a flush before pixel data is read directly. `add` calls this method first, so
    // the pixel readers after it depend on this flush too.
    cairo_surface_flush(picture);
    if (cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
        return PixelBox{0, 0, cairo_image_surface_get_width(picture),
                        cairo_image_surface_get_height(picture)};
    return PictureRenderer::coveredPixels(picture);
}

// ARGB32 pixels are 32-bit words in the machine's byte order with alpha in the top byte, so the
// shift by 24 finds it on any machine. An empty box counts as not opaque.
bool AtlasPacker::opaqueInside(cairo_surface_t* picture, const PixelBox& box) {
    if (box.width <= 0) return false;
    if (cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32) return true;
    const unsigned char* data = cairo_image_surface_get_data(picture);
    int stride = cairo_image_surface_get_stride(picture);
    for (int y = box.top; y < box.top + box.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = box.left; x < box.left + box.width; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

namespace {

// Widened before multiplying, so the product is not limited to the range of int.
long long areaOf(const PixelBox& box) {
    return static_cast<long long>(box.width) * box.height;
}

// The pixels of `box` that none of `taken` holds.
long long areaOutside(const PixelBox& box, const std::vector<PixelBox>& taken) {
    // Each taken box is cut out of the parts still left. The parts never overlap, so their areas
    // can simply be added, and taken boxes that overlap each other are not subtracted twice. For a
    // 10 x 10 box at 0,0 and a taken 4 x 4 at 3,3, the parts are 30 above, 30 below, 12 left and
    // 12 right: 84, which is 100 - 16.
    std::vector<PixelBox> parts{box}, kept;
    for (const PixelBox& t : taken) {
        kept.clear();
        for (const PixelBox& r : parts) {
            int x0 = std::max(r.left, t.left), x1 = std::min(r.left + r.width, t.left + t.width);
            int y0 = std::max(r.top, t.top), y1 = std::min(r.top + r.height, t.top + t.height);
            // Boxes that only touch along an edge share no pixel, so the part stays whole.
            if (x0 >= x1 || y0 >= y1) {
                kept.push_back(r);
                continue;
            }
            auto keep = [&kept](int left, int top, int right, int bottom) {
                if (right > left && bottom > top) kept.push_back({left, top, right - left, bottom - top});
            };
            // The strips above and below take the full width and the side strips only the shared
            // rows, so no corner is counted twice. `keep` drops strips without area.
            keep(r.left, r.top, r.left + r.width, y0);
            keep(r.left, y1, r.left + r.width, r.top + r.height);
            keep(r.left, y0, x0, y1);
            keep(x1, y0, r.left + r.width, y1);
        }
        parts.swap(kept);
    }
    long long area = 0;
    for (const PixelBox& r : parts) area += areaOf(r);
    return area;
}

}  // namespace

PixelBox AtlasPacker::bestOpaqueRectangle(cairo_surface_t* picture, const PixelBox& ink,
                                          const std::vector<PixelBox>& taken) {
    const unsigned char* data = cairo_image_surface_get_data(picture);
    int stride = cairo_image_surface_get_stride(picture);
    // Every rectangle that cannot grow is under the skyline of opaque columns at its bottom row:
    // `height[x]` counts the fully opaque pixels straight above and at (x, y).
    std::vector<int> height(static_cast<size_t>(ink.width) + 1, 0);
    // Column indexes whose heights strictly increase. A column leaves when one no taller arrives
    // at `x`, because a rectangle of its full height cannot reach past x - 1.
    std::vector<int> rising;
    PixelBox best;
    long long bestGain = 0;
    for (int y = ink.top; y < ink.top + ink.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < ink.width; ++x)
            height[static_cast<size_t>(x)] =
                (row[ink.left + x] >> 24) == 0xFF ? height[static_cast<size_t>(x)] + 1 : 0;
        rising.clear();
        // Runs one step past the last column: the extra `height` entry stays 0 and so empties the
        // stack at the end of every row.
        for (int x = 0; x <= ink.width; ++x) {
            while (!rising.empty() &&
                   height[static_cast<size_t>(rising.back())] >= height[static_cast<size_t>(x)]) {
                int h = height[static_cast<size_t>(rising.back())];
                rising.pop_back();
                // The columns between the new top of the stack and the popped one were at least as
                // tall, so the rectangle reaches back over them. With heights 2, 2 the first is
                // popped at width 1, but the second later gives the full width 2.
                int from = rising.empty() ? 0 : rising.back() + 1;
                // `y` is the bottom row: with y = 9 and h = 4 the box covers rows 6 to 9.
                PixelBox box{ink.left + from, y - h + 1, x - from, h};
                // A box cannot gain more than its own area, so one no larger than the best gain is
                // skipped before the costlier areaOutside.
                if (box.width < kMinCoverSide || box.height < kMinCoverSide || areaOf(box) <= bestGain)
                    continue;
                long long gain = areaOutside(box, taken);
                if (gain > bestGain) {
                    bestGain = gain;
                    best = box;
                }
            }
            rising.push_back(x);
        }
    }
    return best;
}

std::vector<PixelBox> AtlasPacker::coverBoxes(cairo_surface_t* picture, const PixelBox& ink) {
    std::vector<PixelBox> covers;
    if (ink.width < kMinCoverSide || ink.height < kMinCoverSide) return covers;
    // Without an alpha channel the whole ink is opaque, so one rectangle covers it.
    if (cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32) return {ink};
    while (covers.size() < static_cast<size_t>(kMostCovers)) {
        PixelBox next = bestOpaqueRectangle(picture, ink, covers);
        // The first cover only has to meet the minimum side, while each later one must also add
        // kMinCoverGain = 4 x 48 x 48 = 9216 pixels. Since every search returns the best gain
        // left, the first that falls short ends the loop.
        if (next.width == 0 || (!covers.empty() && areaOutside(next, covers) < kMinCoverGain)) break;
        covers.push_back(next);
    }
    return covers;
}

std::string AtlasPacker::inkRuns(cairo_surface_t* picture, const PixelBox& box) {
    if (box.width <= 0) return {};
    // Rounded up, so a box 10 pixels wide has 3 columns, the last only 2 pixels wide.
    int columns = (box.width + kInkCell - 1) / kInkCell, rows = (box.height + kInkCell - 1) / kInkCell;
    std::vector<std::uint8_t> inked(static_cast<size_t>(columns) * rows, 0);
    bool opaqueFormat = cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32;
    const unsigned char* data = cairo_image_surface_get_data(picture);
    int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < box.height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(box.top + y) * stride);
        for (int x = 0; x < box.width; ++x)
            if (opaqueFormat || (row[box.left + x] >> 24) >= kFaint)
                inked[static_cast<size_t>((y / kInkCell) * columns + x / kInkCell)] = 1;
    }
    // A finger a few pixels off the edge still hits: every inked cell marks its neighbours too.
    std::vector<std::uint8_t> cells(inked.size(), 0);
    // Marks go into a second array: spreading within `inked` would let freshly marked cells spread
    // again in the same pass.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (!inked[static_cast<size_t>(r * columns + c)]) continue;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    int rr = r + dr, cc = c + dc;
                    if (rr >= 0 && cc >= 0 && rr < rows && cc < columns)
                        cells[static_cast<size_t>(rr * columns + cc)] = 1;
                }
        }
    std::string runs =
        std::to_string(kInkCell) + " " + std::to_string(columns) + " " + std::to_string(rows) + " ";
    // The first run counts unset cells even when there are none, so a reader can tell set from
    // unset by position alone. Runs continue across row ends. For a 16 x 4 box inked only in its
    // first cell, the neighbour is set too, the cells are 1 1 0 0 and the result is "4 4 1 0.2.2".
    std::vector<size_t> lengths{0};  // unset cells first
    std::uint8_t current = 0;
    for (std::uint8_t cell : cells) {
        if (cell != current) {
            lengths.push_back(0);
            current = cell;
        }
        ++lengths.back();
    }
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (i > 0) runs += '.';
        runs += std::to_string(lengths[i]);
    }
    return runs;
}

void AtlasPacker::add(const std::string& fileName, cairo_surface_t* picture, bool borrowed) {
    Entry entry;
    entry.name = fileName;
    entry.borrowed = borrowed;
    entry.width = cairo_image_surface_get_width(picture);
    entry.height = cairo_image_surface_get_height(picture);
    entry.ink = inkBox(picture);
    entry.opaque = opaqueInside(picture, entry.ink);
    entry.inkRuns = inkRuns(picture, entry.ink);
    entry.covers = coverBoxes(picture, entry.ink);
    // A picture without ink still becomes an entry, with no pixels, so the description lists it.
    if (entry.ink.width > 0) {
        entry.pixels.reset(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, entry.ink.width, entry.ink.height));
        cairo_t* cr = cairo_create(entry.pixels.get());
        // SOURCE copies colour and alpha as they are instead of blending. The negative offset
        // below brings the ink's corner to 0,0.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, picture, -entry.ink.left, -entry.ink.top);
        cairo_paint(cr);
        // Cairo records errors in the context, so the status is read before the context is
        // destroyed.
        cairo_status_t status = cairo_status(cr);
        cairo_destroy(cr);
        if (status != CAIRO_STATUS_SUCCESS)
            throw BuildError("cairo failed packing " + fileName + ": " + cairo_status_to_string(status));
        cairo_surface_flush(entry.pixels.get());
    }
    entries_.push_back(std::move(entry));
}

namespace {

// Bottom-left skyline packing into pages of a given width: each picture goes where its top ends lowest.
struct Skyline {
    // One level stretch of the skyline, with `y` its first free row counted from the top of the
    // page. The spans are sorted by x and cover the page width without gaps or overlaps, starting
    // as a single one at row 0.
    struct Span {
        int x, y, width;
    };
    int pageWidth;
    std::vector<Span> spans;

    explicit Skyline(int width) : pageWidth(width), spans{{0, 0, width}} {}

    // The lowest place for a w x h box: {x, y}; y < 0 when it does not fit across.
    std::pair<int, int> find(int w, int h) const {
        int bestX = 0, bestY = -1, bestTop = 0;
        for (size_t i = 0; i < spans.size(); ++i) {
            int x = spans[i].x;
            // Spans are sorted by x, so once the box sticks out on the right no later start can
            // fit.
            if (x + w > pageWidth) break;
            int y = 0;
            // The box must clear every span beneath it, so the one reaching furthest down decides
            // its row.
            for (size_t j = i; j < spans.size() && spans[j].x < x + w; ++j) y = std::max(y, spans[j].y);
            // `h` is the same for all candidates, so this picks the smallest y, and the leftmost
            // place on a tie.
            if (bestY < 0 || y + h < bestTop) {
                bestX = x;
                bestY = y;
                bestTop = y + h;
            }
        }
        return {bestX, bestY};
    }

    // Expects a place returned by `find`. Spans under the box are cut back to what sticks out on
    // either side, and one new span at y + h replaces the rest. On a page 100 wide, a 30 x 20 box
    // at 0,0 leaves {0, 20, 30} and {30, 0, 70}, so a 50 x 10 box goes to 30,0. Any gap between
    // the box and a span ending above it is not used again.
    void add(int x, int y, int w, int h) {
        std::vector<Span> next;
        for (const Span& s : spans) {
            int end = s.x + s.width;
            if (end <= x || s.x >= x + w) {
                next.push_back(s);
                continue;
            }
            if (s.x < x) next.push_back({s.x, s.y, x - s.x});
            if (end > x + w) next.push_back({x + w, s.y, end - (x + w)});
        }
        next.push_back({x, y + h, w});
        std::sort(next.begin(), next.end(), [](const Span& a, const Span& b) { return a.x < b.x; });
        spans = std::move(next);
    }
};

}  // namespace

// Pictures go onto pages of one width, the tallest first; of the widths tried, the one that needs the
// least page area wins. A picture larger than a page gets a page of its own size.
void AtlasPacker::place() {
    std::vector<size_t> order;
    int widest = 0;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].ink.width > 0) {
            order.push_back(i);
            widest = std::max(widest, entries_[i].ink.width + 2 * kGutter);
        }
    // A stable sort keeps pictures of equal height in the order they were added, so the same input
    // gives the same pages.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return entries_[a].ink.height > entries_[b].ink.height; });
    struct Placed {
        int page, x, y;
    };
    // Packs in the current `order`, which is captured by reference, so sorting it again changes
    // what later calls do. `placed` is indexed by entry, not by position in `order`, and its
    // places are the corners of boxes that include the gutter.
    auto attempt = [&](int pageWidth, std::vector<Placed>& placed, std::vector<PageSize>& sizes) {
        placed.assign(entries_.size(), {0, 0, 0});
        sizes.clear();
        std::vector<Skyline> lines;
        for (size_t index : order) {
            const PixelBox& ink = entries_[index].ink;
            int w = ink.width + 2 * kGutter, h = ink.height + 2 * kGutter;
            std::pair<int, int> at{0, -1};
            // Only the last page is tried, so once a new page is begun the earlier ones take
            // nothing more.
            if (!lines.empty()) at = lines.back().find(w, h);
            // A new page starts when there is none yet, when the box does not fit across, or when
            // it would end below kMaxPageSide. A box already at row 0 stays, since a new page
            // could not give it more height.
            if (lines.empty() || at.second < 0 || (at.second + h > kMaxPageSide && at.second > 0)) {
                lines.emplace_back(std::max(pageWidth, w));
                sizes.push_back({});
                at = {0, 0};
            }
            lines.back().add(at.first, at.second, w, h);
            placed[index] = {static_cast<int>(sizes.size()) - 1, at.first, at.second};
            // The page shrinks to what is used: if the boxes end at 480 on a tried width of 512,
            // it is 480 wide.
            sizes.back().width = std::max(sizes.back().width, at.first + w);
            sizes.back().height = std::max(sizes.back().height, at.second + h);
        }
    };
    auto area = [](const std::vector<PageSize>& sizes) {
        long long sum = 0;
        for (const PageSize& s : sizes) sum += static_cast<long long>(s.width) * s.height;
        return sum;
    };
    std::vector<Placed> best, placed;
    std::vector<PageSize> bestSizes, sizes;
    // Starts at the widest box, the least width at which every picture fits, unless that exceeds
    // the page limit; then only the limit is tried. A widest box of 300 gives 300, 332 and so on
    // up to 2028. Fewer pages win over less area, which only decides between equal page counts.
    for (int width = std::min(widest, kMaxPageSide); width <= kMaxPageSide; width += 32) {
        attempt(width, placed, sizes);
        if (best.empty() || sizes.size() < bestSizes.size() ||
            (sizes.size() == bestSizes.size() && area(sizes) < area(bestSizes))) {
            best = placed;
            bestSizes = sizes;
        }
    }
    if (best.empty()) attempt(kMaxPageSide, best, bestSizes);
    // When the pictures need several pages, the small ones (tool icons, buttons, the tray they sit in,
    // drawn one over another) go onto the first page together, the large layers after them: a screen
    // that alternates between its small pieces then still draws them from one page. Pages grown by at
    // most a twentieth are worth that.
    if (bestSizes.size() > 1) {
        auto inkArea = [this](size_t i) {
            return static_cast<long long>(entries_[i].ink.width) * entries_[i].ink.height;
        };
        std::vector<size_t> tallest = order;
        // Small pictures come first because `attempt` fills pages in order, so they gather on page
        // 0.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return inkArea(a) < inkArea(b); });
        std::vector<Placed> small;
        std::vector<PageSize> smallSizes;
        for (int width = std::min(widest, kMaxPageSide); width <= kMaxPageSide; width += 32) {
            attempt(width, placed, sizes);
            if (small.empty() || sizes.size() < smallSizes.size() ||
                (sizes.size() == smallSizes.size() && area(sizes) < area(smallSizes))) {
                small = placed;
                smallSizes = sizes;
            }
        }
        // Unless that takes noticeably more memory than packing by height.
        if (!small.empty() && smallSizes.size() <= bestSizes.size() &&
            area(smallSizes) * 20 <= area(bestSizes) * 21) {
            // Integer form of "at most 21/20 of the area": against 1,000,000 pixels, up to
            // 1,050,000 are accepted. The page count must not grow either.
            best = small;
            bestSizes = smallSizes;
        } else {
            order = tallest;
        }
    }
    sizes_ = bestSizes;
    // `order` leaves out pictures without ink. Adding the gutter moves from the box's corner to
    // the ink's, so a box at 0,0 has its ink at 2,2.
    for (size_t index : order) {
        entries_[index].page = best[index].page;
        entries_[index].x = best[index].x + kGutter;
        entries_[index].y = best[index].y + kGutter;
    }
}

void AtlasPacker::draw() {
    pages_.clear();
    for (const PageSize& size : sizes_) {
        CairoSurface page(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
        // Cairo returns a surface in an error state rather than null, so the status has to be
        // asked for.
        if (cairo_surface_status(page.get()) != CAIRO_STATUS_SUCCESS)
            throw BuildError("cannot allocate a " + std::to_string(size.width) + " x " +
                             std::to_string(size.height) + " atlas page");
        pages_.push_back(std::move(page));
    }
    for (const Entry& e : entries_) {
        if (e.ink.width <= 0) continue;
        cairo_t* cr = cairo_create(pages_[static_cast<size_t>(e.page)].get());
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // The picture, and one ring of its own edge pixels around it.
        cairo_set_source_surface(cr, e.pixels.get(), e.x, e.y);
        // PAD repeats the nearest edge pixel outside the surface, and it is set on the pattern
        // that the source call above has just created. A 10 x 10 ink at 2,2 fills 12 x 12 from
        // 1,1, so the outer gutter pixel stays transparent and the rings of two neighbours are at
        // least 2 pixels apart.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, e.x - 1, e.y - 1, e.ink.width + 2, e.ink.height + 2);
        cairo_fill(cr);
        cairo_status_t status = cairo_status(cr);
        cairo_destroy(cr);
        if (status != CAIRO_STATUS_SUCCESS)
            throw BuildError("cairo failed drawing an atlas page: " +
                             std::string(cairo_status_to_string(status)));
    }
    for (const CairoSurface& page : pages_) cairo_surface_flush(page.get());
}

void AtlasPacker::pack() {
    place();
    draw();
}

std::string AtlasPacker::pageName(size_t page) const {
    return stem_ + ".atlas." + std::to_string(page) + ".png";
}

std::string AtlasPacker::description() const {
    std::string text = "chalkstorm-atlas 1\n";
    for (size_t i = 0; i < sizes_.size(); ++i)
        text += "page " + pageName(i) + " " + std::to_string(sizes_[i].width) + " " +
                std::to_string(sizes_[i].height) + "\n";
    for (const Entry& e : entries_) {
        bool ink = e.ink.width > 0;
        // A 10 x 12 ink at 2,2 of page 0, cut from 3,4 of a 16 x 20 picture, reads "0 2 2 10 12 3
        // 4 16 20" after the name. Without ink the page and place are written as 0, keeping the
        // number of fields the same.
        text += "picture " + e.name + " " + std::to_string(ink ? e.page : 0) + " " +
                std::to_string(ink ? e.x : 0) + " " + std::to_string(ink ? e.y : 0) + " " +
                std::to_string(e.ink.width) + " " + std::to_string(e.ink.height) + " " +
                std::to_string(e.ink.left) + " " + std::to_string(e.ink.top) + " " + std::to_string(e.width) +
                " " + std::to_string(e.height) + (e.opaque ? " opaque" : "") +
                (e.borrowed ? " borrowed" : "") + "\n";
        // The runs are empty only for a picture without ink, which therefore gets no "ink" line.
        if (!e.inkRuns.empty()) text += "ink " + e.name + " " + e.inkRuns + "\n";
        for (const PixelBox& c : e.covers)
            text += "cover " + e.name + " " + std::to_string(c.left) + " " + std::to_string(c.top) + " " +
                    std::to_string(c.width) + " " + std::to_string(c.height) + "\n";
    }
    return text;
}

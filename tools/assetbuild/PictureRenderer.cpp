/*
 * Turns the groups of one loaded SVG into cairo image surfaces through librsvg. Construction
 * parses the text and insists on the fixed canvas, so later code can treat SVG units and canvas
 * pixels as the same. A layer is drawn straight onto a canvas-sized surface; an item is measured,
 * drawn with alpha, scanned for covered pixels and cut down to them. A scaled render maps a region
 * of the canvas onto a surface of a chosen size. Failures surface as BuildError, with the group's
 * line where one group is to blame.
 */
#include "PictureRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "BuildError.h"

namespace {
constexpr double kPixelSlack = 1e-4;  // keeps 99.99999 from growing an item by a whole pixel

// Takes ownership of the error and frees it, so the pointer must not be used afterwards. The text
// is copied first, and a null error gives the fallback.
std::string takeMessage(GError* error, const char* fallback) {
    std::string message = error && error->message ? error->message : fallback;
    if (error) g_error_free(error);
    return message;
}

// Shifts the whole canvas so that the point (originX, originY) lands on surface pixel (0, 0): for
// an item at 100, 200 the viewport starts at -100, -200 and keeps its full size.
RsvgRectangle canvasViewport(double originX, double originY) {
    return RsvgRectangle{-originX, -originY, PictureRenderer::kCanvasWidth, PictureRenderer::kCanvasHeight};
}
}  // namespace

PictureRenderer::PictureRenderer(const std::string& svgText, const std::string& basePath) {
    GFile* base = g_file_new_for_path(basePath.c_str());
    // The stream refers to the bytes of svgText without copying or freeing them; that holds
    // because the synchronous load is done before the constructor returns.
    GInputStream* stream =
        g_memory_input_stream_new_from_data(svgText.data(), static_cast<gssize>(svgText.size()), nullptr);
    GError* error = nullptr;
    handle_ = rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    g_object_unref(stream);
    g_object_unref(base);
    if (!handle_) throw BuildError("librsvg cannot load it: " + takeMessage(error, "unknown error"));
    // Fixes how physical units convert, so 1in is 96 pixels.
    rsvg_handle_set_dpi(handle_, 96);
    // A destructor does not run for an object whose constructor throws, so the handle has to be
    // released here before the error travels on.
    try {
        checkCanvas();
    } catch (...) {
        g_object_unref(handle_);
        throw;
    }
}

PictureRenderer::~PictureRenderer() {
    if (handle_) g_object_unref(handle_);
}

// Only the viewBox is judged; the width and height are fetched because the call reports them
// together. A canvas of another size would be scaled into the viewport, and measured boxes would
// no longer match the units in the source.
void PictureRenderer::checkCanvas() const {
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle_, &hasWidth, &width, &hasHeight, &height, &hasViewBox,
                                         &viewBox);
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
    if (!hasViewBox) throw BuildError("the <svg> element needs viewBox=\"0 0 640 1096\" (the game's canvas)");
    if (!near(viewBox.x, 0) || !near(viewBox.y, 0) || !near(viewBox.width, kCanvasWidth) ||
        !near(viewBox.height, kCanvasHeight)) {
        char text[160];
        std::snprintf(text, sizeof text, "the canvas is viewBox=\"%g %g %g %g\", expected \"0 0 640 1096\"",
                      viewBox.x, viewBox.y, viewBox.width, viewBox.height);
        throw BuildError(text);
    }
}

CairoSurface PictureRenderer::render(const PictureJob& picture) const {
    if (!picture.layer) return renderItem(picture);
    CairoSurface surface = newSurface(picture, picture.jpg ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                      kCanvasWidth, kCanvasHeight);
    drawGroup(picture, surface.get(), 0, 0);
    return surface;
}

// The two axes scale independently, so a region of other proportions than width to height comes
// out stretched. The group is drawn anew at the target size, not resampled from a finished
// picture.
CairoSurface PictureRenderer::renderScaled(const PictureJob& picture, const PixelBox& region, int width,
                                           int height) const {
    // Touching the edge is allowed: left 600 with width 40 ends exactly at 640.
    if (region.width <= 0 || region.height <= 0 || region.left < 0 || region.top < 0 ||
        region.left + region.width > kCanvasWidth || region.top + region.height > kCanvasHeight)
        throw BuildError("the region " + std::to_string(region.left) + "," + std::to_string(region.top) +
                         "," + std::to_string(region.width) + "," + std::to_string(region.height) +
                         " is not inside the 640 x 1096 canvas");
    if (width <= 0 || height <= 0 || width > kMaxItemSide || height > kMaxItemSide)
        throw BuildError("a scaled picture must be 1 to " + std::to_string(kMaxItemSide) + " pixels a side");
    CairoSurface surface =
        newSurface(picture, picture.jpg ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface.get());
    if (picture.jpg) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    // Cairo applies the latest transformation first, so points are moved by the region's corner
    // and then scaled. With region 100,200,50,40 and a 100 x 80 result, canvas point (150, 240)
    // becomes (50, 40) and then (100, 80).
    cairo_scale(cr, static_cast<double>(width) / region.width, static_cast<double>(height) / region.height);
    cairo_translate(cr, -region.left, -region.top);
    std::string layerId = "#" + picture.id;
    RsvgRectangle viewport = canvasViewport(0, 0);
    GError* error = nullptr;
    gboolean drawn = rsvg_handle_render_layer(handle_, cr, layerId.c_str(), &viewport, &error);
    // The status must be read while the context exists, and the context is destroyed before the
    // checks because nothing else would release it when they throw.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (!drawn)
        throw BuildError("cannot render group '" + picture.id + "': " + takeMessage(error, "unknown error"),
                         picture.line);
    if (status != CAIRO_STATUS_SUCCESS)
        throw BuildError("cairo failed drawing group '" + picture.id + "': " + cairo_status_to_string(status),
                         picture.line);
    cairo_surface_flush(surface.get());
    return surface;
}

// Drawn with transparency first, whatever the output format, so the covered pixels can be found; the game's
// hit box is the picture's size and its centre is where the game places it, so both must be the real ink.
CairoSurface PictureRenderer::renderItem(const PictureJob& picture) const {
    // This box comes from geometry and may include pixels that end up fully transparent; the scan
    // below finds the real edge.
    PixelBox measured = measureItem(picture);
    CairoSurface drawn = newSurface(picture, CAIRO_FORMAT_ARGB32, measured.width, measured.height);
    drawGroup(picture, drawn.get(), measured.left, measured.top);
    PixelBox covered = coveredPixels(drawn.get());
    if (covered.width == 0)
        throw BuildError("item '" + picture.id + "' draws nothing (empty or hidden group)", picture.line);
    return cutOut(picture, drawn.get(), covered);
}

// Rounds the ink outwards to whole pixels: x 10.3 with width 20.4 gives left 10 and right 31, so
// 21 pixels. The slack pulls both edges in a little first, so a right edge at 30.00005 stays 30.
PixelBox PictureRenderer::measureItem(const PictureJob& picture) const {
    std::string layerId = "#" + picture.id;
    RsvgRectangle viewport = canvasViewport(0, 0);
    RsvgRectangle ink{}, logical{};
    GError* error = nullptr;
    if (!rsvg_handle_get_geometry_for_layer(handle_, layerId.c_str(), &viewport, &ink, &logical, &error))
        throw BuildError("cannot measure group '" + picture.id + "': " + takeMessage(error, "unknown error"),
                         picture.line);
    double left = std::floor(ink.x + kPixelSlack);
    double top = std::floor(ink.y + kPixelSlack);
    double right = std::ceil(ink.x + ink.width - kPixelSlack);
    double bottom = std::ceil(ink.y + ink.height - kPixelSlack);
    // Written as a negation so that NaN sizes are refused too. Ink thinner than the slack can
    // round to no pixels at all, which the other two comparisons catch.
    if (!(ink.width > 0 && ink.height > 0) || right <= left || bottom <= top)
        throw BuildError("item '" + picture.id + "' draws nothing (empty or hidden group)", picture.line);
    // Compared while still double, so an enormous size is refused before the casts to int below.
    if (right - left > kMaxItemSide || bottom - top > kMaxItemSide)
        throw BuildError("item '" + picture.id + "' measures " +
                             std::to_string(static_cast<long>(right - left)) + " x " +
                             std::to_string(static_cast<long>(bottom - top)) + " points, larger than " +
                             std::to_string(kMaxItemSide),
                         picture.line);
    return PixelBox{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top)};
}

// Expects an ARGB32 surface that has been flushed, as drawGroup leaves it. Any alpha above zero
// counts as covered, however faint.
PixelBox PictureRenderer::coveredPixels(cairo_surface_t* drawn) {
    const int width = cairo_image_surface_get_width(drawn);
    const int height = cairo_image_surface_get_height(drawn);
    const int stride = cairo_image_surface_get_stride(drawn);
    const unsigned char* pixels = cairo_image_surface_get_data(drawn);
    // The starting values lie outside the picture, so the first covered row replaces them all; top
    // equal to height and right at -1 both mean that none was seen yet.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        // ARGB32 is one native-endian word per pixel with alpha in the top byte.
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        int first = 0;
        while (first < width && (row[first] >> 24) == 0) ++first;
        if (first == width) continue;
        // Needs no bounds check: the row is known to hold a covered pixel at first, where the scan
        // stops at the latest.
        int last = width - 1;
        while ((row[last] >> 24) == 0) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top == height) top = y;
        bottom = y;
    }
    if (right < 0) return PixelBox{};
    // Right and bottom are inclusive, hence the added 1: columns 3 to 7 make a width of 5.
    return PixelBox{left, top, right - left + 1, bottom - top + 1};
}

// Copies whole pixels (an integer offset, so nothing is resampled); a JPEG gets white where it is
// see-through.
CairoSurface PictureRenderer::cutOut(const PictureJob& picture, cairo_surface_t* drawn, const PixelBox& box) {
    CairoSurface result =
        newSurface(picture, picture.jpg ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, box.width, box.height);
    cairo_t* cr = cairo_create(result.get());
    if (picture.jpg) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    } else {
        // Replaces the target pixels, alpha included, instead of blending. The JPEG case keeps the
        // default operator, so the white painted before shows through.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    }
    // The negative offset puts the box's top-left pixel at (0, 0) of the result.
    cairo_set_source_surface(cr, drawn, -box.left, -box.top);
    cairo_paint(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS)
        throw BuildError(
            "cairo failed cutting out item '" + picture.id + "': " + cairo_status_to_string(status),
            picture.line);
    cairo_surface_flush(result.get());
    return result;
}

CairoSurface PictureRenderer::newSurface(const PictureJob& picture, cairo_format_t format, int width,
                                         int height) {
    // Cairo reports a failed allocation through the surface's status, not a null pointer, so the
    // status is what has to be tested.
    CairoSurface surface(cairo_image_surface_create(format, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw BuildError(
            "cannot allocate a " + std::to_string(width) + " x " + std::to_string(height) + " picture",
            picture.line);
    return surface;
}

// The surface's format, not the job's jpg flag, decides on the white ground. That lets renderItem
// draw a JPEG item with transparency first and leave the white to cutOut.
void PictureRenderer::drawGroup(const PictureJob& picture, cairo_surface_t* surface, double originX,
                                double originY) const {
    cairo_t* cr = cairo_create(surface);
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24) {
        // JPEG has no alpha: whatever is transparent shows white, not black.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    std::string layerId = "#" + picture.id;
    RsvgRectangle viewport = canvasViewport(originX, originY);
    GError* error = nullptr;
    gboolean drawn = rsvg_handle_render_layer(handle_, cr, layerId.c_str(), &viewport, &error);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (!drawn)
        throw BuildError("cannot render group '" + picture.id + "': " + takeMessage(error, "unknown error"),
                         picture.line);
    if (status != CAIRO_STATUS_SUCCESS)
        throw BuildError("cairo failed drawing group '" + picture.id + "': " + cairo_status_to_string(status),
                         picture.line);
    // Cairo may hold back drawing, so it is flushed before coveredPixels or another reader goes to
    // the pixel memory directly.
    cairo_surface_flush(surface);
}

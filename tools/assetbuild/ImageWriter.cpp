/*
 * Encodes cairo image surfaces as PNG or JPEG into a file that the caller has opened and still has
 * to close. PNG uses cairo's writer with a callback; for JPEG the pixels are first repacked to
 * three bytes each and then given to libjpeg. Both libraries' failures become a BuildError only
 * after their C code has been left. Data still buffered in the FILE can fail later, so the caller
 * must check its close as well.
 */
#include "ImageWriter.h"

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <cstddef>
#include <cstdio>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "BuildError.h"

namespace {
// A short write is handed back as a status, which makes cairo stop and report it to writePng.
cairo_status_t appendToFile(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                               : CAIRO_STATUS_WRITE_ERROR;
}

// libjpeg reports errors by calling error_exit, which must not return; jump back to the encoder.
struct JpegFailure {
    // Must stay the first member: leaveEncoder casts the pointer to it back to the whole
    // JpegFailure.
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void leaveEncoder(j_common_ptr info) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    info->err->format_message(info, failure->message);
    std::longjmp(failure->back, 1);
}

// Only trivially destructible objects live in this frame, so the longjmp above skips nothing.
bool encodeRows(const std::uint8_t* rgb, int width, int height, FILE* out, char* message) {
    jpeg_compress_struct info;
    JpegFailure failure;
    failure.message[0] = '\0';
    // Set before jpeg_create_compress, which can already report errors. error_exit is replaced
    // afterwards because jpeg_std_error fills in the default one, which ends the process.
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = leaveEncoder;
    // Zero on the first pass; a longjmp from leaveEncoder comes back here with 1.
    if (setjmp(failure.back)) {
        jpeg_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", failure.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, ImageWriter::kJpegQuality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    // libjpeg advances next_scanline itself as it takes each row.
    while (info.next_scanline < info.image_height) {
        // The cast is there because the interface wants a non-const row; the encoder only reads
        // it.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
}  // namespace

void ImageWriter::writePng(cairo_surface_t* surface, FILE* out) {
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendToFile, out);
    if (status != CAIRO_STATUS_SUCCESS)
        throw BuildError(std::string("cannot write PNG: ") + cairo_status_to_string(status));
}

void ImageWriter::writeJpg(cairo_surface_t* surface, FILE* out) {
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    // Cairo's RGB24 is one native-endian 32-bit word per pixel, 0x00RRGGBB.
    std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // Source rows are `stride` bytes apart and may end in padding; the rows in `rgb` are
        // packed tightly, as encodeRows expects.
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        std::uint8_t* dest = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            // Shifting the word works in either byte order: 0x00336699 gives 0x33, 0x66, 0x99. The
            // top byte is dropped.
            dest[3 * x] = static_cast<std::uint8_t>(row[x] >> 16);
            dest[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
            dest[3 * x + 2] = static_cast<std::uint8_t>(row[x]);
        }
    }
    char message[JMSG_LENGTH_MAX];
    if (!encodeRows(rgb.data(), width, height, out, message))
        throw BuildError(std::string("cannot write JPEG: ") + message);
    if (std::ferror(out)) throw BuildError("cannot write JPEG: write error");
}

#pragma once

#include <cairo.h>

#include <cstdio>

// Encodes a rendered picture into an open file. Throws BuildError on any write or encoder failure.
class ImageWriter {
public:
    static constexpr int kJpegQuality = 90;

    static void writePng(cairo_surface_t* surface, FILE* out);
    static void writeJpg(cairo_surface_t* surface, FILE* out);
};

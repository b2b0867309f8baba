#pragma once
#include <cstddef>

namespace eng {

// A picture uploaded to the renderer. Its logical size is the size of the picture file; only the
// part inside `trim` (the box of non-transparent pixels, top-left origin, in picture pixels) is
// stored and drawn, so empty borders of full-screen layers cost neither memory nor fill.
class Texture {
public:
    struct Info {
        int width = 0, height = 0;                       // logical picture size
        int trimX = 0, trimY = 0, trimW = 0, trimH = 0;  // stored part, top-left origin
        std::size_t bytes = 0;                           // memory the stored part takes
        bool opaque = false;                             // the stored part has no see-through pixel
    };
    // Where the stored part's pixels are: in this texture, or in the page of an atlas the picture was
    // packed into, with the part's corners in that texture's 0..1 coordinates. A page is decoded the
    // first time this is asked; `texture` is null when there is nothing to draw from.
    struct Source {
        const Texture* texture = nullptr;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    };
    virtual ~Texture() = default;
    const Info& info() const { return info_; }
    virtual Source source() const { return {this}; }

protected:
    Info info_;
};

}  // namespace eng

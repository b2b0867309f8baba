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
    };
    virtual ~Texture() = default;
    const Info& info() const { return info_; }

protected:
    Info info_;
};

}  // namespace eng

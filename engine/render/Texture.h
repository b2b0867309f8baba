#pragma once
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

// Where a picture draws: a coarse grid over its stored part, one byte per cell of `cell` x `cell`
// picture pixels, set where some pixel of the cell (or of a neighbouring cell) is more than faintly
// opaque. Buttons are hit on what they draw, not on the box around it, with a few pixels to spare.
struct InkMap {
    int cell = 0, columns = 0, rows = 0;
    std::vector<std::uint8_t> cells;  // row-major, top row first
    bool empty() const { return cells.empty(); }
};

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
        // Rectangles of the picture (top-left origin) where every pixel is fully opaque: the first
        // `coverCount` of `covers` (a rounded card has its middle, its full width and its full height).
        static constexpr int kMostCovers = 3;
        struct Cover {
            int x = 0, y = 0, w = 0, h = 0;
            bool operator==(const Cover&) const = default;
        };
        std::array<Cover, kMostCovers> covers{};
        int coverCount = 0;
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
    // Tells textures apart for as long as the program runs: one made where a freed one stood has the
    // same address but another serial, so what was drawn from the old one is never taken for the new.
    std::uint64_t serial() const { return serial_; }
    virtual Source source() const { return {this}; }
    // Said of each picture a scene is about to draw, before it is drawn (a packed picture marks its page).
    virtual void markWanted() const {}
    // Said of each picture a scene that is about to be shown holds: a packed picture has its page
    // decoded ahead (Renderer::preparePage) unless it is decoded already, and kept at a fade's middle.
    virtual void prepare() const {}

    // Whether the picture draws at a point of it (picture pixels, top-left origin). Without an ink map
    // (rendered text, a stand-in) the whole stored part counts.
    bool drawsAt(float x, float y) const {
        const float u = x - static_cast<float>(info_.trimX), v = y - static_cast<float>(info_.trimY);
        if (!(u >= 0 && v >= 0 && u < static_cast<float>(info_.trimW) && v < static_cast<float>(info_.trimH)))
            return false;
        if (ink_.empty() || ink_.cell <= 0) return true;
        const int column = static_cast<int>(std::floor(u)) / ink_.cell;
        const int row = static_cast<int>(std::floor(v)) / ink_.cell;
        if (column >= ink_.columns || row >= ink_.rows) return false;
        return ink_.cells[static_cast<std::size_t>(row * ink_.columns + column)] != 0;
    }
    void setInk(InkMap ink) { ink_ = std::move(ink); }
    const InkMap& ink() const { return ink_; }

protected:
    Info info_;
    InkMap ink_;

private:
    static std::uint64_t nextSerial() {
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
    std::uint64_t serial_ = nextSerial();
};

}  // namespace eng

/*
 * Submissions share one flat vertex array, and each records where its own run begins and how long
 * it is. Adding appends to both arrays and clearing empties both, so the runs stay contiguous and
 * in order. Replay hands each run back to the renderer, while comparison walks two lists in step
 * and stops at the first submission that differs.
 */
#include "engine/core/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/render/Texture.h"

namespace eng {

namespace {

// The bits of a float (copied: the browser build's standard library has no std::bit_cast yet).
std::uint32_t bitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Bit for bit: any difference at all, even one a renderer would round away, counts as a change.
bool identical(const Vertex& a, const Vertex& b) {
    // Comparing bits makes 0.0 and -0.0 differ, while a NaN matches another with the same bits.
    return bitsOf(a.pos.x) == bitsOf(b.pos.x) && bitsOf(a.pos.y) == bitsOf(b.pos.y) &&
           bitsOf(a.u) == bitsOf(b.u) && bitsOf(a.v) == bitsOf(b.v) && a.color == b.color;
}

}  // namespace

void DrawList::clear() {
    submissions_.clear();
    vertices_.clear();
}

void DrawList::add(const Texture* texture, Blend blend, const Vertex* vertices, int count) {
    if (!vertices || count <= 0) return;
    // The offset is the array's size before the vertices are appended. The serial is copied now so
    // that later comparisons never dereference the texture.
    submissions_.push_back(
        {texture, texture ? texture->serial() : 0, blend, vertices_.size(), static_cast<std::size_t>(count)});
    vertices_.insert(vertices_.end(), vertices, vertices + count);
}

void DrawList::draw(Renderer& renderer, std::size_t first, std::size_t last) const {
    last = std::min(last, submissions_.size());
    for (std::size_t i = first; i < last; ++i) {
        const Submission& s = submissions_[i];
        renderer.drawTriangles(s.texture, s.blend, vertices_.data() + s.first, static_cast<int>(s.count));
    }
}

bool DrawList::same(const Submission& mine, const DrawList& other, const Submission& theirs) const {
    // Equal counts must be established first, since they keep the vertex loop inside the other
    // list's run.
    if (mine.serial != theirs.serial || mine.blend != theirs.blend || mine.count != theirs.count)
        return false;
    for (std::size_t k = 0; k < mine.count; ++k)
        if (!identical(vertices_[mine.first + k], other.vertices_[theirs.first + k])) return false;
    return true;
}

std::size_t DrawList::commonPrefix(const DrawList& other) const {
    const std::size_t n = std::min(size(), other.size());
    std::size_t i = 0;
    while (i < n && same(submissions_[i], other, other.submissions_[i])) ++i;
    return i;
}

DrawList DrawList::leading(std::size_t count) const {
    DrawList out;
    count = std::min(count, size());
    if (count == 0) return out;
    // Vertices are stored in submission order: the leading submissions own the leading vertices.
    out.submissions_.assign(submissions_.begin(), submissions_.begin() + static_cast<std::ptrdiff_t>(count));
    const Submission& last = submissions_[count - 1];
    // Offsets start at 0, so a prefix needs no rebasing: runs of 3 and 6 vertices end at 3 + 6 =
    // 9.
    out.vertices_.assign(vertices_.begin(),
                         vertices_.begin() + static_cast<std::ptrdiff_t>(last.first + last.count));
    return out;
}

double DrawList::area(std::size_t count) const {
    double pixels = 0;
    for (std::size_t i = 0; i < std::min(count, size()); ++i) {
        const Submission& s = submissions_[i];
        // An incomplete last triangle is ignored: with 7 vertices, k takes 0 and 3 only.
        for (std::size_t k = 0; k + 2 < s.count; k += 3) {
            const Vec2 a = vertices_[s.first + k].pos, b = vertices_[s.first + k + 1].pos,
                       c = vertices_[s.first + k + 2].pos;
            // Half the absolute cross product, so winding doesn't matter: (0,0), (4,0), (0,2)
            // gives 8 / 2 = 4.
            pixels += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
        }
    }
    return pixels;
}

}  // namespace eng

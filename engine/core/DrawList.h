#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

class Texture;

// What a drawing pass asked the renderer to draw, in order, recorded instead of drawn: each
// submission's texture, blend mode, vertices and colours. It can be drawn later exactly as it was asked,
// and compared bit for bit with another list: equal submissions draw equal pixels, so a picture made
// from some leading submissions of one list stands in for the same ones of another.
class DrawList {
public:
    void clear();
    void add(const Texture* texture, Blend blend, const Vertex* vertices, int count);
    // The number of submissions.
    std::size_t size() const { return submissions_.size(); }
    // Draws submissions [first, last) as they were asked. Only for a list recorded in the frame being
    // drawn: a list kept longer is for comparing, its textures may be gone.
    void draw(Renderer& renderer, std::size_t first, std::size_t last) const;
    // How many leading submissions the two lists share. Textures count as the same by serial, not by
    // address, which a freed texture's successor may take.
    std::size_t commonPrefix(const DrawList& other) const;
    bool startsWith(const DrawList& other) const { return commonPrefix(other) == other.size(); }
    bool operator==(const DrawList& other) const { return size() == other.size() && startsWith(other); }
    // The first `count` submissions.
    DrawList leading(std::size_t count) const;
    // Pixels the first `count` submissions cover, counting overlaps and what lies off screen.
    double area(std::size_t count) const;

private:
    struct Submission {
        const Texture* texture = nullptr;
        std::uint64_t serial = 0;
        Blend blend = Blend::Alpha;
        std::size_t first = 0, count = 0;  // vertices
    };
    bool same(const Submission& mine, const DrawList& other, const Submission& theirs) const;

    std::vector<Submission> submissions_;
    std::vector<Vertex> vertices_;
};

}  // namespace eng

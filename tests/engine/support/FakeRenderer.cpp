/*
 * Stands in for a real renderer by recording draws and computing the statistics of each frame.
 * beginFrame clears the record, drawTriangles adds to it and counts batches, and endFrame
 * publishes the totals. Loading looks up registered pictures by file name, and off-screen drawing
 * brackets draws between beginOffscreen and finishOffscreen.
 */
#include "support/FakeRenderer.h"

#include <cmath>

#include "support/FakeTexture.h"

namespace chalk::test {

void FakeRenderer::addPicture(const std::string& name, int width, int height) {
    addPicture(name, width, height, {0, 0, width, height});
}

void FakeRenderer::addPicture(const std::string& name, int width, int height, Trim trim) {
    pictures_[name] = {width, height, trim};
}

void FakeRenderer::setOutputSize(int width, int height) {
    width_ = width;
    height_ = height;
}

int FakeRenderer::loadsOf(const std::string& name) const {
    auto it = loads_.find(name);
    return it == loads_.end() ? 0 : it->second;
}

std::vector<FakeRenderer::Draw> FakeRenderer::drawsOf(const std::string& picture) const {
    std::vector<Draw> out;
    for (const auto& d : draws_)
        if (d.picture == picture) out.push_back(d);
    return out;
}

std::shared_ptr<eng::Texture> FakeRenderer::loadPicture(const std::filesystem::path& file) {
    // Recorded before the lookup, so requests for unknown pictures show up here but not in the
    // load counts.
    requested_.push_back(file);
    // The folder is ignored: equal file names in different folders are the same picture.
    std::string name = file.filename().string();
    auto it = pictures_.find(name);
    if (it == pictures_.end()) return nullptr;
    ++loads_[name];
    const Picture& p = it->second;
    Trim stored = trimming_ ? p.trim : Trim{0, 0, p.width, p.height};
    eng::Texture::Info info;
    info.width = p.width;
    info.height = p.height;
    info.trimX = stored.x;
    info.trimY = stored.y;
    info.trimW = stored.width;
    info.trimH = stored.height;
    info.bytes = static_cast<std::size_t>(stored.width) * static_cast<std::size_t>(stored.height) * 4;
    return std::make_shared<FakeTexture>(info, name);
}

std::shared_ptr<eng::Texture> FakeRenderer::loadPage(const std::filesystem::path& file) {
    // Trimming is switched off for this one load and then put back as the test had set it.
    bool trimming = trimming_;
    trimming_ = false;
    auto page = loadPicture(file);
    trimming_ = trimming;
    return page;
}

std::shared_ptr<eng::Texture> FakeRenderer::renderText(const std::filesystem::path& font, int pointSize,
                                                       const std::string& text, eng::Color) {
    if (text.empty() || pointSize <= 0) return nullptr;
    ++textRenders_;
    eng::Texture::Info info;
    // "abcd" at size 20 gives 40 by 20 and 3200 bytes. The length is counted in bytes, and odd
    // products round down.
    info.width = info.trimW = pointSize * static_cast<int>(text.size()) / 2;
    info.height = info.trimH = pointSize;
    info.bytes = static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height) * 4;
    return std::make_shared<FakeTexture>(info, "text:" + font.filename().string() + ":" + text);
}

void FakeRenderer::beginFrame(eng::Color) {
    draws_.clear();
    current_ = {};
    batchOpen_ = false;
}

void FakeRenderer::drawTriangles(const eng::Texture* texture, eng::Blend blend, const eng::Vertex* vertices,
                                 int count) {
    Draw d;
    d.texture = texture;
    if (auto* fake = dynamic_cast<const FakeTexture*>(texture)) d.picture = fake->name();
    d.blend = blend;
    d.offscreen = offscreenSlot_ >= 0;
    d.vertices.assign(vertices, vertices + count);
    draws_.push_back(std::move(d));

    // A submission joins the open batch only with the same texture and blend. Textures A, A, B, A
    // with one blend make three draws, or four with batching off.
    bool merges = batching_ && batchOpen_ && batchTexture_ == texture && batchBlend_ == blend;
    if (!merges) ++current_.draws;
    batchOpen_ = true;
    batchTexture_ = texture;
    batchBlend_ = blend;
    for (int i = 0; i + 2 < count; i += 3) {
        const eng::Vec2 a = vertices[i].pos, b = vertices[i + 1].pos, c = vertices[i + 2].pos;
        // Half the cross product is the triangle's area, and fabs makes the winding irrelevant:
        // (0,0), (10,0), (0,4) adds 20. Overlaps count each time.
        current_.fillPixels += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
    }
}

bool FakeRenderer::beginOffscreen(int slot) {
    // Off-screen drawing does not nest: the open slot has to be finished first.
    if (offscreenSlot_ >= 0 || slot < 0 || slot >= kOffscreenSlots) return false;
    offscreenSlot_ = slot;
    // A change of target ends the batch, even if the next draw has the same texture.
    batchOpen_ = false;
    return true;
}

const eng::Texture* FakeRenderer::finishOffscreen() {
    if (offscreenSlot_ < 0) return nullptr;
    batchOpen_ = false;
    eng::Texture::Info info;
    info.width = info.trimW = width_;
    info.height = info.trimH = height_;
    auto& picture = offscreenPictures_[offscreenSlot_];
    // Replaces the slot's previous picture, so a raw pointer from an earlier finish of this slot
    // may now dangle.
    picture = std::make_shared<FakeTexture>(info, "offscreen");
    offscreenSlot_ = -1;
    return picture.get();
}

void FakeRenderer::releaseOffscreen() {
    // Closes a slot still being drawn into, so that its picture is dropped with the rest.
    finishOffscreen();
    for (auto& picture : offscreenPictures_) picture.reset();
}

int FakeRenderer::offscreenPictures() const {
    int n = 0;
    for (const auto& picture : offscreenPictures_) n += picture ? 1 : 0;
    return n;
}

void FakeRenderer::endFrame() {
    last_ = current_;
    batchOpen_ = false;
}

}  // namespace chalk::test

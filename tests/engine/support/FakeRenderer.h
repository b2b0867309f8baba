#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace chalk::test {

// A renderer without a window: pictures come from a registry the test fills (logical size and the
// stored part left after trimming), text is sized by its length, and every draw is recorded.
class FakeRenderer : public eng::Renderer {
public:
    // The stored part of a picture, top-left origin, in picture pixels.
    struct Trim {
        int x = 0, y = 0, width = 0, height = 0;
    };
    struct Draw {
        const eng::Texture* texture = nullptr;
        std::string picture;  // file name of the texture, "" for solid colour
        eng::Blend blend = eng::Blend::Alpha;
        std::vector<eng::Vertex> vertices;
        bool offscreen = false;  // drawn into an off-screen picture
    };

    explicit FakeRenderer(int width = 640, int height = 1096) : width_(width), height_(height) {}

    // Makes `name` (a file name inside any folder) loadable, stored whole or only its trimmed part.
    void addPicture(const std::string& name, int width, int height);
    void addPicture(const std::string& name, int width, int height, Trim trim);
    void setOutputSize(int width, int height);
    // How often the file was loaded (the asset cache should make it once).
    int loadsOf(const std::string& name) const;
    const std::vector<std::filesystem::path>& requestedFiles() const { return requested_; }
    // How many texts were rendered into textures so far.
    int textRenders() const { return textRenders_; }
    // Draw submissions since the last beginFrame, in order.
    const std::vector<Draw>& draws() const { return draws_; }
    std::vector<Draw> drawsOf(const std::string& picture) const;
    bool batching() const { return batching_; }

    std::shared_ptr<eng::Texture> loadPicture(const std::filesystem::path& file) override;
    // Pages are registered like pictures and always stored whole.
    std::shared_ptr<eng::Texture> loadPage(const std::filesystem::path& file) override;
    // Each character is half the point size wide; the line is one point size high.
    std::shared_ptr<eng::Texture> renderText(const std::filesystem::path& font, int pointSize,
                                             const std::string& text, eng::Color color) override;
    int outputWidth() const override { return width_; }
    int outputHeight() const override { return height_; }
    void beginFrame(eng::Color clear) override;
    void drawTriangles(const eng::Texture* texture, eng::Blend blend, const eng::Vertex* vertices,
                       int count) override;
    void endFrame() override;
    // Off-screen pictures are textures named "offscreen", a new one each time a slot is drawn into.
    bool beginOffscreen(int slot) override;
    const eng::Texture* finishOffscreen() override;
    void releaseOffscreen() override;
    // How many slots hold a picture now.
    int offscreenPictures() const;
    eng::RenderStats lastFrameStats() const override { return last_; }
    bool saveScreenshot(const std::filesystem::path&) override { return false; }
    void setBatching(bool on) { batching_ = on; }
    void setTrimming(bool on) { trimming_ = on; }

private:
    struct Picture {
        int width, height;
        Trim trim;
    };
    std::map<std::string, Picture> pictures_;
    std::map<std::string, int> loads_;
    std::vector<std::filesystem::path> requested_;
    int textRenders_ = 0;
    std::vector<Draw> draws_;
    eng::RenderStats current_, last_;
    const eng::Texture* batchTexture_ = nullptr;
    eng::Blend batchBlend_ = eng::Blend::Alpha;
    bool batchOpen_ = false;
    bool batching_ = true;
    bool trimming_ = true;
    int offscreenSlot_ = -1;  // the slot being drawn into
    std::shared_ptr<eng::Texture> offscreenPictures_[kOffscreenSlots];
    int width_, height_;
};

}  // namespace chalk::test

#pragma once
#include <SDL.h>

#include <memory>

#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/Renderer.h"

// The baseline the engine's renderer is measured against: what a straightforward port would do. Every
// picture is its own texture, loaded whole (no trimming, no atlas), and every sprite is one
// SDL_RenderCopyEx call with its own colour, alpha and blend mode. It draws into its own software
// frame of the given size, like the headless canvas.
class NaiveRenderer : public eng::Renderer {
public:
    NaiveRenderer(int width, int height);
    ~NaiveRenderer() override;
    NaiveRenderer(const NaiveRenderer&) = delete;
    NaiveRenderer& operator=(const NaiveRenderer&) = delete;

    std::shared_ptr<eng::Texture> loadPicture(const std::filesystem::path& file) override;
    std::shared_ptr<eng::Texture> loadPage(const std::filesystem::path&) override { return nullptr; }
    std::shared_ptr<eng::Texture> renderText(const std::filesystem::path& font, int pointSize,
                                             const std::string& text, eng::Color color) override;
    int outputWidth() const override { return surface_->w; }
    int outputHeight() const override { return surface_->h; }
    void beginFrame(eng::Color clear) override;
    void drawTriangles(const eng::Texture* texture, eng::Blend blend, const eng::Vertex* vertices,
                       int count) override;
    void endFrame() override;
    bool beginOffscreen(int) override { return false; }
    const eng::Texture* finishOffscreen() override { return nullptr; }
    void releaseOffscreen() override {}
    eng::RenderStats lastFrameStats() const override { return last_; }
    bool saveScreenshot(const std::filesystem::path&) override { return false; }

private:
    void drawQuad(SDL_Texture* texture, eng::Blend blend, const eng::Vertex* v);

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<eng::SdlRenderer> text_;  // labels are made the same way in both
    eng::RenderStats current_, last_;
};

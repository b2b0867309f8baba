#pragma once
#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/platform/sdl/FontCache.h"
#include "engine/platform/sdl/SdlTexture.h"
#include "engine/render/Renderer.h"

namespace eng {

// The renderer on an SDL_Renderer (window or software surface), which it does not own: the owner
// destroys this object first, then the SDL renderer. Triangles are collected on the CPU while the
// texture and blend mode stay the same and go out as one SDL_RenderGeometry call.
class SdlRenderer : public Renderer {
public:
    // `presents`: endFrame shows the frame in a window; a renderer on a surface only finishes drawing.
    SdlRenderer(SDL_Renderer* renderer, bool presents);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    std::shared_ptr<Texture> loadPicture(const std::filesystem::path& file) override;
    std::shared_ptr<Texture> loadPage(const std::filesystem::path& file) override;
    std::shared_ptr<Texture> renderText(const std::filesystem::path& font, int pointSize,
                                        const std::string& text, Color color) override;

    int outputWidth() const override;
    int outputHeight() const override;

    void beginFrame(Color clear) override;
    void drawTriangles(const Texture* texture, Blend blend, const Vertex* vertices, int count) override;
    void endFrame() override;
    bool beginOffscreen() override;
    const Texture* finishOffscreen() override;
    RenderStats lastFrameStats() const override { return lastStats_; }
    bool cutsAnywhereExactly() const override { return !software_; }

    bool saveScreenshot(const std::filesystem::path& file) override;

    void setBatching(bool on) override;
    void setTrimming(bool on) override { trimming_ = on; }

    // Called by a texture about to free its SDL texture: a pending batch using it is drawn first.
    void forgetTexture(SDL_Texture* texture);

private:
    std::shared_ptr<Texture> upload(SDL_Surface* argb, const SDL_Rect& part);
    void flush();

    SDL_Renderer* renderer_;
    bool presents_;
    bool software_ = false;
    bool batching_ = true;
    bool trimming_ = true;
    std::shared_ptr<SdlTexture::Owner> owner_;
    FontCache fonts_;

    std::vector<SDL_Vertex> batch_;
    SDL_Texture* batchTexture_ = nullptr;
    Blend batchBlend_ = Blend::Alpha;

    float frameW_ = 0, frameH_ = 0;       // output size of the frame being drawn
    std::shared_ptr<Texture> offscreen_;  // kept from frame to frame while the output size stays
    bool drawingOffscreen_ = false;
    RenderStats frameStats_;
    RenderStats lastStats_;
};

}  // namespace eng

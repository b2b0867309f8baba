#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/sdl/FontCache.h"
#include "engine/platform/sdl/PageWorker.h"
#include "engine/platform/sdl/PendingDraw.h"
#include "engine/platform/sdl/SdlTexture.h"
#include "engine/render/Renderer.h"

namespace eng {

class SoftwarePaths;

// The renderer on an SDL_Renderer (window or software surface), which it does not own: the owner
// destroys this object first, then the SDL renderer. Triangles are collected on the CPU while the
// texture and blend mode stay the same and go out as one SDL_RenderGeometry call. On SDL's software
// renderer they go out through its cheaper paths instead (SoftwarePaths).
class SdlRenderer : public Renderer {
public:
    // `presents`: endFrame shows the frame in a window; a renderer on a surface only finishes drawing.
    SdlRenderer(SDL_Renderer* renderer, bool presents);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    std::shared_ptr<Texture> loadPicture(const std::filesystem::path& file) override;
    std::shared_ptr<Texture> loadPage(const std::filesystem::path& file) override;
    // Only once decoding ahead is switched on; otherwise pages are decoded when first drawn.
    void preparePage(const std::filesystem::path& file) override;
    void dropPreparedPages() override;
    bool decodesAhead() const override { return worker_ != nullptr; }
    bool pagePrepared(const std::filesystem::path& file) const override;
    std::shared_ptr<Texture> renderText(const std::filesystem::path& font, int pointSize,
                                        const std::string& text, Color color) override;

    int outputWidth() const override;
    int outputHeight() const override;

    void beginFrame(Color clear) override;
    void drawTriangles(const Texture* texture, Blend blend, const Vertex* vertices, int count) override;
    void endFrame() override;
    bool beginOffscreen(int slot) override;
    const Texture* finishOffscreen() override;
    void releaseOffscreen() override;
    // On a software renderer, band by band on the CPU (SoftwarePaths::blendOverOutput).
    bool blendOverOutput(const Texture* picture, std::uint8_t alpha) override;
    RenderStats lastFrameStats() const override { return lastStats_; }
    bool cutsAnywhereExactly() const override { return !software_; }

    bool saveScreenshot(const std::filesystem::path& file) override;

    // On: pages are decoded ahead on a worker thread when asked (preparePage). Off (the default, and
    // always in the headless runner, which must not depend on a thread's timing): when first drawn.
    void setDecodingAhead(bool on);

    // Switches for measuring what merging draws and trimming pictures save (the benchmarks' baselines);
    // both are on unless switched off. Trimming applies to pictures loaded from then on.
    void setBatching(bool on);
    void setTrimming(bool on) { trimming_ = on; }
    // Off: a software renderer draws turned quads with SDL's rotating copy again, one call each, as it
    // did before it filled small ones itself.
    void setFillingTurnedQuads(bool on);

    // The surface a software renderer draws on (the headless canvas), which it may then fill itself.
    void setOutputSurface(SDL_Surface* surface);

    // Called by a texture about to free its SDL texture: a pending batch using it is drawn first.
    void forgetTexture(SDL_Texture* texture);

private:
    std::shared_ptr<Texture> upload(SDL_Surface* argb, const SDL_Rect& part);
    // A page read band by band into its texture; nullptr when it cannot be read that way.
    std::shared_ptr<Texture> streamPage(const std::filesystem::path& file);
    std::unique_ptr<PageWorker> worker_;
    void flush();

    SDL_Renderer* renderer_;
    bool presents_;
    bool batching_ = true;
    bool trimming_ = true;
    std::shared_ptr<SdlTexture::Owner> owner_;
    FontCache fonts_;
    // Only on SDL's software renderer.
    std::unique_ptr<SoftwarePaths> software_;

    // Draws waiting to be issued, in drawing order. A submission joins the latest waiting draw of its
    // texture and blend when nothing waiting after that one overlaps it, so pictures from several pages
    // that alternate in drawing order but lie apart on screen still take one draw per page.
    // How many waiting draws a submission may pass on its way back to its own.
    static constexpr std::size_t kLookBack = 8;
    void issue(PendingDraw& draw);
    void clearNow();
    std::vector<PendingDraw> pending_;

    SDL_Color clear_{0, 0, 0, 255};
    // The frame's clear, waiting to be issued: a software renderer's clear is a write of every pixel, as
    // costly as a full-screen copy, so it waits for the frame's draws and clears only what they leave
    // showing.
    bool clearPending_ = false;
    float frameW_ = 0, frameH_ = 0;  // output size of the frame being drawn
    // Kept from frame to frame while the output size stays, until released.
    std::array<std::shared_ptr<Texture>, kOffscreenSlots> offscreen_;
    int drawingOffscreen_ = -1;  // the slot being drawn into
    RenderStats frameStats_;
    RenderStats lastStats_;
};

}  // namespace eng

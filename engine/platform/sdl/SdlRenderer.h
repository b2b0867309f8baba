#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/platform/sdl/FontCache.h"
#include "engine/platform/sdl/SdlTexture.h"
#include "engine/platform/sdl/SoftwareQuads.h"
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
    bool beginOffscreen(int slot) override;
    const Texture* finishOffscreen() override;
    void releaseOffscreen() override;
    // On a software renderer, band by band on the CPU with SDL's own arithmetic: its blend of a
    // picture at reduced opacity takes several times as long as reading the pixels back and writing them.
    bool blendOverOutput(const Texture* picture, std::uint8_t alpha) override;
    RenderStats lastFrameStats() const override { return lastStats_; }
    bool cutsAnywhereExactly() const override { return !software_; }

    bool saveScreenshot(const std::filesystem::path& file) override;

    void setBatching(bool on) override;
    void setTrimming(bool on) override { trimming_ = on; }

    // Called by a texture about to free its SDL texture: a pending batch using it is drawn first.
    void forgetTexture(SDL_Texture* texture);

private:
    std::shared_ptr<Texture> upload(SDL_Surface* argb, const SDL_Rect& part);
    // A page read band by band into its texture; nullptr when it cannot be read that way.
    std::shared_ptr<Texture> streamPage(const std::filesystem::path& file);
    void flush();
    // Whether the output holds 8 bits a channel, which blendOverOutput reads and writes unchanged.
    bool outputReadsBackExactly() const;

    SDL_Renderer* renderer_;
    bool presents_;
    bool software_ = false;
    bool batching_ = true;
    bool trimming_ = true;
    std::shared_ptr<SdlTexture::Owner> owner_;
    FontCache fonts_;

    // Draws waiting to be issued, in drawing order. A submission joins the latest waiting draw of its
    // texture and blend when nothing waiting after that one overlaps it, so pictures from several pages
    // that alternate in drawing order but lie apart on screen still take one draw per page.
    struct Box {
        float x0, y0, x1, y1;
    };
    struct Pending {
        SDL_Texture* texture = nullptr;
        Blend blend = Blend::Alpha;
        std::vector<SDL_Vertex> vertices;
        std::vector<Box> boxes;  // one per submission, a pixel larger on each side
    };
    // How many waiting draws a submission may pass on its way back to its own.
    static constexpr std::size_t kLookBack = 8;
    void issue(Pending& draw);
    void clearNow();
    // On a software renderer the clear is a write of every pixel, as costly as a full-screen copy; it
    // waits for the frame's draws and clears only what no opaque part of them paints over.
    void clearWhatShows();
    std::vector<SDL_Rect> opaqueTargetsPending();  // in pixels, as SDL writes them
    void drawGeometry(SDL_Texture* texture, Blend blend, const SDL_Vertex* vertices, std::size_t count);
    // SDL's software renderer has cheaper calls than its triangle loop for turned pictures and cheaper
    // ones than its translucent fill for plain rectangles (SoftwareQuads.h).
    void issueOnSoftware(Pending& draw);
    void copyTurned(SDL_Texture* texture, Blend blend, const TurnedCopy& copy);
    void fillSolid(const SolidRect& solid);
    // A plain copy blends every texel, opaque ones too; the opaque middle of a picture goes as a plain
    // unblended copy (a memory copy) and only the rim around it is blended.
    SDL_Rect opaqueCoreOf(SDL_Texture* texture, const SDL_Rect& source);
    void copyAroundCore(SDL_Texture* texture, const PlainCopy& copy, const SDL_Rect& core);
    SDL_Texture* tileOf(SDL_Color color);
    std::vector<Pending> pending_;

    // Rows of one colour, opaque, that translucent rectangles are copied from on a software renderer.
    struct Tile {
        Uint32 rgb = 0;
        SDL_Texture* texture = nullptr;
    };
    static constexpr std::size_t kTiles = 4;
    static constexpr int kTileRows = 64;
    std::vector<Tile> tiles_;

    // Which blocks of 16 x 16 texels of a texture are wholly opaque (software renderer only), and the
    // largest rectangle of them found in each part of a texture drawn so far.
    struct OpaqueBlocks {
        int columns = 0, rows = 0;
        std::vector<std::uint8_t> full;
    };
    static constexpr int kBlock = 16;
    static constexpr int kMinCoreTexels = 128 * 64;
    std::unordered_map<SDL_Texture*, OpaqueBlocks> opaqueBlocks_;
    std::map<std::tuple<SDL_Texture*, int, int, int, int>, SDL_Rect> cores_;

    SDL_Color clear_{0, 0, 0, 255};
    bool clearPending_ = false;      // the frame's clear, waiting to see whether anything shows it
    float frameW_ = 0, frameH_ = 0;  // output size of the frame being drawn
    // Kept from frame to frame while the output size stays, until released.
    std::array<std::shared_ptr<Texture>, kOffscreenSlots> offscreen_;
    int drawingOffscreen_ = -1;  // the slot being drawn into
    // Rows of the output that blendOverOutput blends at a time, and its buffers for them.
    static constexpr int kBlendRows = 64;
    std::shared_ptr<Texture> blendBand_;
    std::vector<Uint32> under_, over_;
    RenderStats frameStats_;
    RenderStats lastStats_;
};

}  // namespace eng

#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/platform/sdl/PendingDraw.h"
#include "engine/platform/sdl/SoftwareQuads.h"

namespace eng {

// How SdlRenderer draws on SDL's software renderer, whose generic calls cost far more than they need
// to: turned pictures go as rotating copies, plain rectangles as fills or copies of a tile, the opaque
// middle of a picture as an unblended copy, the clear only where the frame's opaque draws leave it
// showing, and an off-screen picture blended over the output band by band on the CPU. It keeps what
// that needs of every texture it is told about (which of its blocks are wholly opaque).
class SoftwarePaths {
public:
    explicit SoftwarePaths(SDL_Renderer* renderer);
    ~SoftwarePaths();
    SoftwarePaths(const SoftwarePaths&) = delete;
    SoftwarePaths& operator=(const SoftwarePaths&) = delete;

    // --- textures ------------------------------------------------------------------------------------
    // A texture stored from `part` of a 32-bit surface with alpha in the top byte.
    void learnTexture(SDL_Texture* texture, SDL_Surface* argb, const SDL_Rect& part);
    // A page read band by band: begun with its size, every band scanned as it goes into the texture,
    // kept once the whole page is in (a page that failed half-way is simply begun again).
    void beginPage(int width, int height);
    void scanPageBand(const std::uint8_t* pixels, int first, int rows, int pitch);
    void keepPage(SDL_Texture* texture);
    void forgetTexture(SDL_Texture* texture);

    // The surface the renderer draws on when it draws on the output, if known: turned quads of small
    // textures are then filled straight into it.
    void setOutputSurface(SDL_Surface* surface) { output_ = surface; }
    void setFillingTurnedQuads(bool on) { fillsTurned_ = on; }

    // --- a frame -------------------------------------------------------------------------------------
    // The size of the output the frame draws on.
    void setFrameSize(float width, float height);
    // Clears to `clear` what no opaque part of the waiting draws paints over.
    void clearWhatShows(const std::vector<PendingDraw>& pending, SDL_Color clear);
    // Issues a waiting draw, each quad with a cheaper call of its own going that way.
    void issue(PendingDraw& draw);

    // --- blending an off-screen picture over the output --------------------------------------------------
    // Whether the output holds 8 bits a channel, which blendOverOutput reads and writes unchanged.
    bool outputReadsBackExactly() const;
    // Makes the band and its buffers for an output `width` pixels wide; false when it cannot.
    bool readyToBlend(int width);
    // Blends `picture` (of the output's size) at `alpha` (1..254) over the output, band by band with
    // SDL's own arithmetic: its blend of a picture at reduced opacity takes several times as long as
    // reading the pixels back and writing them. Needs readyToBlend first; the draws waiting before it
    // must have gone out.
    void blendOverOutput(SDL_Texture* picture, int w, int h, std::uint8_t alpha);
    // Frees the band and its buffers.
    void releaseBlending();

private:
    std::vector<SDL_Rect> opaqueTargets(const std::vector<PendingDraw>& pending);
    void copyTurned(SDL_Texture* texture, Blend blend, const TurnedCopy& copy);
    void fillSolid(const SolidRect& solid);
    // A plain copy blends every texel, opaque ones too; the opaque middle of a picture goes as a plain
    // unblended copy (a memory copy) and only the rim around it is blended.
    SDL_Rect opaqueCoreOf(SDL_Texture* texture, const SDL_Rect& source);
    void copyAroundCore(SDL_Texture* texture, const PlainCopy& copy, const SDL_Rect& core);
    SDL_Texture* tileOf(SDL_Color color);
    // A copy of the texels of small textures (the particles' page): SDL's rotating copy makes, scales,
    // turns and blends a surface of its own for every quad, which costs several times the pixels it
    // writes when the quads are small and many; such quads are filled here instead.
    struct Texels {
        int w = 0, h = 0;
        std::vector<Uint32> pixels;
    };
    static constexpr int kMaxTexelCopy = 256 * 256;
    const Texels* texelsOf(SDL_Texture* texture) const;
    // The output surface, when what the renderer draws now goes there and it can be written directly.
    SDL_Surface* writableOutput() const;
    void fillTurned(const Texels& texels, Blend blend, const TurnedQuad& quad, SDL_Surface* out);
    void releaseBand();

    SDL_Renderer* renderer_;
    float frameW_ = 0, frameH_ = 0;

    // Rows of one colour, opaque, that translucent rectangles are copied from.
    struct Tile {
        Uint32 rgb = 0;
        SDL_Texture* texture = nullptr;
    };
    static constexpr std::size_t kTiles = 4;
    static constexpr int kTileRows = 64;
    std::vector<Tile> tiles_;

    // Which blocks of 16 x 16 texels of a texture are wholly opaque, and the largest rectangle of them
    // found in each part of a texture drawn so far.
    struct OpaqueBlocks {
        int columns = 0, rows = 0;
        std::vector<std::uint8_t> full;
    };
    static constexpr int kBlock = 16;
    static constexpr int kMinCoreTexels = 128 * 64;
    std::unordered_map<SDL_Texture*, OpaqueBlocks> opaqueBlocks_;
    std::map<std::tuple<SDL_Texture*, int, int, int, int>, SDL_Rect> cores_;
    OpaqueBlocks page_;  // of the page being read
    std::unordered_map<SDL_Texture*, Texels> texels_;
    Texels pageTexels_;  // of the page being read, when it is small
    SDL_Surface* output_ = nullptr;
    bool fillsTurned_ = true;

    // Rows of the output that blendOverOutput blends at a time, and its buffers for them.
    static constexpr int kBlendRows = 64;
    SDL_Texture* blendBand_ = nullptr;
    int blendBandWidth_ = 0;
    std::vector<Uint32> under_, over_;
};

}  // namespace eng

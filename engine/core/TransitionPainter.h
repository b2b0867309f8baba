#pragma once
#include <cstdint>

#include "engine/core/DrawList.h"
#include "engine/core/Geometry.h"

namespace eng {

class Engine;
class Renderer;
class RenderContext;
class Scene;
class Texture;

// Draws the scenes of a frame: one alone, or two through a transition (a fade through black, a
// cross-fade), and the black that lies over a scene while a fade is lifted. Keeps a cross-fade's
// off-screen pictures from frame to frame, and lets go of decoded pages at a fade's black middle.
// Which scenes take part, and how far a transition has come, is the director's to say.
class TransitionPainter {
public:
    explicit TransitionPainter(Engine& engine);

    // A transition begins: whatever an earlier one kept is let go, and this one may let go of pages.
    void transitionBegins();
    // The running transition ends: its kept pictures are let go.
    void transitionEnds();
    // Off: a cross-fade draws both scenes afresh in every frame (the benchmarks' baseline).
    void setKeepingPictures(bool on) { keepingPictures_ = on; }

    // Draws a scene, leaving out whatever an opaque full-screen picture in it hides.
    static void drawScene(RenderContext& rc, Scene& scene, float opacity);
    // Black over the design area at `alpha` (0..1); nothing at 0.
    static void drawBlack(RenderContext& rc, Size design, float alpha);
    // A fade `t` (0..1) of its way through: `from` darkening to its black middle, then `to` lifting from it.
    void drawFade(RenderContext& rc, Scene* from, Scene* to, double t, Size design);
    // A cross-fade: `arriving` blended at `alpha` over `leaving`. `output` is the whole output (bars
    // included) in design points, where a picture of the whole output is spread.
    void drawCrossFade(RenderContext& rc, Scene* leaving, Scene* arriving, float alpha, const Rect& output);

    // Past its middle a fade shows only the arriving scene: the leaving one's pages go, once a fade.
    void letGoOfPagesAtTheBlack();

private:
    // Both scenes of a cross-fade keep running, yet often little or nothing of what they draw changes:
    // each is kept as an off-screen picture with what it was made from, which stands in for that while
    // it stays the same. The arriving scene's picture is the whole scene (it is blended as one), the
    // leaving scene's the part of its drawing up to the first thing that moves, the rest drawn over it.
    // The leaving scene is slot 0, the arriving one slot 1.
    struct KeptPicture {
        const Texture* picture = nullptr;
        DrawList madeFrom;
    };
    struct CrossFadePictures {
        KeptPicture leaving, arriving;
        DrawList leavingBefore;  // what the leaving scene drew the frame before
        bool recordedBefore = false;
    };
    // As the cross-fade was drawn before pictures were kept: the benchmarks' baseline draws everything.
    void drawCrossFadeAfresh(RenderContext& rc, Scene* leaving, Scene* arriving, float alpha,
                             const Rect& output);
    void drawLeaving(RenderContext& rc, Scene& leaving, bool arrivingNeedsDrawing, const Rect& output);
    // Records what drawing `scene` would draw, drawing nothing; returns the nodes it would count.
    static int record(RenderContext& rc, Scene& scene, DrawList& list);
    // Whether a kept picture was made for the output as it is now.
    static bool fitsOutput(const KeptPicture& kept, const Renderer& renderer);
    // Draws a picture of the whole output over it.
    static void drawOverOutput(RenderContext& rc, const Texture* picture, std::uint8_t alpha, bool opaque,
                               const Rect& output);
    void forgetPictures();

    Engine& engine_;
    CrossFadePictures kept_;
    bool keepingPictures_ = true;
    bool pagesLetGo_ = false;  // by the running fade, at its black middle
};

}  // namespace eng

#include "engine/core/TransitionPainter.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/RenderContext.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/services/Assets.h"
#include "engine/services/Atlas.h"

namespace eng {

namespace {

// A kept picture of a leaving scene costs a screen of fill to copy each frame: it is only made of
// drawing that covers more than that (a background alone saves nothing).
constexpr double kPictureWorthScreens = 1.1;

}  // namespace

TransitionPainter::TransitionPainter(Engine& engine) : engine_(engine) {}

void TransitionPainter::transitionBegins() {
    forgetPictures();
    pagesLetGo_ = false;
}

void TransitionPainter::transitionEnds() {
    forgetPictures();
}

void TransitionPainter::drawScene(RenderContext& rc, Scene& scene, float opacity) {
    Affine identity;
    AtlasPage::startWantRound();
    rc.beginCoverSearch();
    scene.visit(rc, identity, opacity);
    rc.beginDrawing();
    scene.visit(rc, identity, opacity);
    rc.endDrawing();
}

void TransitionPainter::drawBlack(RenderContext& rc, Size design, float alpha) {
    if (alpha <= 0) return;
    Color black{0, 0, 0, static_cast<std::uint8_t>(std::clamp(alpha, 0.f, 1.f) * 255.f)};
    rc.drawTexturedRect(nullptr, Affine{}, {{0, 0}, design}, 0, 0, 1, 1, black);
}

void TransitionPainter::drawFade(RenderContext& rc, Scene* from, Scene* to, double t, Size design) {
    if (t < 0.5) {
        if (from) drawScene(rc, *from, 1.f);
        drawBlack(rc, design, static_cast<float>(t * 2));
    } else {
        if (to) drawScene(rc, *to, 1.f);
        drawBlack(rc, design, static_cast<float>((1 - t) * 2));
    }
}

void TransitionPainter::forgetPictures() {
    if (kept_.leaving.picture || kept_.arriving.picture) engine_.renderer().releaseOffscreen();
    kept_ = {};
}

int TransitionPainter::record(RenderContext& rc, Scene& scene, DrawList& list) {
    rc.beginRecording(list);
    drawScene(rc, scene, 1.f);
    return rc.finishRecording();
}

bool TransitionPainter::fitsOutput(const KeptPicture& kept, const Renderer& renderer) {
    return kept.picture && kept.picture->info().width == renderer.outputWidth() &&
           kept.picture->info().height == renderer.outputHeight();
}

void TransitionPainter::drawCrossFade(RenderContext& rc, Scene* leaving, Scene* arriving, float alpha,
                                      const Rect& output) {
    if (!keepingPictures_) {
        drawCrossFadeAfresh(rc, leaving, arriving, alpha, output);
        return;
    }
    Renderer& renderer = rc.renderer();
    const auto a = static_cast<std::uint8_t>(std::clamp(alpha, 0.f, 1.f) * 255.f + 0.5f);
    DrawList arrivingNow;
    const int arrivingNodes = arriving ? record(rc, *arriving, arrivingNow) : 0;
    const bool arrivingKept =
        arriving && fitsOutput(kept_.arriving, renderer) && kept_.arriving.madeFrom == arrivingNow;
    // Even while still invisible the arriving scene is drawn into its picture, which shows from the next
    // frame on: making it then too, with the leaving one's, would draw a screen more than any frame.
    if (leaving) drawLeaving(rc, *leaving, arriving && !arrivingKept, output);
    if (!arriving) return;
    if (!arrivingKept) {
        if (!renderer.beginOffscreen(1)) {
            drawScene(rc, *arriving, alpha);
            return;
        }
        // Blended as the one finished picture it makes, its hidden layers never show through the ones
        // in front of them.
        arrivingNow.draw(renderer, 0, arrivingNow.size());
        kept_.arriving = {renderer.finishOffscreen(), std::move(arrivingNow)};
    }
    rc.countNodes(arrivingNodes);
    if (a > 0 && !renderer.blendOverOutput(kept_.arriving.picture, a))
        drawOverOutput(rc, kept_.arriving.picture, a, false, output);
}

void TransitionPainter::drawCrossFadeAfresh(RenderContext& rc, Scene* leaving, Scene* arriving, float alpha,
                                            const Rect& output) {
    if (leaving) drawScene(rc, *leaving, 1.f);
    if (!arriving) return;
    Renderer& renderer = rc.renderer();
    if (!renderer.beginOffscreen(1)) {
        drawScene(rc, *arriving, alpha);
        return;
    }
    drawScene(rc, *arriving, 1.f);
    kept_.arriving = {renderer.finishOffscreen(), {}};
    drawOverOutput(rc, kept_.arriving.picture,
                   static_cast<std::uint8_t>(std::clamp(alpha, 0.f, 1.f) * 255.f + 0.5f), false, output);
}

void TransitionPainter::drawLeaving(RenderContext& rc, Scene& leaving, bool arrivingNeedsDrawing,
                                    const Rect& output) {
    Renderer& renderer = rc.renderer();
    DrawList now;
    rc.countNodes(record(rc, leaving, now));
    KeptPicture& kept = kept_.leaving;
    std::size_t shown = 0;  // leading submissions the kept picture shows
    if (fitsOutput(kept, renderer) && now.startsWith(kept.madeFrom)) {
        shown = kept.madeFrom.size();
    } else {
        // What stood still since the last frame is worth a picture when it covers more than the one
        // screen that copying the picture costs. Not in a frame that makes the arriving scene's picture
        // too, which would draw a screen more than a frame without kept pictures.
        const std::size_t still = kept_.recordedBefore ? now.commonPrefix(kept_.leavingBefore) : now.size();
        const double screen = static_cast<double>(renderer.outputWidth()) * renderer.outputHeight();
        if (!arrivingNeedsDrawing && now.area(still) > kPictureWorthScreens * screen &&
            renderer.beginOffscreen(0)) {
            now.draw(renderer, 0, still);
            kept = {renderer.finishOffscreen(), now.leading(still)};
            shown = still;
        }
    }
    if (shown > 0) drawOverOutput(rc, kept.picture, 255, true, output);
    now.draw(renderer, shown, now.size());
    kept_.leavingBefore = std::move(now);
    kept_.recordedBefore = true;
}

void TransitionPainter::drawOverOutput(RenderContext& rc, const Texture* picture, std::uint8_t alpha,
                                       bool opaque, const Rect& output) {
    // The picture is the whole output, bars included: spread it over the design points that map there.
    rc.drawTexturedRect(picture, Affine{}, output, 0, 0, 1, 1, {255, 255, 255, alpha},
                        opaque ? Blend::Opaque : Blend::Alpha);
}

void TransitionPainter::letGoOfPagesAtTheBlack() {
    // Past its middle a fade shows only the arriving scene, and the screen is black there: the pages of
    // the scene it leaves go before the arriving one decodes its own, so the two never take memory
    // together (a scene waiting below decodes its pages again when it is shown again; pages both show
    // are decoded again at once).
    if (pagesLetGo_) return;
    pagesLetGo_ = true;
    engine_.assets().releaseDecodedPages();
}

}  // namespace eng

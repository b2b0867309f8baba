#include "engine/core/Director.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Graveyard.h"
#include "engine/core/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/services/Assets.h"
#include "engine/services/Audio.h"
#include "engine/services/Trace.h"

namespace eng {

namespace {

// Whether a node still hangs in the scene: one removed while a touch or key is being handed out is
// gone for input, even before the end of the frame destroys it.
bool belongsTo(const Node* node, const Scene* scene) {
    while (node->parent()) node = node->parent();
    return node == scene;
}

// How long the picture of a scene being left still shows: a fade has it black at its middle, a
// cross-fade blends it away over its whole length.
Duration pictureLasts(Transition t) {
    switch (t.kind) {
        case Transition::Kind::Fade:
            return Duration::ticks(t.duration.count() / 2);
        case Transition::Kind::CrossFade:
            return t.duration;
        case Transition::Kind::None:
            break;
    }
    return Duration::zero();
}

}  // namespace

Director::Director(Engine& engine) : engine_(engine), painter_(engine) {}

Director::~Director() {
    // Scenes are torn down while the director still exists: their nodes report back on destruction.
    transition_.leaving.reset();
    while (!stack_.empty()) stack_.pop_back();
}

Scene* Director::top() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

void Director::topChanged() {
    // The scene that held the finger is leaving or paused below: it must not keep a button pressed or a
    // tool in the air.
    cancelTouch();
    if (Scene* current = top()) engine_.trace().event("scene", current->name());
}

void Director::letGo(Scene& scene, Transition t) {
    scene.markBeingLeft();
    engine_.audio().fadeOutSoundsOf(&scene, pictureLasts(t));
}

void Director::bury(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    scene->cleanup();
    engine_.graveyard().bury(std::unique_ptr<Node>(std::move(scene)));
    sceneBuried_ = true;
}

void Director::start(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    if (!stack_.empty()) {
        replace(std::move(scene), Transition::none());
        return;
    }
    stack_.push_back(std::move(scene));
    topChanged();
}

void Director::beginTransition(Scene* arriving, std::unique_ptr<Scene> leaving, Scene* below, Transition t) {
    if (t.kind == Transition::Kind::None || t.duration <= Duration::zero()) {
        bury(std::move(leaving));
        return;
    }
    veil_.active = false;
    // Decoded off the frame while the fade or the cross-fade runs (the renderer's worker) and uploaded
    // one a frame, so the frame that first draws the arriving scene has none of that left to do; a
    // fade's black middle keeps the pages the arriving scene wants, those both scenes show too.
    if (arriving) prepareScene(*arriving);
    painter_.transitionBegins();
    transition_.active = true;
    transition_.spec = t;
    transition_.startedAt = time_;
    transition_.elapsed = Duration::zero();
    transition_.leaving = std::move(leaving);
    transition_.below = below;
    transition_.arriving = arriving;
}

void Director::prepareScene(const Scene& scene) {
    scene.preparePicturesBelow();
}

void Director::finishTransition() {
    if (!transition_.active) return;
    transition_.active = false;
    // What the arriving scene has not drawn by now it may never draw: not kept in memory.
    engine_.renderer().dropPreparedPages();
    engine_.assets().arrivalDone();
    painter_.transitionEnds();
    bury(std::move(transition_.leaving));
    transition_.below = nullptr;
    transition_.arriving = nullptr;
}

void Director::replace(std::unique_ptr<Scene> scene, Transition t) {
    if (!scene) return;
    finishTransition();
    std::unique_ptr<Scene> leaving;
    if (!stack_.empty()) {
        leaving = std::move(stack_.back());
        stack_.pop_back();
        letGo(*leaving, t);
    }
    Scene* arriving = scene.get();
    stack_.push_back(std::move(scene));
    topChanged();
    beginTransition(arriving, std::move(leaving), nullptr, t);
}

void Director::replaceAll(std::unique_ptr<Scene> scene, Transition t) {
    if (!scene) return;
    finishTransition();
    while (stack_.size() > 1) {
        letGo(*stack_.front(), Transition::none());
        bury(std::move(stack_.front()));
        stack_.erase(stack_.begin());
    }
    replace(std::move(scene), t);
}

void Director::push(std::unique_ptr<Scene> scene, Transition t) {
    if (!scene) return;
    finishTransition();
    Scene* below = top();
    Scene* arriving = scene.get();
    stack_.push_back(std::move(scene));
    topChanged();
    beginTransition(arriving, nullptr, below, t);
}

float Director::fadeBlack() const {
    if (!transition_.active || transition_.spec.kind != Transition::Kind::Fade) return 0;
    double t = static_cast<double>((time_ - transition_.startedAt).count()) /
               static_cast<double>(std::max<std::int64_t>(transition_.spec.duration.count(), 1));
    t = std::clamp(t, 0.0, 1.0);
    return static_cast<float>(t < 0.5 ? t * 2 : (1 - t) * 2);
}

void Director::pop(Transition t) {
    // A pop during a transition first lets that transition end cleanly. When it ends the fade that was
    // bringing the popped scene in, the screen lifts from the black the fade had reached instead of
    // jumping to full brightness.
    bool cutsItsFade = transition_.active && transition_.spec.kind == Transition::Kind::Fade &&
                       transition_.arriving == top() && !transition_.leaving;
    float black = cutsItsFade ? fadeBlack() : 0.f;
    Duration halfFade = Duration::ticks(transition_.spec.duration.count() / 2);
    finishTransition();
    if (stack_.size() <= 1) {
        if (stack_.size() == 1) end();
        return;
    }
    std::unique_ptr<Scene> leaving = std::move(stack_.back());
    stack_.pop_back();
    letGo(*leaving, t);
    topChanged();
    beginTransition(top(), std::move(leaving), nullptr, t);
    // A pop with its own transition brings its own picture; the veil is for a bare pop.
    if (black > 0 && !transition_.active)
        veil_ = {
            true, black, time_,
            Duration::ticks(static_cast<std::int64_t>(static_cast<double>(halfFade.count()) * black + 0.5))};
}

void Director::end() {
    ended_ = true;
}

Director::FrameScope::FrameScope(Director* director) : director_(director) {
    if (director_ && director_->openFrames_++ == 0) ++director_->frameNumber_;
}

Director::FrameScope::~FrameScope() {
    if (director_) --director_->openFrames_;
}

void Director::step() {
    if (!framesRunning_ || ended_) return;
    time_ += interval_;
    {
        FrameScope frame(this);
        Scene* current = top();
        Scene* other = nullptr;
        if (transition_.active) other = transition_.leaving ? transition_.leaving.get() : transition_.below;
        if (other) other->advance(interval_);
        if (current) current->advance(interval_);
    }
    // A transition counts from the moment it was asked for: one asked for by a callback of this frame
    // has had none of its time yet, like one asked for between frames.
    if (transition_.active) {
        transition_.elapsed = time_ - transition_.startedAt;
        if (transition_.spec.kind == Transition::Kind::Fade &&
            transition_.elapsed.count() * 2 >= transition_.spec.duration.count())
            painter_.letGoOfPagesAtTheBlack();
        // Pages decoded ahead go up one a frame while the transition runs, not all in the frame that
        // first draws them.
        engine_.assets().uploadOnePreparedPage();
        if (transition_.elapsed >= transition_.spec.duration) finishTransition();
    }
    engine_.graveyard().flush();
    // Once a scene is gone for good, the pictures only it showed leave memory; the next screen visited
    // does not pile up on every one before it.
    if (veil_.active && time_ - veil_.startedAt >= veil_.length) veil_.active = false;
    if (sceneBuried_) {
        sceneBuried_ = false;
        engine_.assets().releaseUnused();
    }
}

void Director::setOutputSize(int width, int height) {
    outputW_ = std::max(width, 1);
    outputH_ = std::max(height, 1);
}

Affine Director::designToPixels() const {
    float sx = static_cast<float>(outputW_) / design_.width;
    float sy = static_cast<float>(outputH_) / design_.height;
    if (!letterbox_) return {sx, 0, 0, -sy, 0, static_cast<float>(outputH_)};
    const float s = std::min(sx, sy);
    const float left = (static_cast<float>(outputW_) - design_.width * s) / 2;
    const float bottom = (static_cast<float>(outputH_) - design_.height * s) / 2;
    return {s, 0, 0, -s, left, static_cast<float>(outputH_) - bottom};
}

Vec2 Director::pixelToDesign(Vec2 pixel) const {
    return designToPixels().inverse().apply(pixel);
}

Rect Director::outputInDesign() const {
    const Vec2 low = pixelToDesign({0, static_cast<float>(outputH_)});
    const Vec2 high = pixelToDesign({static_cast<float>(outputW_), 0});
    return {low, {high.x - low.x, high.y - low.y}};
}

int Director::draw(Renderer& renderer) {
    RenderContext rc(renderer, designToPixels());
    rc.setCulling(culling_);
    // With bars, only the design area is seen: what lies outside it is as good as off screen.
    if (letterbox_) rc.setVisibleArea(transformRect(designToPixels(), {{0, 0}, design_}));
    Scene* current = top();
    if (transition_.active) {
        double t = static_cast<double>(transition_.elapsed.count()) /
                   static_cast<double>(std::max<std::int64_t>(transition_.spec.duration.count(), 1));
        Scene* from = transition_.leaving ? transition_.leaving.get() : transition_.below;
        if (transition_.spec.kind == Transition::Kind::Fade)
            painter_.drawFade(rc, from, current, t, design_);
        else
            painter_.drawCrossFade(rc, from, current, static_cast<float>(t), outputInDesign());
    } else if (current) {
        TransitionPainter::drawScene(rc, *current, 1.f);
        if (veil_.active) {
            double lifted = static_cast<double>((time_ - veil_.startedAt).count()) /
                            static_cast<double>(std::max<std::int64_t>(veil_.length.count(), 1));
            TransitionPainter::drawBlack(rc, design_,
                                         veil_.black * static_cast<float>(1 - std::clamp(lifted, 0.0, 1.0)));
        }
    }
    if (letterbox_) {
        rc.setVisibleArea({{0, 0}, {static_cast<float>(outputW_), static_cast<float>(outputH_)}});
        drawBars(rc);
    }
    return rc.nodes();
}

void Director::drawBars(RenderContext& rc) const {
    // Whatever lies outside the design area (a story card waiting above the screen) stays hidden behind
    // the bars, which reach exactly to the edges of the output.
    const Vec2 low = pixelToDesign({0, static_cast<float>(outputH_)});
    const Vec2 high = pixelToDesign({static_cast<float>(outputW_), 0});
    const float w = design_.width, h = design_.height;
    const Rect bars[] = {{{low.x, low.y}, {-low.x, high.y - low.y}},
                         {{w, low.y}, {high.x - w, high.y - low.y}},
                         {{0, low.y}, {w, -low.y}},
                         {{0, h}, {w, high.y - h}}};
    for (const Rect& bar : bars)
        if (bar.size.width >= 0.5f && bar.size.height >= 0.5f)
            rc.drawTexturedRect(nullptr, Affine{}, bar, 0, 0, 1, 1, {0, 0, 0, 255});
}

// --- input -------------------------------------------------------------------------------------------

bool Director::inputBlocked() const {
    return ended_ || transition_.active || !framesRunning_ || !top();
}

void Director::touchDown(Vec2 at) {
    // One finger at a time: children put several fingers on the screen.
    if (touchDown_ || inputBlocked()) return;
    touchDown_ = true;
    claimants_.clear();
    lastTouch_ = at;
    Scene* scene = top();
    scene->touchDownSeen();
    std::vector<Node*> order;
    scene->collectInDrawOrder(order);
    Touch touch{at};
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Node* n = *it;
        TouchListener* l = n->touchListener();
        if (!l || !l->began) continue;
        // A listener asked earlier may have hidden or removed this one.
        if (!n->visibleOnScreen() || !belongsTo(n, scene)) continue;
        bool claimed = l->began(touch);
        if (!touchDown_) break;  // the scene changed inside the handler: this touch is over
        if (claimed) {
            claimants_.push_back(n);
            if (l->swallow) break;
        }
    }
}

void Director::touchMove(Vec2 at) {
    if (!touchDown_) return;
    if (inputBlocked()) return;
    lastTouch_ = at;
    Touch touch{at};
    auto claimants = claimants_;
    for (Node* n : claimants) {
        if (std::find(claimants_.begin(), claimants_.end(), n) == claimants_.end()) continue;
        if (!belongsTo(n, top())) continue;
        if (TouchListener* l = n->touchListener(); l && l->moved) l->moved(touch);
    }
}

void Director::touchUp(Vec2 at) {
    if (!touchDown_) return;
    touchDown_ = false;
    auto claimants = std::move(claimants_);
    claimants_.clear();
    if (inputBlocked()) return;
    Touch touch{at};
    Scene* scene = top();
    for (Node* n : claimants) {
        if (top() != scene) break;  // an earlier claimant changed the scene
        if (!belongsTo(n, scene)) continue;
        if (TouchListener* l = n->touchListener(); l && l->ended) l->ended(touch);
    }
}

void Director::keyReleased(Key key) {
    if (inputBlocked()) return;
    Scene* scene = top();
    std::vector<Node*> order;
    scene->collectInDrawOrder(order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (top() != scene) break;
        if (!(*it)->visibleOnScreen() || !belongsTo(*it, scene)) continue;
        if (auto& k = (*it)->keyListener()) k(key);
    }
}

void Director::cancelTouch() {
    if (!touchDown_) return;
    touchDown_ = false;
    auto claimants = std::move(claimants_);
    claimants_.clear();
    Touch touch{lastTouch_};
    // Claimants removed meanwhile are still alive: the graveyard empties only at the end of a frame.
    for (Node* n : claimants) {
        TouchListener* l = n->touchListener();
        if (!l) continue;
        if (l->cancelled)
            l->cancelled();
        else if (l->ended)
            l->ended(touch);
    }
}

void Director::forgetNode(Node* node) {
    std::erase(claimants_, node);
}

}  // namespace eng

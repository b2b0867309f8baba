#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TransitionPainter.h"

namespace eng {

class Engine;
class Renderer;
class RenderContext;

struct Transition {
    enum class Kind { None, Fade, CrossFade };
    Kind kind = Kind::None;
    Duration duration;
    static Transition none() { return {}; }
    // Out through black and in again.
    static Transition fade(Duration d) { return {Kind::Fade, d}; }
    // The two scenes blend directly.
    static Transition crossFade(Duration d) { return {Kind::CrossFade, d}; }
};

// Keeps the stack of scenes, advances the running ones frame by frame, carries scene changes through
// their transitions (drawn by its TransitionPainter) and hands input to the scene on top.
class Director {
public:
    explicit Director(Engine& engine);
    ~Director();

    // --- scene stack ---------------------------------------------------------------------------------
    void start(std::unique_ptr<Scene> scene);
    // Swaps the top of the stack; scenes pushed below stay.
    void replace(std::unique_ptr<Scene> scene, Transition t);
    // Swaps the whole stack for one scene: nothing below can ever be reached again.
    void replaceAll(std::unique_ptr<Scene> scene, Transition t);
    void push(std::unique_ptr<Scene> scene, Transition t = Transition::none());
    // Takes the top scene away; with a transition it fades out while the one below comes back.
    void pop(Transition t = Transition::none());
    void end();
    bool ended() const { return ended_; }

    Scene* top() const;
    std::size_t stackDepth() const { return stack_.size(); }
    Scene* sceneAt(std::size_t index) const { return stack_.at(index).get(); }
    bool inTransition() const { return transition_.active; }
    // Whether the black a pop cut short is still lifting.
    bool lifting() const { return veil_.active; }

    // --- frame loop ----------------------------------------------------------------------------------
    void pauseFrames() { framesRunning_ = false; }
    void resumeFrames() { framesRunning_ = true; }
    bool framesRunning() const { return framesRunning_; }
    void setFrameInterval(Duration d) { interval_ = d > Duration::zero() ? d : interval_; }
    Duration frameInterval() const { return interval_; }
    // One frame of the animation interval; nothing happens while the loop is stopped.
    void step();
    Duration time() const { return time_; }

    // Frames are numbered so that the time of whatever is started while frame N runs (an action or a
    // timer) begins with frame N + 1, wherever its node sits in the tree and whether or not that node
    // has had its share of frame N yet; what is started between frames gets all of the next one.
    // Node::advance opens a frame for each frame it runs; the director opens one for both scenes of a
    // transition.
    class FrameScope {
    public:
        explicit FrameScope(Director* director);
        ~FrameScope();
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;

    private:
        Director* director_;
    };
    // The number of the frame that runs now, or of the last one between frames.
    std::uint64_t frameNumber() const { return frameNumber_; }

    // --- screen ----------------------------------------------------------------------------------------
    // Exact fit: the design area is stretched over the whole output, each axis on its own. With
    // letterboxing (a desktop window of any shape) it keeps its aspect instead, scaled as large as
    // fits and centred, with black bars on the sides left over; touches map through the same fit.
    void setDesignSize(Size design) { design_ = design; }
    void setLetterbox(bool on) { letterbox_ = on; }
    bool letterbox() const { return letterbox_; }
    Size designSize() const { return design_; }
    void setOutputSize(int width, int height);
    Affine designToPixels() const;
    Vec2 pixelToDesign(Vec2 pixel) const;
    void showStats(bool on) { statsShown_ = on; }
    bool statsShown() const { return statsShown_; }
    // Off: every node is drawn, even off screen or hidden behind an opaque full-screen picture, and a
    // cross-fade draws both scenes afresh in every frame (benchmarks compare against that).
    void setCulling(bool on) {
        culling_ = on;
        painter_.setKeepingPictures(on);
    }
    // Draws the frame without presenting statistics; returns the number of nodes drawn.
    int draw(Renderer& renderer);

    // --- input (design points) ----------------------------------------------------------------------
    void touchDown(Vec2 at);
    void touchMove(Vec2 at);
    void touchUp(Vec2 at);
    void keyReleased(Key key);
    // Takes the current touch away from its claimants (see TouchListener::cancelled).
    void cancelTouch();
    void forgetNode(Node* node);

private:
    struct TransitionState {
        bool active = false;
        Transition spec;
        Duration startedAt;  // the game time at which it was asked for
        Duration elapsed;
        std::unique_ptr<Scene> leaving;  // replaced scene, destroyed at the end
        Scene* below = nullptr;          // pushed-over scene, paused at the end
        Scene* arriving = nullptr;
    };
    // A pop that cut a fade short: the black the fade stood at lifts at the fade's own pace. It only
    // darkens what is drawn; input and time run as without it.
    struct Veil {
        bool active = false;
        float black = 0;  // 0..1 at the moment of the pop
        Duration startedAt;
        Duration length;
    };
    void beginTransition(Scene* arriving, std::unique_ptr<Scene> leaving, Scene* below, Transition t);
    // How dark a running fade has the screen now (0..1), and whether it brings `arriving` in.
    float fadeBlack() const;
    // The whole output, bars included, in design points.
    Rect outputInDesign() const;
    void finishTransition();
    // Has the pages of a scene about to be shown decoded ahead (where the renderer can).
    void prepareScene(const Scene& scene);
    void topChanged();
    // A scene taken off the stack is marked as being left; its sounds fade out with its picture.
    void letGo(Scene& scene, Transition t);
    void bury(std::unique_ptr<Scene> scene);
    bool inputBlocked() const;
    void drawBars(RenderContext& rc) const;

    Engine& engine_;
    std::vector<std::unique_ptr<Scene>> stack_;
    TransitionState transition_;
    TransitionPainter painter_;
    Veil veil_;
    Duration interval_ = Duration::ticks(Duration::kTicksPerSecond / 60);
    Duration time_;
    std::uint64_t frameNumber_ = 0;
    int openFrames_ = 0;
    bool framesRunning_ = true;
    bool ended_ = false;
    bool statsShown_ = false;
    bool sceneBuried_ = false;  // textures may have lost their last user
    bool culling_ = true;
    Size design_{640, 1096};
    int outputW_ = 640, outputH_ = 1096;
    bool letterbox_ = false;

    bool touchDown_ = false;
    std::vector<Node*> claimants_;
    Vec2 lastTouch_;
};

}  // namespace eng

#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Geometry.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"

namespace eng {

class Engine;
class Scene;
class RenderContext;

// A node of the scene graph. The parent owns its children; game code keeps plain pointers to the nodes
// it built. A node's actions, timers and listeners die with it.
class Node {
public:
    explicit Node(Engine& engine);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Engine& engine() const { return engine_; }

    // --- tree -------------------------------------------------------------------------------------
    // Adds a child and returns a plain pointer to it. Equal z keeps insertion order.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z = 0) {
        T* raw = child.get();
        attach(std::move(child), z);
        return raw;
    }
    // Detaches the node; it is destroyed at the end of the current frame, so a callback may remove
    // the node that runs it.
    void detach();
    void removeAllChildren();
    Node* parent() const { return parent_; }
    // The scene this node hangs in, if its topmost ancestor is one.
    const Scene* scene() const;
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node* childWithTag(int tag) const;
    void setZOrder(int z);
    int zOrder() const { return z_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // --- placement ---------------------------------------------------------------------------------
    Vec2 position() const { return position_; }
    void setPosition(Vec2 p) { position_ = p; }
    Vec2 anchor() const { return anchor_; }
    void setAnchor(Vec2 a) { anchor_ = a; }
    Size contentSize() const { return size_; }
    void setContentSize(Size s) { size_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    bool visible() const { return visible_; }
    // Showing a modal node (a popup over the screen) takes the touch in progress away from what lies
    // under it: a finger held on a button when the popup opens does not press it on release.
    void setVisible(bool v);
    void setModal(bool m) { modal_ = m; }
    bool modal() const { return modal_; }
    int opacity() const { return opacity_; }
    void setOpacity(int o) { opacity_ = o < 0 ? 0 : (o > 255 ? 255 : o); }
    bool mirrored() const { return mirrored_; }
    void setMirrored(bool f) { mirrored_ = f; }

    Affine nodeToParent() const;
    Affine nodeToWorld() const;
    Vec2 worldToNode(Vec2 world) const;
    // Axis-aligned box of the transformed content rectangle, in parent coordinates.
    Rect boundingBox() const;
    // Whether this node and all its ancestors are visible.
    bool visibleOnScreen() const;
    // Whether the node draws at a point of its own content (bottom-left origin): its content rectangle
    // here; pictures say where they really draw.
    virtual bool drawsAt(Vec2 local) const;
    // Whether a point (design points) falls on what the node draws, as it is turned and scaled now.
    bool hitAt(Vec2 world) const;

    // --- time ----------------------------------------------------------------------------------------
    // Starts `action` on this node. Its time counts from now: the instants at its start happen at
    // once, its first time comes with the next frame, so a 0.5 s wait run at t ends at t + 0.5 s.
    Action* run(ActionPtr action);
    void stopAllActions();
    std::size_t runningActions() const;
    void schedule(std::function<void()> fn, Duration interval);
    void cancelTimers();
    // Stops the actions and timers of this node and all its descendants.
    void cleanup();

    // --- input ---------------------------------------------------------------------------------------
    void setTouchListener(TouchListener listener);
    TouchListener* touchListener() const { return touch_.get(); }
    void setKeyListener(std::function<void(Key)> onKeyReleased);
    const std::function<void(Key)>& keyListener() const { return key_; }

    // --- frame ---------------------------------------------------------------------------------------
    // Advances timers and actions of this subtree by `dt`. Time longer than the director's animation
    // interval is carried in frames of that interval, so one long advance leaves the same state and
    // runs the same callbacks in the same order as the frames it spans.
    void advance(Duration dt);
    void visit(RenderContext& rc, const Affine& parentWorld, float parentOpacity);
    // Visible nodes of this subtree in the order they are drawn (back to front).
    void collectInDrawOrder(std::vector<Node*>& out);

    // Has the pictures of this node and all below it decoded ahead of their first draw, hidden ones
    // too (Texture::prepare).
    void preparePicturesBelow() const;

protected:
    // Per-frame work of special nodes (particles); called before the node's actions.
    virtual void tick(Duration) {}
    virtual void draw(RenderContext&, const Affine&, float) {}
    // Whether what draw() would show covers its whole content rectangle with opaque pixels.
    virtual bool drawsOpaqueBox(float /*opacity*/) const { return false; }
    // Rectangles of the content (y up) that what draw() shows fills with opaque pixels, at most
    // kMostOpaqueCores of them into `local`; how many.
    static constexpr int kMostOpaqueCores = 3;
    virtual int opaqueCores(float /*opacity*/, Rect* /*local*/) const { return 0; }
    // In the search pass before a scene is drawn: the pictures draw() would show are told so.
    virtual void markPicturesWanted() const {}
    // Has the pictures this node draws decoded ahead (Texture::prepare); the node only, not its children.
    virtual void preparePictures() const {}
    virtual void onChildrenReordered() {}

private:
    struct Timer {
        std::function<void()> fn;
        Duration interval;
        Duration accumulated;
        std::uint64_t startFrame = 0;  // it counts time from the frame after this one
        bool cancelled = false;
    };
    struct RunningAction {
        ActionPtr action;
        std::uint64_t startFrame = 0;  // its instants ran at once; it steps from the next frame
    };
    void attach(std::unique_ptr<Node> child, int z);
    void sortChildren();
    // `frame` is the number of the frame that runs (see Director::FrameScope).
    void advanceFrame(Duration dt, std::uint64_t frame);
    void advanceTimers(Duration dt, std::uint64_t frame);
    void advanceActions(Duration dt, std::uint64_t frame);
    void retireActions();
    std::uint64_t currentFrame() const;

    Engine& engine_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    bool childrenDirty_ = false;
    std::uint64_t order_ = 0;  // insertion order among siblings
    int z_ = 0;
    int tag_ = -1;

    Vec2 position_;
    Vec2 anchor_{0.5f, 0.5f};
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    bool modal_ = false;
    int opacity_ = 255;
    bool mirrored_ = false;

    std::vector<RunningAction> actions_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::unique_ptr<TouchListener> touch_;
    std::function<void(Key)> key_;
};

}  // namespace eng

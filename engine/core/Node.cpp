#include "engine/core/Node.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Director.h"
#include "engine/core/Graveyard.h"
#include "engine/core/RenderContext.h"
#include "engine/core/Scene.h"

namespace eng {

namespace {
std::uint64_t nextInsertionOrder() {
    static std::uint64_t counter = 0;
    return ++counter;
}

// The children being advanced, level above level, for the frame walk of the whole tree.
std::vector<Node*>& advanceStack() {
    thread_local std::vector<Node*> stack;
    return stack;
}

// Gives a level's part of the stack back however the level is left.
struct StackMark {
    explicit StackMark(std::vector<Node*>& s) : stack(s), base(s.size()) {}
    ~StackMark() { stack.resize(base); }
    StackMark(const StackMark&) = delete;
    StackMark& operator=(const StackMark&) = delete;
    std::vector<Node*>& stack;
    std::size_t base;
};
}  // namespace

Node::Node(Engine& engine) : engine_(engine) {}

Node::~Node() {
    // Children go first, so every node of a subtree is forgotten by the input dispatcher.
    children_.clear();
    if (Director* d = engine_.directorIfAlive()) d->forgetNode(this);
}

void Node::attach(std::unique_ptr<Node> child, int z) {
    if (!child) return;
    child->parent_ = this;
    child->z_ = z;
    child->order_ = nextInsertionOrder();
    children_.push_back(std::move(child));
    childrenDirty_ = true;
}

void Node::sortChildren() {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->order_ < b->order_;
    });
    childrenDirty_ = false;
    onChildrenReordered();
}

void Node::setZOrder(int z) {
    z_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::detach() {
    if (!parent_) return;
    Node* p = parent_;
    auto it =
        std::find_if(p->children_.begin(), p->children_.end(), [this](auto& c) { return c.get() == this; });
    if (it == p->children_.end()) return;
    std::unique_ptr<Node> self = std::move(*it);
    p->children_.erase(it);
    parent_ = nullptr;
    cleanup();
    engine_.graveyard().bury(std::move(self));
}

void Node::removeAllChildren() {
    while (!children_.empty()) children_.back()->detach();
}

const Scene* Node::scene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return dynamic_cast<const Scene*>(root);
}

Node* Node::childWithTag(int tag) const {
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Affine Node::nodeToParent() const {
    return Affine::translate(position_.x, position_.y) * Affine::rotate(rotation_) *
           Affine::scale(scaleX_, scaleY_) *
           Affine::translate(-anchor_.x * size_.width, -anchor_.y * size_.height);
}

Affine Node::nodeToWorld() const {
    Affine t = nodeToParent();
    for (Node* p = parent_; p; p = p->parent_) t = p->nodeToParent() * t;
    return t;
}

Vec2 Node::worldToNode(Vec2 world) const {
    return nodeToWorld().inverse().apply(world);
}

Rect Node::boundingBox() const {
    if (size_.width <= 0 || size_.height <= 0) return {position_, {0, 0}};
    return transformRect(nodeToParent(), {{0, 0}, size_});
}

void Node::setVisible(bool v) {
    const bool shown = v && !visible_;
    visible_ = v;
    if (!shown || !modal_) return;
    // Only a popup over the screen the finger is on takes the touch away (not one in a scene below).
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    if (root == engine().director().top()) engine().director().cancelTouch();
}

bool Node::drawsAt(Vec2 local) const {
    return Rect{{0, 0}, size_}.contains(local);
}

bool Node::hitAt(Vec2 world) const {
    // A node squashed to nothing (scale 0, on its own or through a parent) has no area to hit.
    Affine toWorld = nodeToWorld();
    if (!toWorld.invertible()) return false;
    return drawsAt(toWorld.inverse().apply(world));
}

bool Node::visibleOnScreen() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- time --------------------------------------------------------------------------------------------

std::uint64_t Node::currentFrame() const {
    const Director* d = engine_.directorIfAlive();
    return d ? d->frameNumber() : 0;
}

Action* Node::run(ActionPtr action) {
    if (!action) return nullptr;
    Action* raw = action.get();
    raw->start(this);
    actions_.push_back({std::move(action), currentFrame()});
    // Its time counts from this moment, wherever it was run from: between frames (a touch, a new
    // screen), from a node that has had its share of this frame already, or from this node's own
    // timeline. So the instants due at its start happen now, and its first time comes with the next
    // frame. A callback in them may stop it again, or remove this node; both outlive the frame.
    raw->step(Duration::zero());
    return raw;
}

void Node::stopAllActions() {
    for (auto& a : actions_) {
        a.action->cancel();
        engine_.graveyard().bury(std::move(a.action));
    }
    actions_.clear();
}

std::size_t Node::runningActions() const {
    return std::count_if(actions_.begin(), actions_.end(),
                         [](auto& a) { return a.action && !a.action->done(); });
}

void Node::schedule(std::function<void()> fn, Duration interval) {
    timers_.push_back(
        std::make_unique<Timer>(Timer{std::move(fn), interval, Duration::zero(), currentFrame()}));
}

void Node::cancelTimers() {
    for (auto& t : timers_) {
        t->cancelled = true;
        engine_.graveyard().bury(std::shared_ptr<void>(std::move(t)));
    }
    timers_.clear();
}

void Node::cleanup() {
    stopAllActions();
    cancelTimers();
    for (auto& c : children_) c->cleanup();
}

void Node::advanceTimers(Duration dt, std::uint64_t frame) {
    // Timers scheduled during this frame start counting with the next one.
    std::size_t count = timers_.size();
    for (std::size_t i = 0; i < count && i < timers_.size(); ++i) {
        Timer* t = timers_[i].get();
        if (t->startFrame == frame && frame != 0) continue;
        t->accumulated += dt;
        Duration interval = std::max(t->interval, Duration::ticks(1));
        // Each interval that passed fires once, so a long frame does not swallow ticks.
        while (!t->cancelled && t->accumulated >= interval) {
            t->accumulated -= interval;
            t->fn();
            if (t->interval <= Duration::zero()) t->accumulated = Duration::zero();
        }
        if (t->cancelled) break;  // the timer list was cleared by a callback
    }
}

void Node::advanceActions(Duration dt, std::uint64_t frame) {
    // An action run earlier in this frame has lived none of it: its instants ran when it was run, and
    // its first time comes with the next frame. Actions run by this node's own actions are past
    // `count`; a callback may also stop them all.
    std::size_t count = actions_.size();
    for (std::size_t i = 0; i < count && i < actions_.size(); ++i) {
        Action* a = actions_[i].action.get();
        if (!a || a->done()) continue;
        if (actions_[i].startFrame == frame && frame != 0) continue;
        a->step(dt);
        if (i >= actions_.size() || actions_[i].action.get() != a) break;  // the list changed under us
    }
    retireActions();
}

void Node::retireActions() {
    auto it = std::remove_if(actions_.begin(), actions_.end(),
                             [](auto& a) { return !a.action || a.action->done(); });
    actions_.erase(it, actions_.end());
}

void Node::advance(Duration dt) {
    Director* director = engine_.directorIfAlive();
    Duration frame = director ? director->frameInterval() : Duration::ticks(Duration::kTicksPerSecond / 60);
    Node* parent = parent_;
    // Whole frames first; a node removed meanwhile gets no more of the time.
    while (dt > frame && parent_ == parent) {
        Director::FrameScope scope(director);
        advanceFrame(frame, currentFrame());
        dt -= frame;
    }
    if (parent_ == parent) {
        Director::FrameScope scope(director);
        advanceFrame(dt, currentFrame());
    }
}

void Node::advanceFrame(Duration dt, std::uint64_t frame) {
    tick(dt);
    if (!timers_.empty()) advanceTimers(dt, frame);
    if (!actions_.empty()) advanceActions(dt, frame);
    if (children_.empty()) return;
    // Children run in draw order, so whether the frame was drawn or touched in between (both sort
    // the children) never changes the order of their callbacks. Children removed meanwhile are
    // skipped; those added meanwhile start with the next frame. The list of children is taken on one
    // stack shared by the whole walk, so a frame allocates nothing.
    sortChildren();
    std::vector<Node*>& stack = advanceStack();
    StackMark mark(stack);
    for (auto& c : children_) stack.push_back(c.get());
    const std::size_t end = stack.size();
    for (std::size_t i = mark.base; i < end; ++i)
        if (Node* c = stack[i]; c->parent_ == this) c->advanceFrame(dt, frame);
}

// --- input -------------------------------------------------------------------------------------------

void Node::setTouchListener(TouchListener listener) {
    touch_ = std::make_unique<TouchListener>(std::move(listener));
}

void Node::setKeyListener(std::function<void(Key)> onKeyReleased) {
    key_ = std::move(onKeyReleased);
}

// --- drawing -----------------------------------------------------------------------------------------

void Node::visit(RenderContext& rc, const Affine& parentWorld, float parentOpacity) {
    if (!visible_) return;
    sortChildren();
    Affine world = parentWorld * nodeToParent();
    float opacity = parentOpacity * (static_cast<float>(opacity_) / 255.f);
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(rc, world, opacity);
    // A node whose own box lies off screen (a card that has left, a bar parked outside) is neither
    // drawn nor counted; its children may still be on screen.
    Rect own{{0, 0}, size_};
    if (own.empty() || rc.onScreen(world, own)) {
        int node = rc.nextNode();
        if (rc.searchingCover()) {
            if (drawsOpaqueBox(opacity) && rc.coversScreen(world, size_)) rc.foundCover(node);
            Rect cores[kMostOpaqueCores];
            for (int k = 0, n = opaqueCores(opacity, cores); k < n; ++k) rc.addCover(node, world, cores[k]);
            markPicturesWanted();
        } else if (!rc.hidden(node)) {
            rc.countNode();
            draw(rc, world, opacity);
        }
    }
    for (; i < children_.size(); ++i) children_[i]->visit(rc, world, opacity);
}

void Node::collectInDrawOrder(std::vector<Node*>& out) {
    if (!visible_) return;
    sortChildren();
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->collectInDrawOrder(out);
    out.push_back(this);
    for (; i < children_.size(); ++i) children_[i]->collectInDrawOrder(out);
}

void Node::preparePicturesBelow() const {
    preparePictures();
    for (const auto& child : children_) child->preparePicturesBelow();
}

}  // namespace eng

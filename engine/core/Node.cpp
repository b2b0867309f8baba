#include "engine/core/Node.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Director.h"
#include "engine/core/Graveyard.h"
#include "engine/core/RenderContext.h"

namespace eng {

namespace {
std::uint64_t nextInsertionOrder() {
    static std::uint64_t counter = 0;
    return ++counter;
}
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

void Node::removeFromParent() {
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
    while (!children_.empty()) children_.back()->removeFromParent();
}

Node* Node::childByTag(int tag) const {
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

bool Node::visibleOnScreen() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- time --------------------------------------------------------------------------------------------

Action* Node::run(ActionPtr action) {
    if (!action) return nullptr;
    Action* raw = action.get();
    raw->start(this);
    actions_.push_back(std::move(action));
    return raw;
}

void Node::stopAllActions() {
    for (auto& a : actions_) {
        a->cancel();
        engine_.graveyard().bury(std::move(a));
    }
    actions_.clear();
}

std::size_t Node::runningActions() const {
    return std::count_if(actions_.begin(), actions_.end(), [](auto& a) { return a && !a->done(); });
}

void Node::schedule(std::function<void()> fn, Duration interval) {
    timers_.push_back(std::make_unique<Timer>(Timer{std::move(fn), interval, Duration::zero()}));
}

void Node::unscheduleAll() {
    for (auto& t : timers_) {
        t->cancelled = true;
        engine_.graveyard().bury(std::shared_ptr<void>(std::move(t)));
    }
    timers_.clear();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    for (auto& c : children_) c->cleanup();
}

void Node::advanceTimers(Duration dt) {
    std::size_t count = timers_.size();
    for (std::size_t i = 0; i < count && i < timers_.size(); ++i) {
        Timer* t = timers_[i].get();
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

void Node::advanceActions(Duration dt) {
    // Actions started during this frame begin with the next one; a callback may also stop them all.
    std::size_t count = actions_.size();
    for (std::size_t i = 0; i < count && i < actions_.size(); ++i) {
        Action* a = actions_[i].get();
        if (!a || a->done()) continue;
        a->step(dt);
        if (i >= actions_.size() || actions_[i].get() != a) break;  // the list changed under us
    }
    retireActions();
}

void Node::retireActions() {
    auto it = std::remove_if(actions_.begin(), actions_.end(), [](auto& a) { return !a || a->done(); });
    actions_.erase(it, actions_.end());
}

void Node::advance(Duration dt) {
    Director* director = engine_.directorIfAlive();
    Duration frame =
        director ? director->animationInterval() : Duration::ticks(Duration::kTicksPerSecond / 60);
    Node* parent = parent_;
    // Whole frames first; a node removed meanwhile gets no more of the time.
    while (dt > frame && parent_ == parent) {
        advanceFrame(frame);
        dt -= frame;
    }
    if (parent_ == parent) advanceFrame(dt);
}

void Node::advanceFrame(Duration dt) {
    tick(dt);
    advanceTimers(dt);
    advanceActions(dt);
    // Children removed meanwhile are skipped; those added meanwhile start with the next frame.
    std::vector<Node*> snapshot;
    snapshot.reserve(children_.size());
    for (auto& c : children_) snapshot.push_back(c.get());
    for (Node* c : snapshot)
        if (c->parent_ == this) c->advanceFrame(dt);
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
    rc.countNode();
    draw(rc, world, opacity);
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

}  // namespace eng

/*
 * Implements the changes a node's timeline is built from, and the containers that run them in
 * order, side by side or repeatedly. Time enters at the root's step(): a container passes dt to a
 * child and uses the remainder the child hands back once done. Containers set themselves as parent
 * of their children, so a cancel on the root shows at every level, and they check for it after
 * each child's step. start() has to come before step(), because start values are taken there.
 * Callers get these classes only as ActionPtr from the factory functions at the end.
 */
#include "engine/core/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace eng {

namespace {

// The containers test for any duration below zero and pass this value upward, so an endless child
// is never added into a sum.
constexpr Duration kEndless = Duration::ticks(-1);

// An action that spreads a change over its duration: update(t) with t from 0 to 1.
class Interval : public Action {
public:
    // A negative length becomes zero, so an interval can never pass for an endless action.
    explicit Interval(Duration d) : duration_(std::max(d, Duration::zero())) {}
    Duration duration() const override { return duration_; }
    Duration step(Duration dt) override {
        if (done()) return dt;
        elapsed_ += dt;
        // With a length of 100 ticks, 90 elapsed and a dt of 30, the change lands on its end value
        // and 20 ticks go back to the caller. A zero-length interval finishes here on its first
        // step, which keeps the division below from seeing a zero duration.
        if (elapsed_ >= duration_) {
            update(1.0);
            finish();
            return elapsed_ - duration_;
        }
        update(static_cast<double>(elapsed_.count()) / static_cast<double>(duration_.count()));
        return Duration::zero();
    }

protected:
    // The clock is rewound before begin() takes fresh start values, which lets Repeat run the same
    // object again.
    void onStart() override {
        elapsed_ = Duration::zero();
        begin();
    }
    virtual void begin() {}
    virtual void update(double t) = 0;

private:
    Duration duration_;
    Duration elapsed_;
};

float lerp(float a, float b, double t) {
    return static_cast<float>(a + (b - a) * t);
}

class MoveTo : public Interval {
public:
    MoveTo(Duration d, Vec2 to) : Interval(d), to_(to) {}

private:
    void begin() override { from_ = target()->position(); }
    void update(double t) override {
        target()->setPosition({lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)});
    }
    Vec2 to_, from_;
};

// A relative move adds its progress since the last step to wherever the node is now, so it stacks
// with other moves on the same node (a bob while the node travels) and survives a setPosition.
class MoveBy : public Interval {
public:
    MoveBy(Duration d, Vec2 by) : Interval(d), by_(by) {}

private:
    void begin() override { applied_ = {0, 0}; }
    void update(double t) override {
        Vec2 due{lerp(0, by_.x, t), lerp(0, by_.y, t)};
        if (t >= 1.0) due = by_;
        // Only the difference from the last step is added: for a move by 20, steps ending at t
        // 0.25 and 0.75 add 5 and then 10.
        target()->setPosition(target()->position() + (due - applied_));
        applied_ = due;
    }
    Vec2 by_, applied_;
};

class ScaleTo : public Interval {
public:
    ScaleTo(Duration d, float sx, float sy) : Interval(d), toX_(sx), toY_(sy) {}

private:
    void begin() override {
        fromX_ = target()->scaleX();
        fromY_ = target()->scaleY();
    }
    void update(double t) override { target()->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t)); }
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class RotateTo : public Interval {
public:
    RotateTo(Duration d, float degrees, bool relative) : Interval(d), angle_(degrees), relative_(relative) {}

private:
    void begin() override {
        from_ = target()->rotation();
        if (relative_) {
            // A relative turn keeps its whole angle, so 720 degrees makes two full turns.
            end_ = from_ + angle_;
        } else {
            // Turn the short way round, as a rotation to an angle is expected to.
            float delta = std::fmod(angle_ - from_, 360.f);
            // fmod leaves delta between -360 and 360, so one correction is enough. From 350 to 10
            // it is -340, which becomes 20: the node turns on to 370 and is then set to 10.
            if (delta > 180.f) delta -= 360.f;
            if (delta < -180.f) delta += 360.f;
            end_ = from_ + delta;
        }
    }
    void update(double t) override {
        // The short way round ends on an equivalent angle; finish on the very angle asked for, so
        // later turns and comparisons start from it.
        target()->setRotation(t >= 1.0 && !relative_ ? angle_ : lerp(from_, end_, t));
    }
    float angle_, from_ = 0, end_ = 0;
    bool relative_;
};

class FadeTo : public Interval {
public:
    FadeTo(Duration d, int to) : Interval(d), to_(to) {}

private:
    void begin() override { from_ = target()->opacity(); }
    void update(double t) override {
        // Rounds to the nearest step instead of cutting off: from 255 to 0, t 0.5 gives 127.5 and
        // sets 128.
        target()->setOpacity(static_cast<int>(std::lround(from_ + (to_ - from_) * t)));
    }
    int to_, from_ = 255;
};

class Blink : public Interval {
public:
    // At least one blink, because update() divides by the count.
    Blink(Duration d, int times) : Interval(d), times_(std::max(times, 1)) {}

private:
    void begin() override { wasVisible_ = target()->visible(); }
    void update(double t) override {
        if (t >= 1.0) {
            // Ends on the visibility found at the start, so a node that was hidden is hidden
            // again.
            target()->setVisible(wasVisible_);
            return;
        }
        double slice = 1.0 / times_;
        double m = std::fmod(t, slice);
        // Each slice hides the node in its first half and shows it in the second. With two blinks
        // a slice is 0.5 long, so t 0.2 hides and t 0.3 shows.
        target()->setVisible(m > slice / 2);
    }
    int times_;
    bool wasVisible_ = true;
};

class Wait : public Interval {
public:
    using Interval::Interval;

private:
    void update(double) override {}
};

class Instant : public Action {
public:
    explicit Instant(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    Duration duration() const override { return Duration::zero(); }
    Duration step(Duration dt) override {
        if (!done()) {
            // Marked done before the callback runs, so a step() made from inside it does not call
            // it twice. The whole dt is handed back, and a following step in a sequence starts in
            // the same frame.
            finish();
            fn_(target());
        }
        return dt;
    }

private:
    std::function<void(Node*)> fn_;
};

class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {
        // Null entries are dropped, so callers may leave a step out by passing null, and the loops
        // need no check.
        std::erase(steps_, nullptr);
        for (auto& s : steps_) s->setParent(this);
    }
    Duration duration() const override {
        Duration total;
        for (auto& s : steps_) {
            if (s->duration() < Duration::zero()) return kEndless;
            total += s->duration();
        }
        return total;
    }
    Duration step(Duration dt) override {
        // One step may cross several children. With children of 100 and 50 ticks and a dt of 120,
        // the first hands back 20 and the second starts and uses them at once.
        while (!done()) {
            if (index_ >= steps_.size()) {
                finish();
                break;
            }
            Action* s = steps_[index_].get();
            if (!begun_) {
                // A later step starts only when its turn comes, so its start values include what
                // the earlier steps did to the node.
                s->start(target());
                begun_ = true;
            }
            dt = s->step(dt);
            // A callback inside the child may have cancelled the tree. This reads the sequence
            // after that callback, so a cancelled action must stay alive until its step() returns.
            if (cancelled()) return Duration::zero();
            if (!s->done()) return Duration::zero();
            ++index_;
            begun_ = false;
        }
        return dt;
    }

private:
    void onStart() override {
        index_ = 0;
        begun_ = false;
        // The first step takes its start values now, as it would if it were run on its own.
        if (!steps_.empty()) {
            steps_[0]->start(target());
            begun_ = true;
        }
    }
    std::vector<ActionPtr> steps_;
    std::size_t index_ = 0;
    bool begun_ = false;
};

class Spawn : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> parts) : parts_(std::move(parts)) {
        std::erase(parts_, nullptr);
        for (auto& p : parts_) p->setParent(this);
    }
    Duration duration() const override {
        Duration longest;
        for (auto& p : parts_) {
            if (p->duration() < Duration::zero()) return kEndless;
            longest = std::max(longest, p->duration());
        }
        return longest;
    }
    Duration step(Duration dt) override {
        if (done()) return dt;
        // The remainder is that of the part that ends last. Parts of 100 and 60 ticks stepped by
        // 120 hand back 20 and 60, and 20 is returned. Without parts, the whole dt goes back.
        Duration leftover = dt;
        bool allDone = true;
        for (auto& p : parts_) {
            if (p->done()) continue;
            Duration rest = p->step(dt);
            if (cancelled()) return Duration::zero();
            if (p->done())
                leftover = std::min(leftover, rest);
            else
                allDone = false;
        }
        if (!allDone) return Duration::zero();
        finish();
        return leftover;
    }

private:
    void onStart() override {
        // Every part starts before any is stepped, so all take their start values from the same
        // state of the node.
        for (auto& p : parts_) p->start(target());
    }
    std::vector<ActionPtr> parts_;
};

class Repeat : public Action {
public:
    Repeat(ActionPtr inner, int times) : inner_(std::move(inner)), times_(times) {
        if (inner_) inner_->setParent(this);
    }
    Duration duration() const override {
        if (times_ < 0 || !inner_) return times_ < 0 ? kEndless : Duration::zero();
        Duration d = inner_->duration();
        return d < Duration::zero() ? kEndless : d * times_;
    }
    Duration step(Duration dt) override {
        if (done()) return dt;
        // A count of zero finishes here without ever stepping the inner action.
        if (!inner_ || (times_ >= 0 && count_ >= times_)) {
            finish();
            return dt;
        }
        bool zeroLength = inner_->duration() == Duration::zero();
        while (true) {
            // The remainder carries over into the next round: 40 ticks repeated three times and
            // stepped by 100 completes two rounds and puts 20 ticks into the third.
            dt = inner_->step(dt);
            if (cancelled()) return Duration::zero();
            if (!inner_->done()) return Duration::zero();
            ++count_;
            if (times_ >= 0 && count_ >= times_) {
                finish();
                return dt;
            }
            // Starting again takes new start values, so a repeated relative turn goes on from
            // where the last round ended.
            inner_->start(target());
            // An endless repeat of something instant runs once a frame instead of spinning forever.
            if (times_ < 0 && zeroLength) return Duration::zero();
        }
    }

private:
    void onStart() override {
        count_ = 0;
        if (inner_) inner_->start(target());
    }
    ActionPtr inner_;
    int times_;  // < 0: forever
    int count_ = 0;
};

}  // namespace

ActionPtr moveTo(Duration d, Vec2 to) {
    return std::make_unique<MoveTo>(d, to);
}
ActionPtr moveBy(Duration d, Vec2 by) {
    return std::make_unique<MoveBy>(d, by);
}
ActionPtr scaleTo(Duration d, float s) {
    return std::make_unique<ScaleTo>(d, s, s);
}
ActionPtr scaleTo(Duration d, float sx, float sy) {
    return std::make_unique<ScaleTo>(d, sx, sy);
}
ActionPtr rotateTo(Duration d, float degrees) {
    return std::make_unique<RotateTo>(d, degrees, false);
}
ActionPtr rotateBy(Duration d, float degrees) {
    return std::make_unique<RotateTo>(d, degrees, true);
}
ActionPtr fadeIn(Duration d) {
    return std::make_unique<FadeTo>(d, 255);
}
ActionPtr fadeOut(Duration d) {
    return std::make_unique<FadeTo>(d, 0);
}
ActionPtr fadeTo(Duration d, int opacity) {
    return std::make_unique<FadeTo>(d, opacity);
}
ActionPtr blink(Duration d, int times) {
    return std::make_unique<Blink>(d, times);
}
ActionPtr wait(Duration d) {
    return std::make_unique<Wait>(d);
}
ActionPtr call(std::function<void()> fn) {
    return std::make_unique<Instant>([fn = std::move(fn)](Node*) {
        // An empty function is allowed and makes a step that does nothing.
        if (fn) fn();
    });
}
ActionPtr show() {
    return std::make_unique<Instant>([](Node* n) { n->setVisible(true); });
}
ActionPtr hide() {
    return std::make_unique<Instant>([](Node* n) { n->setVisible(false); });
}
ActionPtr place(Vec2 at) {
    return std::make_unique<Instant>([at](Node* n) { n->setPosition(at); });
}
ActionPtr sequence(std::vector<ActionPtr> steps) {
    return std::make_unique<Sequence>(std::move(steps));
}
ActionPtr spawn(std::vector<ActionPtr> parts) {
    return std::make_unique<Spawn>(std::move(parts));
}
ActionPtr repeat(ActionPtr inner, int times) {
    // Negative counts are raised to zero, since inside Repeat a negative count means forever.
    return std::make_unique<Repeat>(std::move(inner), std::max(times, 0));
}
ActionPtr forever(ActionPtr inner) {
    return std::make_unique<Repeat>(std::move(inner), -1);
}

}  // namespace eng

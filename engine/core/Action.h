#pragma once
#include <memory>

#include "engine/core/Time.h"

namespace eng {

class Node;

// Something that changes a node over time. An action consumes time and hands the rest on: step()
// returns the part of `dt` it did not need once it has finished, so a sequence starts each step
// exactly at the sum of the durations before it, whatever the frame size.
class Action {
public:
    virtual ~Action() = default;

    // Total length; instant actions are zero long. Endless actions report Duration::ticks(-1).
    virtual Duration duration() const = 0;

    // Begins (or begins again) on `target`, taking the start values from it.
    void start(Node* target) {
        target_ = target;
        done_ = false;
        onStart();
    }
    // Advances by `dt`. Returns the unused remainder when the action finished during this step.
    virtual Duration step(Duration dt) = 0;

    bool done() const { return done_; }
    Node* target() const { return target_; }

    // Cancellation reaches the whole tree of an action through its root, so a sequence whose
    // callback stopped the node's actions does not run its next step.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return parent_ ? parent_->cancelled() : cancelled_; }
    void setParent(Action* parent) { parent_ = parent; }

protected:
    virtual void onStart() {}
    void finish() { done_ = true; }

private:
    Node* target_ = nullptr;
    Action* parent_ = nullptr;
    bool done_ = false;
    bool cancelled_ = false;
};

using ActionPtr = std::unique_ptr<Action>;

}  // namespace eng

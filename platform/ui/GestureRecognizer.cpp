/*
 * Keeps actions keyed by an owner pointer and answers the touch delivery's questions through the
 * delegate, where an unanswered question falls back to a default. fire records the view, state and
 * point, then runs the actions.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace platform {

void GestureRecognizer::addTarget(const void* owner, Action action) {
    // Empty actions are not stored.
    if (action) targets_.push_back({owner, std::move(action)});
}

void GestureRecognizer::removeTargets(const void* owner) {
    std::erase_if(targets_, [owner](const Target& t) { return t.owner == owner; });
}

Point GestureRecognizer::locationInView(const View* v) const {
    // With a null view the point stays in window coordinates.
    return v ? v->convertFromView(windowPoint_, nullptr) : windowPoint_;
}

bool GestureRecognizer::accepts(View& touched) {
    if (!enabled_) return false;
    auto d = delegate();
    // Receive-touch is asked before should-begin; either answering no rejects the touch, and no
    // answer counts as yes.
    if (d && !d->gestureRecognizerShouldReceiveTouch(*this, touched).value_or(true)) return false;
    if (d && !d->gestureRecognizerShouldBegin(*this).value_or(true)) return false;
    return true;
}

bool GestureRecognizer::canRecognizeSimultaneouslyWith(GestureRecognizer& other) {
    auto mine = delegate();
    // A yes from either delegate is enough; no answer from both means no.
    if (mine && mine->gestureRecognizerShouldRecognizeSimultaneously(*this, other).value_or(false)) return true;
    auto theirs = other.delegate();
    return theirs && theirs->gestureRecognizerShouldRecognizeSimultaneously(other, *this).value_or(false);
}

void GestureRecognizer::fire(View& attachedTo, GestureState state, Point windowPoint) {
    auto keep = shared_from_this();  // an action may detach it from its view
    auto keepView = attachedTo.shared_from_this();
    view_ = keepView;
    state_ = state;
    windowPoint_ = windowPoint;
    // Iterates over a copy, so an action that adds or removes targets does not disturb the loop.
    auto targets = targets_;
    for (auto& t : targets) t.action(*this);
    // Actions see the terminal state; afterwards state() reads Possible, ready for the next
    // gesture.
    if (state == GestureState::Ended || state == GestureState::Cancelled || state == GestureState::Failed)
        state_ = GestureState::Possible;
}

}  // namespace platform

/*
 * Simulates a finger by hit-testing the window once and walking the chain of views from the
 * touched view up to the root, offering the touch at each step to a control, then to gesture
 * recognizers, then to the view's own handleTap. Each deliver function stops at the first view
 * that takes the touch and returns it. Recognizers always fire with the window point, while
 * handleTap gets the point converted into each view's own coordinates. deliverLongPress falls back
 * to deliverTap when no long-press recognizer fires.
 */
#include "platform/ui/Touch.h"

#include <cmath>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// A null `other` means window coordinates, so the result is in v's bounds coordinates, as
// handleTap expects.
Point toLocal(const View& v, Point windowPoint) { return v.convertFromView(windowPoint, nullptr); }

// The chain from the view under the finger up to the window.
std::vector<std::shared_ptr<View>> chainAt(Window& window, Point windowPoint) {
    std::vector<std::shared_ptr<View>> chain;
    // The front is the deepest hit view and the back is the root, whose superview is null. The
    // chain is empty when hitTest refuses the point.
    for (auto v = window.hitTest(windowPoint); v; v = v->superview()) chain.push_back(v);
    return chain;
}

// Fires the recognizers above `from` in the chain that may share the touch with `first`.
template <typename T, typename Match>
void fireSimultaneous(const std::vector<std::shared_ptr<View>>& chain, size_t from, GestureRecognizer& first,
                      View& touched, Match match, GestureState state, Point p) {
    // Starts at `from`, the index of the view that owns `first`, so other recognizers on that same
    // view may fire too; `first` itself is skipped by identity.
    for (size_t i = from; i < chain.size(); ++i) {
        // Iterates a copy, so a recognizer that adds or removes recognizers on this view while
        // firing cannot invalidate the loop.
        for (auto& g : std::vector(chain[i]->gestureRecognizers())) {
            auto t = std::dynamic_pointer_cast<T>(g);
            if (!t || t.get() == &first || !match(*t) || !t->accepts(touched)) continue;
            // Only the other recognizer is asked whether it will share; `first` is not consulted.
            if (t->canRecognizeSimultaneouslyWith(first)) t->fire(*chain[i], state, p);
        }
    }
}

}  // namespace

std::shared_ptr<View> deliverTap(Window& window, Point windowPoint, int tapCount) {
    auto chain = chainAt(window, windowPoint);
    if (chain.empty()) return nullptr;
    View& touched = *chain.front();
    // Only recognizers requiring exactly tapCount taps match: with tapCount 1, a recognizer that
    // requires 2 is skipped.
    auto matches = [tapCount](TapGestureRecognizer& g) { return g.numberOfTapsRequired() == tapCount; };
    for (size_t i = 0; i < chain.size(); ++i) {
        auto& v = chain[i];
        bool control = dynamic_cast<Control*>(v.get()) != nullptr;
        // A control is asked before its own recognizers; when it handles the tap, they never see
        // it.
        if (control && v->handleTap(toLocal(*v, windowPoint))) return v;
        for (auto& g : std::vector(v->gestureRecognizers())) {
            auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(g);
            if (!tap || !matches(*tap) || !tap->accepts(touched)) continue;
            // The first matching recognizer on the nearest view wins; others fire only through
            // fireSimultaneous.
            tap->fire(*v, GestureState::Ended, windowPoint);
            fireSimultaneous<TapGestureRecognizer>(chain, i, *tap, touched, matches, GestureState::Ended, windowPoint);
            // The view is returned as the handler whether or not its handleTap takes the tap;
            // controls are skipped because they were already asked above.
            if (!tap->cancelsTouchesInView() && !control) v->handleTap(toLocal(*v, windowPoint));
            return v;
        }
        // A plain view with no matching recognizer may still take the tap; otherwise the walk
        // moves to its superview.
        if (!control && v->handleTap(toLocal(*v, windowPoint))) return v;
    }
    return nullptr;
}

std::shared_ptr<View> deliverDrag(Window& window, Point from, Point to, int steps, double duration) {
    auto chain = chainAt(window, from);
    if (chain.empty()) return nullptr;
    View& touched = *chain.front();
    // At least one move, so zero or negative steps still give Began then Ended and never divide by
    // zero.
    steps = std::max(1, steps);
    double dx = to.x - from.x, dy = to.y - from.y;
    for (auto& v : chain) {
        for (auto& g : std::vector(v->gestureRecognizers())) {
            if (auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(g); pan && pan->accepts(touched)) {
                // Without a positive duration each step counts as a 60th of a second. With dx 100,
                // 4 steps and 0.2 seconds: stepTime 0.05, so the velocity is 25 / 0.05 = 500
                // points per second.
                double stepTime = duration > 0 ? duration / steps : 1.0 / 60;
                pan->setVelocity({dx / steps / stepTime, dy / steps / stepTime});
                for (int s = 1; s <= steps; ++s) {
                    // Points are even and the last equals `to`; translation is cumulative from
                    // `from`. From (0,0) to (100,0) in 4 steps: (25,0), (50,0), (75,0), (100,0).
                    Point at{from.x + dx * s / steps, from.y + dy * s / steps};
                    pan->setTranslation({at.x - from.x, at.y - from.y});
                    pan->fire(*v, s == 1 ? GestureState::Began : GestureState::Changed, at);
                }
                pan->fire(*v, GestureState::Ended, to);
                return v;
            }
            // Checked only after the pan test fails for this recognizer, so whichever of a pan or
            // swipe comes first in the list decides.
            if (auto swipe = std::dynamic_pointer_cast<SwipeGestureRecognizer>(g)) {
                uint32_t dir = 0;
                // Direction stays 0 for a stroke shorter than kMinimumDistance, so no swipe
                // matches. The longer axis wins and a tie goes horizontal: dx -30, dy 30 gives
                // Left.
                if (std::hypot(dx, dy) >= SwipeGestureRecognizer::kMinimumDistance)
                    dir = std::abs(dx) >= std::abs(dy) ? (dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft)
                                                       : (dy > 0 ? SwipeDirectionDown : SwipeDirectionUp);
                // direction() is a mask, so a recognizer set for several directions matches any of
                // them.
                if ((swipe->direction() & dir) && swipe->accepts(touched)) {
                    swipe->fire(*v, GestureState::Ended, to);
                    return v;
                }
            }
        }
    }
    return nullptr;
}

std::shared_ptr<View> deliverLongPress(Window& window, Point windowPoint, double duration) {
    auto chain = chainAt(window, windowPoint);
    if (chain.empty()) return nullptr;
    View& touched = *chain.front();
    for (auto& v : chain) {
        // Recognizers on a control and on all its ancestors are never offered the press.
        if (dynamic_cast<Control*>(v.get())) break;  // a control takes the press as a tap
        for (auto& g : std::vector(v->gestureRecognizers())) {
            auto press = std::dynamic_pointer_cast<LongPressGestureRecognizer>(g);
            // A press shorter than this recognizer's minimum skips it; another with a lower
            // minimum may still fire.
            if (!press || duration < press->minimumPressDuration() || !press->accepts(touched)) continue;
            press->fire(*v, GestureState::Began, windowPoint);
            press->fire(*v, GestureState::Ended, windowPoint);
            return v;
        }
    }
    // Runs a fresh hit test and delivers a single tap at the same point.
    return deliverTap(window, windowPoint);
}

}  // namespace platform

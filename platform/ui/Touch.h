#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"

namespace platform {

class View;
class Window;

// Touch delivery, as a finger finds the views. Each function hit-tests the
// window at a point in window coordinates (hidden, transparent, non-interactive
// and covered views refuse) and walks from the view found up to the window:
// at each view, a control takes the touch (a disabled one swallows it), else a
// matching gesture recognizer attached there fires (when enabled and its
// delegate lets it), else the view's own handleTap may take it.
// Each returns the view that handled the touch, or nullptr.

// A tap; tapCount picks tap recognizers with that many taps required.
std::shared_ptr<View> deliverTap(Window& window, Point windowPoint, int tapCount = 1);
// A drag from `from` to `to` in `steps` moves: the first pan recognizer that
// takes it gets Began, Changed per move and Ended; a swipe recognizer in the
// stroke's direction fires at the end. Controls and handleTap are not involved.
std::shared_ptr<View> deliverDrag(Window& window, Point from, Point to, int steps = 4, double duration = 0.2);
// A press held for `duration` seconds: long-press recognizers whose minimum it
// reaches fire Began and Ended; a shorter press is delivered as a tap.
std::shared_ptr<View> deliverLongPress(Window& window, Point windowPoint, double duration);

}  // namespace platform

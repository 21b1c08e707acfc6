/*
 * Finds a view's window by climbing superviews to the root and returning that root only when it is
 * a Window.
 */
#include "platform/Window.h"

namespace platform {

std::shared_ptr<Window> View::window() const {
    const View* v = this;
    for (auto parent = v->superview(); parent; parent = parent->superview()) v = parent.get();
    auto* w = dynamic_cast<const Window*>(v);
    if (!w) return nullptr;
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(w->shared_from_this()));
}

}  // namespace platform

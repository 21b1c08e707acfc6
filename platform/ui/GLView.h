#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace platform {

class GLContext;

// A view whose content an OpenGL ES context draws off screen. The display
// shows the context's last rendered frame, read back from its surface and
// stretched over the view's bounds. The view holds the context weakly: its
// owner makes it and releases it.
class GLView : public View {
public:
    using View::View;

    std::shared_ptr<GLContext> context() const { return context_.lock(); }
    void setContext(std::weak_ptr<GLContext> context) { context_ = std::move(context); }

    // The last rendered frame, opaque as the phone's GL layer is, at the
    // screen's scale; null without a context or when it cannot be read.
    std::shared_ptr<Image> snapshot() const;

    std::string className() const override { return "GLKView"; }

private:
    std::weak_ptr<GLContext> context_;
};

}  // namespace platform

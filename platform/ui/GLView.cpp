/*
 * Reads the context's last frame back into an opaque image.
 */
#include "platform/ui/GLView.h"

#include <vector>

#include "platform/graphics/GLContext.h"
#include "platform/graphics/Screen.h"

namespace platform {

std::shared_ptr<Image> GLView::snapshot() const {
    auto context = context_.lock();
    if (!context) return nullptr;
    std::vector<uint8_t> rgba = context->readPixels();
    const int w = context->pixelWidth(), h = context->pixelHeight();
    // Checks that the buffer holds exactly w × h RGBA pixels before any of it is indexed.
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return nullptr;
    std::vector<uint32_t> argb(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = 0xFF000000u | uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
    return Image::withPixels(w, h, std::move(argb), Screen::main().scale);
}

}  // namespace platform

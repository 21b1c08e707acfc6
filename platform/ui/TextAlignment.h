/*
 * Horizontal alignment choices for the text of inputs and toasts.
 */
#pragma once

namespace platform {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

}  // namespace platform

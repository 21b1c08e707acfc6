#pragma once

#include <optional>

namespace platform {

class GestureRecognizer;
class View;

// Every answer is optional: std::nullopt means "not answered", and the
// recognizer then behaves as if there were no delegate for that question.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    // Whether the recognizer sees a touch that landed on `touched`.
    virtual std::optional<bool> gestureRecognizerShouldReceiveTouch(GestureRecognizer&, View& touched) {
        (void)touched;
        return std::nullopt;
    }
    // Whether a recognised gesture may begin (fire).
    virtual std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer&) { return std::nullopt; }
    // Whether both may fire for one touch. Unanswered by both delegates: no.
    virtual std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&,
                                                                               GestureRecognizer& other) {
        (void)other;
        return std::nullopt;
    }
};

}  // namespace platform

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Label.h"

namespace platform {

// A transient message: a dark rounded label over a view that goes away by
// itself after its duration. The label wraps within the view's width less 20
// points a side and shows at most the lines that fit in the view's height less
// 60 points above and below, the last cut with "…"; one that would run off
// the view moves in. Every message shown is recorded, so tests and the console
// can read what flashed by: the text as shown (the shown lines joined by "\n"
// when it was cut, else the text itself). Main thread only.
class Toast {
public:
    static constexpr double kDefaultDuration = 2.0;

    struct Record {
        std::string text;
        Point center;  // in the view it was shown over (moved in when it would run off)
        double duration = 0;
        double shownAt = 0;  // clock time
    };

    // Shows `text` over `view`, centred at `center` (the view's coordinates).
    static void show(const std::shared_ptr<View>& view, const std::string& text, Point center,
                     double duration = kDefaultDuration);

    // The messages shown since the last reset, oldest first: the last 100, and
    // of those no more than 64 KB of text in all (the newest always).
    static std::vector<Record> history();
    // The newest message still on screen, if any.
    static std::optional<Record> current();
    static void resetForTests();
};

// The label a toast shows; found by its class in the screen outline.
class ToastView : public Label {
public:
    using Label::Label;
    std::string className() const override { return "ToastView"; }
};

}  // namespace platform

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/graphics/Geometry.h"
#include "platform/core/IndexPath.h"
#include "platform/ui/View.h"

namespace platform {
class DatePicker;
class PickerView;
class ScrollView;
class TableView;
class Window;
}  // namespace platform

namespace platform::testing {

// Plays the user's part against what is on screen, so a test reads as the
// steps a person takes: find what is shown, tap it, type, scroll, wait.
//
// Only what is visible counts: views in the window (the key window unless one
// is given) that are not hidden or transparent and lie at least partly inside
// the window and every scrolling or clipping view above them, plus the visible
// alert. Taps go through hit testing as a finger would find: a hidden,
// disabled or covered view, or any view under a visible alert, refuses and
// the action answers false with the reason in lastFailure(). Every action
// pumps the main queue afterwards; nothing moves the clock but advance().
class Driver {
public:
    Driver() = default;
    explicit Driver(std::shared_ptr<Window> window) : window_(std::move(window)) {}

    std::shared_ptr<Window> window() const;

    // Finding. Text is what a person reads on the view (label text, button
    // title, field text or placeholder), matched whole; a control's own title
    // label is not found again beside its control. Front-most last.
    std::vector<std::shared_ptr<View>> findAllByText(const std::string& text) const;
    std::shared_ptr<View> findByText(const std::string& text) const;
    std::shared_ptr<View> findByTag(int64_t tag) const;
    // By class name: the view's own class ("PVATabBarView") or its className() ("Button").
    std::vector<std::shared_ptr<View>> findAllByClass(const std::string& className) const;
    std::shared_ptr<View> findByClass(const std::string& className) const;
    template <class T>
    std::vector<std::shared_ptr<T>> findAll() const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& v : visibleViews())
            if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
        return out;
    }
    template <class T>
    std::shared_ptr<T> find() const {
        auto all = findAll<T>();
        return all.empty() ? nullptr : all.front();
    }
    // A field to type into by a name a person has for it: a visible text input
    // whose shown text is `name`, else a text field whose placeholder is `name`,
    // whether or not it holds text (a filled secure field shows only dots).
    // The front-most such; null when none.
    std::shared_ptr<View> findField(const std::string& name) const;
    // Whether the text shows anywhere: in the window or on the visible alert.
    bool isShowing(const std::string& text) const;
    bool isVisible(const View& view) const;
    // Every visible view, depth first, back to front.
    std::vector<std::shared_ptr<View>> visibleViews() const;

    // Touches.
    bool tap(const std::shared_ptr<View>& view);
    // Taps the alert's button of that title when an alert is up, else the
    // front-most view showing the text.
    bool tapText(const std::string& text);
    bool tapTag(int64_t tag);
    // While an alert is up, a point on one of its buttons (where the renderer
    // draws them) taps that button as tapAlertButton does; any other point fails.
    bool tapAt(Point windowPoint);
    // A finger dragging across the window (pan and swipe recognizers).
    bool drag(Point from, Point to, int steps = 4);
    // A finger dragging a scroll view's content by `translation` and lifting
    // with `velocity`; a settling scroll finishes when the clock moves on.
    bool scroll(const std::shared_ptr<ScrollView>& scrollView, Point translation, Point velocity = {});
    // Scrolls the row into view when needed, then taps its cell.
    bool selectRow(const std::shared_ptr<TableView>& table, IndexPath indexPath);
    // Pull to refresh: drags the content down past its top (the header), or up
    // past its end (the footer), far enough to start a refresh, and lets go.
    bool pullDown(const std::shared_ptr<ScrollView>& scrollView);
    bool pullUp(const std::shared_ptr<ScrollView>& scrollView);
    // A finger swiping a row to the left: its delete control shows. The row
    // must be on screen.
    bool swipeRow(const std::shared_ptr<TableView>& table, IndexPath indexPath);
    // The same for the visible row that shows `text`.
    bool swipeRowShowing(const std::string& text);

    // Turns the picker's wheel to `row` and lets go, as a finger would.
    bool pickRow(const std::shared_ptr<PickerView>& picker, int64_t row);
    // Turns the front-most visible picker to its row that shows `text` (a row
    // turned out of sight is found too, as a person turns the wheel to it);
    // when that picker is a date picker, `text` is a day, as pickDay() takes it.
    bool pick(const std::string& text);
    // Turns the front-most visible date picker's wheels to the day "YYYY-MM-DD"
    // and lets go; a day past the picker's maximum comes to rest on the maximum.
    bool pickDay(const std::string& day);

    // Keyboard. Taps the field first when it is not the one being edited, then
    // types one character after another, each through the field's delegate.
    bool typeText(const std::shared_ptr<View>& field, const std::string& text);
    // Selects the whole text of a text field and deletes it with the key.
    bool clearText(const std::shared_ptr<View>& field);

    // Time.
    void pump();
    void advance(double seconds);
    bool pumpUntil(const std::function<bool()>& condition, double realTimeout = 10.0);

    // The visible alert.
    std::shared_ptr<AlertView> alert() const { return AlertView::visibleAlert(); }
    std::optional<std::string> alertTitle() const;
    std::optional<std::string> alertMessage() const;
    std::vector<std::string> alertButtons() const;
    bool tapAlertButton(const std::string& title);
    bool tapAlertButton(int64_t index);
    bool typeInAlert(const std::string& text, size_t fieldIndex = 0);

    // An indented outline of what is visible: class, tag, frame, text, state,
    // a filled field's placeholder, and the screen (view controller) that owns a view.
    std::string printScreen() const;
    // A picture of the screen as the phone shows it, at the screen's scale,
    // written to `path` as PNG. False with the reason in lastFailure().
    bool snapshot(const std::string& path);

    // Why the last action answered false.
    const std::string& lastFailure() const { return failure_; }

private:
    bool fail(std::string why);
    void settle();
    // Whether a finger at the middle of `view` reaches it; fails with the reason when not.
    bool reachable(const std::shared_ptr<View>& view, const char* action);
    std::optional<Rect> visibleRectInWindow(const View& view) const;

    std::shared_ptr<Window> window_;
    std::string failure_;
};

}  // namespace platform::testing

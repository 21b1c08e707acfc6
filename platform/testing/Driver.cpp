/*
 * Plays a person's part in tests: it finds views among those actually visible in the window by
 * text, tag or class, and acts on them with taps, drags, scrolls, picks and typing. Visibility
 * comes from a depth-first, back-to-front walk that clips each view's window rectangle by every
 * clipping or scrolling ancestor, and all the finders build on that list. Each action checks its
 * inputs in a fixed order (a target, a window, a settled queue, no alert up, a visible area, a hit
 * test at its middle), then delivers the event and settles again. Every refusal goes through
 * fail(), which stores the reason for lastFailure() and returns false.
 */
#include "platform/testing/Driver.h"

#include <algorithm>
#include <map>

#include "platform/ui/AlertLayout.h"
#include "platform/ui/Control.h"
#include "platform/ui/DatePicker.h"
#include "platform/core/Foundation.h"
#include "platform/ui/Keyboard.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::testing {

namespace {

// Overlap of two rectangles, or nothing when they only touch or are apart. For example,
// (0,0,10,10) and (5,5,10,10) give (5,5,5,5), while (0,0,10,10) and (10,0,5,5) give x1 == x0 == 10
// and so nullopt. A zero-area result therefore always counts as not visible.
std::optional<Rect> intersection(const Rect& a, const Rect& b) {
    double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// The view's own bounds in window coordinates (converted with a null target); every clip in this
// file is measured in that same space.
Rect rectInWindow(const View& v) { return v.convertRectToView(v.bounds(), nullptr); }

// A scroll view clips its content even when clipsToBounds is off.
bool clipsChildren(const View& v) { return v.clipsToBounds() || dynamic_cast<const ScrollView*>(&v) != nullptr; }

// Alpha under 0.01 counts as transparent. A view failing this check takes its whole subtree with
// it, since walk and print return before descending.
bool shown(const View& v) { return !v.isHidden() && v.alpha() >= 0.01; }

// Visits the views that could show, with whether each shows itself; `visit`
// returns nothing, the walk goes depth first, back to front.
void walk(const std::shared_ptr<View>& v, const Rect& clip, int depth,
          const std::function<void(const std::shared_ptr<View>&, int, bool)>& visit) {
    // A hidden or transparent view is never visited, and neither are its descendants.
    if (!shown(*v)) return;
    Rect r = rectInWindow(*v);
    bool visible = intersection(r, clip).has_value();
    // The view is visited even when it lies outside the clip, because a non-clipping view can
    // still have children that stick out into the clip.
    visit(v, depth, visible);
    Rect childClip = clip;
    if (clipsChildren(*v)) {
        auto c = intersection(clip, r);
        // A clipping view wholly outside the clip can show none of its children, so its subtree is
        // skipped.
        if (!c) return;
        childClip = *c;
    }
    // Iterates over a copy of the subviews, so a visitor that changes the hierarchy cannot
    // invalidate the loop. The parent comes before its children and subviews come in array order,
    // which is what makes the result back to front.
    for (auto& child : std::vector(v->subviews())) walk(child, childClip, depth + 1, visit);
}

// Short label used in failure messages: the type name, the tag only when it is non-zero, and the
// shown text in quotes when there is any.
std::string describe(const View& v) {
    std::string s = typeNameOf(typeid(v));
    if (v.tag() != 0) s += " #" + std::to_string(v.tag());
    if (auto text = v.displayedText()) s += " \"" + *text + "\"";
    return s;
}

std::string frameText(const Rect& r) {
    return "(" + numberText(r.x()) + "," + numberText(r.y()) + "," + numberText(r.width()) + "," +
           numberText(r.height()) + ")";
}

// Maps each screen's root view to its controller's class name, following child controllers and
// presentations. Only controllers whose view is already loaded get an entry, so printing never
// asks an unloaded controller for its view.
void nameScreens(const std::shared_ptr<ViewController>& c, std::map<const View*, std::string>& names) {
    if (!c) return;
    if (c->isViewLoaded()) names[c->view().get()] = c->className();
    for (auto& child : c->childViewControllers()) nameScreens(child, names);
    auto shownAbove = c->presentedViewController();
    // A presentation is followed only when this controller is the presenter, so each presented
    // screen is named from the controller that presented it.
    if (shownAbove && shownAbove->presentingViewController() == c) nameScreens(shownAbove, names);
}

}  // namespace

// Resolved on every call: without an explicit window, the driver follows whichever window is key
// at that moment.
std::shared_ptr<Window> Driver::window() const { return window_ ? window_ : Window::keyWindow(); }

// Returning false lets callers write `return fail(...)`. A later success does not clear the stored
// reason.
bool Driver::fail(std::string why) {
    failure_ = std::move(why);
    return false;
}

// Queued work runs first, and the layout after it, so views changed by that work have their final
// frames before the next visibility check or hit test.
void Driver::settle() {
    MainQueue::pump();
    if (auto w = window()) w->layoutIfNeeded();
}

std::vector<std::shared_ptr<View>> Driver::visibleViews() const {
    std::vector<std::shared_ptr<View>> out;
    auto w = window();
    // A window that is hidden or transparent shows nothing at all. The window itself is never in
    // the list; only its subviews are, starting at depth 1 and clipped by the window's bounds.
    if (!w || !shown(*w)) return out;
    w->layoutIfNeeded();
    for (auto& child : std::vector(w->subviews()))
        walk(child, w->bounds(), 1, [&](const std::shared_ptr<View>& v, int, bool visible) {
            if (visible) out.push_back(v);
        });
    return out;
}

// Visible part of `view` in window coordinates: its rectangle cut by the window's bounds and then
// by every clipping ancestor up the chain. For example, a view at (0,90,100,40) in a 100x100
// window gives (0,90,100,10), and inside a scroll view at (0,0,100,95) it gives (0,90,100,5). A
// view in another window, or one that isVisibleOnScreen rejects, has no visible part.
std::optional<Rect> Driver::visibleRectInWindow(const View& view) const {
    auto w = window();
    if (!w || view.window() != w || !view.isVisibleOnScreen()) return std::nullopt;
    auto area = intersection(rectInWindow(view), w->bounds());
    // The loop stops as soon as the area becomes empty. The window is skipped because its bounds
    // were already applied.
    for (auto up = view.superview(); up && area; up = up->superview())
        if (clipsChildren(*up) && up != w) area = intersection(*area, rectInWindow(*up));
    return area;
}

bool Driver::isVisible(const View& view) const {
    // Lays out without pumping the queue, since a const method cannot call settle().
    if (auto w = window()) w->layoutIfNeeded();
    return visibleRectInWindow(view).has_value();
}

std::vector<std::shared_ptr<View>> Driver::findAllByText(const std::string& text) const {
    std::vector<std::shared_ptr<View>> found;
    for (auto& v : visibleViews()) {
        // displayedText is optional, so a view that shows no text never matches, not even an empty
        // string.
        if (v->displayedText() != text) continue;
        // Parents come before their children in visibleViews, so a match inside an earlier match
        // (such as a button's own title label) is dropped, while the outer view stays.
        bool inside = std::any_of(found.begin(), found.end(), [&](auto& f) { return v->isDescendantOf(f.get()); });
        if (!inside) found.push_back(v);
    }
    return found;
}

std::shared_ptr<View> Driver::findByText(const std::string& text) const {
    auto all = findAllByText(text);
    // The last match is the front-most one.
    return all.empty() ? nullptr : all.back();
}

std::shared_ptr<View> Driver::findByTag(int64_t tag) const {
    // Returns the first match in walk order, which is the back-most view with that tag.
    for (auto& v : visibleViews())
        if (v->tag() == tag) return v;
    return nullptr;
}

std::vector<std::shared_ptr<View>> Driver::findAllByClass(const std::string& className) const {
    std::vector<std::shared_ptr<View>> out;
    for (auto& v : visibleViews())
        if (const View& view = *v; view.className() == className || typeNameOf(typeid(view)) == className)
            out.push_back(v);
    return out;
}

std::shared_ptr<View> Driver::findByClass(const std::string& className) const {
    auto all = findAllByClass(className);
    // Takes the first match, which is the back-most, whereas findByText takes the front-most.
    return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> Driver::findField(const std::string& name) const {
    auto views = visibleViews();
    // Both passes scan front to back. Any text input whose shown text matches wins over every
    // placeholder match, even one in front of it.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (dynamic_cast<TextInput*>(it->get()) && (*it)->displayedText() == name) return *it;
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (auto field = std::dynamic_pointer_cast<TextField>(*it); field && field->placeholder() == name) return field;
    return nullptr;
}

bool Driver::isShowing(const std::string& text) const {
    // The alert's title, message and button titles are checked before the window; the window's
    // views are searched even while an alert is up.
    if (auto a = alert()) {
        if (a->title() == text || a->message() == text) return true;
        auto& buttons = a->buttonTitles();
        if (std::find(buttons.begin(), buttons.end(), text) != buttons.end()) return true;
    }
    return !findAllByText(text).empty();
}

bool Driver::tap(const std::shared_ptr<View>& view) {
    if (!view) return fail("tap: no view to tap");
    auto w = window();
    if (!w) return fail("tap: no key window");
    // Settles before looking, so taps queued by an earlier step have finished and the layout is
    // current.
    settle();
    if (auto a = alert()) return fail("tap " + describe(*view) + ": an alert is up: " + describe(*a));
    auto area = visibleRectInWindow(*view);
    if (!area) return fail("tap " + describe(*view) + ": it is not visible");
    // Aims at the middle of the visible part rather than of the frame, so a partly clipped view is
    // hit where it shows: a visible area of (0,90,100,5) gives the point (50,92.5).
    Point p{area->midX(), area->midY()};
    auto hit = w->hitTest(p);
    // The hit is accepted when it is the view, lies inside it, or is an ancestor of it (for
    // example a container that takes the touch for a label it holds); anything else covers the
    // view.
    if (!hit || !(hit == view || hit->isDescendantOf(view.get()) || view->isDescendantOf(hit.get())))
        return fail("tap " + describe(*view) + ": covered by " + (hit ? describe(*hit) : std::string("nothing")));
    // A disabled control swallows the finger: refuse before the tap, since a
    // control may well disable itself in its own action.
    for (auto v = hit; v; v = v->superview())
        if (auto c = std::dynamic_pointer_cast<Control>(v)) {
            // Only the nearest control above the hit decides, so a disabled outer control does not
            // block an enabled inner one.
            if (!c->isEnabled()) return fail("tap " + describe(*view) + ": " + describe(*c) + " is disabled");
            break;
        }
    auto handled = deliverTap(*w, p);
    settle();
    // deliverTap's result counts only after settling, so the effects of the tap run even when it
    // then reports failure.
    if (!handled) return fail("tap " + describe(*view) + ": nothing there takes a tap");
    return true;
}

bool Driver::tapText(const std::string& text) {
    // While an alert is up, only its buttons can be tapped by text; a matching view behind it
    // fails.
    if (auto a = alert()) {
        auto& buttons = a->buttonTitles();
        if (std::find(buttons.begin(), buttons.end(), text) != buttons.end()) return tapAlertButton(text);
        return fail("tap \"" + text + "\": an alert is up: " + describe(*a));
    }
    auto all = findAllByText(text);
    // The outline of the screen is added so that the failure shows what was visible instead.
    if (all.empty()) return fail("tap \"" + text + "\": no visible view shows it\n" + printScreen());
    // Where a control and a plain text show the same words, the finger means the control.
    auto control = std::find_if(all.rbegin(), all.rend(), [](auto& v) { return dynamic_cast<Control*>(v.get()); });
    // Searches from the front, so the front-most control wins; without one, the front-most match
    // is taken.
    return tap(control != all.rend() ? *control : all.back());
}

bool Driver::tapTag(int64_t tag) {
    auto v = findByTag(tag);
    if (!v) return fail("tap #" + std::to_string(tag) + ": no visible view has that tag");
    return tap(v);
}

bool Driver::tapAt(Point windowPoint) {
    auto w = window();
    if (!w) return fail("tap: no key window");
    settle();
    if (auto a = alert()) {
        // The alert takes the finger where its buttons are drawn; nothing under it does.
        if (auto index = AlertLayout::of(*a, w->frame().size).buttonAt(windowPoint)) return tapAlertButton(*index);
        return fail("tap at (" + numberText(windowPoint.x) + "," + numberText(windowPoint.y) +
                    "): an alert is up: " + describe(*a));
    }
    auto handled = deliverTap(*w, windowPoint);
    settle();
    if (!handled)
        return fail("tap at (" + numberText(windowPoint.x) + "," + numberText(windowPoint.y) +
                    "): nothing there takes a tap");
    return true;
}

bool Driver::drag(Point from, Point to, int steps) {
    auto w = window();
    if (!w) return fail("drag: no key window");
    settle();
    if (auto a = alert()) return fail("drag: an alert is up: " + describe(*a));
    // `steps` is handed on unchanged to deliverDrag.
    auto handled = deliverDrag(*w, from, to, steps);
    settle();
    if (!handled) return fail("drag: nothing takes the drag");
    return true;
}

bool Driver::scroll(const std::shared_ptr<ScrollView>& scrollView, Point translation, Point velocity) {
    if (!scrollView) return fail("scroll: no scroll view");
    auto w = window();
    if (!w) return fail("scroll: no key window");
    settle();
    if (auto a = alert()) return fail("scroll: an alert is up: " + describe(*a));
    auto area = visibleRectInWindow(*scrollView);
    if (!area) return fail("scroll " + describe(*scrollView) + ": it is not visible");
    auto hit = w->hitTest({area->midX(), area->midY()});
    // Unlike tap, a hit on an ancestor does not count: the finger must land on the scroll view or
    // its content.
    if (!hit || !(hit == scrollView || hit->isDescendantOf(scrollView.get())))
        return fail("scroll " + describe(*scrollView) + ": covered by " +
                    (hit ? describe(*hit) : std::string("nothing")));
    if (!scrollView->isScrollEnabled()) return fail("scroll " + describe(*scrollView) + ": scrolling is off");
    // Moves the scroll view directly instead of going through the window's touch delivery; only
    // the hit test above decides whether a finger could reach it.
    scrollView->drag(translation, velocity);
    settle();
    return true;
}

bool Driver::selectRow(const std::shared_ptr<TableView>& table, IndexPath indexPath) {
    if (!table) return fail("select row: no table");
    settle();
    if (!visibleRectInWindow(*table)) return fail("select row: " + describe(*table) + " is not visible");
    // Checks the index against the data source first, so a row that does not exist fails before
    // any scrolling.
    if (indexPath.section < 0 || indexPath.section >= table->numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= table->numberOfRowsInSection(indexPath.section))
        return fail("select row " + std::to_string(indexPath.section) + "/" + std::to_string(indexPath.row) +
                    ": the table has no such row");
    auto cell = table->cellForRowAtIndexPath(indexPath);
    if (!cell || !visibleRectInWindow(*cell)) {
        // Scrolls without animation and settles before asking again, so the new cell is laid out
        // when tap() checks it; tap() still rejects a cell that stays covered or off screen.
        table->scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
        settle();
        cell = table->cellForRowAtIndexPath(indexPath);
    }
    if (!cell) return fail("select row: the row has no cell on screen");
    return tap(cell);
}

bool Driver::reachable(const std::shared_ptr<View>& view, const char* action) {
    // The same checks as tap() without the disabled-control step, and with a stricter hit rule: an
    // ancestor of `view` taking the hit counts as covering it.
    if (!view) return fail(std::string(action) + ": nothing to act on");
    auto w = window();
    if (!w) return fail(std::string(action) + ": no key window");
    settle();
    if (auto a = alert()) return fail(std::string(action) + ": an alert is up: " + describe(*a));
    auto area = visibleRectInWindow(*view);
    if (!area) return fail(std::string(action) + " " + describe(*view) + ": it is not visible");
    auto hit = w->hitTest({area->midX(), area->midY()});
    if (!hit || !(hit == view || hit->isDescendantOf(view.get())))
        return fail(std::string(action) + " " + describe(*view) + ": covered by " +
                    (hit ? describe(*hit) : std::string("nothing")));
    return true;
}

// Far enough past the trigger that the last step of the drag crosses it.
constexpr double kPullBeyond = 20;

bool Driver::pullDown(const std::shared_ptr<ScrollView>& scrollView) {
    if (!scrollView) return fail("pull: no scroll view");
    // How far the content currently sits below its top offset; negative when it is already pulled
    // past the top, hence the max(0.0, …) below.
    double toTop = scrollView->contentOffset().y - scrollView->minimumContentOffset().y;
    // A positive y drags the content down. From offset y 150 with a minimum of 0, the drag is 150
    // + kTriggerHeight + kPullBeyond, so the pull still passes the trigger after the content
    // reaches the top.
    return scroll(scrollView, {0, std::max(0.0, toTop) + RefreshView::kTriggerHeight + kPullBeyond});
}

bool Driver::pullUp(const std::shared_ptr<ScrollView>& scrollView) {
    if (!scrollView) return fail("pull up: no scroll view");
    double toEnd = scrollView->maximumContentOffset().y - scrollView->contentOffset().y;
    // The same distance measured to the end of the content, negated so that the drag moves the
    // content up.
    return scroll(scrollView, {0, -(std::max(0.0, toEnd) + RefreshView::kTriggerHeight + kPullBeyond)});
}

bool Driver::swipeRow(const std::shared_ptr<TableView>& table, IndexPath indexPath) {
    if (!reachable(table, "swipe row")) return false;
    auto cell = table->cellForRowAtIndexPath(indexPath);
    // Unlike selectRow, this never scrolls: a row that has no cell or no visible part fails.
    if (!cell || !visibleRectInWindow(*cell))
        return fail("swipe row " + std::to_string(indexPath.section) + "/" + std::to_string(indexPath.row) +
                    ": the row is not on screen");
    // swipeToDelete answers whether a delete control appeared. The result is kept until after
    // settling, so the swipe's effects run either way.
    bool shown = table->swipeToDelete(indexPath);
    settle();
    if (!shown)
        return fail("swipe row " + std::to_string(indexPath.section) + "/" + std::to_string(indexPath.row) +
                    ": the row offers no delete control");
    return true;
}

bool Driver::swipeRowShowing(const std::string& text) {
    auto all = findAllByText(text);
    // Tries matches from the front. For each, it climbs to the nearest cell and needs that cell's
    // direct superview to be a table that knows its index path; otherwise the next match is tried.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        for (auto v = *it; v; v = v->superview()) {
            auto cell = std::dynamic_pointer_cast<TableViewCell>(v);
            if (!cell) continue;
            auto table = std::dynamic_pointer_cast<TableView>(cell->superview());
            if (!table) break;
            auto path = table->indexPathForCell(*cell);
            if (!path) break;
            // The first match that resolves to a row decides, even when swipeRow then fails.
            return swipeRow(table, *path);
        }
    }
    return fail("swipe left \"" + text + "\": no visible row shows it");
}

bool Driver::pickRow(const std::shared_ptr<PickerView>& picker, int64_t row) {
    if (!reachable(picker, "pick")) return false;
    // turnToRow refuses a row outside the picker; the message gives the row count, e.g. "pick row
    // 7: the picker has 5 rows".
    if (!picker->turnToRow(row))
        return fail("pick row " + std::to_string(row) + ": the picker has " + std::to_string(picker->numberOfRows()) +
                    " rows");
    settle();
    return true;
}

bool Driver::pick(const std::string& text) {
    // The front-most of the visible pickers of either kind takes the turn.
    auto views = visibleViews();
    // Scans front to back and stops at the first picker of either kind. Only a date picker met
    // first sends the text to pickDay.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (dynamic_cast<DatePicker*>(it->get())) return pickDay(text);
        if (dynamic_cast<PickerView*>(it->get())) break;
    }
    auto pickers = findAll<PickerView>();
    if (pickers.empty()) return fail("pick \"" + text + "\": no picker is visible");
    auto picker = pickers.back();
    std::string rows;
    // Looks at every row, not only those in sight, and gathers each row's text for the failure
    // message; a row without text is listed as "".
    for (int64_t row = 0; row < picker->numberOfRows(); ++row) {
        auto shown = picker->textOfRow(row);
        if (shown == text) return pickRow(picker, row);
        rows += (rows.empty() ? "" : ", ") + ("\"" + shown.value_or("") + "\"");
    }
    return fail("pick \"" + text + "\": no row of the picker shows it (rows: " + rows + ")");
}

bool Driver::pickDay(const std::string& day) {
    auto pickers = findAll<DatePicker>();
    if (pickers.empty()) return fail("pick " + day + ": no date picker is visible");
    auto picker = pickers.back();
    // The day is parsed before the reachability check, so a badly formed day fails even when the
    // picker is covered.
    auto parsed = DatePicker::parseDay(day);
    if (!parsed) return fail("pick \"" + day + "\": a date picker takes a day as YYYY-MM-DD");
    if (!reachable(picker, "pick")) return false;
    if (!picker->turnToDay(*parsed)) return fail("pick " + day + ": the date picker has no such day");
    settle();
    return true;
}

bool Driver::typeText(const std::shared_ptr<View>& field, const std::string& text) {
    auto input = dynamic_cast<TextInput*>(field.get());
    // Accepts any TextInput, and a null `field` fails here as "no view".
    if (!input) return fail("type: " + (field ? describe(*field) : std::string("no view")) + " takes no text");
    if (!input->isFirstResponder()) {
        if (!tap(field)) return false;
        // Tapping can succeed without giving the field the keyboard, for instance when its
        // delegate refuses, so focus is checked again.
        if (!input->isFirstResponder()) return fail("type: " + describe(*field) + " did not take the keyboard");
    }
    // typeText reports false when any character was refused; settling still happens before that is
    // reported.
    bool all = input->typeText(text);
    settle();
    if (!all) return fail("type \"" + text + "\": " + describe(*field) + " refused some of it");
    return true;
}

bool Driver::clearText(const std::shared_ptr<View>& field) {
    auto textField = std::dynamic_pointer_cast<TextField>(field);
    // Only a TextField can be cleared, not every TextInput.
    if (!textField) return fail("clear: " + (field ? describe(*field) : std::string("no view")) + " is no text field");
    // An empty field counts as cleared without tapping it, so clearing never moves the keyboard
    // when there is nothing to do.
    if (textField->text().empty()) return true;
    if (!textField->isFirstResponder()) {
        if (!tap(field)) return false;
        if (!textField->isFirstResponder()) return fail("clear: " + describe(*field) + " did not take the keyboard");
    }
    // The range is in UTF-16 units, so "héllo" selects 5 while a single emoji selects 2. One
    // backward delete then removes the whole selection.
    textField->setSelectedRange({0, utf16Length(textField->text())});
    bool cleared = textField->deleteBackward();
    settle();
    if (!cleared) return fail("clear: " + describe(*field) + " refused the deletion");
    return true;
}

void Driver::pump() { settle(); }

// Moves the main queue's clock, which is the only way timed work and settling scrolls finish, then
// lays out.
void Driver::advance(double seconds) {
    MainQueue::advance(seconds);
    settle();
}

bool Driver::pumpUntil(const std::function<bool()>& condition, double realTimeout) {
    // The timeout is in real time, not the queue's clock; the driver settles whether or not the
    // condition held.
    bool held = MainQueue::pumpUntil(condition, realTimeout);
    settle();
    if (!held) return fail("pump: the condition did not hold in time");
    return true;
}

std::optional<std::string> Driver::alertTitle() const {
    auto a = alert();
    // With no alert up, this is nullopt, the same as an alert that has no title.
    return a ? a->title() : std::nullopt;
}

std::optional<std::string> Driver::alertMessage() const {
    auto a = alert();
    return a ? a->message() : std::nullopt;
}

std::vector<std::string> Driver::alertButtons() const {
    auto a = alert();
    return a ? a->buttonTitles() : std::vector<std::string>{};
}

bool Driver::tapAlertButton(const std::string& title) {
    auto a = alert();
    if (!a) return fail("alert button \"" + title + "\": no alert is up");
    // tapButton is false for a title that is missing or whose button is disabled; both are
    // reported alike.
    if (!a->tapButton(title)) return fail("alert button \"" + title + "\": not an enabled button of " + describe(*a));
    settle();
    return true;
}

bool Driver::tapAlertButton(int64_t index) {
    auto a = alert();
    if (!a) return fail("alert button " + std::to_string(index) + ": no alert is up");
    if (!a->tapButton(index))
        return fail("alert button " + std::to_string(index) + ": not an enabled button of " + describe(*a));
    settle();
    return true;
}

bool Driver::typeInAlert(const std::string& text, size_t fieldIndex) {
    auto a = alert();
    if (!a) return fail("type in alert: no alert is up");
    // Types straight into the alert's field with no tap or focus step, unlike typeText for window
    // views.
    auto field = a->textFieldAtIndex(fieldIndex);
    if (!field) return fail("type in alert: " + describe(*a) + " has no text field " + std::to_string(fieldIndex));
    bool all = field->typeText(text);
    settle();
    if (!all) return fail("type in alert \"" + text + "\": the field refused some of it");
    return true;
}

std::string Driver::printScreen() const {
    auto w = window();
    if (!w) return "(no key window)\n";
    w->layoutIfNeeded();
    std::map<const View*, std::string> screens;
    // Screen names are collected once, before printing, and looked up per view by address.
    nameScreens(w->rootViewController(), screens);

    auto line = [&](const View& v, int depth) {
        // Two spaces of indent per level of depth.
        std::string s(static_cast<size_t>(depth) * 2, ' ');
        s += typeNameOf(typeid(v));
        if (v.tag() != 0) s += " #" + std::to_string(v.tag());
        s += " " + frameText(v.frame());
        if (auto text = v.displayedText()) s += " \"" + *text + "\"";
        // describeState is added only when it is not empty.
        if (auto state = v.describeState(); !state.empty()) s += " " + state;
        // A filled field no longer shows its placeholder, yet it is still its name.
        if (auto* field = dynamic_cast<const TextField*>(&v); field && !field->text().empty() &&
                                                              !field->placeholder().empty())
            s += " placeholder=\"" + field->placeholder() + "\"";
        // Marks the root view of a screen with its controller's class in angle brackets.
        if (auto it = screens.find(&v); it != screens.end()) s += " <" + it->second + ">";
        return s + "\n";
    };
    // A view is printed when it shows or something inside it does.
    std::function<bool(const std::shared_ptr<View>&, const Rect&, int, std::string&)> print =
        [&](const std::shared_ptr<View>& v, const Rect& clip, int depth, std::string& out) {
            if (!shown(*v)) return false;
            Rect r = rectInWindow(*v);
            bool visible = intersection(r, clip).has_value();
            std::string inner;
            bool any = false;
            std::optional<Rect> childClip = clip;
            // A clipping view wholly outside the clip leaves childClip empty, and its children are
            // then not printed at all.
            if (clipsChildren(*v)) childClip = intersection(clip, r);
            if (childClip)
                for (auto& child : std::vector(v->subviews())) any |= print(child, *childClip, depth + 1, inner);
            if (!visible && !any) return false;
            // Children are rendered into `inner` first so the parent's line can precede them once
            // it is known that something shows.
            out += line(*v, depth) + inner;
            return true;
        };
    // The window line is always printed at depth 0, even when nothing inside it shows.
    std::string out = line(*w, 0);
    for (auto& child : std::vector(w->subviews())) print(child, w->bounds(), 1, out);
    if (auto a = alert()) {
        out += line(*a, 0);
        // The alert follows the window tree at depth 0, and its text fields at depth 1 in index
        // order until textFieldAtIndex returns null.
        for (size_t i = 0; auto field = a->textFieldAtIndex(i); ++i) out += line(*field, 1);
    }
    if (Keyboard::isVisible()) out += "Keyboard " + frameText(Keyboard::frame()) + "\n";
    return out;
}

bool Driver::snapshot(const std::string& path) {
    auto w = window();
    if (!w) return fail("snapshot: no key window");
    // The phone lays out pending changes before it draws a frame.
    w->layoutIfNeeded();
    // Renderer::draw answers null when it cannot draw the window at its current size.
    auto picture = Renderer::draw(*w);
    if (!picture) return fail("snapshot: the window cannot be drawn at this size");
    std::string error;
    // writePNG reports its reason through `error`, and that reason becomes the failure text.
    if (!Renderer::writePNG(*picture, path, &error)) return fail("snapshot: " + error);
    return true;
}

}  // namespace platform::testing

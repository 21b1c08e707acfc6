/*
 * Lays one component of rows as boxes stacked around a middle band, with the selected row's box in
 * the band. reloadAllComponents asks the data source for the row count and the delegate for sizes
 * and row views, then rebuilds the boxes. ensureLoaded runs that reload lazily before any query,
 * and setting a data source or delegate marks the picker stale. placeRows positions the boxes from
 * selected_ and rowHeight_. generation_ lets a reload stop when a delegate callback has started
 * another reload.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Color.h"

namespace platform {

namespace {

// Sizes from outside: nothing negative or undefined reaches the layout.
double sane(std::optional<double> value, double fallback) {
    // Negative values, zero, NaN, infinity and none all give the fallback; 44 passes through.
    return value && std::isfinite(*value) && *value > 0 ? *value : fallback;
}

// Depth first: the view's own text, then each child in order.
std::optional<std::string> firstText(const View& view) {
    if (auto text = view.displayedText()) return text;
    for (const auto& child : view.subviews())
        if (auto text = firstText(*child)) return text;
    return std::nullopt;
}

}  // namespace

PickerView::PickerView(Rect frame) : View(frame) {
    setClipsToBounds(true);
    setBackgroundColor(Color::clearColor());
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // The next layout or row query reloads with the new source.
    loaded_ = false;
    setNeedsLayout();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    loaded_ = false;
    setNeedsLayout();
}

void PickerView::ensureLoaded() {
    if (!loaded_) reloadAllComponents();
}

void PickerView::reloadAllComponents() {
    auto keep = weak_from_this().lock();
    loaded_ = true;
    // Each reload takes a new generation; a mismatch after a delegate call means a nested reload
    // has already rebuilt everything.
    uint64_t generation = ++generation_;
    // The row views leave with their boxes, since each sits in its box.
    for (auto& box : boxes_) box->removeFromSuperview();
    boxes_.clear();
    rowViews_.clear();
    auto ds = dataSource_.lock();
    auto dg = delegate_.lock();
    int64_t rows = 0;
    // Rows are asked for only when there is at least one component; a negative count becomes 0.
    if (ds && ds->numberOfComponentsInPickerView(*this) > 0) rows = std::max<int64_t>(0, ds->numberOfRowsInComponent(*this, 0));
    rowHeight_ = sane(dg ? dg->rowHeightForComponent(*this, 0) : std::nullopt, kDefaultRowHeight);
    // The width defaults to the picker's width at the time of the reload.
    componentWidth_ = sane(dg ? dg->widthForComponent(*this, 0) : std::nullopt, width());
    if (generation != generation_) return;
    for (int64_t row = 0; row < rows; ++row) {
        auto view = dg ? dg->viewForRow(*this, row, 0, nullptr) : nullptr;
        // A delegate that reloaded from inside its answer has had the last word.
        if (generation != generation_) return;
        auto box = View::create();
        box->setBackgroundColor(Color::clearColor());
        box->setUserInteractionEnabled(false);
        if (view) box->addSubview(view);
        boxes_.push_back(box);
        rowViews_.push_back(view);
        addSubview(box);
    }
    // The selection survives a reload, clamped: 10 rows with row 7 selected, reloaded to 5 rows,
    // gives row 4; no rows gives 0.
    selected_ = rows == 0 ? 0 : std::clamp<int64_t>(selected_, 0, rows - 1);
    placeRows();
}

int64_t PickerView::numberOfRows() {
    ensureLoaded();
    return static_cast<int64_t>(boxes_.size());
}

double PickerView::rowHeight() {
    ensureLoaded();
    return rowHeight_;
}

int64_t PickerView::selectedRow() {
    ensureLoaded();
    // -1 tells an empty picker apart from row 0.
    return boxes_.empty() ? -1 : selected_;
}

void PickerView::selectRow(int64_t row, bool animated) {
    (void)animated;  // the wheel stands at once; nothing waits for it
    ensureLoaded();
    if (boxes_.empty()) return;
    // Clamped rather than refused: row 99 of 5 rows selects row 4.
    selected_ = std::clamp<int64_t>(row, 0, static_cast<int64_t>(boxes_.size()) - 1);
    placeRows();
}

bool PickerView::turnToRow(int64_t row) {
    ensureLoaded();
    // Unlike selectRow, an out-of-range row is refused and nothing moves.
    if (row < 0 || row >= static_cast<int64_t>(boxes_.size())) return false;
    auto keep = weak_from_this().lock();
    bool moved = row != selected_;
    selected_ = row;
    placeRows();
    // The delegate hears only a real change of row.
    if (moved)
        if (auto dg = delegate_.lock()) dg->didSelectRow(*this, row, 0);
    return true;
}

std::shared_ptr<View> PickerView::viewForRow(int64_t row) {
    ensureLoaded();
    if (row < 0 || row >= static_cast<int64_t>(rowViews_.size())) return nullptr;
    return rowViews_[static_cast<size_t>(row)];
}

std::optional<std::string> PickerView::textOfRow(int64_t row) {
    auto view = viewForRow(row);
    return view ? firstText(*view) : std::nullopt;
}

Rect PickerView::selectionBand() const {
    // Centred: a 300 by 200 picker with full width and 32-high rows gives a band at y 84.
    return {(width() - componentWidth_) / 2, (height() - rowHeight_) / 2, componentWidth_, rowHeight_};
}

// Each row's box, the selected one in the middle band and the others stacked above and below it.
void PickerView::placeRows() {
    Rect band = selectionBand();
    for (size_t i = 0; i < boxes_.size(); ++i) {
        // Example: with row 2 selected, row 0 sits 64 above the band and row 3 sits 32 below it.
        double offset = static_cast<double>(static_cast<int64_t>(i) - selected_) * rowHeight_;
        boxes_[i]->setFrame({band.x(), band.y() + offset, band.width(), rowHeight_});
    }
}

void PickerView::layoutSubviews() {
    if (!loaded_)
        reloadAllComponents();
    else
        placeRows();
}

std::string PickerView::describeState() const {
    // Reads without loading, so before the first load it reports no rows.
    if (rowViews_.empty()) return "no rows";
    auto& view = rowViews_[static_cast<size_t>(selected_)];
    auto text = view ? firstText(*view) : std::nullopt;
    return "row=" + std::to_string(selected_) + (text ? " \"" + *text + "\"" : std::string());
}

}  // namespace platform

/*
 * Lays out a waterfall of cells and keeps only the cells near the visible area in the view.
 * relayoutViews computes every cell's rectangle from the data source into indexToRectMap_, sizes
 * the content and the footer, then calls removeAndAddCellsIfNecessary. That method moves cells
 * outside a band around the visible area into per-class reuse sets and asks the data source for
 * cells whose rectangles fall in the band. layoutSubviews chooses between the two after each
 * layout pass. Taps are mapped back to an index by matching a cell's frame against the stored
 * rectangles.
 */
#include "kit/PBCollectionView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/PBCollectionViewTapGestureRecognizer.h"
#include "platform/ui/Application.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/core/NotificationCenter.h"

using platform::Rect;

namespace {

// Rectangles meet when their interiors overlap; a rectangle of zero height (a
// cell of height 0) inside the other still counts, rectangles that only touch
// along an edge do not.
bool meets(const Rect& a, const Rect& b) {
    // A non-finite coordinate, such as a NaN height from the data source, never meets anything, so
    // that cell is never placed.
    for (double v : {a.x(), a.y(), a.width(), a.height(), b.x(), b.y(), b.width(), b.height()})
        if (!std::isfinite(v)) return false;
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

bool isPortrait(int64_t orientation) {
    return orientation == platform::InterfaceOrientationPortrait ||
           orientation == platform::InterfaceOrientationPortraitUpsideDown;
}

}  // namespace

PBCollectionView::PBCollectionView(Rect frame) : ScrollView(frame) {
    setAlwaysBounceVertical(true);
    // A quarter of the starting height, floored: a frame 401 high gives 100.
    offsetThreshold_ = std::floor(static_cast<float>(frame.height()) * 0.25f);
    orientation_ = platform::Application::shared().statusBarOrientation();
}

void PBCollectionView::reloadData() { relayoutViews(); }

void PBCollectionView::contentOffsetDidChange() {
    // Scrolling lays the view out, as the platform does on every scroll step.
    setNeedsLayout();
    // The layout runs within this scroll step rather than on a later pass.
    layoutIfNeeded();
}

void PBCollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    int64_t current = platform::Application::shared().statusBarOrientation();
    // An orientation change comes first, then a width change; the scroll distance is checked only
    // when neither happened.
    if (current != orientation_) {
        orientation_ = current;
        relayoutViews();
    } else if (lastWidth_ != width()) {
        relayoutViews();
    } else if (std::fabs(lastOffset_ - contentOffset().y) > offsetThreshold_) {
        lastOffset_ = contentOffset().y;
        removeAndAddCellsIfNecessary();
    }
    // Updated on every pass, so a width change causes one relayout.
    lastWidth_ = width();
}

void PBCollectionView::relayoutViews() {
    // Recomputed on every relayout, overriding any value set through setNumCols.
    numCols_ = isPortrait(orientation_) ? numColsPortrait_ : numColsLandscape_;
    // Every placed cell goes back to a reuse set; the band is then filled fresh from the data
    // source.
    for (auto& [key, cell] : visibleViews_) enqueueReusableView(cell);
    visibleViews_.clear();
    viewKeysToRemove_.clear();
    indexToRectMap_.clear();

    auto source = dataSource_.lock();
    int64_t count = source ? source->numberOfRowsInCollectionView(*this) : 0;
    double viewWidth = width();
    double startHeight = kMargin;
    if (headerView_) {
        headerView_->setWidth(viewWidth);
        addSubview(headerView_);
        // The header keeps its own top, and the cells start right at its bottom with no margin.
        startHeight = headerView_->top() + headerView_->height();
    }

    double contentHeight = 0;
    if (count >= 1 && numCols_ >= 1) {
        // Columns right of the first `count` can never be the lowest-and-leftmost
        // pick, so they need no foot of their own.
        auto columns = static_cast<size_t>(std::min(numCols_, count));
        std::vector<float> feet(columns, static_cast<float>(startHeight));
        float cols = static_cast<float>(numCols_);
        // A width of 320 with 2 columns gives (320 - 24) / 2 = 148, with the columns at x 8 and
        // 164.
        colWidth_ = std::floor((static_cast<float>(viewWidth) - static_cast<float>(kMargin) * (cols + 1)) / cols);
        indexToRectMap_.reserve(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            // Example with a start of 8 and heights 100, 50 and 30: cell 0 goes to column 0 (foot
            // 116), cell 1 to column 1 (foot 66), cell 2 to column 1 at y 66 (foot 104).
            size_t column = 0;
            for (size_t c = 1; c < columns; ++c)
                if (feet[c] < feet[column]) column = c;  // strictly lower: ties stay left
            double cellHeight = source->collectionViewHeightForRowAtIndex(*this, i);
            Rect rect{kMargin + static_cast<double>(column) * (colWidth_ + kMargin), feet[column], colWidth_,
                      cellHeight};
            indexToRectMap_.push_back(rect);
            // A cell of zero or negative height leaves its column's foot in place, so the next
            // cell shares its top.
            if (cellHeight > 0) feet[column] = static_cast<float>(rect.y() + cellHeight + kMargin);
        }
        // The tallest foot, which includes the trailing margin: 116 in the example above.
        contentHeight = *std::max_element(feet.begin(), feet.end());
    } else {
        // No cells, or no columns to put them in: the view shows none.
        contentHeight = headerView_ ? headerView_->height() : height();
    }

    if (footerView_) {
        // The footer sits right under the tallest column.
        footerView_->setTop(contentHeight);
        footerView_->setWidth(viewWidth);
        addSubview(footerView_);
        contentHeight += footerView_->height();
    }
    setContentSize({viewWidth, contentHeight});
    removeAndAddCellsIfNecessary();
    // Posted on every relayout, with no user info.
    platform::NotificationCenter::post(PBCollectionViewDidRelayoutNotification, nullptr, this);
}

void PBCollectionView::removeAndAddCellsIfNecessary() {
    auto source = dataSource_.lock();
    int64_t count = source ? source->numberOfRowsInCollectionView(*this) : 0;
    // With no data source or no rows, nothing is removed or placed.
    if (count <= 0) return;

    platform::Point offset = contentOffset();
    // The band is the visible area stretched by the threshold above and below: an offset of 500, a
    // height of 400 and a threshold of 100 give y 400 to 1000.
    Rect kept{offset.x, offset.y - offsetThreshold_, width(), height() + 2 * offsetThreshold_};
    for (auto& [key, cell] : visibleViews_) {
        if (meets(cell->frame(), kept)) continue;
        enqueueReusableView(cell);
        viewKeysToRemove_.push_back(key);
    }
    // Keys are erased after the loop so the map is not changed while it is being iterated.
    for (int64_t key : viewKeysToRemove_) visibleViews_.erase(key);
    viewKeysToRemove_.clear();

    int64_t first = 0, last = count;
    if (!visibleViews_.empty()) {
        // The reach is columns times kRefreshRows on each side of the lowest and highest placed
        // index (2 columns reach 16); the clamp keeps the product within int64. With nothing
        // placed, every index is examined.
        int64_t reach = std::clamp<int64_t>(numCols_, 0, std::numeric_limits<int64_t>::max() / 16) * kRefreshRows;
        first = std::max<int64_t>(0, visibleViews_.begin()->first - reach);
        last = std::min<int64_t>(count, visibleViews_.rbegin()->first + reach);
    }
    for (int64_t i = first; i < last; ++i) {
        // Skips indices beyond the stored rectangles, which exist when the data source has grown
        // since the last relayout.
        if (visibleViews_.count(i) || i >= static_cast<int64_t>(indexToRectMap_.size())) continue;
        const Rect& rect = indexToRectMap_[static_cast<size_t>(i)];
        if (!meets(rect, kept)) continue;
        // A data source that gives no cell leaves the place empty.
        if (auto cell = source->collectionView(*this, i)) placeCell(i, rect, cell);
    }
}

void PBCollectionView::placeCell(int64_t index, const Rect& rect, const std::shared_ptr<PBCollectionViewCell>& cell) {
    cell->setFrame(rect);
    addSubview(cell);
    // A reused cell already carries a recognizer, so it is not given a second one.
    if (cell->gestureRecognizers().empty()) {
        auto self = std::static_pointer_cast<PBCollectionView>(shared_from_this());
        std::weak_ptr<PBCollectionView> weak = self;
        auto tap = std::make_shared<PBCollectionViewTapGestureRecognizer>();
        tap->setCell(cell);
        // A weak capture, so the cell's recognizer does not keep the view alive.
        tap->addTarget(this, [weak](platform::GestureRecognizer& recognizer) {
            if (auto view = weak.lock()) view->didSelectView(recognizer);
        });
        tap->setDelegate(std::weak_ptr<platform::GestureRecognizerDelegate>(self));
        cell->addGestureRecognizer(tap);
        cell->setUserInteractionEnabled(true);
    }
    visibleViews_[index] = cell;
}

std::shared_ptr<PBCollectionViewCell> PBCollectionView::dequeueReusableViewForClass(std::type_index cellClass) {
    auto it = reuseableViews_.find(cellClass);
    if (it == reuseableViews_.end() || it->second.empty()) return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    return cell;
}

void PBCollectionView::enqueueReusableView(const std::shared_ptr<PBCollectionViewCell>& cell) {
    if (!cell) return;
    // The cell is reset before it idles, so it carries no stale position.
    cell->prepareForReuse();
    cell->setFrame(platform::RectZero);
    // A set per class: a cell already idle is not queued twice.
    const PBCollectionViewCell& idleCell = *cell;
    // Keyed by the cell's dynamic class, the same key dequeueReusableViewForClass looks up.
    auto& idle = reuseableViews_[std::type_index(typeid(idleCell))];
    if (std::find(idle.begin(), idle.end(), cell) == idle.end()) idle.push_back(cell);
    cell->removeFromSuperview();
}

int64_t PBCollectionView::placedIndexWithRect(Rect frame) const {
    // A linear scan by frame equality; when placed cells share a rectangle, the lowest key wins.
    for (const auto& [key, cell] : visibleViews_)
        if (key < static_cast<int64_t>(indexToRectMap_.size()) && indexToRectMap_[static_cast<size_t>(key)] == frame)
            return key;
    return -1;
}

void PBCollectionView::didSelectView(platform::GestureRecognizer& recognizer) {
    auto tapped = recognizer.view();
    auto* cell = dynamic_cast<PBCollectionViewCell*>(tapped.get());
    if (!cell) return;
    int64_t index = placedIndexWithRect(cell->frame());
    if (index < 0) return;
    const auto& placed = visibleViews_.at(index);
    const PBCollectionViewCell &given = *cell, &shown = *placed;
    // The cell placed at that index must be of the tapped cell's exact class.
    if (typeid(given) != typeid(shown)) return;
    auto delegate = delegate_.lock();
    if (!delegate) return;
    auto keepAlive = shared_from_this();  // the delegate may drop the view while it is told
    delegate->collectionView(*this, *cell, index);
}

std::optional<bool> PBCollectionView::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                                          platform::View& touched) {
    // Recognizers of any other class are let through.
    if (typeid(recognizer) != typeid(PBCollectionViewTapGestureRecognizer)) return true;
    auto cell = static_cast<PBCollectionViewTapGestureRecognizer&>(recognizer).cell();
    if (!cell) return false;
    int64_t index = placedIndexWithRect(cell->frame());
    if (index < 0) return false;
    // A touch on a view inside the cell (a button, say) is not a tap on the cell.
    const PBCollectionViewCell& placed = *visibleViews_.at(index);
    // A touch counts only on a view of the placed cell's exact class.
    return typeid(touched) == typeid(placed);
}

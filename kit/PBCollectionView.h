#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "kit/PBCollectionViewCell.h"
#include "kit/PBCollectionViewDataSource.h"
#include "kit/PBCollectionViewDelegate.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ScrollView.h"

// Posted after every relayout, with the waterfall as the object.
inline constexpr const char* PBCollectionViewDidRelayoutNotification = "PBCollectionViewDidRelayoutNotification";

// A vertically scrolling waterfall: cells of varying heights in equal-width
// columns, each next cell at the foot of the shortest column (ties go to the
// leftmost), with an optional header above and footer below.
//
// Only the cells within the visible area, widened by offsetThreshold above and
// below, exist in the view; the rest wait in per-class reuse sets. Cells are
// refreshed only once the content has moved by more than offsetThreshold.
//
// The delegate and the data source are not owned (weak references): the view
// asks or tells nothing once they are gone. Main thread only.
//
// A zero (or negative) column count for the current orientation cannot be laid
// out: the view then shows no cells, as for an empty data source.
class PBCollectionView : public platform::ScrollView, public platform::GestureRecognizerDelegate {
public:
    static constexpr double kMargin = 8;        // between columns, at the sides, between cells, at the top
    static constexpr int64_t kRefreshRows = 8;  // cells per column examined beyond the placed ones

    using ReuseSets = std::map<std::type_index, std::vector<std::shared_ptr<PBCollectionViewCell>>>;

    explicit PBCollectionView(platform::Rect frame);
    static std::shared_ptr<PBCollectionView> initWithFrame(platform::Rect frame) {
        return std::make_shared<PBCollectionView>(frame);
    }

    std::shared_ptr<platform::View> headerView() const { return headerView_; }
    void setHeaderView(std::shared_ptr<platform::View> view) { headerView_ = std::move(view); }
    std::shared_ptr<platform::View> footerView() const { return footerView_; }
    void setFooterView(std::shared_ptr<platform::View> view) { footerView_ = std::move(view); }
    double colWidth() const { return colWidth_; }
    void setColWidth(double width) { colWidth_ = width; }
    int64_t numCols() const { return numCols_; }
    void setNumCols(int64_t count) { numCols_ = count; }
    int64_t numColsLandscape() const { return numColsLandscape_; }
    void setNumColsLandscape(int64_t count) { numColsLandscape_ = count; }
    int64_t numColsPortrait() const { return numColsPortrait_; }
    void setNumColsPortrait(int64_t count) { numColsPortrait_ = count; }
    std::shared_ptr<PBCollectionViewDelegate> collectionViewDelegate() const { return delegate_.lock(); }
    void setCollectionViewDelegate(std::weak_ptr<PBCollectionViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<PBCollectionViewDataSource> collectionViewDataSource() const { return dataSource_.lock(); }
    void setCollectionViewDataSource(std::weak_ptr<PBCollectionViewDataSource> d) { dataSource_ = std::move(d); }
    double lastOffset() const { return lastOffset_; }
    void setLastOffset(double offset) { lastOffset_ = offset; }
    double offsetThreshold() const { return offsetThreshold_; }
    void setOffsetThreshold(double threshold) { offsetThreshold_ = threshold; }
    double lastWidth() const { return lastWidth_; }
    void setLastWidth(double width) { lastWidth_ = width; }
    int64_t orientation() const { return orientation_; }
    void setOrientation(int64_t orientation) { orientation_ = orientation; }
    // Idle cells by exact class.
    const ReuseSets& reuseableViews() const { return reuseableViews_; }
    // Placed cells by index.
    const std::map<int64_t, std::shared_ptr<PBCollectionViewCell>>& visibleViews() const { return visibleViews_; }
    const std::vector<int64_t>& viewKeysToRemove() const { return viewKeysToRemove_; }
    // The rectangle of every index of the last relayout.
    const std::vector<platform::Rect>& indexToRectMap() const { return indexToRectMap_; }

    // Lays everything out again from the data source, now.
    void reloadData();
    // The layout pass: relayouts after a turn or a width change, refreshes cells
    // after a scroll beyond the threshold.
    void layoutSubviews() override;
    void relayoutViews();
    void removeAndAddCellsIfNecessary();

    // An idle cell of exactly that class, taken out of its reuse set; nullptr when none.
    std::shared_ptr<PBCollectionViewCell> dequeueReusableViewForClass(std::type_index cellClass);
    template <typename Cell>
    std::shared_ptr<Cell> dequeueReusableViewForClass() {
        return std::static_pointer_cast<Cell>(dequeueReusableViewForClass(std::type_index(typeid(Cell))));
    }
    void enqueueReusableView(const std::shared_ptr<PBCollectionViewCell>& cell);

    // The tap action of the cells' recognisers.
    void didSelectView(platform::GestureRecognizer& recognizer);
    // Lets the cells' recognisers see only touches that land on the cell itself.
    std::optional<bool> gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                            platform::View& touched) override;

    std::string className() const override { return "PBCollectionView"; }

protected:
    void contentOffsetDidChange() override;

private:
    // The index whose rectangle is `frame` among the placed cells, or -1.
    int64_t placedIndexWithRect(platform::Rect frame) const;
    void placeCell(int64_t index, const platform::Rect& rect, const std::shared_ptr<PBCollectionViewCell>& cell);

    std::shared_ptr<platform::View> headerView_;
    std::shared_ptr<platform::View> footerView_;
    double colWidth_ = 0;
    int64_t numCols_ = 0;
    int64_t numColsLandscape_ = 0;
    int64_t numColsPortrait_ = 0;
    std::weak_ptr<PBCollectionViewDelegate> delegate_;
    std::weak_ptr<PBCollectionViewDataSource> dataSource_;
    double lastOffset_ = 0;
    double offsetThreshold_ = 0;
    double lastWidth_ = 0;
    int64_t orientation_ = 0;
    ReuseSets reuseableViews_;
    std::map<int64_t, std::shared_ptr<PBCollectionViewCell>> visibleViews_;
    std::vector<int64_t> viewKeysToRemove_;
    std::vector<platform::Rect> indexToRectMap_;
};

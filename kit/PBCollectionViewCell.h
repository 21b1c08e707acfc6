#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"

class PBCollectionView;

// The base class of waterfall cells. A subclass lays out its own content; the
// waterfall sets the frame, recycles the cell by its exact class and reports
// taps on it.
class PBCollectionViewCell : public platform::View {
public:
    explicit PBCollectionViewCell(platform::Rect frame = {}) : View(frame) {}
    static std::shared_ptr<PBCollectionViewCell> initWithFrame(platform::Rect frame) {
        return std::make_shared<PBCollectionViewCell>(frame);
    }

    // What the cell shows; any value, kept alive by the cell.
    const std::any& object() const { return object_; }
    void setObject(std::any object) { object_ = std::move(object); }
    // The waterfall it was filled for (not owned).
    std::shared_ptr<PBCollectionView> collectionView() const { return collectionView_.lock(); }
    void setCollectionView(std::weak_ptr<PBCollectionView> view) { collectionView_ = std::move(view); }
    int64_t index() const { return index_; }
    void setIndex(int64_t index) { index_ = index; }

    // Runs when the waterfall puts the cell into its reuse set; does nothing here.
    virtual void prepareForReuse() {}
    // A fill hook for owners and subclasses: records the waterfall, the object and
    // the index. The waterfall itself never calls it.
    virtual void collectionViewFillCellWithObjectAtIndex(const std::shared_ptr<PBCollectionView>& view, std::any object,
                                                         int64_t index);
    // Subclasses hide this with the height they need for an object in a column
    // of that width.
    static double rowHeightForObject(const std::any& object, double columnWidth);

    std::string className() const override { return "PBCollectionViewCell"; }

private:
    std::any object_;
    std::weak_ptr<PBCollectionView> collectionView_;
    int64_t index_ = 0;
};

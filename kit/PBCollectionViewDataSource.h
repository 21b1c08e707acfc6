#pragma once

#include <cstdint>
#include <memory>

class PBCollectionView;
class PBCollectionViewCell;

// Supplies the waterfall's cells: how many, how tall and the views themselves.
// Asked synchronously during layout and scrolling, on the main thread.
class PBCollectionViewDataSource {
public:
    virtual ~PBCollectionViewDataSource() = default;
    // The number of cells.
    virtual int64_t numberOfRowsInCollectionView(PBCollectionView& view) = 0;
    // A filled cell for the index: one from dequeueReusableViewForClass when one
    // is idle, else a new one.
    virtual std::shared_ptr<PBCollectionViewCell> collectionView(PBCollectionView& view, int64_t index) = 0;
    // The cell's height in points.
    virtual double collectionViewHeightForRowAtIndex(PBCollectionView& view, int64_t index) = 0;
};

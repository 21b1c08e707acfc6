#pragma once

#include <cstdint>
#include <string>

class PBCollectionView;
class PBCollectionViewCell;

// Hears about taps on the waterfall's cells. Both methods are optional: a
// delegate that does not override one is not told anything by it.
class PBCollectionViewDelegate {
public:
    virtual ~PBCollectionViewDelegate() = default;
    // A tap landed on a placed cell (not on an interactive view inside it).
    virtual void collectionView(PBCollectionView& view, PBCollectionViewCell& cell, int64_t index) {
        (void)view;
        (void)cell;
        (void)index;
    }
    // The class name of the cell for an index. Part of the protocol for
    // delegates to declare; the waterfall never asks it.
    virtual std::string collectionViewCellClassForRowAtIndex(PBCollectionView& view, int64_t index) {
        (void)view;
        (void)index;
        return {};
    }
};

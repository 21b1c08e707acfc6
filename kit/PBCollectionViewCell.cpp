/*
 * Stores what a fill hands the cell, and gives the base class a zero row height that subclasses
 * hide with their own.
 */
#include "kit/PBCollectionViewCell.h"

void PBCollectionViewCell::collectionViewFillCellWithObjectAtIndex(const std::shared_ptr<PBCollectionView>& view,
                                                                   std::any object, int64_t index) {
    collectionView_ = view;
    object_ = std::move(object);
    index_ = index;
}

double PBCollectionViewCell::rowHeightForObject(const std::any&, double) { return 0; }

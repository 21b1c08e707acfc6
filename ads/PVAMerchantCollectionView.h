/*
 * Gives the base collection view its own class name and a factory that returns it owned by a
 * shared_ptr.
 */
#pragma once

#include <memory>
#include <string>

#include "kit/PBCollectionView.h"

// The home screen's waterfall of ads.
class PVAMerchantCollectionView : public PBCollectionView {
public:
    using PBCollectionView::PBCollectionView;
    static std::shared_ptr<PVAMerchantCollectionView> initWithFrame(platform::Rect frame) {
        return std::make_shared<PVAMerchantCollectionView>(frame);
    }
    std::string className() const override { return "PVAMerchantCollectionView"; }
};

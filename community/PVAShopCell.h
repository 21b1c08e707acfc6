/*
 * Declares the shop row cell with its reuse identifier and its 80-point height; the shop page
 * dequeues it through sampleCell and takes row heights from kRowHeight.
 */
#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A shop row: one sample item with its price in P币 and its distance.
class PVAShopCell : public PBBaseCell {
public:
    // The identifier that sampleCell uses both to dequeue the cell and to create it.
    static constexpr const char* kReuseIdentifier = "PVAShopCell";
    static constexpr double kRowHeight = 80;

    PVAShopCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier);

    // The subviews are public, and layoutSubviews repositions each of them on every layout pass.
    std::shared_ptr<platform::ImageView> mImageView;
    std::shared_ptr<platform::Label> mNameLabel;
    std::shared_ptr<platform::ImageView> mCoinImageView;
    std::shared_ptr<platform::ImageView> mLocImageView;
    std::shared_ptr<platform::Label> mCoinLabel;
    std::shared_ptr<platform::Label> mLocLabel;

    void layoutSubviews() override;

    std::string className() const override { return "PVAShopCell"; }
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/core/Foundation.h"

// The confirmation of an accepted withdrawal: the card and the amount of the
// request and when payouts are made. "完成" goes back to the cash account,
// past the request screen. Dark status bar content while it shows.
class PVACashFinshedVC : public PBBaseVC {
public:
    static constexpr int64_t kSummaryTag = 5525;
    static constexpr int64_t kAmountTag = 5526;

    // Set before the view loads: the amount as it was sent (its digits, so
    // the line shows it exactly at any size) and the card's record.
    std::string amount;
    platform::Json bankInfo = platform::Json::object();

    std::shared_ptr<platform::View> contentView() const { return contentView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<platform::View> createContentView();
    void reloadViews();
    void reloadContentView(const std::vector<std::string>& lines);
    void clickFinishedBtn();

    // "<card line>尾号<last four>" of a card record.
    static std::string cardSummary(const platform::Json& card);
    // "￥<amount>.00" for an amount of digits; "￥%.2f" of any other amount text.
    static std::string amountLine(const std::string& amount);

    std::string className() const override { return "PVACashFinshedVC"; }

private:
    std::shared_ptr<platform::View> contentView_;
};

/*
 * Shows an accepted withdrawal: a picture, a title, a bordered box with the card summary and the
 * amount, a payout note and a button back to the root screen. viewDidLoad builds the content view
 * first and only then calls reloadViews, because reloadContentView looks its labels up inside
 * contentView_. reloadViews formats bankInfo and amount into two lines. reloadContentView finds
 * the value labels by the tags createContentView gave them.
 */
#include "wallet/PVACashFinshedVC.h"

#include <algorithm>
#include <cstdio>

#include "account/PVAAccountForm.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextAlignment.h"
#include "wallet/PVABankCard.h"

using platform::Color;
using platform::Font;
using platform::Json;

namespace {

// Every text on this screen comes from here: a clear-background label with the given frame, system
// font size, colour, alignment and text.
std::shared_ptr<platform::Label> finishedLabel(platform::Rect frame, double fontSize, Color color,
                                               platform::TextAlignment alignment, const std::string& text) {
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(alignment);
    label->setFont(Font::systemFontOfSize(fontSize));
    label->setTextColor(color);
    label->setText(text);
    return label;
}

// True only for a non-empty run of ASCII digits; an empty amount, or one with a sign, point or
// space, goes to the formatted path.
bool finishedIsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void PVACashFinshedVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    contentView_ = createContentView();
    view()->addSubview(contentView_);
    reloadViews();
}

void PVACashFinshedVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    // Dark status bar content for this white screen; viewWillDisappear sets light content back on
    // leaving.
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default, false);
}

void PVACashFinshedVC::viewWillDisappear(bool animated) {
    PBBaseVC::viewWillDisappear(animated);
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent, false);
}

std::shared_ptr<platform::View> PVACashFinshedVC::createContentView() {
    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();
    auto content = platform::View::create({0, 0, w, h});
    content->setBackgroundColor(Color::whiteColor());

    auto picture = platform::ImageView::create({(w - 90) / 2, 75, 90, 90});
    picture->setBackgroundColor(Color::clearColor());
    picture->setImage(platform::Image::named("提现完成.png"));
    content->addSubview(picture);

    content->addSubview(finishedLabel({(w - 160) / 2, 160, 160, 90}, 18, Color::blackColor(),
                                      platform::TextAlignment::Center, "提现申请已提交"));

    auto box = platform::ImageView::create({10, 240, w - 20, 80});
    box->setBackgroundColor(Color::clearColor());
    box->setBorderWidth(1);
    box->setBorderColor(Color::rgb(209, 209, 209));
    box->setCornerRadius(4);
    content->addSubview(box);

    const char* captions[] = {"银行卡", "提现金额"};
    // Row r sits at y 255 + 32r, so 255 and 287 inside the box at 240 to 320; the value labels
    // take tags 5525 and 5526, which reloadContentView looks up.
    for (int r = 0; r < 2; ++r) {
        const double y = 255 + 32.0 * r;
        content->addSubview(
            finishedLabel({20, y, 60, 20}, 15, Color::blackColor(), platform::TextAlignment::Left, captions[r]));
        // A long card summary keeps its end, the card's last four digits.
        auto value = finishedLabel({80, y, w - 100, 20}, 15, Color::blackColor(), platform::TextAlignment::Right, "");
        value->setTag(kSummaryTag + r);
        value->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
        content->addSubview(value);
    }

    auto note = finishedLabel({10, 325, w - 20, 36}, 14, Color::rgb(255, 188, 63), platform::TextAlignment::Left,
                              "提示：每周的周一系统会对提现款项进行支付打款（节假日顺延）");
    note->setNumberOfLines(2);
    note->setLineBreakMode(platform::LineBreakMode::CharWrap);
    content->addSubview(note);

    content->addSubview(PVAMakeSubmitButton({20, 400, w - 40, 36}, "完成", this, [this] { clickFinishedBtn(); }));
    return content;
}

std::string PVACashFinshedVC::cardSummary(const Json& card) {
    return PVABankCard::cardLine(card) + "尾号" + PVABankCard::cardTail(card);
}

// From the digits that were sent, not through PBAmountOf: the request screen
// sends whole hundreds of any length, and the reader refuses amounts of 2^53
// cents and more, which would leave an accepted request without its amount.
std::string PVACashFinshedVC::amountLine(const std::string& amount) {
    if (finishedIsDigits(amount)) {
        // find_first_not_of gives npos when every digit is zero, and min clamps it to the last
        // index so one zero stays: "00500" gives 2 and "￥500.00", "000" gives 2 and "￥0.00".
        const size_t first = std::min(amount.find_first_not_of('0'), amount.size() - 1);
        return "￥" + amount.substr(first) + ".00";
    }
    char buffer[400];
    // Any other text goes through doubleValue and two decimals, so "12.5" shows "￥12.50"; the
    // buffer is longer than the %.2f text of any finite double.
    std::snprintf(buffer, sizeof buffer, "%.2f", platform::doubleValue(amount));
    return std::string("￥") + buffer;
}

void PVACashFinshedVC::reloadViews() { reloadContentView({cardSummary(bankInfo), amountLine(amount)}); }

void PVACashFinshedVC::reloadContentView(const std::vector<std::string>& lines) {
    // With fewer than two lines the labels keep their text; extra lines are ignored.
    if (lines.size() < 2) return;
    for (int r = 0; r < 2; ++r)
        if (auto label = std::dynamic_pointer_cast<platform::Label>(contentView_->viewWithTag(kSummaryTag + r)))
            label->setText(lines[static_cast<size_t>(r)]);
}

void PVACashFinshedVC::clickFinishedBtn() {
    // Without a navigation controller the tap does nothing.
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

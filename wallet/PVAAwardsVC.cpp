/*
 * Builds the lottery page's fixed layout when the view loads: a title bar, a two-title strip, and
 * a paging scroll area below them that holds a red banner and the score panel with its picture,
 * marquee and three prize buttons. Each create method makes a fresh view and returns it, and
 * viewDidLoad stores it in its public field and places it, so the methods share no state beyond
 * those fields. The panels size themselves from the screen width read on each call. All three
 * prize buttons route to clickToolBtn.
 */
#include "wallet/PVAAwardsVC.h"

#include "ads/PVAListTab.h"
#include "community/PVAShopPieces.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

PAVO_REGISTER_SCREEN(PVAAwardsVC);

namespace {

// One prize button's title and icon image name; kPrizes is indexed by button position 0 to 2,
// matching the loop in createScoreView.
struct AwardsPrize {
    const char* title;
    const char* icon;
};
constexpr AwardsPrize kPrizes[] = {
    {"今日奖品", "发现选中.png"},
    {"我的奖品", "商城选中.png"},
    {"抽奖说明", "抽奖选中.png"},
};

// Screen width as a double, read on each call so every panel sizes to the current screen.
double awardsWidth() { return static_cast<double>(PBUtils::fetchScreenWidth()); }

// A transparent, left-aligned system-font label with the given frame, font size, colour and text.
std::shared_ptr<platform::Label> awardsLabel(platform::Rect frame, double fontSize, Color color,
                                             const std::string& text) {
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setFont(platform::Font::systemFontOfSize(fontSize));
    label->setTextColor(color);
    label->setText(text);
    return label;
}

// A scroll view that pages and bounces without indicators.
std::shared_ptr<platform::ScrollView> awardsScrollView(platform::Rect frame, platform::Size contentSize) {
    auto scroll = platform::ScrollView::create(frame);
    scroll->setBounces(true);
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setContentSize(contentSize);
    return scroll;
}

}  // namespace

// Order matters: adView and scoreView must exist before bottomView takes them as subviews.
void PVAAwardsVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    navView = createNavigationView();
    view()->addSubview(navView);
    topView = createTopView();
    view()->addSubview(topView);
    adView = createAdView();
    // Built and kept, but never placed: the strip has no switch to it.
    turntableView = createTurntableView();
    scoreView = createScoreView();
    bottomView = createBottomView();
    bottomView->addSubview(adView);
    bottomView->addSubview(scoreView);
    // The 440-point content height covers the 105-point banner plus the 335-point score panel that
    // starts at y 105.
    bottomView->setContentSize({awardsWidth(), 440});
    view()->addSubview(bottomView);
}

std::shared_ptr<platform::View> PVAAwardsVC::createNavigationView() { return PVAListTab::makeTitleBar("抽奖"); }

// The strip sits 64 points down; its two titles and its bar receive the three tags declared in the
// header.
std::shared_ptr<platform::View> PVAAwardsVC::createTopView() {
    return PVAShopPieces::makeTitleStrip(64, "幸运转盘", "积分划奖", kFirstTitleTag, kSecondTitleTag, kStripBarTag);
}

std::shared_ptr<platform::ScrollView> PVAAwardsVC::createAdView() {
    const double w = awardsWidth();
    // The banner's content size equals its frame, so although paging is on it has only the one
    // page.
    auto banner = awardsScrollView({0, 0, w, 105}, {w, 105});
    banner->setBackgroundColor(Color::rgb(255, 0, 0));
    return banner;
}

std::shared_ptr<platform::ScrollView> PVAAwardsVC::createBottomView() {
    const double w = awardsWidth();
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    // Starts at y 94 and is 143 points shorter than the screen; on a 667-point screen the frame is
    // 524 high, taller than the 440-point content, so it only bounces.
    auto content = awardsScrollView({0, 94, w, h - 143}, {w, 440});
    content->setBackgroundColor(Color::clearColor());
    return content;
}

std::shared_ptr<platform::View> PVAAwardsVC::createTurntableView() {
    const double w = awardsWidth();
    // Same frame as the score panel, below the 105-point banner.
    auto panel = platform::View::create({0, 105, w, 335});
    panel->setBackgroundColor(Color::whiteColor());
    panel->addSubview(awardsLabel({20, 15, 60, 20}, 15, Color::blackColor(), "幸运转盘"));
    auto countdown = awardsLabel({100, 15, 160, 20}, 13, Color::rgb(255, 0, 0), "倒计时：0时00分00秒");
    countdown->setTag(kCountdownTag);
    panel->addSubview(countdown);
    auto line = platform::View::create({0, 49, w, 1});
    line->setBackgroundColor(Color::rgb(218, 218, 218));
    panel->addSubview(line);
    // The 240-point wheel is centred horizontally: on a 375-point screen x = (375 - 240) / 2 =
    // 67.5.
    auto wheel = platform::ImageView::create({(w - 240) / 2, 72.5, 240, 240});
    wheel->setTag(kWheelTag);
    wheel->setBackgroundColor(Color::rgb(0, 0, 255));
    panel->addSubview(wheel);
    return panel;
}

std::shared_ptr<platform::View> PVAAwardsVC::createScoreView() {
    const double w = awardsWidth();
    auto panel = platform::View::create({0, 105, w, 335});
    panel->setBackgroundColor(Color::rgb(248, 240, 204));

    auto picture = platform::ImageView::create({35, 15, w - 70, 150});
    picture->setTag(kPrizePictureTag);
    picture->setBackgroundColor(Color::rgb(0, 0, 255));
    panel->addSubview(picture);
    auto marqueeBar = platform::View::create({35, 170, w - 70, 25});
    marqueeBar->setBackgroundColor(Color::rgb(242, 231, 186));
    panel->addSubview(marqueeBar);
    // The icon covers the bar's left end; the marquee starts at x 60, just past the 25-point icon,
    // and ends 35 points from the right edge (60 + w - 95 = w - 35).
    auto marqueeIcon = platform::ImageView::create({35, 170, 25, 25});
    marqueeIcon->setBackgroundColor(Color::rgb(255, 0, 0));
    panel->addSubview(marqueeIcon);
    auto marquee =
        awardsLabel({60, 170, w - 95, 25}, 15, Color::blackColor(), "幸运转盘幸运转盘幸运转盘幸运转盘幸运转盘幸运转盘");
    marquee->setTag(kMarqueeTag);
    panel->addSubview(marquee);

    // Three buttons with 12 points between them inside the 35-point margins.
    const double width = (w - 94) / 3;
    // 94 is the two 35-point margins plus the two 12-point gaps; on a 375-point screen each button
    // is about 93.7 wide, at x 35, 140.7 and 246.3.
    for (int i = 0; i < 3; ++i) {
        auto button = platform::Button::create({35 + (width + 12) * i, 207, width, 64});
        // Tags run 7024, 7025, 7026 by position.
        button->setTag(kFirstPrizeButtonTag + i);
        button->setBackgroundColor(Color::whiteColor());
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(14));
        button->setTitleColor(Color::blackColor());
        button->setTitle(kPrizes[i].title);
        // The negative bottom inset pushes the title down below the 24-point icon, which sits at y
        // 10 and is centred by (width - 24) / 2.
        button->setTitleEdgeInsets({0, 0, -30, 0});
        // All three buttons share one action and pass no index, so the handler cannot tell them
        // apart.
        button->addTarget(
            this, [this](platform::Control&) { clickToolBtn(); }, platform::ControlEventTouchUpInside);
        auto icon = platform::ImageView::create({(width - 24) / 2, 10, 24, 24});
        icon->setBackgroundColor(Color::clearColor());
        icon->setImage(platform::Image::named(kPrizes[i].icon));
        button->addSubview(icon);
        panel->addSubview(button);
    }
    return panel;
}

void PVAAwardsVC::clickToolBtn() {}

/*
 * Builds the views of an ad list tab in screen coordinates: the 64-high title bar at the top, the
 * 125-high category header under it, and the table from y 189 down to 49 points above the bottom.
 * trackPage keeps the header's dots in step with its paging scroll view, which the caller picks
 * out by tag.
 */
#include "ads/PVAListTab.h"

#include <cmath>

#include "kit/PBUtils.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

namespace PVAListTab {
namespace {

struct Tool {
    const char* title;
    const char* icon;
};
// Holds exactly the eight categories makeCategoryHeader lays out, four per page, each with its
// title and bundle icon name.
constexpr Tool kTools[] = {
    {"热门", "热门.png"},     {"吃喝", "吃喝.png"},     {"玩乐", "玩乐.png"},     {"生活", "生活.png"},
    {"奢侈品", "奢侈品.png"}, {"电器类", "家电类.png"}, {"化妆品", "化妆品.png"}, {"日用品", "日用品.png"},
};

}  // namespace

std::shared_ptr<platform::View> makeTitleBar(const std::string& text) {
    double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto nav = platform::View::create({0, 0, w, 64});
    nav->setBackgroundColor(Color::rgb(255, 128, 0));
    auto title = platform::Label::create({(w - 100) / 2, 32, 100, 20});
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setBackgroundColor(Color::clearColor());
    title->setFont(platform::Font::systemFontOfSize(17));
    title->setTextColor(Color::whiteColor());
    title->setText(text);
    nav->addSubview(title);
    return nav;
}

CategoryHeader makeCategoryHeader(const void* owner, std::function<void()> onTap,
                                  std::weak_ptr<platform::ScrollViewDelegate> scrollDelegate, int64_t scrollTag) {
    double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto header = platform::View::create({0, 64, w, kHeaderHeight});
    header->setBackgroundColor(Color::rgb(238, 238, 238));

    // The content is twice the screen wide, one page per four categories; its height of 105 stays
    // under the frame's 110, so only horizontal paging moves.
    auto scroll = platform::ScrollView::create({0, 0, w, 110});
    scroll->setPagingEnabled(true);
    scroll->setBackgroundColor(Color::whiteColor());
    scroll->setTag(scrollTag);
    scroll->setContentSize({2 * w, 105});
    scroll->setBounces(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setDelegate(std::move(scrollDelegate));
    header->addSubview(scroll);

    // Four 60-wide buttons share a page with five equal gaps. With w = 320, gap is 16, and i = 5
    // (page 1, column 1) lands at x = 320 + 16 + 76 = 412.
    double gap = (w - 240) / 5;
    for (int i = 0; i < 8; ++i) {
        double x = (i / 4) * w + gap + (gap + 60) * (i % 4);
        auto button = platform::Button::create({x, 15, 60, 75});
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(12));
        button->setTitleColor(Color::blackColor());
        button->setTitle(kTools[i].title);
        // The negative bottom inset pushes the title down below the icon, which is placed 18.5
        // above the button's centre.
        button->setTitleEdgeInsets({0, 0, -40, 0});
        // Every button calls the same onTap, so which category was tapped is not passed on.
        button->addTarget(
            owner, [onTap](platform::Control&) { onTap(); }, platform::ControlEventTouchUpInside);
        scroll->addSubview(button);
        auto icon = platform::ImageView::create({0, 0, 48, 48});
        icon->setImage(platform::Image::named(kTools[i].icon));
        icon->setCenter({button->center().x, button->center().y - 18.5});
        scroll->addSubview(icon);
    }

    auto dots = platform::PageControl::create({(w - 50) / 2, 80, 50, 30});
    dots->setNumberOfPages(2);
    dots->setCurrentPage(0);
    dots->setHidesForSinglePage(true);
    dots->setPageIndicatorTintColor(Color::lightGrayColor());
    dots->setCurrentPageIndicatorTintColor(Color::rgb(255, 80, 0));
    header->addSubview(dots);
    return {header, dots};
}

std::shared_ptr<platform::TableView> makeAdTable(std::weak_ptr<platform::TableViewDataSource> dataSource,
                                                 std::weak_ptr<platform::TableViewDelegate> delegate) {
    double w = static_cast<double>(PBUtils::fetchScreenWidth());
    double h = static_cast<double>(PBUtils::fetchScreenHeight());
    // Starts right under the header at 64 + 125 = 189; on a 568-high screen it is 568 - 64 - 125 -
    // 49 = 330 high.
    auto table = platform::TableView::create({0, 189, w, h - 64 - kHeaderHeight - 49});
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setShowsHorizontalScrollIndicator(false);
    table->setShowsVerticalScrollIndicator(false);
    table->setDataSource(std::move(dataSource));
    table->setDelegate(std::move(delegate));
    return table;
}

void trackPage(platform::ScrollView& scrollView, int64_t pagesTag, platform::PageControl* dots) {
    if (scrollView.tag() != pagesTag || !dots) return;
    double w = static_cast<double>(PBUtils::fetchScreenWidth());
    // A zero width would divide by zero below.
    if (w <= 0) return;
    // Truncation picks the page the offset has fully reached: with w = 320, an offset of 319 stays
    // on page 0 and 320 gives page 1.
    dots->setCurrentPage(static_cast<int64_t>(std::trunc(scrollView.contentOffset().x / w)));
}

}  // namespace PVAListTab

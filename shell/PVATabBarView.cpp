/*
 * Builds the app's tab bar: three buttons, each with an icon above it, and a separator line along
 * the top. Each button's tag is its tab index. A tap passes that tag through clickTabBarBtn to the
 * weakly held delegate, and the delegate then changes the icon highlights by their tags. build
 * runs inside initWithFrame after make_shared, so weak_from_this refers to the owning pointer.
 */
#include "shell/PVATabBarView.h"

#include <array>

#include "kit/PBUtils.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "shell/PVATabBarButton.h"

namespace {

// Six tabs are known, three are drawn: the share tab shows the lottery icons.
const std::array<const char*, 6> kTabTitles = {"首页", "发现", "分享", "问答", "抽奖", "附近商家"};
// Entry i belongs to tab i. With kDrawnButtons at 3, only the first three entries of each table
// are used.
const std::array<const char*, 6> kIcons = {"首页未选中.png", "发现未选中.png", "抽奖未选中.png",
                                           "商城未选中.png", "抽奖未选中.png", "商家未选中.png"};
const std::array<const char*, 6> kSelectedIcons = {"首页选中.png", "发现选中.png", "抽奖选中.png",
                                                   "商城选中.png", "抽奖选中.png", "商家选中.png"};
constexpr int kDrawnButtons = 3;

}  // namespace

PVATabBarView::PVATabBarView(platform::Rect frame) : platform::View(frame) {}

std::shared_ptr<PVATabBarView> PVATabBarView::initWithFrame(platform::Rect frame) {
    auto bar = std::make_shared<PVATabBarView>(frame);
    bar->build();
    return bar;
}

void PVATabBarView::build() {
    setBackgroundColor(platform::Color::rgb(242, 242, 242));
    int64_t screenWidth = PBUtils::fetchScreenWidth();
    // Integer division: a 375-wide screen gives buttons 125 wide, and a 414-wide screen gives 138.
    int64_t buttonWidth = screenWidth / 3;
    // The buttons keep their handlers, so the handlers capture the bar weakly, and a tap after the
    // bar is gone does nothing.
    std::weak_ptr<View> weakSelf = weak_from_this();
    for (int i = 0; i < kDrawnButtons; ++i) {
        auto button = PVATabBarButton::create(
            {static_cast<double>(buttonWidth * i), 0, static_cast<double>(buttonWidth), kHeight});
        button->setTag(i);
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(11));
        // The title is moved down beneath the icon that sits over the button.
        button->setTitleEdgeInsets({0, 0, -30, 0});
        button->setTitleColor(platform::Color::blackColor());
        button->setTitle(kTabTitles[i]);
        button->addTarget(
            this,
            [weakSelf](platform::Control& sender) {
                if (auto self = std::static_pointer_cast<PVATabBarView>(weakSelf.lock())) self->clickTabBarBtn(sender);
            },
            platform::ControlEventTouchUpInside);
        addSubview(button);

        auto icon = platform::ImageView::create({0, 0, 30, 30});
        icon->setTag(kIconTagBase + i);
        // The centre x is the middle of each third, computed in integers: with a width of 375,
        // 375/6 is 62, so the icons sit at 62, 186 and 310. The icon is raised 8 above the
        // button's centre.
        icon->setCenter({static_cast<double>(screenWidth / 6 * (2 * i + 1)), button->centerY() - 8});
        icon->setImage(platform::Image::named(kIcons[i]));
        icon->setHighlightedImage(platform::Image::named(kSelectedIcons[i]));
        // Only tab 0 starts highlighted.
        icon->setHighlighted(i == 0);
        addSubview(icon);
    }
    // A 1-point line along the top edge separates the bar from the content above it.
    auto line = View::create({0, 0, static_cast<double>(screenWidth), 1});
    line->setBackgroundColor(platform::Color::rgb(208, 208, 208));
    addSubview(line);
}

void PVATabBarView::clickTabBarBtn(platform::View& button) {
    // Without a delegate, the tap is ignored.
    if (auto d = delegate()) d->tabBarClick(button.tag());
}

/*
 * Sets up the app's six child controllers and replaces the base tab bar with a PVATabBarView, then
 * acts as that bar's delegate. The order in viewDidLoad matters. hideTabBarView runs while
 * tabBarView_ is still null, so the custom height it compares against is 0. Only then is the
 * custom bar created and laid out. A tap goes from the bar to tabBarClick, which updates the
 * selection state of the buttons and icons, switches the child through setSelectedIndex, and keeps
 * the bar on top.
 */
#include "shell/PVATabBarVC.h"

#include "ads/PVADiscoveryVC.h"
#include "ads/PVAHomeVC.h"
#include "ads/PVAShareVC.h"
#include "community/PVAMerchantVC.h"
#include "community/PVAShopVC.h"
#include "kit/PBUtils.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TabBar.h"
#include "shell/PVATabBarButton.h"
#include "shell/PVATabBarView.h"
#include "wallet/PVAAwardsVC.h"

void PVATabBarVC::viewDidLoad() {
    PBBaseTabBarVC::viewDidLoad();
    initViewControllers();
    hideTabBarView();
    initTabBarView();
    refreshTabBarView();
}

void PVATabBarVC::initViewControllers() {
    PBBaseTabBarVC::initViewControllers();
    setViewControllers({std::make_shared<PVAHomeVC>(), std::make_shared<PVADiscoveryVC>(),
                        std::make_shared<PVAShareVC>(), std::make_shared<PVAShopVC>(),
                        std::make_shared<PVAAwardsVC>(), std::make_shared<PVAMerchantVC>()});
}

void PVATabBarVC::hideTabBarView() {
    PBBaseTabBarVC::hideTabBarView();
    double customHeight = tabBarView_ ? tabBarView_->height() : 0;
    // The list of subviews is copied first, because removeFromSuperview changes it during the
    // loop.
    for (auto& subview : std::vector(view()->subviews())) {
        if (!std::dynamic_pointer_cast<platform::TabBar>(subview)) continue;
        subview->setHidden(true);
        // The base bar is removed when it is taller than the custom bar, and during viewDidLoad
        // that means whenever it has any height. Only the first TabBar found is handled.
        if (customHeight < subview->height()) subview->removeFromSuperview();
        break;
    }
}

void PVATabBarVC::initTabBarView() {
    PBBaseTabBarVC::initTabBarView();
    auto width = static_cast<double>(PBUtils::fetchScreenWidth());
    auto height = static_cast<double>(PBUtils::fetchScreenHeight());
    tabBarView_ = PVATabBarView::initWithFrame({0, height - PVATabBarView::kHeight, width, PVATabBarView::kHeight});
    // Needs shared ownership of this controller. The bar stores the delegate only weakly.
    tabBarView_->setDelegate(std::static_pointer_cast<PVATabBarVC>(shared_from_this()));
    view()->addSubview(tabBarView_);
}

void PVATabBarVC::refreshTabBarView() {
    PBBaseTabBarVC::refreshTabBarView();
    // When the bar has its standard height of 49, nothing is changed. Otherwise every other
    // subview is resized to end at the bar's top; with a screen of 667 and a bar of 60, that
    // height is 607.
    if (!tabBarView_ || tabBarView_->height() == PVATabBarView::kHeight) return;
    auto height = static_cast<double>(PBUtils::fetchScreenHeight()) - tabBarView_->height();
    for (auto& subview : view()->subviews())
        if (subview != tabBarView_) subview->setFrame({0, 0, subview->width(), height});
}

void PVATabBarVC::tabBarClick(int64_t index) {
    // Tapping the tab that is already selected changes nothing.
    if (index == selectedIndex()) return;
    for (auto& subview : tabBarView_->subviews())
        if (auto button = std::dynamic_pointer_cast<PVATabBarButton>(subview)) button->setSelected(button->tag() == index);
    setSelectedIndex(index);
    // Clears tags 1321 to 1325, five icon slots. Tags the bar does not have give no view and are
    // skipped.
    for (int64_t tag = PVATabBarView::kIconTagBase; tag <= PVATabBarView::kIconTagBase + 4; ++tag)
        if (auto icon = std::dynamic_pointer_cast<platform::ImageView>(tabBarView_->viewWithTag(tag)))
            icon->setHighlighted(false);
    // Reads selectedIndex back after the switch, so the highlighted icon matches the selection the
    // base class actually holds.
    if (auto icon = std::dynamic_pointer_cast<platform::ImageView>(
            tabBarView_->viewWithTag(PVATabBarView::kIconTagBase + selectedIndex())))
        icon->setHighlighted(true);
    refreshTabBarView();
}

void PVATabBarVC::setSelectedIndex(int64_t index) {
    PBBaseTabBarVC::setSelectedIndex(index);
    // Before the view is loaded there is no bar in a hierarchy to raise.
    if (tabBarView_ && isViewLoaded()) view()->bringSubviewToFront(tabBarView_.get());
}

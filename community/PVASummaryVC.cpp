/*
 * Shows four bundled pictures stacked top to bottom in a scroll view under a navigation bar. Each
 * picture spans the screen width and takes its height from calculateNewSizeForCroppingBox. The
 * running total of those heights becomes the scroll content height. The back button pops the
 * screen from its navigation controller.
 */
#include "community/PVASummaryVC.h"

#include <array>

#include "account/PVAAccountForm.h"
#include "kit/ImageViewExtension.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

namespace {
const std::array<const char*, 4> kCredentialImages = {"资质一.jpg", "资质二.jpg", "资质三.jpg", "资质四.jpg"};
}  // namespace

void PVASummaryVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    // Held weakly as the base ViewController and cast back inside the closure, so the nav view's
    // closure does not keep the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navView_ = PVAMakeNavigationView("公司资质", [weak] {
        if (auto self = std::static_pointer_cast<PVASummaryVC>(weak.lock())) self->clickBackBtn();
    });
    view()->addSubview(navView_);
    contentView_ = createContentView();
    view()->addSubview(contentView_);
}

std::shared_ptr<platform::ScrollView> PVASummaryVC::createContentView() {
    const platform::Size screen = PBUtils::fetchScreenSize();
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    auto scroll = platform::ScrollView::create({0, 64, w, h - 64});
    scroll->setBackgroundColor(platform::Color::whiteColor());
    scroll->setBounces(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    // Running top edge: heights of 800, 600, 700 and 900 place the views at 0, 800, 1400 and 2100,
    // for a content height of 3000.
    double y = 0;
    for (const char* name : kCredentialImages) {
        auto image = platform::Image::named(name);
        // Portrait pictures keep their proportions at full width; others fill
        // the screen, stretched; a missing one leaves a band of the screen's height.
        const double height = calculateNewSizeForCroppingBox(screen, image).height;
        auto imageView = platform::ImageView::create({0, y, w, height});
        imageView->setBackgroundColor(platform::Color::clearColor());
        imageView->setImage(image);
        scroll->addSubview(imageView);
        y += height;
    }
    // The content width equals the frame width, so the view only scrolls vertically.
    scroll->setContentSize({w, y});
    return scroll;
}

void PVASummaryVC::clickBackBtn() {
    // With no navigation controller the back button does nothing.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

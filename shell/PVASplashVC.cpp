/*
 * Shows full-screen pages in a horizontally paging scroll view, with a page control and an entry
 * button, built from either bundle images or URL strings. viewDidLoad builds everything once
 * through generateView, and the scroll-view delegate callbacks then drive three things as the user
 * swipes: which URL pictures are loaded, whether the entry button is shown, and which dot the page
 * control marks. For URL pages, the page views and the bookkeeping in picturedPages_ and
 * picturesAround_ are shared between generateView and loadPicturesAround. A tap on the button runs
 * the stored action, and only while the controller is still alive.
 */
#include "shell/PVASplashVC.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/graphics/Screen.h"

namespace {
constexpr double kButtonWidth = 150;
constexpr double kButtonHeight = 35;
constexpr double kBottomMargin = 65;
}  // namespace

std::shared_ptr<PVASplashVC> PVASplashVC::initWithContents(std::vector<std::string> contents, Action action) {
    auto splash = std::make_shared<PVASplashVC>();
    splash->viewContents_ = std::move(contents);
    // A null action is replaced by a no-op, so the button handler can call actionHandler_ without
    // a check.
    splash->actionHandler_ = action ? std::move(action) : [] {};
    return splash;
}

std::shared_ptr<PVASplashVC> PVASplashVC::initWithImages(std::vector<std::shared_ptr<platform::Image>> images,
                                                         Action action) {
    auto splash = std::make_shared<PVASplashVC>();
    splash->viewImages_ = std::move(images);
    splash->actionHandler_ = action ? std::move(action) : [] {};
    return splash;
}

void PVASplashVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    generateView();
}

int64_t PVASplashVC::pageCount() const {
    // Images take precedence over URL contents, and a controller with neither has zero pages.
    if (viewImages_) return static_cast<int64_t>(viewImages_->size());
    return viewContents_ ? static_cast<int64_t>(viewContents_->size()) : 0;
}

int64_t PVASplashVC::currentPage(const platform::ScrollView& scrollView) const {
    double width = platform::Screen::main().width;
    // The page is the offset in whole screen widths, truncated. With a width of 375, an offset of
    // 750 gives page 2 and a mid-swipe 560 gives page 1. A zero width yields page 0 instead of
    // dividing by zero.
    return width > 0 ? static_cast<int64_t>(scrollView.contentOffset().x / width) : 0;
}

void PVASplashVC::generateView() {
    auto screen = platform::Screen::main();
    double w = screen.width, h = screen.height;
    int64_t pages = pageCount();
    auto host = view();

    scrollView_ = platform::ScrollView::create({0, 0, w, h});
    scrollView_->setBackgroundColor(platform::Color::clearColor());
    scrollView_->setBounces(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setPagingEnabled(true);
    // shared_from_this needs the controller to be owned by a shared_ptr, which both factory
    // functions ensure.
    scrollView_->setDelegate(std::static_pointer_cast<PVASplashVC>(shared_from_this()));
    // The content is one screen width per page, so three pages on a 375-wide screen give 1125.
    scrollView_->setContentSize({w * static_cast<double>(pages), h});
    host->addSubview(scrollView_);

    for (int64_t i = 0; i < pages; ++i) {
        auto page = platform::ImageView::create({w * static_cast<double>(i), 0, w, h});
        // Image pages get their picture at once. URL pages stay empty here and are collected by
        // index, so loadPicturesAround can fill and clear them later.
        if (viewImages_)
            page->setImage((*viewImages_)[static_cast<size_t>(i)]);
        else
            urlPages_.push_back(page);
        scrollView_->addSubview(page);
    }
    // picturesAround_ is still empty at this point, so this call always loads pages 0 and 1 if
    // they exist.
    loadPicturesAround(0);

    pageControl_ = platform::PageControl::create({0, host->height() - kBottomMargin, host->width(), 35});
    // The dots are hidden only for exactly one page.
    pageControl_->setHidden(pages == 1);
    pageControl_->setPageIndicatorTintColor(platform::Color::darkGrayColor());
    pageControl_->setCurrentPageIndicatorTintColor(platform::Color::whiteColor());
    pageControl_->setNumberOfPages(pages);
    host->addSubview(pageControl_);

    actionButton_ = platform::Button::create();
    actionButton_->setBackgroundColor(platform::Color::clearColor());
    // The button keeps its handler, so the handler holds only a weak reference and does not keep
    // the controller alive.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    actionButton_->addTarget(
        this,
        [weakSelf](platform::Control&) {
            if (auto self = std::static_pointer_cast<PVASplashVC>(weakSelf.lock())) {
                // The action may replace this screen; it stays alive until the action returns.
                auto action = self->actionHandler_;
                action();
            }
        },
        platform::ControlEventTouchUpInside);
    // One page, or none, turns the button into an invisible full-screen tap target. With more
    // pages it becomes a small button that stays hidden until the last page.
    if (pages <= 1) {
        actionButton_->setFrame({0, 0, w, h});
    } else {
        actionButton_->setFrame(
            {(w - kButtonWidth) / 2, host->height() - kBottomMargin, kButtonWidth, kButtonHeight});
        actionButton_->setImage(platform::Image::named("点击进入.png"));
        actionButton_->setHidden(true);
    }
    host->addSubview(actionButton_);
}

void PVASplashVC::loadPicturesAround(int64_t page) {
    // Screens built from images have no URL pages. Scroll events repeat the same page many times,
    // and these repeats are skipped.
    if (urlPages_.empty() || picturesAround_ == page) return;
    picturesAround_ = page;
    // Pictures outside page-1 to page+1 are dropped. With page 5, the pictures of pages 3 and 7 go
    // and pages 4 to 6 remain.
    for (auto it = picturedPages_.begin(); it != picturedPages_.end();) {
        if (*it >= page - 1 && *it <= page + 1) {
            ++it;
            continue;
        }
        urlPages_[static_cast<size_t>(*it)]->setImage(nullptr);  // also ends a load under way
        it = picturedPages_.erase(it);
    }
    const auto count = static_cast<int64_t>(urlPages_.size());
    // The window is clamped to the existing pages: with 5 pages, page 4 loads 3 and 4, and page 0
    // loads 0 and 1. insert().second is true only for new entries, so a picture already loading is
    // not requested again.
    for (int64_t i = std::max<int64_t>(0, page - 1); i <= std::min(count - 1, page + 1); ++i)
        if (picturedPages_.insert(i).second)
            urlPages_[static_cast<size_t>(i)]->setImageWithURL((*viewContents_)[static_cast<size_t>(i)]);
}

void PVASplashVC::scrollViewDidScroll(platform::ScrollView& scrollView) {
    // Runs on every change of the offset, so loading follows the swipe before it settles.
    loadPicturesAround(currentPage(scrollView));
    if (pageCount() <= 1) return;
    // The entry button is visible only while the last page is shown.
    actionButton_->setHidden(currentPage(scrollView) != pageCount() - 1);
}

void PVASplashVC::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) {
    // A drag that stops without momentum settles here. Otherwise scrollViewDidEndDecelerating
    // updates the dots once the motion ends.
    if (!willDecelerate) pageControl_->setCurrentPage(currentPage(scrollView));
}

void PVASplashVC::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    pageControl_->setCurrentPage(currentPage(scrollView));
}

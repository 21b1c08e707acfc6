/*
 * Pages through a fixed list of content pages with a horizontal scrolling page controller, which
 * this screen serves as data source and delegate. viewDidLoad builds the page controller over the
 * whole view, shows the first page, adds it as a child and puts a 35-point row of page dots along
 * the bottom. Neighbours and the dot position come from looking a page up in the list by identity,
 * so the list order is the paging order.
 */
#include "shell/PVASplashScreenVC.h"

#include "shell/PVASplashScreenContentVC.h"

std::shared_ptr<PVASplashScreenVC> PVASplashScreenVC::initWithContents(Pages contents) {
    auto screen = std::make_shared<PVASplashScreenVC>();
    screen->viewControllers_ = std::move(contents);
    return screen;
}

void PVASplashScreenVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    generateView();
}

void PVASplashScreenVC::didReceiveMemoryWarning() { PBBaseVC::didReceiveMemoryWarning(); }

void PVASplashScreenVC::generateView() {
    auto self = std::static_pointer_cast<PVASplashScreenVC>(shared_from_this());
    pageVC_ = platform::PageViewController::initWithTransitionStyle(
        platform::PageViewControllerTransitionStyle::Scroll,
        platform::PageViewControllerNavigationOrientation::Horizontal);
    // The page controller takes this view's full frame and a clear background so the pages' own
    // pictures show.
    pageVC_->view()->setFrame(view()->frame());
    pageVC_->view()->setBackgroundColor(platform::Color::clearColor());
    pageVC_->setDelegate(self);
    pageVC_->setDataSource(self);
    // An empty list has no first page: the splash then shows nothing.
    if (!viewControllers_.empty())
        pageVC_->setViewControllers({viewControllers_.front()},
                                    platform::PageViewControllerNavigationDirection::Forward, true);

    // Containment order: the child is added, its view is inserted, and then it is told it moved to
    // this parent.
    addChildViewController(pageVC_);
    view()->addSubview(pageVC_->view());
    pageVC_->didMoveToParentViewController(this);

    // The dots sit in the last 35 points of the view, across its whole width, with one dot per
    // page.
    pageControl_ = platform::PageControl::create(platform::Rect{0, view()->bottom() - 35, view()->width(), 35});
    pageControl_->setNumberOfPages(int64_t(viewControllers_.size()));
    view()->addSubview(pageControl_);
}

std::vector<std::shared_ptr<platform::ViewController>> PVASplashScreenVC::childrenSharingAppearance() const {
    if (!pageVC_) return {};
    return {pageVC_};
}

// Compares addresses, so only the very page objects in the list are found; the search is linear in
// the page count.
int64_t PVASplashScreenVC::indexOf(const platform::ViewController* page) const {
    for (size_t i = 0; i < viewControllers_.size(); ++i)
        if (viewControllers_[i].get() == page) return int64_t(i);
    return -1;
}

void PVASplashScreenVC::moveToPageForViewController(const std::shared_ptr<PVASplashScreenContentVC>& page) {
    int64_t index = indexOf(page.get());
    if (index < 0 || !pageVC_) return;
    // Animates with the forward direction even when the page lies before the current one.
    pageVC_->setViewControllers({page}, platform::PageViewControllerNavigationDirection::Forward, true);
    pageControl_->setCurrentPage(index);
}

std::shared_ptr<platform::ViewController> PVASplashScreenVC::viewControllerBeforeViewController(
    platform::PageViewController&, const std::shared_ptr<platform::ViewController>& viewController) {
    int64_t index = indexOf(viewController.get());
    // The first page, at index 0, and an unknown page have no page before them, so paging does not
    // wrap around.
    if (index <= 0) return nullptr;
    return viewControllers_[size_t(index - 1)];
}

std::shared_ptr<platform::ViewController> PVASplashScreenVC::viewControllerAfterViewController(
    platform::PageViewController&, const std::shared_ptr<platform::ViewController>& viewController) {
    int64_t index = indexOf(viewController.get());
    // With 3 pages, the page at index 2 gives 3 >= 3 and so has no next page.
    if (index < 0 || index + 1 >= int64_t(viewControllers_.size())) return nullptr;
    return viewControllers_[size_t(index + 1)];
}

void PVASplashScreenVC::didFinishAnimating(platform::PageViewController& pageViewController, bool finished,
                                           const std::vector<std::shared_ptr<platform::ViewController>>&,
                                           bool completed) {
    // The dots move only after a swipe that finished and completed, to the page now shown.
    if (!finished || !completed) return;
    auto shown = pageViewController.viewControllers();
    if (shown.empty()) return;
    int64_t index = indexOf(shown.back().get());
    if (index >= 0) pageControl_->setCurrentPage(index);
}

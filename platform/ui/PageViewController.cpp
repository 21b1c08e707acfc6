/*
 * Shows one current page as a child controller in a paging scroll view, with its data-source
 * neighbours laid beside it so that a drag can bring them in. layoutPages rebuilds the
 * before/current/after row, drops children no longer in it, and scrolls to the current page. The
 * scroll observer routes drag events into scrolled, which announces the first neighbour approached
 * to the delegate and calls settle when motion stops. settle reads the page under the offset and,
 * if it changed, runs the transition and lays out around the new page, while laying_ mutes the
 * scroll events raised by layout itself.
 */
#include "platform/ui/PageViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graphics/Screen.h"

namespace platform {

PageViewController::PageViewController(TransitionStyle style, NavigationOrientation orientation)
    : style_(style), orientation_(orientation) {}

PageViewController::~PageViewController() {
    // observer_ is nonzero only after loadView registered the closure.
    if (scrollView_ && observer_) scrollView_->removeScrollObserver(observer_);
}

void PageViewController::setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Neighbours are asked relative to current_, so a new data source only triggers layout once a
    // page has been set.
    if (current_) layoutPages();
}

void PageViewController::loadView() {
    auto bounds = Screen::main().bounds();
    auto view = View::create(bounds);
    scrollView_ = ScrollView::create(bounds);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setScrollsToTop(false);
    // shared_from_this needs this controller to be owned by a shared_ptr; the weak capture keeps
    // the scroll view from holding this controller alive, and events after destruction are
    // dropped.
    std::weak_ptr<PageViewController> weak = std::static_pointer_cast<PageViewController>(shared_from_this());
    observer_ = scrollView_->addScrollObserver([weak](ScrollView&, ScrollEvent event) {
        if (auto self = weak.lock()) self->scrolled(event);
    });
    view->addSubview(scrollView_);
    setView(view);
}

void PageViewController::attachChildViews() { layoutPages(); }

std::vector<std::shared_ptr<ViewController>> PageViewController::childrenSharingAppearance() const {
    if (!current_) return {};
    return {current_};
}

std::vector<std::shared_ptr<ViewController>> PageViewController::viewControllers() const {
    if (!current_) return {};
    return {current_};
}

void PageViewController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& viewControllers,
                                            NavigationDirection direction, bool animated,
                                            std::function<void(bool)> completion) {
    (void)direction;  // pages arrive at once; the direction only chose the animation
    // Holds a strong reference for the duration of the transition and layout.
    auto keep = weak_from_this().lock();
    // An empty list or a null first entry changes nothing and the completion hears false.
    if (viewControllers.empty() || !viewControllers.front()) {
        if (completion) completion(false);
        return;
    }
    auto from = current_;
    auto to = viewControllers.front();
    if (from != to) {
        // `to` may already be a child, for example the neighbour already laid beside the current
        // page, so it is added only once.
        if (std::find(childViewControllers().begin(), childViewControllers().end(), to) == childViewControllers().end())
            addChildViewController(to);
        // Inside the transition current_ switches and layoutPages runs; that layout drops the old
        // page unless it neighbours the new one.
        transitionBetween(from, to, animated, [&] {
            current_ = to;
            layoutPages();
        });
        to->didMoveToParentViewController(this);
    } else {
        // Setting the same page again only refreshes its neighbours from the data source.
        layoutPages();
    }
    if (completion) completion(true);
}

double PageViewController::pageLength() const {
    // Before loadView there is no length, and pageAtOffset then falls back to current_.
    if (!scrollView_) return 0;
    auto size = scrollView_->bounds().size;
    return orientation_ == NavigationOrientation::Horizontal ? size.width : size.height;
}

double PageViewController::offsetAlongPages() const {
    auto offset = scrollView_->contentOffset();
    return orientation_ == NavigationOrientation::Horizontal ? offset.x : offset.y;
}

// Lays the current page with its neighbours side by side and scrolls to the
// current one. Pages no longer beside it leave the view tree and the children.
void PageViewController::layoutPages() {
    auto source = dataSource();
    auto keep = weak_from_this().lock();
    if (current_ && source) {
        before_ = source->viewControllerBeforeViewController(*this, current_);
        after_ = source->viewControllerAfterViewController(*this, current_);
        // Discarding a neighbour equal to the page or to the other neighbour keeps a page from
        // being laid twice; a source that answers A both before and after A leaves both null.
        if (before_ == current_) before_ = nullptr;
        if (after_ == current_ || after_ == before_) after_ = nullptr;
    } else {
        before_ = after_ = nullptr;
    }
    std::vector<std::shared_ptr<ViewController>> pages;
    // The order before, current, after fixes each page's slot; the current page is slot 1 when a
    // before page exists, otherwise slot 0.
    for (auto& page : {before_, current_, after_})
        if (page) pages.push_back(page);

    // Iterates a copy because removeFromParentViewController changes the child list; only views
    // lying in the scroll view are taken out of it.
    for (auto& child : std::vector<std::shared_ptr<ViewController>>(childViewControllers())) {
        if (std::find(pages.begin(), pages.end(), child) != pages.end()) continue;
        if (child->isViewLoaded() && child->view()->superview() == scrollView_) child->view()->removeFromSuperview();
        child->willMoveToParentViewController(nullptr);
        child->removeFromParentViewController();
    }
    // Before the view loads, pages only become children; their views are laid when
    // attachChildViews calls back in.
    if (!isViewLoaded() || !scrollView_) {
        for (auto& page : pages)
            if (std::find(childViewControllers().begin(), childViewControllers().end(), page) ==
                childViewControllers().end())
                addChildViewController(page);
        return;
    }

    // Keeps scrolled from reacting to the offset set below.
    laying_ = true;
    auto size = scrollView_->bounds().size;
    bool horizontal = orientation_ == NavigationOrientation::Horizontal;
    size_t currentIndex = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        auto& page = pages[i];
        if (std::find(childViewControllers().begin(), childViewControllers().end(), page) ==
            childViewControllers().end())
            addChildViewController(page);
        auto v = page->view();
        // Example: horizontal, width 320, with before, current and after pages gives frames at x
        // 0, 320 and 640, a content width of 960 and an offset of 320.
        double along = double(i) * (horizontal ? size.width : size.height);
        v->setFrame(horizontal ? Rect{along, 0, size.width, size.height} : Rect{0, along, size.width, size.height});
        if (v->superview() != scrollView_) scrollView_->addSubview(v);
        if (page == current_) currentIndex = i;
    }
    // At least one page long, so the content size is never zero.
    double count = double(std::max<size_t>(pages.size(), 1));
    scrollView_->setContentSize(horizontal ? Size{size.width * count, size.height}
                                           : Size{size.width, size.height * count});
    double at = double(currentIndex) * (horizontal ? size.width : size.height);
    scrollView_->setContentOffset(horizontal ? Point{at, 0} : Point{0, at});
    laying_ = false;
}

std::shared_ptr<ViewController> PageViewController::pageAtOffset() const {
    double length = pageLength();
    if (length <= 0) return current_;
    std::vector<std::shared_ptr<ViewController>> pages;
    for (auto& page : {before_, current_, after_})
        if (page) pages.push_back(page);
    // Rounds to the nearest slot: length 320 and offset 500 give 1.5625, which rounds to 2; an
    // out-of-range slot falls back to current_.
    double index = std::round(offsetAlongPages() / length);
    if (index < 0 || index >= double(pages.size())) return current_;
    return pages[size_t(index)];
}

void PageViewController::scrolled(ScrollEvent event) {
    if (laying_ || !current_) return;
    switch (event) {
        case ScrollEvent::WillBeginDragging:
            tracking_ = true;
            // A new drag clears any earlier announcement.
            pending_ = nullptr;
            break;
        case ScrollEvent::DidScroll: {
            // pending_ limits the announcement to one per drag, until settle clears it.
            if (!tracking_ || pending_) break;
            // The first move off the page towards a neighbour announces it.
            double length = pageLength();
            // rest is the current page's offset: one page length when a before page leads,
            // otherwise 0. With rest at 320, an offset of 330 points towards after_.
            double rest = before_ ? length : 0;
            double along = offsetAlongPages();
            std::shared_ptr<ViewController> towards;
            if (along > rest && after_) towards = after_;
            if (along < rest && before_) towards = before_;
            if (towards) {
                pending_ = towards;
                if (auto d = delegate()) d->willTransitionToViewControllers(*this, {towards});
            }
            break;
        }
        case ScrollEvent::DidEndDragging:
            // A drag that ends without deceleration settles now; otherwise DidEndDecelerating
            // settles it.
            if (!scrollView_->isDecelerating()) settle();
            break;
        case ScrollEvent::DidEndDecelerating:
            settle();
            break;
        default:
            break;
    }
}

void PageViewController::settle() {
    // Runs once per drag; an end of deceleration with no drag under way is ignored.
    if (!tracking_) return;
    tracking_ = false;
    auto keep = weak_from_this().lock();
    auto announced = std::exchange(pending_, nullptr);
    auto target = pageAtOffset();
    auto from = current_;
    // A new page tells the delegate completed true with the page left; a return to the
    // announced-from page tells it false; with no announcement and no change the delegate hears
    // nothing.
    if (target && target != from) {
        transitionBetween(from, target, true, [&] {
            current_ = target;
            layoutPages();
        });
        if (auto d = delegate()) d->didFinishAnimating(*this, true, {from}, true);
    } else if (announced) {
        if (auto d = delegate()) d->didFinishAnimating(*this, true, {from}, false);
    }
}

}  // namespace platform

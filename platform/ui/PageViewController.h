#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace platform {

class PageViewController;

enum class PageViewControllerTransitionStyle { PageCurl, Scroll };
enum class PageViewControllerNavigationOrientation { Horizontal, Vertical };
enum class PageViewControllerNavigationDirection { Forward, Reverse };

// Gives the pages on either side of a page; nullptr where the pages end.
class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual std::shared_ptr<ViewController> viewControllerBeforeViewController(
        PageViewController& pageViewController, const std::shared_ptr<ViewController>& viewController) = 0;
    virtual std::shared_ptr<ViewController> viewControllerAfterViewController(
        PageViewController& pageViewController, const std::shared_ptr<ViewController>& viewController) = 0;
};

// Hears the transitions the user's finger makes (not those set from code).
class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    // The finger has started moving towards these pages.
    virtual void willTransitionToViewControllers(PageViewController& pageViewController,
                                                 const std::vector<std::shared_ptr<ViewController>>& pending) {
        (void)pageViewController;
        (void)pending;
    }
    // The page has come to rest: `completed` tells whether it turned to the new
    // page or went back to the one it left (`previousViewControllers`).
    virtual void didFinishAnimating(PageViewController& pageViewController, bool finished,
                                    const std::vector<std::shared_ptr<ViewController>>& previousViewControllers,
                                    bool completed) {
        (void)pageViewController;
        (void)finished;
        (void)previousViewControllers;
        (void)completed;
    }
};

// Pages through controllers one at a time; the user swipes between a page and
// its neighbours, which the data source names. In the scroll style the pages
// lie side by side in a paging scroll view (the page curl style is shown the
// same way here). The page shown is a child controller and hears appearance
// callbacks with this controller; its neighbours are laid beside it, ready to
// be swiped in.
class PageViewController : public ViewController {
public:
    using TransitionStyle = PageViewControllerTransitionStyle;
    using NavigationOrientation = PageViewControllerNavigationOrientation;
    using NavigationDirection = PageViewControllerNavigationDirection;

    PageViewController(TransitionStyle style, NavigationOrientation orientation);
    ~PageViewController() override;
    static std::shared_ptr<PageViewController> initWithTransitionStyle(TransitionStyle style,
                                                                       NavigationOrientation orientation) {
        return std::make_shared<PageViewController>(style, orientation);
    }

    TransitionStyle transitionStyle() const { return style_; }
    NavigationOrientation navigationOrientation() const { return orientation_; }

    std::shared_ptr<PageViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource);
    std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Shows the first of `viewControllers` (the scroll style shows one page).
    // The delegate is not told. An empty list changes nothing and the
    // completion hears false.
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& viewControllers,
                            NavigationDirection direction, bool animated,
                            std::function<void(bool finished)> completion = {});
    // The page shown (empty before the first is set).
    std::vector<std::shared_ptr<ViewController>> viewControllers() const;

    // The scroll view the pages lie in, for the finger (and tests) to drag.
    std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }

    void loadView() override;
    std::string className() const override { return "PageViewController"; }

protected:
    std::vector<std::shared_ptr<ViewController>> childrenSharingAppearance() const override;
    void attachChildViews() override;

private:
    void layoutPages();
    void scrolled(ScrollEvent event);
    void settle();
    // The page at rest under the scroll view's offset.
    std::shared_ptr<ViewController> pageAtOffset() const;
    double pageLength() const;
    double offsetAlongPages() const;

    TransitionStyle style_;
    NavigationOrientation orientation_;
    std::weak_ptr<PageViewControllerDataSource> dataSource_;
    std::weak_ptr<PageViewControllerDelegate> delegate_;
    std::shared_ptr<ViewController> current_;
    std::shared_ptr<ViewController> before_;
    std::shared_ptr<ViewController> after_;
    std::shared_ptr<ScrollView> scrollView_;
    uint64_t observer_ = 0;
    bool laying_ = false;
    bool tracking_ = false;                    // a drag is under way or settling
    std::shared_ptr<ViewController> pending_;  // the page announced to the delegate
};

}  // namespace platform

#pragma once

#include <memory>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PageViewController.h"

class PVASplashScreenContentVC;

// A splash that pages horizontally through its pages, with page dots at the
// bottom. No wrap-around and no automatic paging.
class PVASplashScreenVC : public PBBaseVC,
                          public platform::PageViewControllerDataSource,
                          public platform::PageViewControllerDelegate {
public:
    using Pages = std::vector<std::shared_ptr<PVASplashScreenContentVC>>;

    static std::shared_ptr<PVASplashScreenVC> initWithContents(Pages contents);

    const Pages& contentViewControllers() const { return viewControllers_; }
    // Shows that page of the list and moves the dots to it; a page that is not
    // in the list changes nothing.
    void moveToPageForViewController(const std::shared_ptr<PVASplashScreenContentVC>& page);

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    std::shared_ptr<platform::PageViewController> pageVC() const { return pageVC_; }
    std::shared_ptr<platform::PageControl> pageControl() const { return pageControl_; }

    std::shared_ptr<platform::ViewController> viewControllerBeforeViewController(
        platform::PageViewController& pageViewController,
        const std::shared_ptr<platform::ViewController>& viewController) override;
    std::shared_ptr<platform::ViewController> viewControllerAfterViewController(
        platform::PageViewController& pageViewController,
        const std::shared_ptr<platform::ViewController>& viewController) override;
    void didFinishAnimating(platform::PageViewController& pageViewController, bool finished,
                            const std::vector<std::shared_ptr<platform::ViewController>>& previousViewControllers,
                            bool completed) override;

protected:
    std::vector<std::shared_ptr<platform::ViewController>> childrenSharingAppearance() const override;

private:
    void generateView();
    // The page's place in the list, or -1.
    int64_t indexOf(const platform::ViewController* page) const;

    std::shared_ptr<platform::PageViewController> pageVC_;
    std::shared_ptr<platform::PageControl> pageControl_;
    Pages viewControllers_;
};

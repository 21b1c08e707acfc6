#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/ui/ScrollView.h"

namespace platform {
class Button;
class Image;
class ImageView;
class PageControl;
}  // namespace platform

// Pages shown while the app starts: images loaded by URL (the guide pages) or
// images of the bundle (launch and default splash). A single page is entered by
// a tap anywhere; several pages only through the button on the last page.
// A server may list any number of guide pages: a page's picture is loaded only
// while that page or a neighbour is shown, and let go once the shown page has
// moved further away, so memory and transfers stay bounded.
class PVASplashVC : public PBBaseVC, public platform::ScrollViewDelegate {
public:
    using Action = std::function<void()>;

    static std::shared_ptr<PVASplashVC> initWithContents(std::vector<std::string> contents, Action action);
    // A null image is a page without picture.
    static std::shared_ptr<PVASplashVC> initWithImages(std::vector<std::shared_ptr<platform::Image>> images,
                                                       Action action);

    void viewDidLoad() override;

    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

    const std::optional<std::vector<std::string>>& viewContents() const { return viewContents_; }
    const std::optional<std::vector<std::shared_ptr<platform::Image>>>& viewImages() const { return viewImages_; }
    std::shared_ptr<platform::ScrollView> scrollView() const { return scrollView_; }
    std::shared_ptr<platform::PageControl> pageControl() const { return pageControl_; }
    std::shared_ptr<platform::Button> actionButton() const { return actionButton_; }

    std::string className() const override { return "PVASplashVC"; }

private:
    void generateView();
    int64_t pageCount() const;
    int64_t currentPage(const platform::ScrollView& scrollView) const;
    // Loads the pictures of `page` and its neighbours and lets go of the others.
    void loadPicturesAround(int64_t page);

    std::optional<std::vector<std::string>> viewContents_;
    std::optional<std::vector<std::shared_ptr<platform::Image>>> viewImages_;
    Action actionHandler_;
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::shared_ptr<platform::PageControl> pageControl_;
    std::shared_ptr<platform::Button> actionButton_;
    // The image views of URL pages, by page, and the pages whose picture is
    // loaded or loading.
    std::vector<std::shared_ptr<platform::ImageView>> urlPages_;
    std::set<int64_t> picturedPages_;
    std::optional<int64_t> picturesAround_;
};

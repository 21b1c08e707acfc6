#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/PVAMerchantCollectionView.h"
#include "kit/PBBaseVC.h"
#include "platform/core/Foundation.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

// The first tab: a menu button, a search field and a share button over one
// waterfall whose header holds the banner, eight category buttons and a
// promotion picture, followed by the ads of "v1/ads/getAdList" in two columns.
// The list loads at start only for a logged-in user; after that only a pull
// to refresh loads it again.
class PVAHomeVC : public PBBaseVC,
                  public platform::TextFieldDelegate,
                  public platform::ScrollViewDelegate,
                  public PBCollectionViewDelegate,
                  public PBCollectionViewDataSource,
                  public platform::RefreshViewDelegate {
public:
    static constexpr int64_t kBannerTag = 5612;

    ~PVAHomeVC() override;

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> headerView() const { return headerView_; }
    std::shared_ptr<platform::View> adView() const { return adView_; }
    std::shared_ptr<platform::PageControl> adControl() const { return adControl_; }
    std::shared_ptr<platform::View> toolView() const { return toolView_; }
    std::shared_ptr<platform::View> likeView() const { return likeView_; }
    std::shared_ptr<PVAMerchantCollectionView> collectionView() const { return collectionView_; }
    const std::vector<platform::Json>& adList() const { return adList_; }
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView() const { return refreshHeaderView_; }

    void viewDidLoad() override;

    void getAdvertiseList();
    void getRefreshAdList();

    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createHeaderView();
    std::shared_ptr<platform::View> createAdView();
    std::shared_ptr<platform::View> createToolView();
    std::shared_ptr<platform::View> createLikeView();
    std::shared_ptr<PVAMerchantCollectionView> createCollectionView();
    void reloadScrollView(const std::vector<std::string>& imageNames);

    void clickInfoBtn();
    void clickShareBtn();
    void clickToolBtn();

    // The search field's background image for a screen of that height in pixels; "" for none.
    static std::string searchImageForPixelHeight(int64_t pixelHeight);

    // Text field.
    std::optional<bool> textFieldShouldReturn(platform::TextField& field) override;
    // Banner page tracking.
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    // Waterfall.
    int64_t numberOfRowsInCollectionView(PBCollectionView& view) override;
    std::shared_ptr<PBCollectionViewCell> collectionView(PBCollectionView& view, int64_t index) override;
    double collectionViewHeightForRowAtIndex(PBCollectionView& view, int64_t index) override;
    void collectionView(PBCollectionView& view, PBCollectionViewCell& cell, int64_t index) override;
    std::string collectionViewCellClassForRowAtIndex(PBCollectionView& view, int64_t index) override;
    // Pull to refresh.
    void refreshViewBeginRefreshing(platform::RefreshView& view) override;

    std::string className() const override { return "PVAHomeVC"; }

private:
    void loadList(bool refresh);
    void updateBannerPage(platform::ScrollView& scrollView);
    void pushScreen(const std::shared_ptr<platform::ViewController>& screen);
    void openAd(std::string adID);

    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> headerView_;
    std::shared_ptr<platform::View> adView_;
    std::shared_ptr<platform::PageControl> adControl_;
    std::shared_ptr<platform::View> toolView_;
    std::shared_ptr<platform::View> likeView_;
    std::shared_ptr<PVAMerchantCollectionView> collectionView_;
    std::vector<platform::Json> adList_;
    std::shared_ptr<platform::RefreshHeaderView> refreshHeaderView_;
};

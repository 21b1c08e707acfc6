#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ads/PVALikeCountdown.h"
#include "kit/PBBaseVC.h"
#include "platform/ui/Button.h"
#include "platform/core/Foundation.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// Random ads over the whole screen under a clear bar, each with a round like
// button at a random place. The button counts down two to four seconds as on
// the ad screen; a like is reported and two seconds later the next random ad
// replaces the liked one. Nothing in the app opens this screen.
class PVAAdRandomVC : public PBBaseVC {
public:
    static constexpr int64_t kTitleTag = 9218;
    static constexpr int64_t kScrollTag = 7642;
    static constexpr int64_t kImageTag = 6655;
    static constexpr int64_t kLikeTag = 3691;

    ~PVAAdRandomVC() override;

    // The ad to load first; empty: a random one.
    const std::string& adID() const { return adID_; }
    void setAdID(std::string adID) { adID_ = std::move(adID); }

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> contentView() const { return contentView_; }
    std::shared_ptr<platform::View> errorView() const { return errorView_; }
    std::shared_ptr<platform::Button> likeButton() const { return likeButton_; }
    const platform::Json& adInfo() const { return adInfo_; }
    // The running countdown's timer; null when none runs.
    std::shared_ptr<platform::Timer> timer() const { return countdown_.timer(); }
    int32_t leftTime() const { return countdown_.leftTime(); }
    std::shared_ptr<platform::ScrollView> scrollView() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void getAdDetail();
    void getRandomAd();
    void reloadContentView(const platform::Json& reply);
    void removeFromContentView();
    void setLikeBtn();
    void timerFired();
    void clickLikeBtn();
    void makeMoney();
    void makeToast(const std::string& text);
    void makeRandomAd();
    void clickBackBtn();
    void clickRefreshBtn();

    std::string className() const override { return "PVAAdRandomVC"; }

private:
    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createContentView();
    std::shared_ptr<platform::View> createErrorView();
    void loadFirstAd(const std::string& path, bool withID);
    // A successful load; `next` for the random ad after a like or a retry.
    void takeLoad(const platform::Json& reply, bool next);
    void showLoadFailed();

    std::string adID_;
    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> contentView_;
    std::shared_ptr<platform::View> errorView_;
    std::shared_ptr<platform::Button> likeButton_;
    platform::Json adInfo_ = platform::Json::object();
    PVALikeCountdown countdown_{17};
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/ui/Button.h"
#include "platform/core/Foundation.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// One sharing ad over the whole screen under a clear bar, with the
// "分享到朋友圈" bar at its foot. A tap shares the ad's page to WeChat Moments;
// once WeChat reports it sent, the share is reported to the server together
// with the bound WeChat account.
class PVAAdShareVC : public PBBaseVC {
public:
    static constexpr int64_t kTitleTag = 9218;
    static constexpr int64_t kScrollTag = 6636;
    static constexpr int64_t kImageTag = 6655;
    static constexpr int64_t kShareTag = 8899;

    ~PVAAdShareVC() override;

    // The ad to load; the share tab sets it before the screen shows.
    const std::string& adID() const { return adID_; }
    void setAdID(std::string adID) { adID_ = std::move(adID); }

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> contentView() const { return contentView_; }
    std::shared_ptr<platform::View> errorView() const { return errorView_; }
    // The last successful reply of the load; an empty object before one.
    const platform::Json& adInfo() const { return adInfo_; }
    std::shared_ptr<platform::ScrollView> scrollView() const;
    std::shared_ptr<platform::Button> shareButton() const;
    // Whether a share of this screen waits for WeChat's answer.
    bool isShareOutstanding() const { return shareOutstanding_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void getShareAdInfo();
    void reloadContentView(const platform::Json& reply);
    void removeFromContentView();
    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createContentView();
    std::shared_ptr<platform::View> createErrorView();
    void clickBackBtn();
    void clickRefreshBtn();
    void clickShareBtn();
    void didShareWeixin(const platform::Notification& notification);
    void addShareAd();

    std::string className() const override { return "PVAAdShareVC"; }

private:
    void setShareButtonUsable(bool usable);

    std::string adID_;
    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> contentView_;
    std::shared_ptr<platform::View> errorView_;
    platform::Json adInfo_ = platform::Json::object();
    // Set on the tap before the share goes out (a refused send answers inside
    // it), cleared by the first answer: any other share's answer is not ours.
    bool shareOutstanding_ = false;
};

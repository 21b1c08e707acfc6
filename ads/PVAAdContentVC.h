#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/PVALikeCountdown.h"
#include "kit/PBBaseVC.h"
#include "platform/ui/Button.h"
#include "platform/core/Foundation.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/View.h"

// The ad id of a load reply as "%@" writes it; none when nothing usable is
// there (absent, null, empty text or a value that is no id), since such an ad
// cannot be liked.
std::optional<std::string> PVAUsableAdID(const platform::Json& reply);

// One ad to like. The like button stays disabled through a random countdown of
// two to four seconds; a tap reports the like, shows the server's message and
// puts a random ad in place of the liked one. The running countdown's timer
// holds the screen until it stops.
class PVAAdContentVC : public PBBaseVC {
public:
    // Tags inside topView that a reply is written through.
    static constexpr int64_t kImageTag = 5420;
    static constexpr int64_t kNameTag = 4040;
    static constexpr int64_t kDescriptionTag = 5050;

    ~PVAAdContentVC() override;

    // The ad on screen; the opener may set it before the view loads.
    const std::string& adID() const { return adID_; }
    void setAdID(std::string adID) { adID_ = std::move(adID); }

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> topView() const { return topView_; }
    std::shared_ptr<platform::View> bottomView() const { return bottomView_; }
    std::shared_ptr<platform::Button> likeButton() const { return likeButton_; }
    // The running countdown's timer; null when none runs.
    std::shared_ptr<platform::Timer> timer() const { return countdown_.timer(); }
    int32_t leftTime() const { return countdown_.leftTime(); }

    void viewDidLoad() override;

    void getAdDetail();
    void getRandomAd();
    void reloadTopView(const platform::Json& reply);
    void setLikeBtn();
    void timerFired();
    void clickLikeBtn();
    void makeMoney();
    void makeToast(const std::string& text);
    void makeRandomAd();
    void clickBackBtn();
    // A random integer from `from` to `to`, both included.
    static int32_t getRandom(int32_t from, int32_t to);

    std::string className() const override { return "PVAAdContentVC"; }

private:
    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createTopView();
    std::shared_ptr<platform::View> createBottomView();
    // The first load of either kind.
    void loadFirstAd(const std::string& path, bool withID);

    std::string adID_;
    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> topView_;
    std::shared_ptr<platform::View> bottomView_;
    std::shared_ptr<platform::Button> likeButton_;
    PVALikeCountdown countdown_{18};
};

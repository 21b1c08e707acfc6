#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/ui/Button.h"
#include "platform/core/Foundation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

// Answer to earn: an ad's picture over the whole screen, its question and one
// row per answer. A tap sends the answer, every row is marked right or wrong
// from the reply, and three seconds after a credited answer a random ad with
// a new question takes its place. A shake also brings a random ad. Nothing in
// the app opens this screen.
class PVAAdDetailVC : public PBBaseVC {
public:
    static constexpr int64_t kTitleTag = 9218;
    static constexpr int64_t kContainerTag = 6636;
    static constexpr int64_t kAnswerTag = 3824;  // + the answer's index
    static constexpr int64_t kMarkTag = 5420;    // + the answer's index

    // The ad to load first; empty: a random one.
    const std::string& adID() const { return adID_; }
    void setAdID(std::string adID) { adID_ = std::move(adID); }
    const std::optional<std::string>& questionId() const { return questionId_; }
    const std::optional<std::string>& answerId() const { return answerId_; }
    const platform::Json& adInfo() const { return adInfo_; }
    bool shake() const { return shake_; }
    bool isAnswering() const { return answering_; }

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> contentView() const { return contentView_; }
    std::shared_ptr<platform::View> errorView() const { return errorView_; }
    std::shared_ptr<platform::ScrollView> container() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool canBecomeFirstResponder() override { return true; }
    void motionBegan(platform::EventSubtype motion, const platform::MotionEvent& event) override;
    void motionEnded(platform::EventSubtype motion, const platform::MotionEvent& event) override;
    void motionCancelled(platform::EventSubtype motion, const platform::MotionEvent& event) override;

    void getAdInfo();
    void getSrandomAd();
    void makeSrandomAd();
    void reloadContentView(const platform::Json& reply);
    void removeFromContentView();
    void layoutContentView(const std::optional<platform::Json>& reply);
    void makeMoney();
    void makeToast(const std::string& text);
    void clickBackBtn();
    void clickRefreshBtn();
    void clickToolBtn(const platform::Button& sender);

    std::string className() const override { return "PVAAdDetailVC"; }

private:
    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createContentView();
    std::shared_ptr<platform::View> createErrorView();
    void loadFirstAd(const std::string& path, bool withID);
    // Takes a successful load: draws it and keeps its ids.
    void takeLoad(const platform::Json& reply);
    // The content taken out and the retry view shown.
    void showLoadFailed();
    // The answer request; `isRepeat` after a login renewal.
    void sendAnswer(const std::optional<std::string>& aid, const std::optional<std::string>& questionId,
                    const std::optional<std::string>& answerId, uint64_t drawing, bool isRepeat);

    std::string adID_;
    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> contentView_;
    std::shared_ptr<platform::View> errorView_;
    platform::Json adInfo_ = platform::Json::object();
    std::optional<std::string> questionId_;
    std::optional<std::string> answerId_;
    bool shake_ = true;
    // An answer is out: shakes wait for its reply.
    bool answering_ = false;
    // Counts the drawings, so an answer's reply finds whether its question is still shown.
    uint64_t drawing_ = 0;
};

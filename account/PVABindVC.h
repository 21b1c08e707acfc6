#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/core/NotificationCenter.h"

namespace platform {
class View;
}

// Binds the user's WeChat account through WeChat's authorization and OAuth web
// API, shows the bound account and unbinds it. The look (bound or not) is
// fixed when the views are built: on load and after an unbinding.
class PVABindVC : public PBBaseVC, public platform::AlertViewDelegate, public platform::GestureRecognizerDelegate {
public:
    static constexpr int64_t kTitleTag = 7831;
    static constexpr int64_t kAccountFieldTag = 7127;

    ~PVABindVC() override;

    // Renews the bound account's tokens. The completion (may be empty) runs
    // once, later, on the main queue: YES when WeChat gave a new access token.
    static void refreshTokenWithCompletion(std::function<void(bool)> completion);

    // 1 when the screen shows a bound account; the share tab sets it before the push.
    int bind() const { return bind_; }
    void setBind(int bind) { bind_ = bind; }
    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> contentView() const { return contentView_; }
    const std::string& accountId() const { return accountId_; }
    // The state of the authorization waiting for its answer; none once an answer used it.
    const std::optional<std::string>& authState() const { return authState_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void clickBackBtn();
    void clickConfirmBtn();
    void sendAuthReq();
    void didBindWeixin(const platform::Notification* notification);
    void getAccessToken(const std::optional<std::string>& code);
    void getUserInfo(const std::string& openId);

    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t buttonIndex) override;
    std::optional<bool> gestureRecognizerShouldBegin(platform::GestureRecognizer&) override;
    std::optional<bool> gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&,
                                                            platform::View& touched) override;

    std::string className() const override { return "PVABindVC"; }

private:
    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createContentView();
    void addKeyboardObservers();
    void removeKeyboardObservers();
    void unbind();

    int bind_ = 0;
    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> contentView_;
    std::string accountId_;
    std::optional<std::string> authState_;
};

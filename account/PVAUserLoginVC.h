#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "account/PVAAccountForm.h"
#include "kit/PBBaseVC.h"
#include "platform/ui/AlertView.h"
#include "platform/core/Foundation.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TableView.h"

class PVALoginCell;
class UserInfo;

// The login screen: mobile number and password, checked here, then
// "v1/user/login"; the reply becomes the current user. An account whose ID-card
// number is not confirmed is asked for it first.
class PVAUserLoginVC : public PBBaseVC,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate,
                       public platform::GestureRecognizerDelegate,
                       public platform::AlertViewDelegate {
public:
    static constexpr int64_t kAutoLoginTag = 3309;
    static constexpr int64_t kIdCardAlertTag = 3452;

    std::shared_ptr<platform::View> navView;
    std::shared_ptr<platform::View> footerView;
    std::shared_ptr<platform::TableView> tableView;
    // The user just logged in while the ID-card step runs.
    std::string userId;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void clickBackBtn();
    void clickLoginBtn();
    void clickAutoBtn();
    void showAlertView();
    void updateCardId(const std::string& idCard, bool isRepeat = false);

    // platform::TableViewDataSource / TableViewDelegate
    int64_t numberOfRowsInSection(platform::TableView& table, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                   const platform::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& table,
                                                  const platform::IndexPath& indexPath) override;
    std::optional<double> heightForFooterInSection(platform::TableView& table, int64_t section) override;
    std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& table, int64_t section) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;

    // platform::GestureRecognizerDelegate
    std::optional<bool> gestureRecognizerShouldBegin(platform::GestureRecognizer& recognizer) override;
    std::optional<bool> gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                            platform::View& touched) override;

    // platform::AlertViewDelegate (the ID-card prompt)
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t buttonIndex) override;

    std::string className() const override { return "PVAUserLoginVC"; }

private:
    std::shared_ptr<PVAUserLoginVC> self();
    std::shared_ptr<platform::View> createFooterView();
    std::shared_ptr<platform::TableView> createTableView();
    void addKeyboardObservers();
    void removeKeyboardObservers();
    // The text of an input row's field, or "" when the row is not on screen.
    std::string fieldText(int64_t row);
    bool autoLoginChosen();
    void loginDidSucceed(const platform::Json& reply, const std::string& passwordDigest);
};

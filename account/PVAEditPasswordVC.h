#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TableView.h"

// Changes the logged-in user's password ("v1/user/editPassword"), then logs
// out locally and ends on the login screen.
class PVAEditPasswordVC : public PBBaseVC,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate,
                          public platform::GestureRecognizerDelegate,
                          public platform::AlertViewDelegate {
public:
    std::shared_ptr<platform::View> navView;
    std::shared_ptr<platform::View> footerView;
    std::shared_ptr<platform::TableView> tableView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void clickBackBtn();
    void clickEditBtn();
    // Checks the fields and sends the change; `isRepeat` marks the one repeat after a renewal.
    void editPassword(bool isRepeat = false);
    void logout();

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

    // platform::AlertViewDelegate (the success alert)
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t buttonIndex) override;

    std::string className() const override { return "PVAEditPasswordVC"; }

private:
    std::shared_ptr<PVAEditPasswordVC> self();
    std::shared_ptr<platform::View> createFooterView();
    std::shared_ptr<platform::TableView> createTableView();
    void addKeyboardObservers();
    void removeKeyboardObservers();
    std::string fieldText(int64_t row);

    // Keeps the screen alive while its success alert waits for the button
    // that logs out, even when the screen has been left meanwhile.
    std::shared_ptr<PVAEditPasswordVC> heldForAlert_;
};

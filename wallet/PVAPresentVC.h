#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TableView.h"

// Gives P币 to another member, named by mobile number ("v1/user/presentCoins").
// Shown as the side menu's content; its back button and its success alert
// return to the tab bar with the menu open.
class PVAPresentVC : public PBBaseVC,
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

    void clickBackBtn();
    void clickPresentBtn();
    // Checks both entries and sends the gift.
    void presentCoins();
    // Whether a gift is on its way: from the send until its reply has been
    // handled, a login renewal and its repeat included.
    bool isPresenting() const { return !outstanding_.expired(); }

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

    std::string className() const override { return "PVAPresentVC"; }

private:
    std::shared_ptr<PVAPresentVC> self();
    std::shared_ptr<platform::View> createFooterView();
    // `gift` marks the gift a repeat after a renewal belongs to; none: a new one.
    void presentCoins(std::shared_ptr<void> gift, bool isRepeat);
    std::string fieldText(int64_t row);

    // Every callback of the gift on its way holds the mark, so it expires only
    // once nothing of that gift can still be sent.
    std::weak_ptr<void> outstanding_;
};

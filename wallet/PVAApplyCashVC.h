#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/core/Foundation.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "wallet/PVAKeyboardObservers.h"
#include "wallet/PVAPickerSheet.h"

// The withdrawal request, opened from the cash account with its cards: a card
// chosen in the picker sheet, an amount in whole hundreds, coins or gold; the
// apply button asks, checks the amount and sends one withdrawal, and an
// accepted one goes on to the submitted screen.
class PVAApplyCashVC : public PBBaseVC,
                       public platform::PickerViewDataSource,
                       public platform::PickerViewDelegate,
                       public platform::AlertViewDelegate {
public:
    static constexpr int64_t kCardFieldTag = 2714;
    static constexpr int64_t kAmountFieldTag = 2715;
    static constexpr int64_t kCoinButtonTag = 4138;
    static constexpr int64_t kGoldButtonTag = 4139;
    static constexpr int64_t kMarkTag = 2008;
    static constexpr int64_t kPickerTag = 13700;
    static constexpr int64_t kDimmingTag = 62310;

    ~PVAApplyCashVC() override;

    // A copy of the cash account's cards when it was opened, in its order;
    // set before the view loads.
    std::vector<platform::Json> cardList;

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::ScrollView> contentView() const { return contentView_; }
    std::shared_ptr<PVAPickerSheet> actionView() const { return actionView_; }
    // 0 coins, 1 gold.
    int grantType() const { return grantType_; }
    // The card text of the current choice; none while there is no card.
    const std::optional<std::string>& selectedCard() const { return selectedCard_; }
    const std::string& userId() const { return userId_; }
    platform::Rect contentFrame() const { return contentFrame_; }
    std::shared_ptr<platform::TextField> field(int64_t tag) const;
    // Whether a withdrawal is out: sent and its outcome (a renewal and its
    // repeat included) not yet handled.
    bool isApplying() const { return applying_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::ScrollView> createContentView();
    std::shared_ptr<PVAPickerSheet> createActionView();
    void reloadContentView(const std::vector<platform::Json>& cards);

    void clickCardBtn();
    void showActionView();
    void hideActionView();
    void clickDoneBtn();
    void clickCoinBtn(int64_t tag);
    void addKeyboardObservers();
    void removeKeyboardObservers();
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHiden(const platform::Notification& notification);
    void dismissKeyboard();
    void clickApplyBtn();
    void applyCash();
    void clickBackBtn();

    // Picker.
    int64_t numberOfComponentsInPickerView(platform::PickerView& pickerView) override;
    int64_t numberOfRowsInComponent(platform::PickerView& pickerView, int64_t component) override;
    std::optional<double> widthForComponent(platform::PickerView& pickerView, int64_t component) override;
    std::optional<double> rowHeightForComponent(platform::PickerView& pickerView, int64_t component) override;
    std::shared_ptr<platform::View> viewForRow(platform::PickerView& pickerView, int64_t row, int64_t component,
                                               std::shared_ptr<platform::View> reusingView) override;
    void didSelectRow(platform::PickerView& pickerView, int64_t row, int64_t component) override;
    // The confirmation.
    void alertViewClickedButtonAtIndex(platform::AlertView& alertView, int64_t buttonIndex) override;

    std::string className() const override { return "PVAApplyCashVC"; }

private:
    std::shared_ptr<PVAApplyCashVC> self();
    void sendApplyCash(bool isRepeat);
    void applyFinished();
    std::shared_ptr<platform::Button> coinButton(int64_t tag) const;
    std::string fieldText(int64_t tag) const;
    void setFieldText(int64_t tag, const std::string& text);

    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::ScrollView> contentView_;
    std::shared_ptr<PVAPickerSheet> actionView_;
    int grantType_ = 0;
    std::optional<std::string> selectedCard_;
    std::string userId_;
    platform::Rect contentFrame_;
    // The records behind the choice: `selectedIndex_` beside `selectedCard_`,
    // `fieldIndex_` beside the card field's text. The withdrawal names the
    // record itself, so two cards whose texts contain each other's numbers
    // never mix.
    std::optional<size_t> selectedIndex_;
    std::optional<size_t> fieldIndex_;
    bool applying_ = false;
    PVAKeyboardObservers keyboardObservers_;
};

/*
 * Declares the bank-card form screen, which serves as its own picker data source and delegate and
 * as the delegate of its success alert. Its views are found by the tag constants, the bank list
 * and staged choice live in bankTypes_ and selectedBank_, and the keyboard resizing is handed to
 * keyboardObservers_.
 */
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
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "wallet/PVAKeyboardObservers.h"
#include "wallet/PVAPickerSheet.h"

// The bank-card editor: adds a card (mode 0) or changes the card it is given
// (mode 1). The bank is chosen in the picker sheet from the server's list;
// holder, branch and number are typed. A save checks the four fields in order
// and confirms success in an alert whose button goes back.
class PVAEditBankVC : public PBBaseVC,
                      public platform::PickerViewDataSource,
                      public platform::PickerViewDelegate,
                      public platform::AlertViewDelegate {
public:
    // Tags used with viewWithTag; kTitleTag marks the labels of the navigation bar.
    static constexpr int64_t kTitleTag = 8324;
    // The four field tags must stay consecutive, because createContentView tags field i with
    // kBankFieldTag + i.
    static constexpr int64_t kBankFieldTag = 5213;
    static constexpr int64_t kHolderFieldTag = 5214;
    static constexpr int64_t kBranchFieldTag = 5215;
    static constexpr int64_t kCardFieldTag = 5216;
    static constexpr int64_t kSaveTag = 7535;
    // Passed to the picker sheet, which tags the picker and the dimming view with them.
    static constexpr int64_t kPickerTag = 12300;
    static constexpr int64_t kDimmingTag = 74310;

    ~PVAEditBankVC() override;

    // Set before the push.
    int editMode() const { return editMode_; }
    // Only 1 selects editing; any other value builds and saves the add form.
    void setEditMode(int editMode) { editMode_ = editMode; }
    const std::optional<platform::Json>& bankInfo() const { return bankInfo_; }
    // Read in viewDidLoad to fill the fields and in save for the card id.
    void setBankInfo(platform::Json bankInfo) { bankInfo_ = std::move(bankInfo); }

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::ScrollView> contentView() const { return contentView_; }
    std::shared_ptr<PVAPickerSheet> actionView() const { return actionView_; }
    const std::vector<platform::Json>& bankTypes() const { return bankTypes_; }
    const std::optional<std::string>& selectedBank() const { return selectedBank_; }
    const std::string& userId() const { return userId_; }
    platform::Rect contentFrame() const { return contentFrame_; }
    std::shared_ptr<platform::TextField> field(int64_t tag) const;

    // Builds the views and starts the bank load; the closures it makes use self(), so the screen
    // must be held by a shared_ptr.
    void viewDidLoad() override;
    // Keyboard observers are active only between appearing and disappearing.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Each call builds new views; viewDidLoad adds the navigation and content views and keeps the
    // sheet in actionView_.
    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::ScrollView> createContentView();
    std::shared_ptr<PVAPickerSheet> createActionView();

    // getBankType is the start load and getBankTypes the load that opens the sheet; both replace
    // bankTypes_.
    void getBankType();
    void getBankTypes();
    // Puts the first bank's Name in the bank field and stages it; an empty list changes nothing.
    void reloadContentView(const std::vector<platform::Json>& list);
    void clickBankBtn();
    void showActionView();
    // Done writes the staged bank into the field, while hideActionView is the dimming-tap cancel
    // and keeps the field's bank.
    void clickDoneBtn();
    void hideActionView();
    void clickSaveBtn();
    void addBankInfo();
    void editBankInfo();
    void clickBackBtn();
    void addKeyboardObservers();
    void removeKeyboardObservers();
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHiden(const platform::Notification& notification);
    void dismissKeyboard();

    // Picker.
    int64_t numberOfComponentsInPickerView(platform::PickerView& pickerView) override;
    // One column, with one row per entry in bankTypes_.
    int64_t numberOfRowsInComponent(platform::PickerView& pickerView, int64_t component) override;
    std::optional<double> widthForComponent(platform::PickerView& pickerView, int64_t component) override;
    std::optional<double> rowHeightForComponent(platform::PickerView& pickerView, int64_t component) override;
    std::shared_ptr<platform::View> viewForRow(platform::PickerView& pickerView, int64_t row, int64_t component,
                                               std::shared_ptr<platform::View> reusingView) override;
    void didSelectRow(platform::PickerView& pickerView, int64_t row, int64_t component) override;
    // The success alert.
    void alertViewClickedButtonAtIndex(platform::AlertView& alertView, int64_t buttonIndex) override;

    std::string className() const override { return "PVAEditBankVC"; }

private:
    std::shared_ptr<PVAEditBankVC> self();
    void loadBankTypes(bool forSheet);
    void openSheet();
    // isRepeat is true only when the request's repeat closure runs save again.
    void save(bool edit, bool isRepeat);
    std::string bankName(size_t index) const;
    std::string fieldText(int64_t tag) const;
    void setFieldText(int64_t tag, const std::string& text);

    int editMode_ = 0;
    std::optional<platform::Json> bankInfo_;
    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::ScrollView> contentView_;
    std::shared_ptr<PVAPickerSheet> actionView_;
    // Rows of the last bank-list reply; each row's string Name is its title.
    std::vector<platform::Json> bankTypes_;
    // None until a load, the picker or a cancel has set it.
    std::optional<std::string> selectedBank_;
    // Set from the login in viewDidLoad and sent as uid.
    std::string userId_;
    // Frame of the content view as built; the keyboard handlers size from it.
    platform::Rect contentFrame_;
    // Its destructor removes any observer ids it still holds.
    PVAKeyboardObservers keyboardObservers_;
};

/*
 * Runs the bank-card form screen. It builds a navigation bar, a scroll view with four tagged text
 * fields and a save button, and a picker sheet, then loads the server's bank list. A button covers
 * the bank field, so the bank changes only through the sheet. The sheet's rows come from
 * bankTypes_, and its choice is staged in selectedBank_ until Done writes it into the field.
 * Saving reads the four fields back by tag, checks them, and posts to the add or modify path that
 * editMode_ selects. Keyboard observers are added on each appearance and removed on each
 * disappearance; they resize the scroll view from the frame recorded at load.
 */
#include "wallet/PVAEditBankVC.h"

#include "account/PVAAccountForm.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "kit/StringExtension.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/TextInput.h"
#include "services/records/UserInfo.h"
#include "wallet/PVABankCard.h"

using platform::Color;
using platform::Font;
using platform::Json;

namespace {

const char* const kEditBankTypePath = "v1/userBankInfo/getBankType";
const char* const kEditAddBankPath = "v1/userBankInfo/addBankInfo";
const char* const kEditModifyBankPath = "v1/userBankInfo/modifyBankInfo";

// Grey, 14-point, left-aligned caption with a clear background, used for both hints on the form.
std::shared_ptr<platform::Label> editHintLabel(platform::Rect frame, const std::string& text) {
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setFont(Font::systemFontOfSize(14));
    label->setTextColor(Color::rgb(153, 153, 153));
    label->setText(text);
    return label;
}

// A bank-list "Result": its elements, or no bank when it is not a list.
std::vector<Json> bankTypesOfReply(const Json& reply) {
    const Json* result = platform::member(reply, "Result");
    if (!result || !result->is_array()) return {};
    return std::vector<Json>(result->begin(), result->end());
}

}  // namespace

PVAEditBankVC::~PVAEditBankVC() { platform::NotificationCenter::removeAll(this); }

// Typed shared pointer to this screen, used for the weak captures and as picker and alert
// delegate; because it goes through shared_from_this, the screen must already be owned by a
// shared_ptr.
std::shared_ptr<PVAEditBankVC> PVAEditBankVC::self() {
    return std::static_pointer_cast<PVAEditBankVC>(shared_from_this());
}

void PVAEditBankVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    // Read once at load; every save sends this value as uid, including a save run again after a
    // login renewal.
    userId_ = UserInfo::userIdByLogin();
    bankTypes_.clear();
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    contentView_ = createContentView();
    view()->addSubview(contentView_);
    // Recorded right after the build, before any keyboard can resize the view; the keyboard
    // handlers always size from this frame.
    contentFrame_ = contentView_->frame();
    if (editMode_ == 1) {
        // Without bankInfo_, the card getters are given an empty object instead of nothing.
        const Json card = bankInfo_.value_or(Json::object());
        setFieldText(kBankFieldTag, PVABankCard::bankNameOf(card));
        setFieldText(kHolderFieldTag, PVABankCard::userName(card));
        setFieldText(kBranchFieldTag, PVABankCard::regBank(card));
        setFieldText(kCardFieldTag, PVABankCard::cardNumber(card));
        // Found by kSaveTag, so this step must follow createContentView; the button is built with
        // the add title and retitled here.
        if (auto save = std::dynamic_pointer_cast<platform::Button>(contentView_->viewWithTag(kSaveTag)))
            save->setTitle("保存");
    }
    actionView_ = createActionView();
    // Start load: in edit mode its reply only fills bankTypes_, so the card's own bank stays in
    // the field and the list is ready for the sheet.
    getBankType();
}

void PVAEditBankVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    addKeyboardObservers();
}

void PVAEditBankVC::viewWillDisappear(bool animated) {
    PBBaseVC::viewWillDisappear(animated);
    removeKeyboardObservers();
}

std::shared_ptr<platform::View> PVAEditBankVC::createNavigationView() {
    // Weak capture, so the back action does not keep the screen alive after it is popped.
    std::weak_ptr<PVAEditBankVC> weak = self();
    auto nav = PVAMakeNavigationView(editMode_ == 1 ? "修改银行卡" : "添加银行卡", [weak] {
        if (auto screen = weak.lock()) screen->clickBackBtn();
    });
    // Every label in the bar gets kTitleTag, so the title can be found by tag.
    for (auto& subview : nav->subviews())
        if (std::dynamic_pointer_cast<platform::Label>(subview)) subview->setTag(kTitleTag);
    return nav;
}

std::shared_ptr<platform::ScrollView> PVAEditBankVC::createContentView() {
    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();
    // Starts 64 points down and takes the rest of the screen height; a content height of 345 fits
    // the save button, which ends at y = 336.
    auto content = std::make_shared<platform::ScrollView>(platform::Rect{0, 64, w, h - 64});
    content->setBackgroundColor(Color::rgb(241, 239, 245));
    content->setBounces(true);
    content->setShowsHorizontalScrollIndicator(false);
    content->setShowsVerticalScrollIndicator(false);
    content->setContentSize({w, 345});

    content->addSubview(editHintLabel({10, 5, 100, 20}, "只支持储蓄卡"));
    auto panel = platform::View::create({0, 30, w, 210});
    panel->setBackgroundColor(Color::whiteColor());
    content->addSubview(panel);

    const char* placeholders[] = {"请选择银行", "持卡人姓名", "开户行名称", "银行卡号"};
    for (int i = 0; i < 4; ++i) {
        // Rows sit at y = 40, 91, 142 and 193, and each field is inset 3 points inside its
        // 36-point bordered box.
        const double y = 40 + 51 * i;
        auto box = platform::View::create({10, y, w - 20, 36});
        box->setBackgroundColor(Color::clearColor());
        box->setBorderWidth(1.5);
        box->setBorderColor(Color::rgb(209, 209, 209));
        box->setCornerRadius(4);
        content->addSubview(box);
        auto field = std::make_shared<platform::TextField>(platform::Rect{20, y + 3, w - 30, 30});
        // kBankFieldTag + i gives the field tags in placeholder order (bank, holder, branch,
        // card), so the header's four field tags must stay consecutive and in that order.
        field->setTag(kBankFieldTag + i);
        field->setBackgroundColor(Color::clearColor());
        field->setFont(Font::systemFontOfSize(14));
        field->setPlaceholder(placeholders[i]);
        // Only the card number gets the number pad.
        if (i == 3) field->setKeyboardType(platform::KeyboardType::NumberPad);
        content->addSubview(field);
    }
    // Over the bank field, so it is chosen in the sheet and never typed into.
    auto bankButton = platform::Button::create({10, 40, w - 20, 36});
    bankButton->setBackgroundColor(Color::clearColor());
    // Tapping the bank button goes through clickBankBtn, which ends any editing before the sheet
    // opens.
    bankButton->addTarget(
        this, [this](platform::Control&) { clickBankBtn(); }, platform::ControlEventTouchUpInside);
    content->addSubview(bankButton);

    content->addSubview(editHintLabel({10, 250, 200, 20}, "请认真核对你的账户信息"));
    auto save = PVAMakeSubmitButton({20, 300, w - 40, 36}, "添加", this, [this] { clickSaveBtn(); });
    save->setTag(kSaveTag);
    content->addSubview(save);
    return content;
}

std::shared_ptr<PVAPickerSheet> PVAEditBankVC::createActionView() {
    std::weak_ptr<PVAEditBankVC> weak = self();
    // Done on the sheet calls clickDoneBtn; the capture is weak because the sheet can outlive the
    // screen.
    return PVAPickerSheet::create(kDimmingTag, kPickerTag, [weak] {
        if (auto screen = weak.lock()) screen->clickDoneBtn();
    });
}

std::shared_ptr<platform::TextField> PVAEditBankVC::field(int64_t tag) const {
    // Null before the content view exists or when the tag does not name a text field; in that case
    // fieldText returns an empty string and setFieldText does nothing.
    return contentView_ ? std::dynamic_pointer_cast<platform::TextField>(contentView_->viewWithTag(tag)) : nullptr;
}

std::string PVAEditBankVC::fieldText(int64_t tag) const {
    auto f = field(tag);
    return f ? f->text() : std::string();
}

void PVAEditBankVC::setFieldText(int64_t tag, const std::string& text) {
    if (auto f = field(tag)) f->setText(text);
}

std::string PVAEditBankVC::bankName(size_t index) const {
    // Returns an empty string for an index past the list or for a row without a string Name.
    return index < bankTypes_.size() ? platform::memberString(bankTypes_[index], "Name").value_or("") : "";
}

// The bank list.

void PVAEditBankVC::getBankType() { loadBankTypes(false); }

void PVAEditBankVC::getBankTypes() { loadBankTypes(true); }

// Replaces bankTypes_ with the reply's Result array. When Result is missing or not a list,
// bankTypes_ becomes empty, so the next bank tap fetches again.
void PVAEditBankVC::loadBankTypes(bool forSheet) {
    PBRequest request;
    request.path = kEditBankTypePath;
    request.loadingText = "获取银行...";
    request.silentFailure = true;
    request.weakRenewal = true;
    request.success = [this, forSheet](const Json& reply) {
        bankTypes_ = bankTypesOfReply(reply);
        // At start the add form takes the first bank; from the field, the edit form does.
        if ((editMode_ == 1) == forSheet) reloadContentView(bankTypes_);
        // The sheet load opens the sheet itself, because showActionView returned without opening
        // it.
        if (forSheet && !bankTypes_.empty()) openSheet();
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAEditBankVC::reloadContentView(const std::vector<Json>& list) {
    if (list.empty()) return;
    const std::string first = platform::memberString(list.front(), "Name").value_or("");
    setFieldText(kBankFieldTag, first);
    // Also staged as the choice, so pressing Done without scrolling keeps this bank.
    selectedBank_ = first;
}

// The sheet.

void PVAEditBankVC::clickBankBtn() {
    // Ends any editing, so no keyboard stays up under the sheet.
    platform::TextInput::endEditing(*view(), true);
    showActionView();
}

void PVAEditBankVC::showActionView() {
    // Open or still sliding out: one sheet at a time.
    if (actionView_->state() != PVAPickerSheet::State::Closed) return;
    // No list yet (the start load failed or was empty): fetch it now, and the reply opens the
    // sheet.
    if (bankTypes_.empty()) {
        getBankTypes();
        return;
    }
    openSheet();
}

void PVAEditBankVC::openSheet() {
    // Checked again because a sheet load's reply can arrive while a sheet from an earlier reply is
    // open or still closing; two quick taps with an empty list send two loads.
    if (actionView_->state() != PVAPickerSheet::State::Closed) return;
    // A new picker is made for each opening; the sheet takes it off once the slide-out ends.
    auto picker = std::make_shared<platform::PickerView>();
    picker->setDataSource(self());
    picker->setDelegate(self());
    std::weak_ptr<PVAEditBankVC> weak = self();
    // A tap on the dimming view cancels through hideActionView. When open is refused, the new
    // picker is never shown.
    if (!actionView_->open(PVAPickerSheet::applicationWindow(), picker, [weak] {
            if (auto screen = weak.lock()) screen->hideActionView();
        }))
        return;
    // Runs only after a successful open, so the rows come from the current bankTypes_.
    picker->reloadAllComponents();
}

void PVAEditBankVC::clickDoneBtn() {
    // A staged choice wins over the field. For example, after the add load selectedBank_ is the
    // first bank; picking row 2 stages bankName(2), and Done writes it.
    if (selectedBank_) {
        setFieldText(kBankFieldTag, *selectedBank_);
    } else if (fieldText(kBankFieldTag).empty()) {
        // Nothing chosen yet: the bank the picker shows.
        setFieldText(kBankFieldTag, bankName(0));
    }
    // Restaged from the field, so the next opening starts from the bank now shown.
    selectedBank_ = fieldText(kBankFieldTag);
    actionView_->close();
}

void PVAEditBankVC::hideActionView() {
    // Cancel discards any row picked in this opening by resetting the staged choice to the field's
    // text.
    selectedBank_ = fieldText(kBankFieldTag);
    actionView_->close();
}

int64_t PVAEditBankVC::numberOfComponentsInPickerView(platform::PickerView&) { return 1; }

int64_t PVAEditBankVC::numberOfRowsInComponent(platform::PickerView&, int64_t) {
    return static_cast<int64_t>(bankTypes_.size());
}

// Each row spans the screen width and is 40 points high.
std::optional<double> PVAEditBankVC::widthForComponent(platform::PickerView&, int64_t) {
    return PBUtils::fetchScreenWidth();
}

std::optional<double> PVAEditBankVC::rowHeightForComponent(platform::PickerView&, int64_t) { return 40; }

std::shared_ptr<platform::View> PVAEditBankVC::viewForRow(platform::PickerView&, int64_t row, int64_t,
                                                          std::shared_ptr<platform::View>) {
    const double w = PBUtils::fetchScreenWidth();
    auto label = platform::Label::create({10, 10, w - 20, 20});
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(Font::boldSystemFontOfSize(18));
    label->setTextColor(Color::blackColor());
    // Builds a new centred label for each row; a negative row gets an empty title.
    label->setText(row >= 0 ? bankName(static_cast<size_t>(row)) : "");
    return label;
}

void PVAEditBankVC::didSelectRow(platform::PickerView&, int64_t row, int64_t) {
    // Only stages the row; the field changes when Done is pressed.
    if (row >= 0 && static_cast<size_t>(row) < bankTypes_.size()) selectedBank_ = bankName(static_cast<size_t>(row));
}

// Saving.

void PVAEditBankVC::clickSaveBtn() {
    // Ends any editing before the fields are read.
    platform::TextInput::endEditing(*view(), true);
    // Only mode 1 edits; any other mode adds.
    if (editMode_ == 1)
        editBankInfo();
    else
        addBankInfo();
}

void PVAEditBankVC::addBankInfo() { save(false, false); }

void PVAEditBankVC::editBankInfo() { save(true, false); }

void PVAEditBankVC::save(bool edit, bool isRepeat) {
    // All four values pass through deleteSpecialChar first, so the checks and the request see the
    // same text.
    const std::string bank = deleteSpecialChar(fieldText(kBankFieldTag));
    const std::string holder = deleteSpecialChar(fieldText(kHolderFieldTag));
    const std::string branch = deleteSpecialChar(fieldText(kBranchFieldTag));
    const std::string number = deleteSpecialChar(fieldText(kCardFieldTag));
    const char* problem = nullptr;
    // Checks run in field order and only the first problem is shown; a non-empty number must also
    // pass detectIsValidBankNo.
    if (bank.empty())
        problem = "请选择银行";
    else if (holder.empty())
        problem = "请输入持卡人姓名";
    else if (branch.empty())
        problem = "请输入开户行名称";
    else if (number.empty())
        problem = "请输入银行卡卡号";
    else if (!PBUtils::detectIsValidBankNo(number))
        problem = "银行卡卡号输入不正确";
    if (problem) {
        PBShowMessage(problem);
        return;
    }

    PBRequest request;
    request.path = edit ? kEditModifyBankPath : kEditAddBankPath;
    std::optional<std::string> bankId;
    // bankId stays empty when no card was set, even in edit mode.
    if (edit && bankInfo_) bankId = PVABankCard::cardId(*bankInfo_);
    // The field values are captured as they were at this save, while userId_ is read when the
    // parameters are built.
    request.parameters = [this, edit, bankId, bank, holder, branch, number] {
        // An edit sends bankId in addition to the five values of an add.
        if (edit)
            return parameterList({{"uid", userId_},
                                  {"bankId", bankId},
                                  {"bankType", bank},
                                  {"userName", holder},
                                  {"regBank", branch},
                                  {"cardNumber", number}});
        return parameterList(
            {{"uid", userId_}, {"bankType", bank}, {"userName", holder}, {"regBank", branch}, {"cardNumber", number}});
    };
    request.loadingText = edit ? "保存中..." : "添加中...";
    // The success alert names the screen as its delegate.
    request.holdsScreen = true;
    request.weakRenewal = true;
    // A renewed login saves the fields as they are by then, checked again.
    request.repeat = [this, edit] { save(edit, true); };
    // False when save comes from the save button, true when the repeat closure runs it.
    request.isRepeat = isRepeat;
    request.success = [this, edit](const Json&) {
        platform::AlertView::initWithTitle(std::nullopt, edit ? "银行卡修改成功" : "银行卡添加成功", self(),
                                           std::nullopt, {"确定"})
            ->show();
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAEditBankVC::alertViewClickedButtonAtIndex(platform::AlertView&, int64_t) {
    auto nav = navigationController();
    // Pops only while this screen is still on top, so a late tap never pops a screen pushed after
    // it; every button index does the same.
    if (nav && nav->topViewController().get() == this) nav->popViewControllerAnimated(true);
}

void PVAEditBankVC::clickBackBtn() {
    // Unlike the alert handler, this pops without checking which screen is on top.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Keyboard.

void PVAEditBankVC::addKeyboardObservers() {
    // Runs on every appearance and is undone by removeKeyboardObservers on each disappearance.
    keyboardObservers_.add(
        this, [this](const platform::Notification& n) { keyboardWillShow(n); },
        [this](const platform::Notification& n) { keyboardWillHiden(n); });
    std::weak_ptr<PVAEditBankVC> weak = self();
    // A tap anywhere on the form closes the keyboard; the capture is weak so the recogniser does
    // not keep the screen alive.
    contentView_->addGestureRecognizer(platform::TapGestureRecognizer::create(this, [weak](platform::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->dismissKeyboard();
    }));
}

void PVAEditBankVC::removeKeyboardObservers() { keyboardObservers_.remove(); }

void PVAEditBankVC::keyboardWillShow(const platform::Notification& notification) {
    // Sizes from contentFrame_, the frame recorded at load, not from the current frame.
    PVAKeyboardObservers::fitAboveKeyboard(contentView_, contentFrame_, notification);
}

void PVAEditBankVC::keyboardWillHiden(const platform::Notification& notification) {
    PVAKeyboardObservers::restoreFrame(contentView_, contentFrame_, notification);
}

// Does the same as the tap on the form: ends any editing in the view.
void PVAEditBankVC::dismissKeyboard() { platform::TextInput::endEditing(*view(), true); }

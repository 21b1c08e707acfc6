/*
 * Screen for asking a withdrawal to a bank card, paid out as P coins or gold. viewDidLoad builds
 * the top bar, a scrolling form (card row, amount row, two radio buttons, submit button) and a
 * picker sheet, then fills in the first card of cardList. Choosing a card has two stages: picker
 * rows only change selectedIndex_/selectedCard_, Done commits them to the card field and
 * fieldIndex_, and closing the sheet any other way rolls them back. Submitting asks for
 * confirmation in an alert, checks the amount, and sends one request guarded by applying_; on
 * success it pushes PVACashFinshedVC. Keyboard handling is added on appear and removed on
 * disappear.
 */
#include "wallet/PVAApplyCashVC.h"

#include "account/PVAAccountForm.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "kit/StringExtension.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/TextInput.h"
#include "services/records/UserInfo.h"
#include "wallet/PVABankCard.h"
#include "wallet/PVACashFinshedVC.h"

using platform::Color;
using platform::Font;
using platform::Json;

namespace {

// Used whenever grantType_ is not 1, so coins are the default path.
const char* const kApplyByCoinsPath = "v1/userBankWithdrawals/applyCashByCoins";
const char* const kApplyByGoldPath = "v1/userBankWithdrawals/applyCashByGold";

// Whole hundreds: the digits end in "00" (the amount is checked to be digits
// without a leading zero, so this holds for a number of any length).
bool applyIsWholeHundreds(const std::string& digits) {
    // Example: "1200" has size 4 and ends in "00", so it passes; "150" fails, and "00" fails on
    // its size.
    return digits.size() >= 3 && digits.compare(digits.size() - 2, 2, "00") == 0;
}

}  // namespace

// Clears every notification registration made for this object, so none can reach it after
// destruction.
PVAApplyCashVC::~PVAApplyCashVC() { platform::NotificationCenter::removeAll(this); }

// Used as the picker data source and delegate, as the alert delegate and for weak captures, so the
// screen must already be held by a shared_ptr when these run.
std::shared_ptr<PVAApplyCashVC> PVAApplyCashVC::self() {
    return std::static_pointer_cast<PVAApplyCashVC>(shared_from_this());
}

// The order matters: contentView_ must exist before its frame is kept for the keyboard handlers,
// and before reloadContentView, which finds the card field by tag inside it.
void PVAApplyCashVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    userId_ = UserInfo::userIdByLogin();
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    contentView_ = createContentView();
    view()->addSubview(contentView_);
    // The unshifted frame; the keyboard handlers move contentView_ and restore it to this.
    contentFrame_ = contentView_->frame();
    actionView_ = createActionView();
    reloadContentView(cardList);
}

void PVAApplyCashVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    addKeyboardObservers();
}

void PVAApplyCashVC::viewWillDisappear(bool animated) {
    PBBaseVC::viewWillDisappear(animated);
    removeKeyboardObservers();
}

std::shared_ptr<platform::View> PVAApplyCashVC::createNavigationView() {
    std::weak_ptr<PVAApplyCashVC> weak = self();
    // Captured weakly so the top bar's closure does not keep the screen alive.
    return PVAMakeNavigationView("申请提现", [weak] {
        if (auto screen = weak.lock()) screen->clickBackBtn();
    });
}

std::shared_ptr<platform::ScrollView> PVAApplyCashVC::createContentView() {
    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();
    // Sits below the 64-point top bar; the 285 content height holds the submit button, which ends
    // at 240 + 36 = 276.
    auto content = std::make_shared<platform::ScrollView>(platform::Rect{0, 64, w, h - 64});
    content->setBackgroundColor(Color::whiteColor());
    content->setBounces(true);
    content->setShowsHorizontalScrollIndicator(false);
    content->setShowsVerticalScrollIndicator(false);
    content->setContentSize({w, 285});

    const char* captions[] = {"银行卡", "数量"};
    const char* placeholders[] = {"请选择银行卡卡号", "输入提现金额"};
    // Rows sit 120 points apart: row 0 (card) has its box at y 45 and row 1 (amount) at y 165.
    // Their fields get tags kCardFieldTag + r, which field() looks up later.
    for (int r = 0; r < 2; ++r) {
        const double dy = 120.0 * r;
        auto caption = platform::Label::create({20, 15 + dy, w - 40, 20});
        caption->setBackgroundColor(Color::clearColor());
        caption->setTextAlignment(platform::TextAlignment::Left);
        caption->setFont(Font::boldSystemFontOfSize(16));
        caption->setTextColor(Color::blackColor());
        caption->setText(captions[r]);
        content->addSubview(caption);

        auto box = platform::ImageView::create({10, 45 + dy, w - 20, 36});
        box->setBackgroundColor(Color::clearColor());
        box->setBorderWidth(1.5);
        box->setBorderColor(Color::rgb(209, 209, 209));
        box->setCornerRadius(4);
        content->addSubview(box);

        auto field = platform::TextField::create({25, 48 + dy, w - 50, 30});
        field->setTag(kCardFieldTag + r);
        field->setBackgroundColor(Color::clearColor());
        field->setFont(Font::systemFontOfSize(14));
        field->setPlaceholder(placeholders[r]);
        field->setKeyboardType(r == 0 ? platform::KeyboardType::Default : platform::KeyboardType::NumberPad);
        content->addSubview(field);
        // Only row 0 gets the button, and its y of 45 matches that row's box because dy is 0
        // there.
        if (r == 0) {
            // Over the card row, so the card is chosen in the sheet and never typed.
            auto cardButton = platform::Button::create({10, 45, w - 20, 36});
            cardButton->setBackgroundColor(Color::clearColor());
            cardButton->addTarget(
                this, [this](platform::Control&) { clickCardBtn(); }, platform::ControlEventTouchUpInside);
            content->addSubview(cardButton);
        }
    }

    const char* choices[] = {"提P币", "提金币"};
    // Two radio buttons at x 70 and 180, y 95, between the card and amount rows; each has a mark,
    // and only the first starts highlighted.
    for (int j = 0; j < 2; ++j) {
        auto button = platform::Button::create({70 + 110.0 * j, 95, 70, 20});
        button->setTag(kCoinButtonTag + j);
        button->setBackgroundColor(Color::whiteColor());
        button->setTitle(choices[j]);
        button->setTitleColor(Color::blackColor());
        button->titleLabel()->setFont(Font::systemFontOfSize(16));
        // The title is moved 20 points left so it clears the mark placed at x 54–70 inside the
        // 70-wide button.
        button->setTitleEdgeInsets({0, -20, 0, 0});
        auto mark = platform::ImageView::create({54, 2, 16, 16});
        mark->setTag(kMarkTag);
        mark->setBackgroundColor(Color::clearColor());
        mark->setImage(platform::Image::named("单选.png"));
        mark->setHighlightedImage(platform::Image::named("单选选中.png"));
        mark->setHighlighted(j == 0);
        button->addSubview(mark);
        const int64_t tag = kCoinButtonTag + j;
        button->addTarget(
            this, [this, tag](platform::Control&) { clickCoinBtn(tag); }, platform::ControlEventTouchUpInside);
        content->addSubview(button);
    }

    content->addSubview(PVAMakeSubmitButton({20, 240, w - 40, 36}, "申请提现", this, [this] { clickApplyBtn(); }));
    return content;
}

// Done in the sheet reaches clickDoneBtn, which commits the picked card; the weak capture keeps
// the sheet from holding the screen.
std::shared_ptr<PVAPickerSheet> PVAApplyCashVC::createActionView() {
    std::weak_ptr<PVAApplyCashVC> weak = self();
    return PVAPickerSheet::create(kDimmingTag, kPickerTag, [weak] {
        if (auto screen = weak.lock()) screen->clickDoneBtn();
    });
}

// Returns null before contentView_ exists, or when the tag names a view that is not a text field.
std::shared_ptr<platform::TextField> PVAApplyCashVC::field(int64_t tag) const {
    return contentView_ ? std::dynamic_pointer_cast<platform::TextField>(contentView_->viewWithTag(tag)) : nullptr;
}

std::string PVAApplyCashVC::fieldText(int64_t tag) const {
    auto f = field(tag);
    return f ? f->text() : std::string();
}

void PVAApplyCashVC::setFieldText(int64_t tag, const std::string& text) {
    if (auto f = field(tag)) f->setText(text);
}

std::shared_ptr<platform::Button> PVAApplyCashVC::coinButton(int64_t tag) const {
    return contentView_ ? std::dynamic_pointer_cast<platform::Button>(contentView_->viewWithTag(tag)) : nullptr;
}

// An empty list leaves the field blank. Otherwise card 0 is picked, and both the picked and
// committed indexes are set to 0, so a dismissed sheet falls back to it.
void PVAApplyCashVC::reloadContentView(const std::vector<Json>& cards) {
    if (cards.empty()) return;
    selectedCard_ = PVABankCard::cardText(cards.front());
    selectedIndex_ = 0;
    fieldIndex_ = 0;
    setFieldText(kCardFieldTag, *selectedCard_);
}

// The card sheet.

void PVAApplyCashVC::clickCardBtn() {
    // Ends editing first, so the keyboard is down before the sheet opens.
    platform::TextInput::endEditing(*view(), true);
    showActionView();
}

void PVAApplyCashVC::showActionView() {
    // Open or still sliding out: one sheet at a time.
    if (cardList.empty() || actionView_->state() != PVAPickerSheet::State::Closed) return;
    // A new picker on each opening, fed from cardList through this screen.
    auto picker = std::make_shared<platform::PickerView>();
    picker->setDataSource(self());
    picker->setDelegate(self());
    std::weak_ptr<PVAApplyCashVC> weak = self();
    // If open fails, the picker is not loaded. Closing the sheet without Done runs hideActionView,
    // which rolls back the choice.
    if (!actionView_->open(PVAPickerSheet::applicationWindow(), picker, [weak] {
            if (auto screen = weak.lock()) screen->hideActionView();
        }))
        return;
    picker->reloadAllComponents();
}

// Commits the choice: the field shows selectedCard_, and fieldIndex_ takes selectedIndex_.
void PVAApplyCashVC::clickDoneBtn() {
    if (selectedCard_) setFieldText(kCardFieldTag, *selectedCard_);
    fieldIndex_ = selectedIndex_;
    actionView_->close();
}

// Rolls back to what the field shows. Example: the field shows card 0, the user scrolls to row 2
// (selectedIndex_ 2) and dismisses, so selectedIndex_ returns to 0. sendApplyCash then pays the
// card that is shown.
void PVAApplyCashVC::hideActionView() {
    selectedCard_ = fieldText(kCardFieldTag);
    selectedIndex_ = fieldIndex_;
    actionView_->close();
}

int64_t PVAApplyCashVC::numberOfComponentsInPickerView(platform::PickerView&) { return 1; }

// One row per card in a single column.
int64_t PVAApplyCashVC::numberOfRowsInComponent(platform::PickerView&, int64_t) {
    return static_cast<int64_t>(cardList.size());
}

std::optional<double> PVAApplyCashVC::widthForComponent(platform::PickerView&, int64_t) {
    return PBUtils::fetchScreenWidth();
}

std::optional<double> PVAApplyCashVC::rowHeightForComponent(platform::PickerView&, int64_t) { return 40; }

std::shared_ptr<platform::View> PVAApplyCashVC::viewForRow(platform::PickerView&, int64_t row, int64_t,
                                                           std::shared_ptr<platform::View>) {
    const double w = PBUtils::fetchScreenWidth();
    auto label = platform::Label::create({10, 10, w - 20, 20});
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(Font::boldSystemFontOfSize(17));
    label->setTextColor(Color::blackColor());
    // A row outside cardList gets an empty label rather than an index out of range.
    if (row >= 0 && static_cast<size_t>(row) < cardList.size())
        label->setText(PVABankCard::cardText(cardList[static_cast<size_t>(row)]));
    return label;
}

// Changes only the picked choice; the field stays as it was until Done.
void PVAApplyCashVC::didSelectRow(platform::PickerView&, int64_t row, int64_t) {
    if (row < 0 || static_cast<size_t>(row) >= cardList.size()) return;
    selectedIndex_ = static_cast<size_t>(row);
    selectedCard_ = PVABankCard::cardText(cardList[*selectedIndex_]);
}

// Coins or gold.

void PVAApplyCashVC::clickCoinBtn(int64_t tag) {
    // Any tag other than kGoldButtonTag means coins (0). The loop then highlights only the tapped
    // button's mark.
    grantType_ = tag == kGoldButtonTag ? 1 : 0;
    for (int64_t each : {kCoinButtonTag, kGoldButtonTag}) {
        auto button = coinButton(each);
        auto mark = button ? std::dynamic_pointer_cast<platform::ImageView>(button->viewWithTag(kMarkTag)) : nullptr;
        if (mark) mark->setHighlighted(each == tag);
    }
}

// Keyboard.

void PVAApplyCashVC::addKeyboardObservers() {
    // Keyboard shown moves the content above it; keyboard hidden restores contentFrame_.
    keyboardObservers_.add(
        this, [this](const platform::Notification& n) { keyboardWillShow(n); },
        [this](const platform::Notification& n) { keyboardWillHiden(n); });
    std::weak_ptr<PVAApplyCashVC> weak = self();
    // A tap anywhere on the form ends editing; the capture is weak so the recognizer does not keep
    // the screen alive.
    contentView_->addGestureRecognizer(
        platform::TapGestureRecognizer::create(this, [weak](platform::GestureRecognizer&) {
            if (auto screen = weak.lock()) screen->dismissKeyboard();
        }));
}

void PVAApplyCashVC::removeKeyboardObservers() { keyboardObservers_.remove(); }

void PVAApplyCashVC::keyboardWillShow(const platform::Notification& notification) {
    PVAKeyboardObservers::fitAboveKeyboard(contentView_, contentFrame_, notification);
}

void PVAApplyCashVC::keyboardWillHiden(const platform::Notification& notification) {
    PVAKeyboardObservers::restoreFrame(contentView_, contentFrame_, notification);
}

void PVAApplyCashVC::dismissKeyboard() { platform::TextInput::endEditing(*view(), true); }

// Applying.

void PVAApplyCashVC::clickApplyBtn() {
    // Closes the amount keyboard before the confirmation alert shows.
    if (auto amount = field(kAmountFieldTag)) amount->resignFirstResponder();
    platform::AlertView::initWithTitle(std::nullopt, "你确定要申请提现？", self(), "取消", {"确定"})->show();
}

void PVAApplyCashVC::alertViewClickedButtonAtIndex(platform::AlertView& alertView, int64_t buttonIndex) {
    // Any button other than cancel starts the withdrawal.
    if (buttonIndex != alertView.cancelButtonIndex()) applyCash();
}

void PVAApplyCashVC::applyCash() {
    // While one withdrawal is out (its renewal included), another sends nothing.
    if (applying_) return;
    sendApplyCash(false);
}

void PVAApplyCashVC::applyFinished() { applying_ = false; }

// isRepeat is true only when rerun after a renewed login. Every exit clears applying_: empty card
// list, bad amount, failed renewal, failure and success.
void PVAApplyCashVC::sendApplyCash(bool isRepeat) {
    if (cardList.empty()) {
        applyFinished();
        return;
    }
    // Checked in this order: empty, not a valid whole number, not a multiple of 100. Example:
    // "250" passes the number check and fails the hundreds check.
    const std::string amount = deleteSpecialChar(fieldText(kAmountFieldTag));
    const char* problem = nullptr;
    if (amount.empty())
        problem = "请输入提现金额";
    else if (!PBUtils::detectIsValidCoinNo(amount))
        problem = "提现金额必须是整数";
    else if (!applyIsWholeHundreds(amount))
        problem = "提现金额必须是100的整数倍";
    if (problem) {
        applyFinished();
        PBShowMessage(problem);
        return;
    }

    // The record chosen, not a search by its number: a card whose text holds
    // another card's number is still paid to itself. Without "Id" the server
    // is sent an empty "bankId" and refuses it.
    Json card = Json::object();
    // With no picked index, or one outside cardList, card stays an empty object, and bankId
    // becomes "".
    if (selectedIndex_ && *selectedIndex_ < cardList.size()) card = cardList[*selectedIndex_];
    const std::string bankId = PVABankCard::cardId(card).value_or("");

    // Set just before sending, so applyCash drops further taps until a callback clears it.
    applying_ = true;
    PBRequest request;
    request.path = grantType_ == 1 ? kApplyByGoldPath : kApplyByCoinsPath;
    // bankId and amount are copied in as they were at send time; userId_ is read through this
    // whenever the closure runs.
    request.parameters = [this, bankId, amount] {
        return parameterList({{"uid", userId_}, {"bankId", bankId}, {"amount", amount}});
    };
    request.loadingText = "申请提现...";
    request.weakRenewal = true;
    request.alertsWithoutScreen = true;
    request.silentRepeated401 = true;
    request.isRepeat = isRepeat;
    // A renewed login runs the whole apply again: checks, card and path as they are then.
    request.repeat = [this] { sendApplyCash(true); };
    request.renewalFailed = [this] { applyFinished(); };
    request.failure = [this](const std::optional<platform::Error>&, const std::optional<Json>&) { applyFinished(); };
    // The finished screen receives the amount and card record captured at send time, not the
    // form's current contents.
    request.success = [this, amount, card](const Json&) {
        applyFinished();
        auto finished = std::make_shared<PVACashFinshedVC>();
        finished->amount = amount;
        finished->bankInfo = card;
        if (auto nav = navigationController()) nav->pushViewController(finished, true);
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

// Pops only when the screen is inside a navigation controller.
void PVAApplyCashVC::clickBackBtn() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

/*
 * Runs the login screen: a two-row form for the mobile number and password, with a submit button
 * and an auto-login check box in the table footer. Logging in first checks the fields. It then
 * sends the password digest, and on success storeLogin stores the reply as the current user. When
 * the reply does not mark the ID card as correct, the user id is kept in userId and an input alert
 * returns until a valid ID card is entered. That card is sent by updateCardId, whose reply sets or
 * clears the stored login flag. footerView has to exist before the table loads, because both
 * footer callbacks read it.
 */
#include "account/PVAUserLoginVC.h"

#include "account/PVALoginCell.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "kit/StringExtension.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextInput.h"
#include "services/records/UserInfo.h"

PAVO_REGISTER_SCREEN(PVAUserLoginVC);

namespace {

const char* const kLoginPath = "v1/user/login";
const char* const kUpdateCardIdPath = "v1/user/updateCardId";
const char* const kLoginFailed = "登录失败，请重试";

// One form row: its caption, placeholder, secure entry and keyboard type. kLoginRows is indexed by
// table row.
struct LoginRowSpec {
    const char* title;
    const char* placeholder;
    bool secure;
    platform::KeyboardType keyboard;
};

// Row 0 is the mobile field and row 1 the password; fieldText(0) and fieldText(1) depend on this
// order.
const LoginRowSpec kLoginRows[] = {
    {"账号：", "手机号码", false, platform::KeyboardType::PhonePad},
    {"密码：", "密码", true, platform::KeyboardType::Default},
};

// Stores a login reply as the current user; null when the reply names no
// usable user id or token, or the record could not be written (nobody is then
// logged in).
std::shared_ptr<UserInfo> storeLogin(const platform::Json& reply, const std::string& digest, bool autoLogin) {
    // The id and token are checked in the result part of the reply, but the record is built from
    // the whole reply.
    const platform::Json& result = PBReplyResult(reply);
    if (!UserInfo::loginIdOf(result) || !UserInfo::loginTokenOf(result)) return nullptr;
    auto user = UserInfo::initByDictionary(reply);
    if (!user) return nullptr;
    // Only the digest is stored, never the typed password.
    user->mUserPassword = digest;
    if (!user->saveItem()) return nullptr;
    // Auto login is written after the save, under the record's id, as 1 or 0.
    UserInfo::updateAutoLoginById(*user->mUserId, autoLogin ? 1 : 0);
    return user;
}

platform::Color loginGrey(double level) { return platform::Color::rgb(level, level, level); }

}  // namespace

std::shared_ptr<PVAUserLoginVC> PVAUserLoginVC::self() {
    return std::static_pointer_cast<PVAUserLoginVC>(shared_from_this());
}

void PVAUserLoginVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(loginGrey(249));
    // Clears any id left over from an earlier ID-card prompt.
    userId.clear();
    // Callbacks hold a weak pointer, so the navigation view and the footer do not keep the screen
    // alive.
    std::weak_ptr<PVAUserLoginVC> weak = self();
    navView = PVAMakeNavigationView("登录", [weak] {
        if (auto s = weak.lock()) s->clickBackBtn();
    });
    view()->addSubview(navView);
    // Built before the table, whose footer height and footer view both read footerView.
    footerView = createFooterView();
    tableView = createTableView();
    view()->addSubview(tableView);
    tableView->reloadData();
}

void PVAUserLoginVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    // The end-editing tap is added again each time the screen appears.
    addKeyboardObservers();
}

void PVAUserLoginVC::viewWillDisappear(bool animated) {
    PBBaseVC::viewWillDisappear(animated);
    removeKeyboardObservers();
}

std::shared_ptr<platform::View> PVAUserLoginVC::createFooterView() {
    const double width = static_cast<double>(PBUtils::fetchScreenWidth());
    auto footer = platform::View::create({0, 0, width, 110});
    footer->setBackgroundColor(platform::Color::clearColor());
    std::weak_ptr<PVAUserLoginVC> weak = self();

    footer->addSubview(PVAMakeSubmitButton({10, 20, width - 20, 36}, "登录", this, [weak] {
        if (auto s = weak.lock()) s->clickLoginBtn();
    }));

    auto check = platform::Button::create({10, 86, 24, 24});
    check->setTag(kAutoLoginTag);
    // Auto login starts checked; the highlighted and selected states share the checked image.
    check->setSelected(true);
    check->setImage(platform::Image::named("选择框.png"), platform::ControlStateNormal);
    check->setImage(platform::Image::named("选择框选中.png"), platform::ControlStateHighlighted);
    check->setImage(platform::Image::named("选择框选中.png"), platform::ControlStateSelected);
    check->addTarget(
        this,
        [weak](platform::Control&) {
            if (auto s = weak.lock()) s->clickAutoBtn();
        },
        platform::ControlEventTouchUpInside);
    footer->addSubview(check);

    auto caption = platform::Label::create({40, 87, 100, 20});
    caption->setBackgroundColor(platform::Color::clearColor());
    caption->setTextAlignment(platform::TextAlignment::Left);
    caption->setFont(platform::Font::systemFontOfSize(14));
    caption->setTextColor(platform::Color::blackColor());
    caption->setText("自动登录");
    footer->addSubview(caption);
    return footer;
}

std::shared_ptr<platform::TableView> PVAUserLoginVC::createTableView() {
    return PVAMakeFormTable(std::static_pointer_cast<platform::TableViewDataSource>(self()),
                            std::static_pointer_cast<platform::TableViewDelegate>(self()));
}

void PVAUserLoginVC::addKeyboardObservers() {
    PVAAddEndEditingTap(*view(), std::static_pointer_cast<platform::GestureRecognizerDelegate>(self()));
}

void PVAUserLoginVC::removeKeyboardObservers() {}

std::optional<bool> PVAUserLoginVC::gestureRecognizerShouldBegin(platform::GestureRecognizer&) { return true; }

std::optional<bool> PVAUserLoginVC::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&,
                                                                        platform::View& touched) {
    return PVATapEndsEditing(touched);
}

void PVAUserLoginVC::clickBackBtn() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void PVAUserLoginVC::clickAutoBtn() {
    // Flips the check box found by its tag in the footer. A missing view, or one that is not a
    // Button, is ignored.
    if (auto check = std::dynamic_pointer_cast<platform::Button>(footerView->viewWithTag(kAutoLoginTag)))
        check->setSelected(!check->isSelected());
}

bool PVAUserLoginVC::autoLoginChosen() {
    auto check = std::dynamic_pointer_cast<platform::Button>(footerView->viewWithTag(kAutoLoginTag));
    // A missing check box counts as not chosen.
    return check && check->isSelected();
}

std::string PVAUserLoginVC::fieldText(int64_t row) {
    // Reads the cell the table currently holds for the row; a row with no cell gives an empty
    // string.
    auto cell = std::dynamic_pointer_cast<PVALoginCell>(tableView->cellForRowAtIndexPath({0, row}));
    return cell ? cell->mTextField->text() : std::string();
}

void PVAUserLoginVC::clickLoginBtn() {
    // Ends editing on the whole view before the fields are read.
    platform::TextInput::endEditing(*view(), true);

    // Strips special characters and then telephone separators first, so validation and the request
    // both use the cleaned number.
    const std::string mobile = deleteTelephoneSpecialChar(deleteSpecialChar(fieldText(0)));
    if (mobile.empty()) return PBShowMessage("请输入手机号码");
    if (!PBUtils::detectIsValidMobile(mobile)) return PBShowMessage("手机号码输入不正确");

    const std::string password = deleteSpecialChar(fieldText(1));
    if (password.empty()) return PBShowMessage("请输入密码");
    // Each check stops at its first failure and shows its message; nothing is sent.
    if (!PBUtils::detectIsValidPassword(password)) return PBShowMessage("请输入6-18位的英文和数字");

    const std::string digest = PVAPasswordDigest(password);
    PBRequest request;
    request.path = kLoginPath;
    // The parameters are built later by a closure that holds copies of mobile and digest.
    request.parameters = [mobile, digest] { return parameterList({{"userName", mobile}, {"password", digest}}); };
    request.loadingText = "登录中...";
    // A 401 here is the login itself failing: its text is shown, nothing is renewed.
    request.renewOn401 = false;
    // This path runs with the screen still shown, so the check box decides automatic login.
    request.success = [this, digest](const platform::Json& reply) { loginDidSucceed(reply, digest); };
    // Left before the reply: the login is still kept, without automatic login
    // since nobody can read the check box any more.
    request.successWithoutScreen = [digest](const platform::Json& reply) { storeLogin(reply, digest, false); };
    PBSendRequest(self(), std::move(request));
}

void PVAUserLoginVC::loginDidSucceed(const platform::Json& reply, const std::string& passwordDigest) {
    auto user = storeLogin(reply, passwordDigest, autoLoginChosen());
    // A reply without an id or token, or a failed save, shows the generic failure and leaves the
    // screen open.
    if (!user) return PBShowMessage(kLoginFailed);
    // An IdcardIsCorrect of 1 completes the login and pops back; any other value asks for the ID
    // card.
    if (platform::memberInteger(PBReplyResult(reply), "IdcardIsCorrect") == 1) {
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    // The row stays logged in while the prompt is up.
    userId = *user->mUserId;
    // The updateCardId callbacks read userId again to find the stored record.
    showAlertView();
}

void PVAUserLoginVC::showAlertView() {
    auto alert = platform::AlertView::initWithTitle(
        "请输入身份证", std::nullopt, std::static_pointer_cast<platform::AlertViewDelegate>(self()), "确定");
    alert->setAlertViewStyle(platform::AlertViewStyle::PlainTextInput);
    alert->setTag(kIdCardAlertTag);
    alert->show();
}

void PVAUserLoginVC::alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t) {
    std::string idCard;
    // With no text field, the input counts as empty.
    if (auto field = alert.textFieldAtIndex(0)) {
        field->resignFirstResponder();
        idCard = field->text();
    }
    // Empty or rejected input reopens the same prompt, so it returns until an ID card passes
    // detectIsValidPhotoId.
    if (!idCard.empty() && PBUtils::detectIsValidPhotoId(idCard))
        updateCardId(idCard);
    else
        showAlertView();
}

void PVAUserLoginVC::updateCardId(const std::string& idCard, bool isRepeat) {
    platform::TextInput::endEditing(*view(), true);
    PBRequest request;
    request.path = kUpdateCardIdPath;
    request.parameters = [idCard] { return parameterList({{"IdCard", idCard}}); };
    request.loadingText = "处理中...";
    // repeat holds a shared pointer to the screen for the resend after a renewal, and isRepeat
    // marks that second send.
    request.holdsScreen = true;
    request.isRepeat = isRepeat;
    auto held = self();
    request.repeat = [held, idCard] { held->updateCardId(idCard, true); };
    request.success = [this](const platform::Json&) {
        // Marks the stored record logged in only when it has an id; a record without one is left
        // alone.
        if (auto user = UserInfo::initById(userId); user->mUserId) {
            user->mUserLogin = 1;
            user->saveItem();
        }
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    };
    // Every failure that reaches here (not a 401 being renewed) logs the user out again.
    request.failure = [this](const std::optional<platform::Error>&, const std::optional<platform::Json>&) {
        // Clears the login flag on the same record, under the same id condition as success.
        if (auto user = UserInfo::initById(userId); user->mUserId) {
            user->mUserLogin = 0;
            user->saveItem();
        }
    };
    PBSendRequest(held, std::move(request));
}

// Always two rows, matching kLoginRows.
int64_t PVAUserLoginVC::numberOfRowsInSection(platform::TableView&, int64_t) { return 2; }

std::shared_ptr<platform::TableViewCell> PVAUserLoginVC::cellForRowAtIndexPath(platform::TableView& table,
                                                                               const platform::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<PVALoginCell>(table.dequeueReusableCellWithIdentifier(PVALoginCell::kIdentifier));
    if (!cell) cell = std::make_shared<PVALoginCell>();
    // A row outside 0 to 1 gets a plain cell with nothing set up.
    if (indexPath.row >= 0 && indexPath.row < 2) {
        const LoginRowSpec& row = kLoginRows[indexPath.row];
        cell->mTitleLabel->setText(row.title);
        cell->mTextField->setPlaceholder(row.placeholder);
        cell->mTextField->setSecureTextEntry(row.secure);
        cell->mTextField->setKeyboardType(row.keyboard);
    }
    return cell;
}

std::optional<double> PVAUserLoginVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return 44.0;
}

std::optional<double> PVAUserLoginVC::heightForFooterInSection(platform::TableView&, int64_t) {
    // The footer height follows footerView, which is built 110 tall.
    return footerView->height();
}

std::shared_ptr<platform::View> PVAUserLoginVC::viewForFooterInSection(platform::TableView&, int64_t) {
    return footerView;
}

void PVAUserLoginVC::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) {
    // Selecting a row only clears its highlight.
    table.deselectRowAtIndexPath(indexPath, true);
}

/*
 * Runs the change-of-password screen: a navigation bar, then a grouped table of three secure input
 * rows with the submit button as the section footer. Submitting ends editing, then reads each
 * row's field through the table and checks each entry. It compares digests and sends the old and
 * new digests with the logged-in user's mobile number. On success, an alert keeps the screen alive
 * until it is answered, and answering logs the user out locally and shows the login screen. The
 * screen serves as its own table source and delegate, gesture delegate and alert delegate.
 */
#include "account/PVAEditPasswordVC.h"

#include "account/PVAAccountForm.h"
#include "account/PVAPasswordCell.h"
#include "account/PVAUserInfoVC.h"
#include "account/PVAUserLoginVC.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "kit/StringExtension.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextInput.h"
#include "services/records/UserInfo.h"

PAVO_REGISTER_SCREEN(PVAEditPasswordVC);

namespace {

const char* const kEditPasswordPath = "v1/user/editPassword";
const char* const kInvalidPassword = "请输入6-18位的英文和数字";

struct PasswordRowSpec {
    const char* title;
    const char* placeholder;
};

const PasswordRowSpec kPasswordRows[] = {
    {"旧 密 码：", "旧密码"},
    {"新 密 码：", "新密码"},
    {"确认密码：", "确认密码"},
};
// Must stay equal to the number of entries in kPasswordRows, which cellForRowAtIndexPath indexes
// after a range check.
constexpr int64_t kRowCount = 3;

}  // namespace

std::shared_ptr<PVAEditPasswordVC> PVAEditPasswordVC::self() {
    return std::static_pointer_cast<PVAEditPasswordVC>(shared_from_this());
}

void PVAEditPasswordVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(249, 249, 249));
    std::weak_ptr<PVAEditPasswordVC> weak = self();
    // Captured weakly so the bar's button does not keep the screen alive.
    navView = PVAMakeNavigationView("修改密码", [weak] {
        if (auto s = weak.lock()) s->clickBackBtn();
    });
    view()->addSubview(navView);
    // Built before the table because heightForFooterInSection and viewForFooterInSection use
    // footerView without a check when reloadData asks for them.
    footerView = createFooterView();
    tableView = createTableView();
    view()->addSubview(tableView);
    tableView->reloadData();
}

void PVAEditPasswordVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    addKeyboardObservers();
}

void PVAEditPasswordVC::viewWillDisappear(bool animated) {
    PBBaseVC::viewWillDisappear(animated);
    removeKeyboardObservers();
}

std::shared_ptr<platform::View> PVAEditPasswordVC::createFooterView() {
    const double width = static_cast<double>(PBUtils::fetchScreenWidth());
    auto footer = platform::View::create({0, 0, width, 80});
    footer->setBackgroundColor(platform::Color::clearColor());
    std::weak_ptr<PVAEditPasswordVC> weak = self();
    // this is only the registered target; the action reaches the screen through the weak pointer.
    footer->addSubview(PVAMakeSubmitButton({20, 20, width - 40, 40}, "确定修改", this, [weak] {
        if (auto s = weak.lock()) s->clickEditBtn();
    }));
    return footer;
}

std::shared_ptr<platform::TableView> PVAEditPasswordVC::createTableView() {
    return PVAMakeFormTable(std::static_pointer_cast<platform::TableViewDataSource>(self()),
                            std::static_pointer_cast<platform::TableViewDelegate>(self()));
}

void PVAEditPasswordVC::addKeyboardObservers() {
    PVAAddEndEditingTap(*view(), std::static_pointer_cast<platform::GestureRecognizerDelegate>(self()));
}

void PVAEditPasswordVC::removeKeyboardObservers() {}

std::optional<bool> PVAEditPasswordVC::gestureRecognizerShouldBegin(platform::GestureRecognizer&) { return true; }

std::optional<bool> PVAEditPasswordVC::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&,
                                                                           platform::View& touched) {
    return PVATapEndsEditing(touched);
}

void PVAEditPasswordVC::clickBackBtn() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void PVAEditPasswordVC::clickEditBtn() {
    platform::TextInput::endEditing(*view(), true);
    editPassword();
}

// A null or non-password cell reads as empty text, which editPassword reports as a missing entry.
std::string PVAEditPasswordVC::fieldText(int64_t row) {
    auto cell = std::dynamic_pointer_cast<PVAPasswordCell>(tableView->cellForRowAtIndexPath({0, row}));
    return cell ? cell->mTextField->text() : std::string();
}

// Stops at the first failed check with a message, in this order: old entry, new entry, old against
// new, confirmation. The comparisons use digests, so an old and new entry that are both abc123
// give equal digests and are refused as the same password.
void PVAEditPasswordVC::editPassword(bool isRepeat) {
    const std::string oldPassword = deleteSpecialChar(fieldText(0));
    if (oldPassword.empty()) return PBShowMessage("请输入密码");
    if (!PBUtils::detectIsValidPassword(oldPassword)) return PBShowMessage(kInvalidPassword);
    const std::string oldDigest = PVAPasswordDigest(oldPassword);

    const std::string newPassword = deleteSpecialChar(fieldText(1));
    if (newPassword.empty()) return PBShowMessage("请输入密码");
    if (!PBUtils::detectIsValidPassword(newPassword)) return PBShowMessage(kInvalidPassword);
    const std::string newDigest = PVAPasswordDigest(newPassword);

    if (oldDigest == newDigest) return PBShowMessage("新旧密码不能一样");

    const std::string confirmation = deleteSpecialChar(fieldText(2));
    if (confirmation.empty()) return PBShowMessage("请输入确认密码");
    if (!PBUtils::detectIsValidPassword(confirmation)) return PBShowMessage(kInvalidPassword);
    if (PVAPasswordDigest(confirmation) != newDigest) return PBShowMessage("确认密码输入不一致");

    // Without a logged-in user there is nobody to change: log in first rather
    // than send a request without its parameters.
    std::optional<std::string> mobile;
    if (UserInfo::isLoginByOnly()) mobile = UserInfo::initById(UserInfo::userIdByLogin())->mUserMobile;
    if (!mobile || mobile->empty()) {
        if (auto nav = navigationController()) nav->pushViewController(std::make_shared<PVAUserLoginVC>(), true);
        return;
    }

    PBRequest request;
    request.path = kEditPasswordPath;
    // Captures copies, so later edits to the fields do not change what is sent.
    request.parameters = [mobile, oldDigest, newDigest] {
        return parameterList({{"mobile", mobile}, {"password", oldDigest}, {"newPassword", newDigest}});
    };
    request.loadingText = "修改中...";
    request.holdsScreen = true;
    request.isRepeat = isRepeat;
    // The repeat runs the checks again on the fields as they are now.
    auto held = self();
    request.repeat = [held] { held->editPassword(true); };
    // heldForAlert_ keeps a strong pointer so the screen stays alive until the alert is answered.
    request.success = [this](const platform::Json&) {
        heldForAlert_ = self();
        platform::AlertView::initWithTitle(std::nullopt, "密码修改成功，请重新登录",
                                           std::static_pointer_cast<platform::AlertViewDelegate>(self()), "确定")
            ->show();
    };
    PBSendRequest(held, std::move(request));
}

void PVAEditPasswordVC::alertViewClickedButtonAtIndex(platform::AlertView&, int64_t) {
    // Moving the hold into a local keeps the screen alive through logout and releases it when this
    // returns.
    auto keep = std::move(heldForAlert_);
    logout();
}

void PVAEditPasswordVC::logout() {
    // Kept as it always was: the local logout goes on whatever the write answered.
    UserInfo::logoutByUserId(UserInfo::userIdByLogin());
    PVAShowLoginAfterLogout(false, false);
}

int64_t PVAEditPasswordVC::numberOfRowsInSection(platform::TableView&, int64_t) { return kRowCount; }

std::shared_ptr<platform::TableViewCell> PVAEditPasswordVC::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PVAPasswordCell>(
        table.dequeueReusableCellWithIdentifier(PVAPasswordCell::kIdentifier));
    if (!cell) cell = std::make_shared<PVAPasswordCell>();
    // Rows outside 0 to 2 keep whatever title and placeholder a reused cell had. Every row is set
    // to secure entry.
    if (indexPath.row >= 0 && indexPath.row < kRowCount) {
        cell->mTitleLabel->setText(kPasswordRows[indexPath.row].title);
        cell->mTextField->setPlaceholder(kPasswordRows[indexPath.row].placeholder);
    }
    cell->mTextField->setSecureTextEntry(true);
    cell->mTextField->setKeyboardType(platform::KeyboardType::Default);
    return cell;
}

std::optional<double> PVAEditPasswordVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return 44.0;
}

std::optional<double> PVAEditPasswordVC::heightForFooterInSection(platform::TableView&, int64_t) {
    // The footer's 80-point height from createFooterView.
    return footerView->height();
}

std::shared_ptr<platform::View> PVAEditPasswordVC::viewForFooterInSection(platform::TableView&, int64_t) {
    return footerView;
}

void PVAEditPasswordVC::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
}

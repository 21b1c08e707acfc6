/*
 * Runs the gift screen: a navigation bar, a two-row form table whose footer carries the submit
 * button, and the request that sends the gift. The screen serves as the table's data source and
 * delegate, the tap recognizer's delegate and the success alert's delegate. A submit ends editing,
 * reads both entries from the table's cells, cleans and checks them, then sends one request.
 * `outstanding_` stays unexpired while that request keeps its repeat closure, and `isPresenting`
 * uses it to refuse a second send.
 */
#include "wallet/PVAPresentVC.h"

#include "account/PVAAccountForm.h"
#include "account/PVAMenuScreens.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "kit/StringExtension.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextInput.h"
#include "services/records/UserInfo.h"
#include "wallet/PVAPresentCell.h"

PAVO_REGISTER_MENU_SCREEN(PVAPresentVC);

namespace {

const char* const kPresentPath = "v1/user/presentCoins";

struct PresentRowSpec {
    const char* title;
    const char* placeholder;
    platform::KeyboardType keyboard;
};

// The order matters: `presentCoins` reads row 0 as the mobile number and row 1 as the coin count.
const PresentRowSpec kPresentRows[] = {
    {"手机号：", "手机号", platform::KeyboardType::PhonePad},
    {"P币数：", "P币数量", platform::KeyboardType::NumberPad},
};
// Must equal the length of `kPresentRows`, since `cellForRowAtIndexPath` indexes that array only
// below this count.
constexpr int64_t kPresentRowCount = 2;

}  // namespace

std::shared_ptr<PVAPresentVC> PVAPresentVC::self() {
    // Works only once the screen is owned by a `shared_ptr`; before that, `shared_from_this`
    // throws `std::bad_weak_ptr`.
    return std::static_pointer_cast<PVAPresentVC>(shared_from_this());
}

void PVAPresentVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(platform::Color::whiteColor());
    // A weak capture keeps the nav view's closure from holding the screen alive through the view
    // it owns.
    std::weak_ptr<PVAPresentVC> weak = self();
    navView = PVAMakeNavigationView("赠送P币", [weak] {
        if (auto s = weak.lock()) s->clickBackBtn();
    });
    view()->addSubview(navView);
    // The footer must exist before the table is made and reloaded, because
    // `heightForFooterInSection` dereferences `footerView`.
    footerView = createFooterView();
    tableView = PVAMakeFormTable(std::static_pointer_cast<platform::TableViewDataSource>(self()),
                                 std::static_pointer_cast<platform::TableViewDelegate>(self()));
    view()->addSubview(tableView);
    tableView->reloadData();
}

void PVAPresentVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    PVAAddEndEditingTap(*view(), std::static_pointer_cast<platform::GestureRecognizerDelegate>(self()));
}

std::shared_ptr<platform::View> PVAPresentVC::createFooterView() {
    const double width = static_cast<double>(PBUtils::fetchScreenWidth());
    auto footer = platform::View::create({0, 0, width, 80});
    footer->setBackgroundColor(platform::Color::clearColor());
    std::weak_ptr<PVAPresentVC> weak = self();
    footer->addSubview(PVAMakeSubmitButton({20, 20, width - 40, 40}, "确定赠送", this, [weak] {
        if (auto s = weak.lock()) s->clickPresentBtn();
    }));
    return footer;
}

std::optional<bool> PVAPresentVC::gestureRecognizerShouldBegin(platform::GestureRecognizer&) { return true; }

std::optional<bool> PVAPresentVC::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&,
                                                                      platform::View& touched) {
    return PVATapEndsEditing(touched);
}

void PVAPresentVC::clickBackBtn() { PVABackToMenu(*this); }

void PVAPresentVC::clickPresentBtn() {
    // Closes the keyboard before the entries are read and the request goes out.
    platform::TextInput::endEditing(*view(), true);
    presentCoins();
}

std::string PVAPresentVC::fieldText(int64_t row) {
    // Asks the table, not the data source, so a row without a cell yields an empty string and is
    // reported as a missing entry.
    auto cell = std::dynamic_pointer_cast<PVAPresentCell>(tableView->cellForRowAtIndexPath({0, row}));
    return cell ? cell->mTextField->text() : std::string();
}

void PVAPresentVC::presentCoins() {
    // A second gift while one is on its way would be sent twice once a
    // renewal repeats the first.
    if (isPresenting()) return;
    // A null mark tells the overload that this is a new gift, not a repeat.
    presentCoins(nullptr, false);
}

void PVAPresentVC::presentCoins(std::shared_ptr<void> gift, bool isRepeat) {
    // Cleared first, so a send or repeat that fails a check below leaves `isPresenting` false.
    outstanding_.reset();
    // An entry that cleans down to nothing counts as not entered.
    const std::string mobile = deleteTelephoneSpecialChar(deleteSpecialChar(fieldText(0)));
    if (mobile.empty()) return PBShowMessage("请输入手机号码");
    if (!PBUtils::detectIsValidMobile(mobile)) return PBShowMessage("手机号码输入不正确");
    const std::string coins = deleteSpecialChar(fieldText(1));
    if (coins.empty()) return PBShowMessage("请输入P币数量");
    if (!PBUtils::detectIsValidCoinNo(coins)) return PBShowMessage("P币数量必须是整数");

    // A repeat passes in its original mark, so it stays the same gift across the renewal.
    if (!gift) gift = std::make_shared<int>(0);
    // Set only after every check has passed.
    outstanding_ = gift;
    const std::string uid = UserInfo::userIdByLogin();
    PBRequest request;
    request.path = kPresentPath;
    // Captures copies of the checked values at send time.
    request.parameters = [uid, mobile, coins] {
        return parameterList({{"uid", uid}, {"mobile", mobile}, {"coins", coins}});
    };
    request.loadingText = "转赠中...";
    // The success alert has the screen as its delegate.
    request.holdsScreen = true;
    // A renewal that answers after the screen has gone sends no gift.
    request.weakRenewal = true;
    // A gift repeated after a renewal and refused again ends without a word.
    request.silentRepeated401 = true;
    request.isRepeat = isRepeat;
    // The repeat reads and checks both entries again.
    std::weak_ptr<PVAPresentVC> weak = self();
    // The repeat closure is what holds the mark alive while the request is kept.
    request.repeat = [weak, gift] {
        if (auto s = weak.lock()) s->presentCoins(gift, true);
    };
    request.success = [this](const platform::Json&) {
        // Cleared before the alert shows, so the screen is no longer presenting while the alert is
        // up.
        outstanding_.reset();
        platform::AlertView::initWithTitle(std::nullopt, "赠送成功",
                                           std::static_pointer_cast<platform::AlertViewDelegate>(self()), "确定")
            ->show();
    };
    request.failure = [this](const std::optional<platform::Error>&, const std::optional<platform::Json>&) {
        // Clearing on failure lets the user correct the entries and submit again.
        outstanding_.reset();
    };
    PBSendRequest(self(), std::move(request));
}

// Any button of the success alert returns to the menu.
void PVAPresentVC::alertViewClickedButtonAtIndex(platform::AlertView&, int64_t) { PVABackToMenu(*this); }

int64_t PVAPresentVC::numberOfRowsInSection(platform::TableView&, int64_t) { return kPresentRowCount; }

std::shared_ptr<platform::TableViewCell> PVAPresentVC::cellForRowAtIndexPath(platform::TableView& table,
                                                                             const platform::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<PVAPresentCell>(table.dequeueReusableCellWithIdentifier(PVAPresentCell::kIdentifier));
    // A reused cell of another type fails the cast, and a fresh one is built instead.
    if (!cell) cell = std::make_shared<PVAPresentCell>();
    // A row outside the spec table is returned without a caption or placeholder.
    if (indexPath.row >= 0 && indexPath.row < kPresentRowCount) {
        const auto& spec = kPresentRows[indexPath.row];
        cell->mTitleLabel->setText(spec.title);
        cell->mTextField->setPlaceholder(spec.placeholder);
        cell->mTextField->setKeyboardType(spec.keyboard);
    }
    return cell;
}

std::optional<double> PVAPresentVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return 44.0;
}

std::optional<double> PVAPresentVC::heightForFooterInSection(platform::TableView&, int64_t) {
    // The height comes from `createFooterView`, 80, which fits the 40-high button 20 below its
    // top.
    return footerView->height();
}

std::shared_ptr<platform::View> PVAPresentVC::viewForFooterInSection(platform::TableView&, int64_t) {
    return footerView;
}

void PVAPresentVC::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) {
    // Deselects at once, so a tap leaves no row highlighted.
    table.deselectRowAtIndexPath(indexPath, true);
}

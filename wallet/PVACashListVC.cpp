/*
 * Shows one user's withdrawal records as either the pending list (grantType_ 0) or the paid list
 * (1). viewDidLoad builds the navigation bar, a two-way toggle and a table, then reads the chosen
 * list. A toggle tap recolours the labels, moves the indicator, empties the table and reads again;
 * a pull-down reads through the same readCashList with silent failures. Each reply replaces
 * cashList_ whole, and the data-source methods render it through the static text helpers.
 */
#include "wallet/PVACashListVC.h"

#include "account/PVAAccountForm.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextAlignment.h"
#include "services/records/UserInfo.h"
#include "wallet/PVABankCard.h"
#include "wallet/PVACashListCell.h"

using platform::Color;
using platform::Font;
using platform::Json;

namespace {

const char* const kWithdrawalsListPath = "v1/userBankWithdrawals/withdrawalsList";

const Color kCashListSelectedColor = Color::rgb(255, 136, 7);

// A record's field as shown: text as it is, a number in its "%@" form,
// anything else (missing, null, true, a list) nothing.
std::string cashListField(const Json& record, const char* key) {
    const Json* value = platform::member(record, key);
    if (!value || !(value->is_string() || value->is_number())) return "";
    return platform::textValue(*value);
}

// The records of a list "Result": its object elements; null or missing is no
// record. None for any other "Result", which holds no list.
std::optional<std::vector<Json>> cashListRecords(const Json& result) {
    std::vector<Json> records;
    // A null Result is an empty list, so the table clears instead of the reply counting as
    // unreadable; e.g. null gives zero records, and [{...}, 3, null] gives one.
    if (result.is_null()) return records;
    // Returning nullopt here is what makes checkResult reject the reply.
    if (!result.is_array()) return std::nullopt;
    for (const auto& element : result)
        if (element.is_object()) records.push_back(element);
    return records;
}

std::shared_ptr<platform::Label> cashListToggleLabel(platform::Rect frame, const char* text, Color color, int64_t tag) {
    auto label = platform::Label::create(frame);
    label->setFont(Font::systemFontOfSize(15));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(color);
    label->setText(text);
    label->setTag(tag);
    return label;
}

}  // namespace

// The refresh header was attached with this screen as its delegate, so it is detached before the
// screen goes away.
PVACashListVC::~PVACashListVC() {
    if (refreshHeaderView_) refreshHeaderView_->detach();
}

// Needs the screen to be owned by a shared_ptr, since shared_from_this requires an owner; the
// callers here all run from viewDidLoad onward.
std::shared_ptr<PVACashListVC> PVACashListVC::self() {
    return std::static_pointer_cast<PVACashListVC>(shared_from_this());
}

void PVACashListVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(249, 241, 205));
    // The user id is taken once here; every later read sends this value.
    userId_ = UserInfo::userIdByLogin();
    cashList_.clear();
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    topView_ = createTopView();
    view()->addSubview(topView_);
    tableView_ = createTableView();
    view()->addSubview(tableView_);
    tableView_->reloadData();
    // The refresh header needs the table, so it is attached only after the table exists.
    refreshHeaderView_ = platform::RefreshHeaderView::attachTo(tableView_, self());
    getCashList();
}

std::shared_ptr<platform::View> PVACashListVC::createNavigationView() {
    std::weak_ptr<PVACashListVC> weak = self();
    return PVAMakeNavigationView("提现记录", [weak] {
        if (auto screen = weak.lock()) screen->clickBackBtn();
    });
}

std::shared_ptr<platform::View> PVACashListVC::createTopView() {
    const double w = PBUtils::fetchScreenWidth();
    auto top = platform::View::create({0, 64, w, 40});
    top->setBackgroundColor(Color::whiteColor());
    // The toggle labels are centred in each half: on a 375-point screen the 100-point labels start
    // at 43.75 and 231.25.
    top->addSubview(
        cashListToggleLabel({(w / 2 - 100) / 2, 10, 100, 20}, "待打款", kCashListSelectedColor, kPendingLabelTag));
    top->addSubview(
        cashListToggleLabel({(3 * w / 2 - 100) / 2, 10, 100, 20}, "已打款", Color::lightGrayColor(), kPaidLabelTag));
    // Two transparent buttons cover the halves over the labels, tagged kToolButtonTag and
    // kToolButtonTag+1, so the tag minus the base is the list index.
    for (int i = 0; i < 2; ++i) {
        auto button = platform::Button::create({i * w / 2, 0, w / 2, 40});
        button->setTag(kToolButtonTag + i);
        button->setBackgroundColor(Color::clearColor());
        const int64_t tag = kToolButtonTag + i;
        button->addTarget(
            this, [this, tag](platform::Control&) { clickToolBtn(tag); }, platform::ControlEventTouchUpInside);
        top->addSubview(button);
    }
    // The 120-point indicator starts under the pending half; clickToolBtn moves it with the same
    // formula.
    auto indicator = platform::View::create({(w / 2 - 120) / 2, 38, 120, 2});
    indicator->setTag(kIndicatorTag);
    indicator->setBackgroundColor(Color::rgb(255, 129, 0));
    top->addSubview(indicator);
    return top;
}

std::shared_ptr<platform::TableView> PVACashListVC::createTableView() {
    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();
    auto table = platform::TableView::create({0, 104, w, h - 104}, platform::TableViewStyle::Plain);
    table->setBackgroundColor(Color::clearColor());
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setDataSource(self());
    table->setDelegate(self());
    return table;
}

void PVACashListVC::clickBackBtn() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void PVACashListVC::clickToolBtn(int64_t tag) {
    // E.g. tag 8325 gives 1, the paid list; a tap on the list already shown reads nothing.
    const auto chosen = static_cast<int32_t>(tag - kToolButtonTag);
    if (chosen == grantType_) return;
    grantType_ = chosen;

    const double w = PBUtils::fetchScreenWidth();
    auto pending = std::dynamic_pointer_cast<platform::Label>(topView_->viewWithTag(kPendingLabelTag));
    auto paid = std::dynamic_pointer_cast<platform::Label>(topView_->viewWithTag(kPaidLabelTag));
    if (pending) pending->setTextColor(grantType_ == 0 ? kCashListSelectedColor : Color::lightGrayColor());
    if (paid) paid->setTextColor(grantType_ == 1 ? kCashListSelectedColor : Color::lightGrayColor());
    if (auto indicator = topView_->viewWithTag(kIndicatorTag))
        indicator->setFrame({grantType_ == 0 ? (w / 2 - 120) / 2 : (3 * w / 2 - 120) / 2, 38, 120, 2});

    // The old list vanishes at once.
    cashList_.clear();
    // grantType_ is changed before the read starts, so the request's captured list and its isStale
    // check both see the new choice.
    tableView_->reloadData();
    getCashList();
}

// Reads.

void PVACashListVC::getCashList() { readCashList(false); }

void PVACashListVC::getRefreshCashList() { readCashList(true); }

void PVACashListVC::readCashList(bool pulled) {
    // The list is captured by value, so the reply can be checked against the current choice at the
    // time it arrives.
    const int32_t list = grantType_;
    PBRequest request;
    request.path = kWithdrawalsListPath;
    request.parameters = [this, list] { return parameterList({{"uid", userId_}, {"isGrant", std::to_string(list)}}); };
    if (!pulled) request.loadingText = "";
    request.silentFailure = pulled;
    request.weakRenewal = true;
    request.alertsWithoutScreen = true;
    // A reply for the list no longer chosen changes nothing, nor is it repeated.
    request.isStale = [this, list] { return list != grantType_; };
    // checkResult only tests that Result is a list or null; success parses it again and falls back
    // to empty.
    request.checkResult = [](const Json& result) { return cashListRecords(result).has_value(); };
    request.success = [this, pulled](const Json& reply) {
        cashList_ = cashListRecords(PBReplyResult(reply)).value_or(std::vector<Json>{});
        tableView_->reloadData();
        // A fresh load or toggle scrolls back to the top without animation; a pull-down keeps its
        // position.
        if (!pulled) tableView_->setContentOffset({0, 0}, false);
    };
    if (pulled)
        request.completed = [this] {
            if (refreshHeaderView_) refreshHeaderView_->endRefreshing();
        };
    PBSendRequest(shared_from_this(), std::move(request));
}

// Rows.

std::string PVACashListVC::typeText(const Json& record) { return cashListField(record, "GrantType"); }

std::string PVACashListVC::amountText(const Json& record) { return cashListField(record, "Amount"); }

std::string PVACashListVC::bankText(const Json& record) {
    // E.g. BankName X and UserName Y give X（户名：Y）; missing fields leave the brackets with nothing
    // inside.
    return cashListField(record, "BankName") + "（户名：" + cashListField(record, "UserName") + "）";
}

std::string PVACashListVC::cardText(const Json& record) {
    // When memberString yields no value, an empty string is passed to maskedNumber.
    return "银行卡号：" + PVABankCard::maskedNumber(platform::memberString(record, "CardNumber").value_or(""));
}

std::string PVACashListVC::timeText(const Json& record, int32_t grantType) {
    return (grantType != 0 ? "打款时间：" : "申请时间：") + cashListField(record, "CreateTime");
}

int64_t PVACashListVC::numberOfRowsInSection(platform::TableView&, int64_t) {
    return static_cast<int64_t>(cashList_.size());
}

std::shared_ptr<platform::TableViewCell> PVACashListVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                              const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PVACashListCell>(
        tableView.dequeueReusableCellWithIdentifier(PVACashListCell::kIdentifier));
    if (!cell) cell = std::make_shared<PVACashListCell>();
    // An index outside cashList_ returns the cell unfilled, so a reused cell keeps its earlier
    // text instead of the code reading past the end.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= cashList_.size()) return cell;
    const Json& record = cashList_[static_cast<size_t>(indexPath.row)];
    cell->mTypeLabel->setText(typeText(record));
    cell->mAmountLabel->setText(amountText(record));
    cell->mBankLabel->setText(bankText(record));
    cell->mCardLabel->setText(cardText(record));
    // The time prefix follows the list shown now, which matches cashList_ because a toggle clears
    // the list before reloading.
    cell->mTimeLabel->setText(timeText(record, grantType_));
    return cell;
}

std::optional<double> PVACashListVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return PVACashListCell::kHeight;
}

void PVACashListVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    // Rows only deselect; a record opens nothing.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// Pull-down.

void PVACashListVC::refreshViewBeginRefreshing(platform::RefreshView&) { getRefreshCashList(); }

/*
 * Runs the cash-account screen. viewDidLoad builds the navigation bar, a header view and a table,
 * then starts five independent reads: four balances and the bank-card list. The header is never
 * added to the screen directly; it rides in table row 0 and the cards fill the rows from 1 on, so
 * each row index is the card index plus one. Balance replies write straight into header labels
 * found by tag, and the card-list reply replaces bankList_ and switches the withdrawal-request
 * button. Deleting a card goes from swipe to confirmation alert to a request that removes the card
 * from the list when it succeeds.
 */
#include "wallet/PVACashVC.h"

#include <cstdio>

#include "account/PVAAccountForm.h"
#include "account/PVAMenuScreens.h"
#include "kit/PBAmount.h"
#include "kit/PBBaseCell.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextAlignment.h"
#include "services/records/UserInfo.h"
#include "wallet/PVAApplyCashVC.h"
#include "wallet/PVABankCard.h"
#include "wallet/PVACashCell.h"
#include "wallet/PVACashListVC.h"
#include "wallet/PVAEditBankVC.h"

PAVO_REGISTER_MENU_SCREEN(PVACashVC);

using platform::Color;
using platform::Font;
using platform::Json;

namespace {

const char* const kCashCoinsPath = "v1/user/getUserCoins";
const char* const kCashGoldPath = "v1/user/getUserGold";
const char* const kCashUsableCoinsPath = "v1/userBankWithdrawals/getUsableIntegral";
const char* const kCashUsableGoldPath = "v1/userBankWithdrawals/getUsableGold";
const char* const kCashBankListPath = "v1/userBankInfo/getBankInfoByUid";
const char* const kCashRemoveBankPath = "v1/userBankInfo/removeBank";

const Color kCashLineColor = Color::rgb(239, 239, 240);

std::shared_ptr<platform::Label> cashHeaderLabel(platform::Rect frame, double fontSize, Color color,
                                                 platform::TextAlignment alignment, const std::string& text) {
    auto label = platform::Label::create(frame);
    label->setFont(Font::systemFontOfSize(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setText(text);
    return label;
}

std::shared_ptr<platform::View> cashFilledView(platform::Rect frame, Color color) {
    auto view = platform::View::create(frame);
    view->setBackgroundColor(color);
    return view;
}

}  // namespace

PVACashVC::~PVACashVC() {
    // The refresh header was attached with this screen as its delegate, so it is detached first.
    if (refreshHeaderView_) refreshHeaderView_->detach();
}

std::shared_ptr<PVACashVC> PVACashVC::self() { return std::static_pointer_cast<PVACashVC>(shared_from_this()); }

void PVACashVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    // The coin, gold, card-list and removal requests send this id; the two usable-amount reads
    // send none.
    userId_ = UserInfo::userIdByLogin();
    bankList_.clear();
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    // The header is built before the table but only shows once the table asks for row 0.
    headerView_ = createHeaderView();
    tableView_ = createTableView();
    view()->addSubview(tableView_);
    tableView_->reloadData();
    refreshHeaderView_ = platform::RefreshHeaderView::attachTo(tableView_, self());
    getCashInfo();
}

std::shared_ptr<platform::View> PVACashVC::createNavigationView() {
    std::weak_ptr<PVACashVC> weak = self();
    return PVAMakeNavigationView("现金账户", [weak] {
        if (auto screen = weak.lock()) screen->clickBackBtn();
    });
}

std::shared_ptr<platform::View> PVACashVC::createHeaderView() {
    const double w = PBUtils::fetchScreenWidth();
    // The header is kHeaderHeight (260) tall, the height row 0 is given, so everything from y 0
    // down to the line at 259 shows.
    auto header = cashFilledView({0, 0, w, kHeaderHeight}, Color::whiteColor());
    header->addSubview(cashFilledView({0, 0, w, 120}, Color::rgb(254, 254, 254)));

    // Left and right starts of 100- and 150-point labels centred in each half; e.g. w=375 gives
    // 43.75 and 231.25, then 18.75 and 206.25.
    const double left100 = (w / 2 - 100) / 2, right100 = (3 * w / 2 - 100) / 2;
    const double left150 = (w / 2 - 150) / 2, right150 = (3 * w / 2 - 150) / 2;
    const auto center = platform::TextAlignment::Center;
    header->addSubview(cashHeaderLabel({left100, 20, 100, 20}, 18, Color::blackColor(), center, "P币"));
    header->addSubview(cashHeaderLabel({right100, 20, 100, 20}, 18, Color::blackColor(), center, "金币"));
    // The value labels start empty and are filled by tag when each balance reply arrives.
    auto coins = cashHeaderLabel({left100, 50, 100, 20}, 20, Color::blackColor(), center, "");
    coins->setTag(kCoinTag);
    header->addSubview(coins);
    auto gold = cashHeaderLabel({right100, 50, 100, 20}, 20, Color::blackColor(), center, "");
    gold->setTag(kGoldTag);
    header->addSubview(gold);
    // The usable labels show their prefix before any reply; setBalanceLabel writes the prefix
    // again with the amount.
    auto usableCoins = cashHeaderLabel({left150, 90, 150, 20}, 16, Color::grayColor(), center, "可用P币：");
    usableCoins->setTag(kUsableCoinsTag);
    header->addSubview(usableCoins);
    auto usableGold = cashHeaderLabel({right150, 90, 150, 20}, 16, Color::grayColor(), center, "可用金币：");
    usableGold->setTag(kUsableGoldTag);
    header->addSubview(usableGold);
    header->addSubview(cashFilledView({(w - 2) / 2, 10, 1, 110}, kCashLineColor));
    header->addSubview(cashFilledView({0, 130, w, 1}, kCashLineColor));

    const char* titles[] = {"提现申请", "提现记录", "添加银行卡"};
    const char* icons[] = {"提现.png", "提现记录.png", "银行卡.png"};
    // Three buttons split the width in thirds, tagged kApplyCashTag, kApplyCashTag+1 and
    // kApplyCashTag+2, which clickToolBtn maps back to the request, records and card-editor
    // screens.
    for (int i = 0; i < 3; ++i) {
        auto button = platform::Button::create({i * w / 3, 140, w / 3, 65});
        button->setTag(kApplyCashTag + i);
        button->setBackgroundColor(Color::clearColor());
        button->setTitle(titles[i]);
        button->setTitleColor(Color::blackColor());
        button->titleLabel()->setFont(Font::systemFontOfSize(15));
        button->setTitleEdgeInsets({0, 0, -45, 0});
        auto icon = platform::ImageView::create({(w / 3 - 40) / 2, 0, 40, 40});
        icon->setImage(platform::Image::named(icons[i]));
        button->addSubview(icon);
        const int64_t tag = kApplyCashTag + i;
        button->addTarget(
            this, [this, tag](platform::Control&) { clickToolBtn(tag); }, platform::ControlEventTouchUpInside);
        header->addSubview(button);
    }

    header->addSubview(cashFilledView({0, 215, w, 10}, kCashLineColor));
    header->addSubview(cashHeaderLabel({15, 232.5, 120, 20}, 16, Color::blackColor(), platform::TextAlignment::Left,
                                       "你的银行卡信息"));
    header->addSubview(cashFilledView({0, 259, w, 1}, kCashLineColor));
    return header;
}

std::shared_ptr<platform::TableView> PVACashVC::createTableView() {
    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();
    // The table sits right under the 64-point bar; the header scrolls with the cards as row 0.
    auto table = platform::TableView::create({0, 64, w, h - 64}, platform::TableViewStyle::Plain);
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setDataSource(self());
    table->setDelegate(self());
    return table;
}

std::shared_ptr<platform::Button> PVACashVC::applyCashButton() const {
    // Null until createHeaderView has run, and also when the tagged view is not a button.
    return headerView_ ? std::dynamic_pointer_cast<platform::Button>(headerView_->viewWithTag(kApplyCashTag)) : nullptr;
}

void PVACashVC::setApplyCashEnabled(bool enabled) {
    if (auto button = applyCashButton()) button->setEnabled(enabled);
}

// Buttons.

void PVACashVC::clickBackBtn() { PVABackToMenu(*this); }

void PVACashVC::clickToolBtn(int64_t tag) {
    if (tag == kApplyCashTag) {
        auto apply = std::make_shared<PVAApplyCashVC>();
        // The request screen receives the cards read so far, which is empty if no card read has
        // succeeded yet.
        apply->cardList = bankList_;
        pushScreen(apply);
    } else if (tag == kCashListTag) {
        pushScreen(std::make_shared<PVACashListVC>());
    } else {
        pushScreen(std::make_shared<PVAEditBankVC>());
    }
}

void PVACashVC::pushScreen(const std::shared_ptr<platform::ViewController>& screen) {
    // Does nothing when the screen is not inside a navigation controller.
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// The reads of a load.

void PVACashVC::getCashInfo() {
    // The five reads run independently; their replies may land in any order, and each touches only
    // its own label or the card list.
    getUserCoins();
    getUserGold();
    getUsableCoins();
    getUsableGold();
    getBankList();
}

void PVACashVC::getUserCoins() { readBalance(kCashCoinsPath, true, &PVACashVC::reloadCoinsView); }
void PVACashVC::getUserGold() { readBalance(kCashGoldPath, true, &PVACashVC::reloadGoldView); }
void PVACashVC::getUsableCoins() { readBalance(kCashUsableCoinsPath, false, &PVACashVC::reloadUsableCoinsView); }
void PVACashVC::getUsableGold() { readBalance(kCashUsableGoldPath, false, &PVACashVC::reloadUsableGoldView); }
void PVACashVC::getBankList() { readBankList(false, false); }

void PVACashVC::getRefreshCashInfo() {
    getRefreshUserCoins();
    getRefreshUserGold();
    getRefreshUsableCoins();
    getRefreshUsableGold();
    getRefreshBankList();
}

void PVACashVC::getRefreshUserCoins() { getUserCoins(); }
void PVACashVC::getRefreshUserGold() { getUserGold(); }
void PVACashVC::getRefreshUsableCoins() { getUsableCoins(); }
void PVACashVC::getRefreshUsableGold() { getUsableGold(); }
// Only this read ends the refresh spinner, so the pull-down stops when the card list answers,
// whatever the balances do.
void PVACashVC::getRefreshBankList() { readBankList(true, false); }

void PVACashVC::readBalance(const char* path, bool withUid, void (PVACashVC::*reload)(const Json&)) {
    PBRequest request;
    request.path = path;
    // The usable-amount paths are sent with no parameters.
    if (withUid) request.parameters = [this] { return parameterList({{"uid", userId_}}); };
    // Failures are silent, and since only success writes, the label keeps its previous text.
    request.silentFailure = true;
    request.weakRenewal = true;
    // The member-function pointer picks which label the reply fills, e.g. reloadGoldView for the
    // gold path.
    request.success = [this, reload](const Json& reply) { (this->*reload)(reply); };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVACashVC::readBankList(bool pulled, bool isRepeat) {
    PBRequest request;
    request.path = kCashBankListPath;
    request.parameters = [this] { return parameterList({{"uid", userId_}}); };
    if (!pulled) request.loadingText = "";
    request.silentFailure = pulled;
    request.weakRenewal = true;
    request.alertsWithoutScreen = true;
    // isRepeat marks the second read that repeat starts after a renewal.
    request.isRepeat = isRepeat;
    request.checkResult = [](const Json& result) { return PVABankCard::cardsOfResult(&result).has_value(); };
    // Disabled by every answer before its alert; only a readable success enables it again.
    request.answered = [this](const std::optional<Json>&) { setApplyCashEnabled(false); };
    // Success re-enables the button even when the list is empty; only deleting the last card
    // disables it in that case.
    request.success = [this](const Json& reply) {
        setApplyCashEnabled(true);
        // Result is parsed again here; anything unreadable would have been refused by checkResult,
        // and it falls back to an empty list.
        bankList_ = PVABankCard::cardsOfResult(platform::member(reply, "Result")).value_or(std::vector<Json>{});
        tableView_->reloadData();
    };
    if (pulled) {
        // After a renewal the list is read again with the overlay and its alerts.
        request.repeat = [this] { readBankList(false, true); };
        request.completed = [this] {
            if (refreshHeaderView_) refreshHeaderView_->endRefreshing();
        };
    }
    PBSendRequest(shared_from_this(), std::move(request));
}

// Balances.

std::optional<std::string> PVACashVC::balanceText(const Json& reply, const std::string& prefix) {
    double amount = 0;
    // If PBAmountOf reads 12.5 and the prefix is 可用P币：, the text is 可用P币：12.50; a reply with no
    // Result gives 可用P币：0.00.
    if (reply.is_object() && reply.contains("Result")) {
        const Json* result = platform::member(reply, "Result");
        auto read = result ? PBAmountOf(*result) : std::nullopt;
        if (!read) return std::nullopt;
        amount = *read;
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%0.2f", amount);
    return prefix + buffer;
}

void PVACashVC::setBalanceLabel(int64_t tag, const std::string& prefix, const Json& reply) {
    auto text = balanceText(reply, prefix);
    // headerView_ is dereferenced unchecked; it exists because viewDidLoad builds it before
    // starting any read.
    auto label = std::dynamic_pointer_cast<platform::Label>(headerView_->viewWithTag(tag));
    if (text && label) label->setText(*text);
}

void PVACashVC::reloadCoinsView(const Json& reply) { setBalanceLabel(kCoinTag, "", reply); }
void PVACashVC::reloadGoldView(const Json& reply) { setBalanceLabel(kGoldTag, "", reply); }
void PVACashVC::reloadUsableCoinsView(const Json& reply) { setBalanceLabel(kUsableCoinsTag, "可用P币：", reply); }
void PVACashVC::reloadUsableGoldView(const Json& reply) { setBalanceLabel(kUsableGoldTag, "可用金币：", reply); }

// Table.

int64_t PVACashVC::numberOfRowsInSection(platform::TableView&, int64_t) {
    // There is one more row than cards, because row 0 carries the header; an empty list still
    // shows it.
    return static_cast<int64_t>(bankList_.size()) + 1;
}

std::shared_ptr<platform::TableViewCell> PVACashVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                          const platform::IndexPath& indexPath) {
    if (indexPath.row == 0) {
        // Row 0 takes the table's existing cell for that index if there is one, otherwise a fresh
        // one; it is never dequeued by identifier.
        auto cell = tableView.cellForRowAtIndexPath(indexPath);
        if (!cell) {
            cell = std::make_shared<PBBaseCell>(platform::TableViewCellStyle::Default, "");
            cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        }
        // The single header view is moved between cells: it is detached from any earlier parent
        // before joining this cell.
        headerView_->removeFromSuperview();
        cell->contentView()->addSubview(headerView_);
        return cell;
    }
    auto cell =
        std::dynamic_pointer_cast<PVACashCell>(tableView.dequeueReusableCellWithIdentifier(PVACashCell::kIdentifier));
    if (!cell) cell = std::make_shared<PVACashCell>();
    // Rows from 1 map to cards from 0; e.g. row 3 shows bankList_[2]. An index past the list
    // leaves the reused cell's text unchanged.
    const auto index = static_cast<size_t>(indexPath.row - 1);
    if (index < bankList_.size()) {
        cell->mBankLabel->setText(PVABankCard::cardLine(bankList_[index]));
        cell->mCardLabel->setText(PVABankCard::cardNumber(bankList_[index]));
    }
    return cell;
}

std::optional<double> PVACashVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath& indexPath) {
    return indexPath.row == 0 ? kHeaderHeight : PVACashCell::kHeight;
}

void PVACashVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Row 0 and rows past the list do nothing beyond deselecting.
    if (indexPath.row < 1 || static_cast<size_t>(indexPath.row - 1) >= bankList_.size()) return;
    auto editor = std::make_shared<PVAEditBankVC>();
    // Mode 1 together with the card's data, unlike the add button, which sets no mode.
    editor->setEditMode(1);
    editor->setBankInfo(bankList_[static_cast<size_t>(indexPath.row - 1)]);
    pushScreen(editor);
}

platform::TableViewCellEditingStyle PVACashVC::editingStyleForRowAtIndexPath(platform::TableView&,
                                                                             const platform::IndexPath& indexPath) {
    // Only card rows offer the delete swipe; the header row never does.
    return indexPath.row == 0 ? platform::TableViewCellEditingStyle::None : platform::TableViewCellEditingStyle::Delete;
}

void PVACashVC::commitEditingStyle(platform::TableView&, platform::TableViewCellEditingStyle style,
                                   const platform::IndexPath& indexPath) {
    if (style != platform::TableViewCellEditingStyle::Delete || indexPath.row < 1) return;
    const auto index = static_cast<size_t>(indexPath.row - 1);
    if (index >= bankList_.size()) return;
    // The card index, which is the row minus one.
    selectPath_ = indexPath.row - 1;
    deletingCard_ = bankList_[index];
    // Nothing is deleted yet; the answer arrives through this screen as the alert's delegate.
    platform::AlertView::initWithTitle(std::nullopt, "你确定要删除银行卡？", self(), "取消", {"确定"})->show();
}

void PVACashVC::alertViewClickedButtonAtIndex(platform::AlertView& alertView, int64_t buttonIndex) {
    // Cancel reloads the table so the swiped row's delete control closes; any other button
    // deletes.
    if (buttonIndex == alertView.cancelButtonIndex()) {
        tableView_->reloadData();
        return;
    }
    removeBank();
}

// Deletion.

void PVACashVC::removeBank() {
    // Nothing is sent when commitEditingStyle has taken no card.
    if (deletingCard_) sendRemoveBank(*deletingCard_);
}

void PVACashVC::sendRemoveBank(Json card) {
    PBRequest request;
    request.path = kCashRemoveBankPath;
    // The card itself, not its row: a renewal's repeat deletes the same one.
    request.parameters = [this, id = PVABankCard::cardId(card)] {
        return parameterList({{"bankId", id}, {"uid", userId_}});
    };
    request.loadingText = "删除中...";
    request.weakRenewal = true;
    request.alertsWithoutScreen = true;
    // Matches by cardId when the card has one, otherwise by whole-JSON equality, and erases only
    // the first match; if nothing matches, the list stays as it is.
    request.success = [this, card](const Json&) {
        const auto id = PVABankCard::cardId(card);
        for (auto it = bankList_.begin(); it != bankList_.end(); ++it) {
            if (id ? PVABankCard::cardId(*it) == id : *it == card) {
                bankList_.erase(it);
                break;
            }
        }
        // With no cards left, the request button stays disabled until a later card read succeeds.
        if (bankList_.empty()) setApplyCashEnabled(false);
        tableView_->reloadData();
    };
    // Every failure but a renewal closes the swiped row.
    request.failure = [this](const std::optional<platform::Error>&, const std::optional<Json>&) {
        tableView_->reloadData();
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

// Pull-down.

void PVACashVC::refreshViewBeginRefreshing(platform::RefreshView&) { getRefreshCashInfo(); }

/*
 * Drives the bill-centre screen: a table with one section per day group, a filter bar, a bottom
 * contact note and pull-to-refresh views above and below. viewDidLoad builds the views and then
 * loads the first page. A first load, a search and a pull-down replace the list; a pull-up appends
 * the next page. Each load takes an increasing number from lastLoad_, and a request asks
 * isSuperseded whether its number is stale. The filter strings written by the panel code are
 * snapshotted at send time; listFilter_ keeps the one the shown list was loaded with.
 */
#include "wallet/PVABillCenterVC.h"

#include <fmt/format.h>

#include <iterator>

#include "account/PVAMenuScreens.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextAlignment.h"
#include "services/records/UserInfo.h"
#include "wallet/PVABillCenterCell.h"
#include "wallet/PVABillFooterCell.h"

PAVO_REGISTER_MENU_SCREEN(PVABillCenterVC);

using platform::Color;
using platform::Font;
using platform::Json;
using PVABillCenterStatement::Page;

namespace {

const char* const kBillsPath = "v1/user/getUserBills";

std::shared_ptr<platform::Label> billHeaderLabel(platform::Rect frame, double fontSize,
                                                 platform::TextAlignment alignment, const std::string& text) {
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(Color::clearColor());
    label->setTextColor(Color::whiteColor());
    label->setFont(Font::systemFontOfSize(fontSize));
    label->setTextAlignment(alignment);
    label->setText(text);
    return label;
}

}  // namespace

// The keyboard observers' handlers capture the raw this, so they are removed here along with
// detaching the refresh views.
PVABillCenterVC::~PVABillCenterVC() {
    if (refreshHeaderView_) refreshHeaderView_->detach();
    if (refreshFooterView_) refreshFooterView_->detach();
    removeKeyboardObservers();
}

// shared_from_this needs the screen to be owned by a shared_ptr; otherwise it throws
// std::bad_weak_ptr.
std::shared_ptr<PVABillCenterVC> PVABillCenterVC::self() {
    return std::static_pointer_cast<PVABillCenterVC>(shared_from_this());
}

// All filter and paging state is reset before the first load. getBillList comes last, because a
// load reloads the table and toggles the footer view.
void PVABillCenterVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    billList_.clear();
    userId_ = UserInfo::userIdByLogin();
    typeString_ = "0";
    priceString_.clear();
    dateString_.clear();
    listFilter_ = Filter{};
    pageIndex_ = 1;
    // The page size: a page with at least 20 entries shows the footer so the user can pull up for
    // more.
    pageCount_ = 20;
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    contentView_ = createContentView();
    view()->addSubview(contentView_);
    tableView_ = createTableView();
    view()->addSubview(tableView_);
    tableView_->reloadData();
    bottomView_ = createBottomView();
    view()->addSubview(bottomView_);
    refreshHeaderView_ = platform::RefreshHeaderView::attachTo(tableView_, self());
    refreshFooterView_ = platform::RefreshFooterView::attachTo(tableView_, self());
    // The footer stays hidden until a full page arrives.
    refreshFooterView_->setHidden(true);
    getBillList();
}

void PVABillCenterVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    // Observers are added on appear and removed on disappear. addKeyboardObservers drops any
    // earlier ones first, so repeated appears never add them twice.
    addKeyboardObservers();
}

void PVABillCenterVC::viewWillDisappear(bool animated) {
    PBBaseVC::viewWillDisappear(animated);
    removeKeyboardObservers();
}

// Layout.

std::shared_ptr<platform::View> PVABillCenterVC::createNavigationView() {
    // The width is read as an integer, so a fractional screen width is cut down before the spacing
    // is worked out.
    const int64_t w = PBUtils::fetchScreenWidth();
    const double width = static_cast<double>(w);
    auto nav = platform::View::create({0, 0, width, 64});
    nav->setBackgroundColor(Color::rgb(255, 128, 0));
    auto arrow = platform::ImageView::create({10, 33, 10, 18});
    arrow->setImage(platform::Image::named("返回.png"));
    nav->addSubview(arrow);
    auto back = platform::Button::create({10, 27, 60, 30});
    back->setBackgroundColor(Color::clearColor());
    back->addTarget(
        this, [this](platform::Control&) { clickBackBtn(); }, platform::ControlEventTouchUpInside);
    nav->addSubview(back);

    // The three filter buttons share the room left of the search button.
    const double s = static_cast<double>(w - 120 - 150) / 4;
    const struct {
        const char* title;
        int64_t tag;
        double x;
    } filters[] = {{"分类", kCategoryTag, s + 50}, {"额度", kAmountTag, 2 * s + 100}, {"日期", kDateTag, 3 * s + 150}};
    for (const auto& filter : filters) {
        auto button = platform::Button::create({filter.x, 27, 50, 30});
        button->setTag(filter.tag);
        button->setBackgroundColor(Color::clearColor());
        button->setTitle(filter.title);
        button->setTitleColor(Color::whiteColor());
        // The down arrow sits near the right edge of the 50-point button.
        auto arrowDown = platform::ImageView::create({46, 7, 6, 16});
        arrowDown->setImage(platform::Image::named("下箭头.png"));
        button->addSubview(arrowDown);
        const int64_t tag = filter.tag;
        button->addTarget(
            this, [this, tag](platform::Control&) { clickToolBtn(tag); }, platform::ControlEventTouchUpInside);
        nav->addSubview(button);
    }
    auto search = platform::Button::create({width - 60, 27, 50, 30});
    search->setBackgroundColor(Color::whiteColor());
    search->setCornerRadius(4);
    search->setClipsToBounds(true);
    search->setTitle("搜索");
    search->setTitleColor(Color::blackColor());
    search->addTarget(
        this, [this](platform::Control&) { clickSearchBtn(); }, platform::ControlEventTouchUpInside);
    nav->addSubview(search);
    return nav;
}

std::shared_ptr<platform::View> PVABillCenterVC::createContentView() {
    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();
    auto content = platform::View::create({0, 64, w, h - 64});
    content->setBackgroundColor(Color::whiteColor());
    auto background = platform::ImageView::create(content->bounds());
    background->setImage(platform::Image::named("账单背景.png"));
    content->addSubview(background);
    return content;
}

std::shared_ptr<platform::TableView> PVABillCenterVC::createTableView() {
    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();
    // The table's height stops where the bottom view begins, so the two never overlap.
    auto table = platform::TableView::create({0, 64, w, h - 64 - bottomHeight()}, platform::TableViewStyle::Plain);
    table->setBackgroundColor(Color::clearColor());
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    table->setShowsHorizontalScrollIndicator(false);
    table->setDataSource(self());
    table->setDelegate(self());
    return table;
}

// The height is chosen by matching the device name text; every other name gets 90. The table and
// the bottom view use the same value, so they meet exactly.
double PVABillCenterVC::bottomHeight() {
    const std::string name = PBUtils::fetchDeviceName();
    if (name == "iPhone6+") return 140;
    if (name == "iPhone6") return 125;
    if (name == "iPhone5") return 105;
    return 90;
}

std::shared_ptr<platform::View> PVABillCenterVC::createBottomView() {
    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();
    const double b = bottomHeight();
    auto bottom = platform::View::create({0, h - b, w, b});
    bottom->setBackgroundColor(Color::clearColor());
    // The note is 300 wide, centred, and placed 55 points above the bottom edge. Its hotline and
    // name come from Settings.
    auto contact = platform::Label::create({(w - 300) / 2, b - 55, 300, 40});
    contact->setBackgroundColor(Color::clearColor());
    contact->setTextAlignment(platform::TextAlignment::Center);
    contact->setNumberOfLines(2);
    contact->setFont(Font::systemFontOfSize(13));
    contact->setTextColor(Color::rgb(94, 96, 120));
    contact->setText("如果发现有任何疑问请联系:" + platform::Settings::string("service_hotline") + "\n@" +
                     platform::Settings::string("company_name"));
    bottom->addSubview(contact);
    return bottom;
}

// A section outside the list gets a header with empty date and balance rather than failing.
std::shared_ptr<platform::View> PVABillCenterVC::createHeaderViewInSection(int64_t section) {
    const double w = PBUtils::fetchScreenWidth();
    auto header = platform::View::create({0, 0, w, kHeaderHeight});
    header->setBackgroundColor(Color::rgb(94, 96, 120));
    std::string date, balance;
    if (section >= 0 && static_cast<size_t>(section) < billList_.size()) {
        const auto& group = billList_[static_cast<size_t>(section)];
        date = group.date;
        balance = group.balance;
    }
    auto dateLabel = billHeaderLabel({0, 5, 85, 20}, 16, platform::TextAlignment::Right, date);
    dateLabel->setTag(kHeaderDateTag);
    header->addSubview(dateLabel);
    auto dot = platform::ImageView::create({90, 5, 20, 20});
    dot->setImage(platform::Image::named("实体圆.png"));
    header->addSubview(dot);
    header->addSubview(billHeaderLabel({115, 5, 120, 20}, 16, platform::TextAlignment::Left, "你今天还有余额"));
    auto balanceLabel = billHeaderLabel({235, 5, 80, 20}, 20, platform::TextAlignment::Left, balance);
    balanceLabel->setTag(kHeaderBalanceTag);
    header->addSubview(balanceLabel);
    return header;
}

// Table.

int64_t PVABillCenterVC::numberOfSectionsInTableView(platform::TableView&) {
    return static_cast<int64_t>(billList_.size());
}

int64_t PVABillCenterVC::numberOfRowsInSection(platform::TableView&, int64_t section) {
    // A section outside the list has no rows.
    if (section < 0 || static_cast<size_t>(section) >= billList_.size()) return 0;
    return static_cast<int64_t>(billList_[static_cast<size_t>(section)].entries.size());
}

// Asked for every row at each reload: kept to a bounds check and a compare.
std::optional<double> PVABillCenterVC::heightForRowAtIndexPath(platform::TableView&,
                                                               const platform::IndexPath& indexPath) {
    // The last row of a group uses the footer cell's height. In a group of 3 entries, row 2 is the
    // last one.
    const auto section = static_cast<size_t>(indexPath.section);
    const bool last = section < billList_.size() &&
                      static_cast<size_t>(indexPath.row) + 1 == billList_[section].entries.size();
    return last ? PVABillFooterCell::kHeight : PVABillCenterCell::kHeight;
}

std::optional<double> PVABillCenterVC::heightForHeaderInSection(platform::TableView&, int64_t) { return kHeaderHeight; }

std::shared_ptr<platform::View> PVABillCenterVC::viewForHeaderInSection(platform::TableView&, int64_t section) {
    return createHeaderViewInSection(section);
}

std::shared_ptr<platform::TableViewCell> PVABillCenterVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                                const platform::IndexPath& indexPath) {
    const int64_t rows = numberOfRowsInSection(tableView, indexPath.section);
    // The last-row test matches heightForRowAtIndexPath, so the footer cell always gets the footer
    // height.
    const bool last = indexPath.row == rows - 1;
    const char* identifier = last ? PVABillFooterCell::kIdentifier : PVABillCenterCell::kIdentifier;
    // A new footer cell is stored through PVABillCenterCell, so both cell kinds fill the same
    // labels below.
    auto cell = std::dynamic_pointer_cast<PVABillCenterCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        if (last)
            cell = std::make_shared<PVABillFooterCell>();
        else
            cell = std::make_shared<PVABillCenterCell>();
    }
    // The guard keeps a row outside its group from reading past the entries.
    if (indexPath.row >= 0 && indexPath.row < rows) {
        const auto& entry =
            billList_[static_cast<size_t>(indexPath.section)].entries[static_cast<size_t>(indexPath.row)];
        cell->mTimeLabel->setText(entry.time);
        cell->mTitleLabel->setText(entry.title);
        cell->mContentLabel->setText(entry.change);
        // Set on every row, so a reused cell never keeps another row's colour.
        cell->mContentLabel->setTextColor(PVABillCenterStatement::colorOf(entry.direction));
    }
    return cell;
}

void PVABillCenterVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// Text fields: the date fields open the sheet instead of a keyboard; the
// amount fields take digits only, as the number pad types them.

std::optional<bool> PVABillCenterVC::textFieldShouldBeginEditing(platform::TextField& textField) {
    // Fields tagged at or above kFirstSheetFieldTag open the date sheet. Returning false keeps the
    // keyboard from appearing.
    if (textField.tag() >= kFirstSheetFieldTag) {
        showActionView(textField.tag());
        return false;
    }
    return true;
}

std::optional<bool> PVABillCenterVC::shouldChangeCharactersInRange(platform::TextField& textField, platform::Range,
                                                                   const std::string& replacement) {
    // Other fields get no answer here. In an amount field any non-digit byte refuses the whole
    // replacement, while an empty replacement, a deletion, passes.
    if (textField.tag() != kStartAmountTag && textField.tag() != kEndAmountTag) return std::nullopt;
    for (char c : replacement)
        if (c < '0' || c > '9') return false;
    return true;
}

// Keyboard and back.

void PVABillCenterVC::addKeyboardObservers() {
    using platform::Keyboard;
    using platform::NotificationCenter;
    removeKeyboardObservers();
    // One handler serves both will-show and will-change-frame, since each means the keyboard is
    // up.
    auto show = [this](const platform::Notification& n) { keyboardWillShow(n); };
    keyboardObservers_.push_back(NotificationCenter::addObserver(Keyboard::kWillShowNotification, this, show));
    keyboardObservers_.push_back(NotificationCenter::addObserver(Keyboard::kWillChangeFrameNotification, this, show));
    keyboardObservers_.push_back(NotificationCenter::addObserver(
        Keyboard::kWillHideNotification, this, [this](const platform::Notification& n) { keyboardWillHiden(n); }));
}

void PVABillCenterVC::removeKeyboardObservers() {
    for (auto id : keyboardObservers_) platform::NotificationCenter::removeObserver(id);
    keyboardObservers_.clear();
}

// The panel actions read this flag to decide whether to lower the keyboard first.
void PVABillCenterVC::keyboardWillShow(const platform::Notification&) { keyboardIsVisible_ = true; }

void PVABillCenterVC::keyboardWillHiden(const platform::Notification&) { keyboardIsVisible_ = false; }

void PVABillCenterVC::clickBackBtn() { PVABackToMenu(*this); }

// Loads. A first load, a search and a pull-down read page 1 under the stored
// filter strings; a pull-up reads the next page under the filter of the page 1
// that the list shows.

namespace {

// Every value goes as text, including the page size.
APIParameters billParameters(const std::string& userId, const std::string& page, int32_t pageCount,
                             const std::string& type, const std::string& price, const std::string& date) {
    return parameterList({{"uid", userId},
                          {"pageNumber", page},
                          {"pageSize", std::to_string(pageCount)},
                          {"type", type},
                          {"price", price},
                          {"date", date}});
}

}  // namespace

void PVABillCenterVC::getBillList() { loadFirstPage(Load::First, false); }

void PVABillCenterVC::searchBillList() { loadFirstPage(Load::Search, false); }

// Takes the next number and marks it as the current first-page load. An open pull is given up: a
// pull-up undoes its page step, so a pageIndex_ raised from 2 to 3 falls back to 2. A pull waiting
// for renewal is ended here.
uint64_t PVABillCenterVC::supersede() {
    const uint64_t number = ++lastLoad_;
    firstCurrentLoad_ = number;
    if (refreshLoad_ != 0) {
        // A pull-up under way would add a page to the list this load replaces.
        if (refreshIsPullUp_) --pageIndex_;
        refreshIsPullUp_ = false;
        // A pull waiting for a renewal will not be repeated: it ends now. Any
        // other ends with its own reply.
        if (refreshWaitsForRenewal_) endRefresh(refreshLoad_);
    }
    return number;
}

void PVABillCenterVC::loadFirstPage(Load kind, bool isRepeat) {
    // The filter and the page are fixed when the request is built, so a reply is applied with the
    // filter it was asked for. A first load asks for pageIndex_; a search always asks for page 1.
    const uint64_t number = supersede();
    const Filter filter{typeString_, priceString_, dateString_};
    const std::string page = kind == Load::First ? std::to_string(pageIndex_) : "1";
    // Shared by checkResult and success: the reply is parsed once in the check, and success moves
    // the parsed page.
    auto statement = std::make_shared<std::optional<Page>>();

    PBRequest request;
    request.path = kBillsPath;
    request.parameters = [this, page, filter] {
        return billParameters(userId_, page, pageCount_, filter.type, filter.price, filter.date);
    };
    request.loadingText = kind == Load::First ? "获取账单..." : "正在查询...";
    request.weakRenewal = true;
    request.alertsWithoutScreen = true;
    request.isRepeat = isRepeat;
    request.isStale = [this, number] { return isSuperseded(number); };
    request.checkResult = [this, statement](const Json& result) {
        *statement = PVABillCenterStatement::pageOfResult(result, static_cast<size_t>(pageCount_));
        // An unreadable reply fails the check, so success never sees an empty optional and the
        // double dereference is valid.
        return statement->has_value();
    };
    // The footer is hidden on every answer; success shows it again for a full page.
    request.answered = [this](const std::optional<Json>&) { setFooterShown(false); };
    request.success = [this, kind, filter, page, statement](const Json&) {
        logPage(page, **statement);
        applyFirstPage(kind, filter, std::move(**statement));
    };
    // A repeat runs loadFirstPage again, which takes a new number through supersede.
    request.repeat = [this, kind] { loadFirstPage(kind, true); };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVABillCenterVC::applyFirstPage(Load kind, const Filter& filter, Page page) {
    // Only a search resets paging and empties the list; a first load keeps pageIndex_.
    if (kind == Load::Search) {
        pageIndex_ = 1;
        billList_.clear();
    }
    listFilter_ = filter;
    if (!page.groups.empty()) {
        billList_ = std::move(page.groups);
        // The footer shows only for a full page: 20 of 20 entries shows it, 19 hides it.
        setFooterShown(page.entries >= static_cast<size_t>(pageCount_));
    } else {
        // After an empty page, a search has already cleared the list, while a first load leaves
        // the list as it was.
        PBShowMessage("没有账单");
    }
    tableView_->reloadData();
}

void PVABillCenterVC::getRefreshBillList() {
    // A pull-up is the load during which the header view is transparent.
    const bool pullUp = refreshHeaderView_->alpha() == 0;
    const std::string page = refreshPageIndex_.value_or("1");
    const Filter filter = pullUp ? listFilter_ : Filter{typeString_, priceString_, dateString_};
    // A pull-up takes a number without supersede, so it neither becomes the first-page load nor
    // ends another pull. A pull-down supersedes everything before it.
    const uint64_t number = pullUp ? ++lastLoad_ : supersede();
    refreshLoad_ = number;
    refreshIsPullUp_ = pullUp;
    refreshWaitsForRenewal_ = false;
    sendRefresh(pullUp ? Load::PullUp : Load::PullDown, number, page, filter, false);
}

void PVABillCenterVC::sendRefresh(Load kind, uint64_t number, const std::string& page, const Filter& filter,
                                  bool isRepeat) {
    auto statement = std::make_shared<std::optional<Page>>();
    // Whether success or failure ran: otherwise the answer was a 401 whose
    // renewal decides, and the pull stays open until then.
    auto settled = std::make_shared<bool>(false);

    PBRequest request;
    request.path = kBillsPath;
    request.parameters = [this, page, filter] {
        return billParameters(userId_, page, pageCount_, filter.type, filter.price, filter.date);
    };
    request.weakRenewal = true;
    request.alertsWithoutScreen = true;
    request.isRepeat = isRepeat;
    request.isStale = [this, number] { return isSuperseded(number); };
    request.checkResult = [this, statement](const Json& result) {
        *statement = PVABillCenterStatement::pageOfResult(result, static_cast<size_t>(pageCount_));
        return statement->has_value();
    };
    request.success = [this, kind, filter, page, statement, settled](const Json&) {
        *settled = true;
        logPage(page, **statement);
        applyRefresh(kind, filter, std::move(**statement));
    };
    request.failure = [this, kind, settled](const std::optional<platform::Error>&, const std::optional<Json>&) {
        *settled = true;
        applyRefreshFailure(kind);
    };
    // The pull ends once success or failure has run, or once the load is superseded. Otherwise, if
    // this is still the current pull, it is marked as waiting for renewal, so supersede can end
    // it.
    request.completed = [this, number, settled] {
        if (*settled || isSuperseded(number))
            endRefresh(number);
        else if (refreshLoad_ == number)
            refreshWaitsForRenewal_ = true;
    };
    // The repeat keeps the same number, page and filter, so it stays the same pull.
    request.repeat = [this, kind, number, page, filter] {
        if (refreshLoad_ == number) refreshWaitsForRenewal_ = false;
        sendRefresh(kind, number, page, filter, true);
    };
    // A failed renewal fails the pull, without an alert.
    request.renewalFailed = [this, kind, number] {
        // A renewal failure for a pull that is no longer current changes nothing.
        if (refreshLoad_ != number) return;
        applyRefreshFailure(kind);
        endRefresh(number);
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVABillCenterVC::applyRefresh(Load kind, const Filter& filter, Page page) {
    // Whether the page is full is read before its groups are moved out.
    const bool full = page.entries >= static_cast<size_t>(pageCount_);
    // A pull-down replaces the list and resets paging, as a search does. An empty page leaves the
    // list empty and shows no message.
    if (kind == Load::PullDown) {
        billList_.clear();
        pageIndex_ = 1;
        listFilter_ = filter;
        if (!page.groups.empty()) {
            billList_ = std::move(page.groups);
            setFooterShown(full);
        }
        tableView_->reloadData();
        return;
    }
    // An empty pull-up page undoes the page step and hides the footer, since there is nothing more
    // to fetch.
    if (page.groups.empty()) {
        --pageIndex_;
        setFooterShown(false);
        return;
    }
    // A day split between two pages stays two groups, each with its own header.
    // The sections before are as they were: only the new ones are measured, so
    // a page costs the same however long the list has grown.
    const auto first = static_cast<int64_t>(billList_.size());
    billList_.insert(billList_.end(), std::make_move_iterator(page.groups.begin()),
                     std::make_move_iterator(page.groups.end()));
    setFooterShown(full);
    // With 4 sections shown and 3 new groups, sections 4 to 6 are inserted: first is 4 and the
    // count is 3.
    tableView_->insertSections(first, static_cast<int64_t>(billList_.size()) - first,
                               platform::TableViewRowAnimation::None);
}

void PVABillCenterVC::applyRefreshFailure(Load kind) {
    if (kind == Load::PullUp) {
        // The same page can be asked again.
        --pageIndex_;
        setFooterShown(true);
    } else {
        // A failed pull-down or other load hides the footer.
        setFooterShown(false);
    }
}

// Ends the pull of that load, if its refresh view is still open for it.
void PVABillCenterVC::endRefresh(uint64_t number) {
    // 0 means no pull is open, so it never matches a real load number.
    if (number == 0 || refreshLoad_ != number) return;
    refreshLoad_ = 0;
    refreshWaitsForRenewal_ = false;
    // Which view to end is read from the footer's own refreshing state.
    const bool pullUp = refreshFooterView_->isRefreshing();
    refreshIsPullUp_ = false;
    if (pullUp)
        refreshFooterView_->endRefreshing();
    else
        refreshHeaderView_->endRefreshing();
}

void PVABillCenterVC::setFooterShown(bool shown) { refreshFooterView_->setHidden(!shown); }

// The statement itself stays out of the log: it is the user's money.
void PVABillCenterVC::logPage(const std::string& page, const Page& statement) const {
    platform::Log::write(
        fmt::format("{} page {}: {} groups, {} entries", kBillsPath, page, statement.groups.size(), statement.entries));
    if (statement.dropped > 0)
        platform::Log::write(fmt::format("{} page {}: {} entries past the page size of {} dropped", kBillsPath, page,
                                         statement.dropped, pageCount_));
}

// Pulls.

void PVABillCenterVC::refreshViewBeginRefreshing(platform::RefreshView& view) {
    // The other view turns transparent for the pull, which is how getRefreshBillList recognises a
    // pull-up. A pull-up steps pageIndex_ forward before loading; a failure, an empty page or a
    // supersede steps it back.
    if (&view == refreshHeaderView_.get()) {
        refreshFooterView_->setAlpha(0);
        refreshPageIndex_ = "1";
    } else {
        refreshHeaderView_->setAlpha(0);
        ++pageIndex_;
        refreshPageIndex_ = std::to_string(pageIndex_);
    }
    getRefreshBillList();
}

// Makes the other view visible again once a pull ends.
void PVABillCenterVC::refreshViewEndRefreshing(platform::RefreshView& view) {
    if (&view == refreshHeaderView_.get())
        refreshFooterView_->setAlpha(1);
    else
        refreshHeaderView_->setAlpha(1);
}

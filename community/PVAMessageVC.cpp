/*
 * Lists the messages MessageManager returns, twenty per page: a pull-down reloads page 0 and a
 * pull-up appends the next page. messages_ and heights_ always have the same length and order.
 * takePage measures each message once as it arrives, the table reads row heights from heights_,
 * and a delete erases the same index from both. The empty-list view is shown only when page 0
 * comes back empty. The two refresh views are attached in viewDidLoad once the table exists.
 */
#include "community/PVAMessageVC.h"

#include <cmath>

#include "account/PVAAccountForm.h"
#include "account/PVAMenuScreens.h"
#include "community/PVAMessageCell.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextAlignment.h"
#include "services/records/MessageManager.h"

PAVO_REGISTER_MENU_SCREEN(PVAMessageVC);

using platform::Color;

namespace {

// Cap on the measured content height, turned into a line limit in boundingSizeWithString.
constexpr double kBoundingHeight = 1000;
const Color kListGrey = Color::rgb(237, 237, 237);

double rowHeightFor(const MessageInfo& message, double contentHeight) {
    // A message without content takes no space in the list.
    if (!message.mContent || message.mContent->empty()) return 0;
    // For example, content 34 gives a row of 34 + 80 + 10 + 20 = 144.
    return contentHeight + 80 + 10 + 20;
}

}  // namespace

PVAMessageVC::~PVAMessageVC() {
    if (refreshHeaderView_) refreshHeaderView_->detach();
    if (refreshFooterView_) refreshFooterView_->detach();
}

void PVAMessageVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(kListGrey);
    // Starts from page 0 with both lists empty, so they begin in step.
    messages_.clear();
    heights_.clear();
    pageIndex_ = 0;
    pageCount_ = 20;
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    contentView_ = createContentView();
    view()->addSubview(contentView_);
    // Added after the empty-list view, which has the same frame, so the table lies above it.
    tableView_ = createTableView();
    view()->addSubview(tableView_);
    tableView_->reloadData();

    // shared_from_this needs the controller to be owned by a shared_ptr by the time viewDidLoad
    // runs.
    auto self = std::static_pointer_cast<PVAMessageVC>(shared_from_this());
    refreshHeaderView_ = platform::RefreshHeaderView::attachTo(tableView_, self);
    refreshFooterView_ = platform::RefreshFooterView::attachTo(tableView_, self);
    // The footer stays hidden until a full page suggests that more messages may exist.
    refreshFooterView_->setHidden(true);

    PBUtils::addLoadingView("正在加载...");
    // The page is read synchronously while the loading view is up.
    auto page = readPage(0);
    PBUtils::removeLoadingView();
    if (!page.empty()) {
        // A short page means there is nothing after it: 20 messages keep the footer, 7 hide it.
        refreshFooterView_->setHidden(static_cast<int64_t>(page.size()) < pageCount_);
        takePage(std::move(page), false);
        tableView_->reloadData();
    } else {
        // Only an empty first page reveals the "no messages" view.
        contentView_->setHidden(false);
    }
}

std::shared_ptr<platform::View> PVAMessageVC::createNavigationView() {
    // The back action holds the controller weakly, so it does nothing once the controller is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    return PVAMakeNavigationView("我的消息", [weak] {
        if (auto self = std::static_pointer_cast<PVAMessageVC>(weak.lock())) self->clickBackBtn();
    });
}

std::shared_ptr<platform::View> PVAMessageVC::createContentView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    auto content = platform::View::create({0, 64, w, h - 64});
    content->setBackgroundColor(kListGrey);
    content->setHidden(true);
    // Centres a 100 by 20 label in the area below the bar; on a 320 by 568 screen it sits at x
    // 110, y (568 - 64 - 20) / 2 = 242.
    auto label = platform::Label::create({(w - 100) / 2, (h - 64 - 20) / 2, 100, 20});
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::systemFontOfSize(17));
    label->setTextColor(Color::blackColor());
    label->setText("没有消息");
    content->addSubview(label);
    return content;
}

std::shared_ptr<platform::TableView> PVAMessageVC::createTableView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    auto table = platform::TableView::create({0, 64, w, h - 64}, platform::TableViewStyle::Plain);
    table->setBackgroundColor(Color::clearColor());
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    auto self = std::static_pointer_cast<PVAMessageVC>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    return table;
}

void PVAMessageVC::clickBackBtn() { PVABackToMenu(*this); }

platform::Size PVAMessageVC::boundingSizeWithString(const std::string& text) {
    // Uses the same font and width (screen width minus 20) as the cell's content label, so the
    // measured height fits that label.
    const auto font = platform::Font::fontWithName("Helvetica", 14);
    const double width = static_cast<double>(PBUtils::fetchScreenWidth() - 20);
    // Only the lines that fit in the box count.
    const int maxLines = static_cast<int>(std::floor(kBoundingHeight / font.lineHeight()));
    return font.measure(text, width, platform::LineBreakMode::CharWrap, maxLines);
}

// Pages.

std::vector<std::shared_ptr<MessageInfo>> PVAMessageVC::readPage(int32_t page) const {
    const auto count = static_cast<size_t>(pageCount_);
    // Page p starts at offset p × 20; page 2, for example, asks for messages 40 to 59.
    return MessageManager::fetchMessagesForRange({static_cast<size_t>(page) * count, count});
}

void PVAMessageVC::takePage(std::vector<std::shared_ptr<MessageInfo>> page, bool append) {
    if (!append) {
        messages_.clear();
        heights_.clear();
    }
    for (auto& message : page) {
        // A message with no content is measured as an empty string.
        const double content = boundingSizeWithString(message->mContent.value_or("")).height;
        // Row height and content height are stored together at the message's index.
        heights_.push_back({content, rowHeightFor(*message, content)});
        messages_.push_back(std::move(message));
    }
}

void PVAMessageVC::refreshViewBeginRefreshing(platform::RefreshView& view) {
    // The two refresh views are told apart by address; a call from any other view returns before
    // anything changes.
    const bool pullDown = &view == refreshHeaderView_.get();
    if (!pullDown && &view != refreshFooterView_.get()) return;
    if (pullDown) {
        // The other refresh view is faded out while this one runs; refreshViewEndRefreshing brings
        // it back.
        refreshFooterView_->setAlpha(0);
        pageIndex_ = 0;
    } else {
        refreshHeaderView_->setAlpha(0);
        ++pageIndex_;
    }
    auto page = readPage(pageIndex_);
    if (!page.empty()) {
        refreshFooterView_->setHidden(static_cast<int64_t>(page.size()) < pageCount_);
        // A pull-down replaces the list, a pull-up appends to it.
        takePage(std::move(page), !pullDown);
        contentView_->setHidden(true);
    } else if (pullDown) {
        // An empty pull-down shows the "no messages" view and hides the footer.
        pageIndex_ = 0;
        refreshFooterView_->setHidden(true);
        contentView_->setHidden(false);
    } else {
        // An empty pull-up steps pageIndex_ back, so the next pull-up asks for the same page
        // again.
        --pageIndex_;
        refreshFooterView_->setHidden(true);
    }
    tableView_->reloadData();
    view.endRefreshing();
}

void PVAMessageVC::refreshViewEndRefreshing(platform::RefreshView& view) {
    // While one of the two refreshes, the other cannot start.
    if (&view == refreshHeaderView_.get())
        refreshFooterView_->setAlpha(1);
    else if (&view == refreshFooterView_.get())
        refreshHeaderView_->setAlpha(1);
}

// Table.

bool PVAMessageVC::validRow(int64_t row) const { return row >= 0 && row < static_cast<int64_t>(messages_.size()); }

int64_t PVAMessageVC::numberOfRowsInSection(platform::TableView&, int64_t) {
    return static_cast<int64_t>(messages_.size());
}

std::optional<double> PVAMessageVC::heightForRowAtIndexPath(platform::TableView&,
                                                            const platform::IndexPath& indexPath) {
    // An index outside the list gets height 0.
    if (!validRow(indexPath.row)) return 0.0;
    const auto row = static_cast<size_t>(indexPath.row);
    return heights_[row].row;
}

std::shared_ptr<platform::TableViewCell> PVAMessageVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                           const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PVAMessageCell>(
        tableView.dequeueReusableCellWithIdentifier(PVAMessageCell::kReuseIdentifier));
    // A new cell is made with initWithStyle, not the constructor alone, so that its labels exist.
    if (!cell) cell = PVAMessageCell::initWithStyle(platform::TableViewCellStyle::Default, PVAMessageCell::kReuseIdentifier);
    if (validRow(indexPath.row)) {
        const auto row = static_cast<size_t>(indexPath.row);
        cell->showMessage(*messages_[row], heights_[row].content);
    }
    return cell;
}

bool PVAMessageVC::canEditRowAtIndexPath(platform::TableView&, const platform::IndexPath&) { return true; }

platform::TableViewCellEditingStyle PVAMessageVC::editingStyleForRowAtIndexPath(platform::TableView&,
                                                                               const platform::IndexPath&) {
    return platform::TableViewCellEditingStyle::Delete;
}

void PVAMessageVC::commitEditingStyle(platform::TableView&, platform::TableViewCellEditingStyle style,
                                      const platform::IndexPath& indexPath) {
    if (style != platform::TableViewCellEditingStyle::Delete) return;
    // The question is modal and nothing else changes the list meanwhile, so
    // the row index still names the message when it is answered.
    selectPath_ = indexPath.row;
    // The cancel button answers with index 0; the confirm button gives any other index.
    platform::AlertView::initWithTitle(std::nullopt, "你确定要删除消息？",
                                       std::static_pointer_cast<platform::AlertViewDelegate>(
                                           std::static_pointer_cast<PVAMessageVC>(shared_from_this())),
                                       "取消", {"确定"})
        ->show();
}

void PVAMessageVC::alertViewClickedButtonAtIndex(platform::AlertView&, int64_t buttonIndex) {
    if (buttonIndex == 0) {
        // Closes the row's delete control; nothing is deleted.
        tableView_->reloadData();
        return;
    }
    // Checked again in case the stored row is out of range.
    if (!validRow(selectPath_)) return;
    const auto row = static_cast<size_t>(selectPath_);
    // If deleteItem fails, both lists and the table stay as they were.
    if (!messages_[row]->deleteItem()) return;
    // The same index is erased from both lists to keep them aligned.
    messages_.erase(messages_.begin() + static_cast<std::ptrdiff_t>(row));
    heights_.erase(heights_.begin() + static_cast<std::ptrdiff_t>(row));
    tableView_->reloadData();
}

void PVAMessageVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    // Rows open nothing; a tap only flashes the selection.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

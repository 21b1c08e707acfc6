/*
 * Shows the members related to the logged-in user. There is one list for each pair of segment (普通
 * or 增值) and level 1 to 4. Choosing a level or a segment moves the red indicator, clears the list
 * and loads that pair with an overlay; a pull-down loads the same pair quietly. Both loads end in
 * applyReply, which sets the shown level's count and replaces relationList_ with the reply's List.
 * Each request records the segment and level it was made for, and isStale compares them with the
 * current choice when the reply arrives.
 */
#include "community/PVARelationCenterVC.h"

#include <array>
#include <string>

#include "account/PVAAccountForm.h"
#include "account/PVAMenuScreens.h"
#include "community/PVARelationCell.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextAlignment.h"
#include "services/records/UserInfo.h"

PAVO_REGISTER_MENU_SCREEN(PVARelationCenterVC);

using platform::Color;
using platform::Json;

namespace {

// Segment 0 uses this path; any other segment uses the next one.
const char* const kNormalRelationsPath = "v1/user/getUserRelations";
const char* const kAddedRelationsPath = "v1/user/getAddedUserRelations";
// The titles are in column order: column i shows level i + 1.
const std::array<const char*, 4> kLevelTitles = {"关注", "支持", "收藏", "点赞"};

std::shared_ptr<platform::Label> stripLabel(platform::Rect frame, double fontSize, Color color) {
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::systemFontOfSize(fontSize));
    label->setTextColor(color);
    return label;
}

// The members of a reply: its "List" when that is an array, else none.
const Json* memberList(const Json& reply) {
    // A List that is missing or not an array gives nullptr, which callers count as no members.
    const Json* list = platform::member(PBReplyResult(reply), "List");
    return list && list->is_array() ? list : nullptr;
}

// For example, 3 gives "3人".
std::string countText(size_t count) { return std::to_string(count) + "人"; }

}  // namespace

PVARelationCenterVC::~PVARelationCenterVC() {
    if (refreshHeaderView_) refreshHeaderView_->detach();
}

void PVARelationCenterVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    // The user id is read once here; the parameters lambda reads it when the request runs.
    userId_ = UserInfo::userIdByLogin();
    level_ = 1;
    selectedTag_ = kFirstLevelTag;
    segmentIndex_ = 0;
    relationList_.clear();
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    topView_ = createTopView();
    view()->addSubview(topView_);
    tableView_ = createTableView();
    view()->addSubview(tableView_);
    tableView_->reloadData();
    // Attached only after the table exists; this needs the controller to be owned by a shared_ptr.
    refreshHeaderView_ = platform::RefreshHeaderView::attachTo(
        tableView_, std::static_pointer_cast<PVARelationCenterVC>(shared_from_this()));
    // The first load is segment 0, level 1, the same values set above.
    getUserRelations();
}

std::shared_ptr<platform::View> PVARelationCenterVC::createNavigationView() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto nav = PVAMakeNavigationView(std::nullopt, [weak] {
        if (auto self = std::static_pointer_cast<PVARelationCenterVC>(weak.lock())) self->clickBackBtn();
    });
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    segmentedControl_ = platform::SegmentedControl::initWithItems({"普通", "增值"});
    // Centred on the bar: on a 320-wide screen the 120-wide control starts at x 100.
    segmentedControl_->setFrame({(w - 120) / 2, 27, 120, 30});
    segmentedControl_->setTintColor(Color::whiteColor());
    segmentedControl_->setSelectedSegmentIndex(0);
    segmentedControl_->addTarget(
        this, [this](platform::Control&) { segmentDidChanged(); }, platform::ControlEventValueChanged);
    nav->addSubview(segmentedControl_);
    return nav;
}

std::shared_ptr<platform::View> PVARelationCenterVC::createTopView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    // Four equal columns, one per level.
    const double column = w / 4;
    auto top = platform::View::create({0, 64, w, 44});
    top->setBackgroundColor(Color::whiteColor());
    for (int64_t i = 0; i < 4; ++i) {
        const double x = column * static_cast<double>(i);
        auto title = stripLabel({x, 10, column, 20}, 17, Color::blackColor());
        title->setText(kLevelTitles[static_cast<size_t>(i)]);
        top->addSubview(title);
        auto count = stripLabel({x, 27, column, 15}, 10, Color::rgb(255, 128, 0));
        // Each column's count label is tagged with countTag(level) and starts at "0人".
        count->setTag(countTag(i + 1));
        count->setText(countText(0));
        top->addSubview(count);
        // Over both labels, so a tap anywhere in the column chooses the level.
        auto button = platform::Button::create({x, 0, column, 44});
        button->setBackgroundColor(Color::clearColor());
        // The button tags run from kFirstLevelTag to kFirstLevelTag + 3; clickLevelBtn turns a tag
        // back into a level.
        button->setTag(kFirstLevelTag + i);
        button->addTarget(
            this, [this](platform::Control& tapped) { clickLevelBtn(tapped); }, platform::ControlEventTouchUpInside);
        top->addSubview(button);
    }
    // A 2-point bar along the bottom of the strip, starting under column 0 (level 1).
    auto indicator = platform::View::create({0, 42, column, 2});
    indicator->setTag(kIndicatorTag);
    indicator->setBackgroundColor(Color::rgb(240, 10, 0));
    top->addSubview(indicator);
    return top;
}

std::shared_ptr<platform::TableView> PVARelationCenterVC::createTableView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    // The table starts at 108, which is the 64-point navigation area plus the 44-point strip.
    auto table = platform::TableView::create({0, 108, w, h - 108}, platform::TableViewStyle::Plain);
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    auto self = std::static_pointer_cast<PVARelationCenterVC>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    return table;
}

// Loads.

std::string PVARelationCenterVC::relationsPath() const {
    return segmentIndex_ == 0 ? kNormalRelationsPath : kAddedRelationsPath;
}

PBRequest PVARelationCenterVC::relationsRequest() {
    // Copies of the segment and level as they are now; isStale compares against them later.
    const int32_t segment = segmentIndex_;
    const int32_t level = level_;
    PBRequest request;
    request.path = relationsPath();
    // The level is captured now, but userId_ is read only when the lambda runs.
    request.parameters = [this, level] { return parameterList({{"uid", userId_}, {"level", std::to_string(level)}}); };
    request.weakRenewal = true;
    request.silentRepeated401 = true;
    // Replies name no segment or level: one asked for another choice than the
    // one shown now must not write its counts or members.
    request.isStale = [this, segment, level] { return segment != segmentIndex_ || level != level_; };
    return request;
}

void PVARelationCenterVC::getUserRelations(bool isRepeat) {
    PBRequest request = relationsRequest();
    // The overlay is shown only on this path; refreshes go without it.
    request.loadingText = "正在加载...";
    request.isRepeat = isRepeat;
    request.alertsWithoutScreen = true;
    request.success = [this](const Json& reply) {
        applyReply(reply);
        // Each new list starts scrolled to the top.
        tableView_->setContentOffset({0, 0}, false);
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVARelationCenterVC::getRefreshUserRelations() {
    PBRequest request = relationsRequest();
    // Refresh failures show no alert.
    request.silentFailure = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // After a renewal the load goes out again with its overlay.
    request.repeat = [weak] {
        if (auto self = std::static_pointer_cast<PVARelationCenterVC>(weak.lock())) self->getUserRelations(true);
    };
    request.success = [this](const Json& reply) { applyReply(reply); };
    // The header's refresh animation ends through the completed callback, not through success.
    request.completed = [this] {
        if (refreshHeaderView_) refreshHeaderView_->endRefreshing();
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVARelationCenterVC::applyReply(const Json& reply) {
    // The counts are set before the list so both come from the same reply.
    reloadTopView(reply);
    relationList_.clear();
    // Copies each member of the List; with no List the table stays empty.
    if (const Json* list = memberList(reply)) relationList_.assign(list->begin(), list->end());
    tableView_->reloadData();
}

void PVARelationCenterVC::reloadTopView(const Json& reply) {
    // The count is that of the members the list shows, so the two never disagree.
    const Json* list = memberList(reply);
    // Only the current level's count changes; the other three keep their text.
    showLevel(level_, countText(list ? list->size() : 0));
    // The referrer line goes to a view the strip does not hold: it shows nowhere.
    if (auto line = std::dynamic_pointer_cast<platform::Label>(topView_->viewWithTag(kReferrerTag))) {
        std::string parent = platform::memberText(PBReplyResult(reply), "ParentName").value_or("");
        if (segmentIndex_ == 0)
            line->setText(parent.empty() ? "你没有推荐人" : "你的推荐人是:" + parent);
        else
            line->setText(parent.empty() ? "你没有增值推荐人" : "你的增值推荐人是:" + parent);
    }
}

void PVARelationCenterVC::showLevel(int64_t level, const std::string& text) {
    // If no label carries the tag, nothing changes.
    if (auto label = std::dynamic_pointer_cast<platform::Label>(topView_->viewWithTag(countTag(level))))
        label->setText(text);
}

// Actions.

void PVARelationCenterVC::clickLevelBtn(platform::View& button) {
    const int64_t tag = button.tag();
    // Tapping the level already chosen sends nothing.
    if (tag == selectedTag_) return;
    selectedTag_ = static_cast<int32_t>(tag);
    // Turns the tag into a level: kFirstLevelTag + 2 gives 2 + 1 = 3.
    level_ = static_cast<int32_t>(tag - (kFirstLevelTag - 1));
    moveIndicator();
    clearList();
    getUserRelations();
}

void PVARelationCenterVC::segmentDidChanged() {
    const int64_t selected = segmentedControl_->selectedSegmentIndex();
    // Choosing the segment already shown does nothing.
    if (selected == segmentIndex_) return;
    segmentIndex_ = static_cast<int32_t>(selected);
    // A new segment goes back to level 1, and all four counts are reset to 0 because they belonged
    // to the old segment.
    selectedTag_ = kFirstLevelTag;
    level_ = 1;
    for (int64_t level = 1; level <= 4; ++level) showLevel(level, countText(0));
    moveIndicator();
    clearList();
    getUserRelations();
}

void PVARelationCenterVC::moveIndicator() {
    auto indicator = topView_->viewWithTag(kIndicatorTag);
    if (!indicator) return;
    platform::Rect frame = indicator->frame();
    const double column = static_cast<double>(PBUtils::fetchScreenWidth()) / 4;
    // The indicator moves to column level - 1: on a 320-wide screen, level 3 goes to x 160.
    indicator->setFrame({column * (level_ - 1), frame.y(), frame.width(), frame.height()});
}

void PVARelationCenterVC::clearList() {
    // The list is cleared before the load, so the previous choice's members do not show while it
    // runs.
    relationList_.clear();
    tableView_->reloadData();
}

void PVARelationCenterVC::clickBackBtn() { PVABackToMenu(*this); }

// Table.

int64_t PVARelationCenterVC::numberOfRowsInSection(platform::TableView&, int64_t) {
    return static_cast<int64_t>(relationList_.size());
}

std::shared_ptr<platform::TableViewCell> PVARelationCenterVC::cellForRowAtIndexPath(
    platform::TableView& tableView, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PVARelationCell>(
        tableView.dequeueReusableCellWithIdentifier(PVARelationCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<PVARelationCell>(platform::TableViewCellStyle::Default,
                                                 PVARelationCell::kReuseIdentifier);
    // Rows outside the list keep whatever the reused cell last showed.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(relationList_.size()))
        cell->showMember(relationList_[static_cast<size_t>(indexPath.row)]);
    return cell;
}

std::optional<double> PVARelationCenterVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    // Every row is kRowHeight high, the height the cell's frame and bottom line use.
    return PVARelationCell::kRowHeight;
}

void PVARelationCenterVC::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                  const platform::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// A pull-down reloads the current segment and level through the quiet refresh path.
void PVARelationCenterVC::refreshViewBeginRefreshing(platform::RefreshView&) { getRefreshUserRelations(); }

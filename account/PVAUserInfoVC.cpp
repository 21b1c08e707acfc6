/*
 * Builds the left side menu: a header for the logged-in user and the balances, and a table built
 * from three fixed parallel tables of titles, icons and screen class names. A row in section 0 or
 * 1 creates its screen by class name through ScreenRegistry and shows it as the side menu's
 * content. The single row of section 2 asks for confirmation, then logs out locally. Header labels
 * are found again by their tags, so reloadTopView only has an effect once createTopView has added
 * them. PVAShowLoginAfterLogout rebuilds the tab bar and pushes the login screen.
 */
#include "account/PVAUserInfoVC.h"

#include <fmt/format.h>

#include "account/PVAMenuScreens.h"
#include "account/PVAUserInfoCell.h"
#include "account/PVAUserLoginVC.h"
#include "app/AppDelegate.h"
#include "kit/PBAmount.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SideMenuController.h"
#include "services/records/UserInfo.h"
#include "shell/PVANavigationVC.h"
#include "shell/PVATabBarVC.h"

namespace {

// Row titles per section. They must stay parallel to kImages, because cellForRowAtIndexPath
// indexes both with the same section and row, and at() throws on a mismatch.
const std::vector<std::vector<std::string>> kSectionTitles = {
    {"账单中心", "粉丝中心", "提现功能"},
    {"收藏", "消息", "反馈", "设置"},
    {"注销账号"},
};
const std::vector<std::vector<std::string>> kImages = {
    {"账单中心.png", "人脉中心.png", "提现功能.png"},
    {"收藏.png", "消息.png", "反馈.png", "设置.png"},
    {"注销.png"},
};
// The screens sections 0 and 1 open, by class name.
const std::vector<std::vector<std::string>> kClassNames = {
    {"PVABillCenterVC", "PVARelationCenterVC", "PVACashVC"},
    {"PVAFavoriteVC", "PVAMessageVC", "PVASuggestionVC", "PVASettingsVC"},
};

// The logout section has no entry in kClassNames. didSelectRowAtIndexPath handles it before the
// class-name lookup.
constexpr int64_t kLogoutSection = 2;

// Uses the same value for red, green and blue, so level 64 gives a dark grey and 150 a mid grey.
platform::Color infoGrey(double level) { return platform::Color::rgb(level, level, level); }
const platform::Color kAccent = platform::Color::rgb(252, 186, 129);

// A tag of 0 means no tag, so caption labels that are never looked up stay untagged.
std::shared_ptr<platform::Label> infoLabel(platform::Rect frame, double fontSize, platform::Color color,
                                           int64_t tag = 0) {
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(platform::Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::systemFontOfSize(fontSize));
    label->setTextColor(color);
    if (tag) label->setTag(tag);
    return label;
}

std::shared_ptr<platform::NavigationController> barlessNavigation(std::shared_ptr<platform::ViewController> root) {
    auto nav = platform::NavigationController::initWithRootViewController<PVANavigationVC>(std::move(root));
    nav->setNavigationBarHidden(true);
    return nav;
}

}  // namespace

// Order matters: the new tab bar becomes the delegate's current one before it becomes content. The
// login screen is then pushed onto the new navigation controller, so popping back from login lands
// on the tab bar.
bool PVAShowLoginAfterLogout(bool animated, bool hideMenu) {
    auto app = AppDelegate::shared();
    auto sideMenu = app ? app->sideMenu() : nullptr;
    // With no application delegate or no side menu, nothing is changed and the answer is false.
    if (!sideMenu) return false;
    auto tabs = std::make_shared<PVATabBarVC>();
    app->setTabVC(tabs);
    auto nav = barlessNavigation(tabs);
    sideMenu->setContentViewController(nav, animated);
    if (hideMenu) sideMenu->hideMenuViewController();
    nav->pushViewController(std::make_shared<PVAUserLoginVC>(), true);
    return true;
}

// Needs an existing shared owner, so it must not be called from the constructor; the table and
// alert wiring rely on it.
std::shared_ptr<PVAUserInfoVC> PVAUserInfoVC::self() {
    return std::static_pointer_cast<PVAUserInfoVC>(shared_from_this());
}

double PVAUserInfoVC::viewWidth() { return PVAUserInfoCell::cellWidth(); }

void PVAUserInfoVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(infoGrey(64));
    // These are copies of the fixed tables; the data-source methods read the members, not the
    // constants.
    tableTitles = kSectionTitles;
    tableImages = kImages;
    // The header is built first; the table starts at y 218, directly under it.
    topView = createTopView();
    view()->addSubview(topView);
    tableView = createTableView();
    view()->addSubview(tableView);
    tableView->reloadData();
}

std::shared_ptr<platform::View> PVAUserInfoVC::createTopView() {
    // w is the menu width and is used to centre content; s is the full screen width and is used
    // for the backdrop and the white strip.
    const double w = viewWidth();
    const double s = static_cast<double>(PBUtils::fetchScreenWidth());
    auto top = platform::View::create({0, 0, s, 218});

    auto backdrop = platform::ImageView::create({0, 0, s, 148});
    backdrop->setBackgroundColor(platform::Color::clearColor());
    backdrop->setImage(platform::Image::named("头背景.png"));
    top->addSubview(backdrop);

    auto avatar = platform::ImageView::create({(w - 60) / 2, 30, 60, 60});
    avatar->setBackgroundColor(platform::Color::clearColor());
    avatar->setImage(platform::Image::named("头像.png"));
    avatar->setTag(kAvatarTag);
    avatar->setCornerRadius(30);
    avatar->setClipsToBounds(true);
    top->addSubview(avatar);

    // The name and mobile labels start empty; reloadTopView fills them through their tags.
    top->addSubview(infoLabel({(w - 100) / 2, 98, 100, 20}, 18, platform::Color::whiteColor(), kNameTag));
    top->addSubview(infoLabel({(w - 120) / 2, 123, 120, 20}, 16, platform::Color::whiteColor(), kMobileTag));

    auto strip = platform::View::create({0, 148, s, 70});
    strip->setBackgroundColor(platform::Color::whiteColor());
    top->addSubview(strip);

    // The strip is split into three columns of w/3 for grade, coin and gold. For example, w 261
    // puts the columns at x 0, 87 and 174.
    const double third = w / 3;
    top->addSubview(infoLabel({0, 158, third, 20}, 18, infoGrey(150), kGradeTag));

    auto coinCaption = infoLabel({third, 158, third, 20}, 18, kAccent);
    coinCaption->setText("P币");
    top->addSubview(coinCaption);
    top->addSubview(infoLabel({third, 188, third, 20}, 15, kAccent, kCoinTag));

    auto goldCaption = infoLabel({2 * w / 3, 158, third, 20}, 18, infoGrey(150));
    goldCaption->setText("金币");
    top->addSubview(goldCaption);
    top->addSubview(infoLabel({2 * w / 3, 188, third, 20}, 15, infoGrey(150), kGoldTag));

    // A 2-point bar in the accent colour tops the middle column.
    auto accent = platform::View::create({third, 148, third, 2});
    accent->setBackgroundColor(kAccent);
    top->addSubview(accent);

    // Draws separators at x w/3 and 2w/3, between the three columns.
    for (int k = 1; k <= 2; ++k) {
        auto separator = platform::View::create({third * k, 148, 1, 70});
        separator->setBackgroundColor(platform::Color::rgb(220, 222, 226));
        top->addSubview(separator);
    }
    return top;
}

std::shared_ptr<platform::TableView> PVAUserInfoVC::createTableView() {
    const double w = viewWidth();
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    // The table is only as wide as the menu and fills the screen height below the 218-point
    // header.
    auto table = platform::TableView::create({0, 218, w, h - 218}, platform::TableViewStyle::Plain);
    table->setBackgroundColor(platform::Color::clearColor());
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setShowsHorizontalScrollIndicator(false);
    table->setShowsVerticalScrollIndicator(false);
    // The controller acts as its own data source and delegate, which needs self() and so a shared
    // owner.
    table->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self()));
    return table;
}

std::shared_ptr<platform::View> PVAUserInfoVC::createHeaderView() {
    const double w = viewWidth();
    auto header = platform::View::create({0, 0, w, 20});
    header->setBackgroundColor(platform::Color::clearColor());
    auto line = platform::View::create({30, 9, w - 30, 2});
    line->setBackgroundColor(infoGrey(82));
    header->addSubview(line);
    return header;
}

void PVAUserInfoVC::setLabelText(int64_t tag, const std::string& text) {
    // Before createTopView has run there is nothing to update. A tag that finds no Label is
    // ignored as well.
    if (!topView) return;
    if (auto label = std::dynamic_pointer_cast<platform::Label>(topView->viewWithTag(tag))) label->setText(text);
}

void PVAUserInfoVC::reloadTopView(const UserInfo& user) {
    view();  // the header exists once the view has loaded
    // A missing optional field sets its label to an empty string.
    setLabelText(kNameTag, user.mUserName.value_or(""));
    setLabelText(kMobileTag, user.mUserMobile.value_or(""));
    setLabelText(kGradeTag, user.mUserGrade.value_or(""));
    // A stored balance that is no amount (a login reply's "Integral" of
    // "1e309") shows as a missing one: the label keeps its text.
    if (PBIsAmount(user.mUserCoin)) setLabelText(kCoinTag, fmt::format("{:.2f}", user.mUserCoin));
    // Coin above gets two decimals, so 12.5 shows as 12.50. Gold uses fmt's default format and
    // gets no amount check.
    setLabelText(kGoldTag, fmt::format("{}", user.mUserGold));
}

int64_t PVAUserInfoVC::numberOfSectionsInTableView(platform::TableView&) {
    return static_cast<int64_t>(tableTitles.size());
}

int64_t PVAUserInfoVC::numberOfRowsInSection(platform::TableView&, int64_t section) {
    // A section outside the table gives zero rows instead of indexing past the end.
    if (section < 0 || section >= static_cast<int64_t>(tableTitles.size())) return 0;
    return static_cast<int64_t>(tableTitles[section].size());
}

std::shared_ptr<platform::TableViewCell> PVAUserInfoVC::cellForRowAtIndexPath(platform::TableView& table,
                                                                              const platform::IndexPath& indexPath) {
    // Reuses a queued cell when there is one; a dequeued cell of another type casts to null and a
    // new cell is made.
    auto cell = std::dynamic_pointer_cast<PVAUserInfoCell>(
        table.dequeueReusableCellWithIdentifier(PVAUserInfoCell::kIdentifier));
    if (!cell) cell = std::make_shared<PVAUserInfoCell>();
    // at() throws on a section or row outside the tables instead of reading past them.
    cell->mTitleLabel->setText(tableTitles.at(indexPath.section).at(indexPath.row));
    cell->mImageView->setImage(platform::Image::named(tableImages.at(indexPath.section).at(indexPath.row)));
    return cell;
}

std::optional<double> PVAUserInfoVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return 40.0;
}

std::optional<double> PVAUserInfoVC::heightForHeaderInSection(platform::TableView&, int64_t section) {
    // Section 0 has no header; every other section gets the 20-point divider from
    // createHeaderView.
    return section == 0 ? 0.0 : 20.0;
}

std::shared_ptr<platform::View> PVAUserInfoVC::viewForHeaderInSection(platform::TableView&, int64_t section) {
    return section == 0 ? nullptr : createHeaderView();
}

void PVAUserInfoVC::didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // Logout only asks here; the answer arrives in alertViewClickedButtonAtIndex.
    if (indexPath.section == kLogoutSection) {
        platform::AlertView::initWithTitle(std::nullopt, "你确定要注销账户？",
                                           std::static_pointer_cast<platform::AlertViewDelegate>(self()), "取消",
                                           {"确定"})
            ->show();
        return;
    }
    auto sideMenu = platform::SideMenuController::containing(*this);
    // An index outside kClassNames selects nothing and leaves the menu as it is.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(kClassNames.size())) return;
    const auto& names = kClassNames[indexPath.section];
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(names.size())) return;
    auto screen = platform::ScreenRegistry::create(names[indexPath.row]);
    // With no side menu holding this screen, the newly created screen is dropped.
    if (!sideMenu) return;
    if (screen) {
        PVAShowAsMenuContent(*sideMenu, std::move(screen));
    } else {
        sideMenu->hideMenuViewController();
    }
}

void PVAUserInfoVC::alertViewClickedButtonAtIndex(platform::AlertView&, int64_t buttonIndex) {
    // Any button other than index 0 confirms the logout.
    if (buttonIndex != 0) logout();
}

void PVAUserInfoVC::logout() {
    // Going on after a failed write would show the user logged out while the
    // next launch logs them in again.
    if (!UserInfo::logoutByUserId(UserInfo::userIdByLogin())) return PBShowMessage("注销失败，请重试");
    // Reached only after the logout write succeeded; a false answer, meaning no side menu, is
    // ignored.
    PVAShowLoginAfterLogout(true, true);
}

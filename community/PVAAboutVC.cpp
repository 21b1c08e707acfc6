/*
 * Builds the about screen. viewDidLoad adds a navigation bar whose back action pops this screen,
 * then a settings table for which this object is both data source and delegate. The header view
 * holds the code image and two centred labels, and it is returned as the first section's header at
 * its own height. Selecting the second section's row pushes PVASummaryVC. checkAppVersion sends a
 * silent request and hands a newer offer to updateAlert_, which also receives the alert's button
 * taps.
 */
#include "community/PVAAboutVC.h"

#include "account/PVAAccountForm.h"
#include "community/PVASettingsRows.h"
#include "community/PVASummaryVC.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

namespace {

const char* const kCheckVersionPath = "v1/user/checkVersion";

std::shared_ptr<platform::Label> headerLabel(platform::Rect frame, double fontSize, Color color,
                                             const std::string& text) {
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::systemFontOfSize(fontSize));
    label->setTextColor(color);
    label->setText(text);
    return label;
}

}  // namespace

void PVAAboutVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(kPVASettingsGrey);
    // The screen is held weakly, so the back-button closure does not keep it alive, and a tap does
    // nothing once it is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navView_ = PVAMakeNavigationView("关于Pavo", [weak] {
        if (auto self = std::static_pointer_cast<PVAAboutVC>(weak.lock())) self->clickBackBtn();
    });
    view()->addSubview(navView_);
    // Made before the table, since heightForHeaderInSection reads headerView_'s height for section
    // 0.
    headerView_ = createHeaderView();
    tableView_ = createTableView();
    view()->addSubview(tableView_);
}

std::shared_ptr<platform::View> PVAAboutVC::createHeaderView() {
    // Centres by width: on a 375-point screen the 126-point image starts at x 124.5 and the
    // 200-point labels at 87.5.
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto header = platform::View::create({0, 0, w, kHeaderHeight});
    header->setBackgroundColor(Color::clearColor());
    auto code = platform::ImageView::create({(w - 126) / 2, 20, 126, 126});
    code->setBackgroundColor(Color::clearColor());
    code->setImage(platform::Image::named("二维码.png"));
    header->addSubview(code);
    header->addSubview(
        headerLabel({(w - 200) / 2, 156, 200, 20}, 16, Color::blackColor(), "Pavo V" + PBUtils::fetchAppVersion()));
    header->addSubview(
        headerLabel({(w - 200) / 2, 181, 200, 20}, 14, Color::rgb(169, 169, 169), "邀请好友来扫描下载App"));
    return header;
}

std::shared_ptr<platform::TableView> PVAAboutVC::createTableView() {
    // shared_from_this requires the screen to be owned by a shared_ptr already; the table gets
    // this object as both its data source and its delegate.
    auto self = std::static_pointer_cast<PVAAboutVC>(shared_from_this());
    return PVAMakeSettingsTable(platform::TableViewCellSeparatorStyle::SingleLine,
                                std::static_pointer_cast<platform::TableViewDataSource>(self),
                                std::static_pointer_cast<platform::TableViewDelegate>(self));
}

void PVAAboutVC::clickBackBtn() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The update check.

void PVAAboutVC::checkAppVersion() {
    PBRequest request;
    request.path = kCheckVersionPath;
    request.loadingText = "检查更新...";
    request.silentFailure = true;
    request.renewOn401 = false;
    request.success = [this](const platform::Json& reply) {
        const platform::Json& result = PBReplyResult(reply);
        // Without a version to compare with, the reply says nothing.
        if (!PVAUpdateAlert::offeredVersion(result)) return;
        // An offered version that is not newer only shows the up-to-date message; a newer one is
        // passed, with this screen, to updateAlert_.
        if (!PVAUpdateAlert::offersNewerVersion(result)) return PBShowMessage("当前已是最新版本！");
        updateAlert_.show(result, std::static_pointer_cast<PVAAboutVC>(shared_from_this()));
    };
    PBSendRequest(shared_from_this(), std::move(request));
}

void PVAAboutVC::alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t buttonIndex) {
    // Forwards every button tap on the alert to updateAlert_ to handle.
    updateAlert_.clickedButton(alert, buttonIndex);
}

// Table.

int64_t PVAAboutVC::numberOfSectionsInTableView(platform::TableView&) { return 2; }

int64_t PVAAboutVC::numberOfRowsInSection(platform::TableView&, int64_t) { return 1; }

std::shared_ptr<platform::TableViewCell> PVAAboutVC::cellForRowAtIndexPath(platform::TableView& tableView,
                                                                         const platform::IndexPath& indexPath) {
    // Section 0 gets the 功能介绍 row and every other section the 公司资质 row, all under one reuse
    // identifier.
    return PVASettingsRow(tableView, "PVAAboutCell", indexPath.section == 0 ? "功能介绍" : "公司资质");
}

std::optional<double> PVAAboutVC::heightForRowAtIndexPath(platform::TableView&, const platform::IndexPath&) {
    return kPVASettingsRowHeight;
}

std::optional<double> PVAAboutVC::heightForHeaderInSection(platform::TableView&, int64_t section) {
    // Only section 0 has a header; the other sections get height 0 and no view.
    return section == 0 ? headerView_->height() : 0.0;
}

std::shared_ptr<platform::View> PVAAboutVC::viewForHeaderInSection(platform::TableView&, int64_t section) {
    return section == 0 ? headerView_ : nullptr;
}

void PVAAboutVC::didSelectRowAtIndexPath(platform::TableView& tableView, const platform::IndexPath& indexPath) {
    // Deselects first, so the row does not stay highlighted even when no page follows.
    tableView.deselectRowAtIndexPath(indexPath, true);
    // "功能介绍" has no page of its own.
    if (indexPath.section != 1) return;
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<PVASummaryVC>(), true);
}

/*
 * Runs the home tab. viewDidLoad builds the orange bar, then a header holding the banner, the
 * category grid and a promotion picture, which becomes the header of a two-column waterfall with a
 * pull-to-refresh header attached. The header must exist before reloadScrollView fills the banner,
 * since that adds the page control and pictures to adView_. The waterfall reads adList_, which
 * only loadList replaces; tile taps open that ad's content screen, and category taps open the
 * content screen or the login screen depending on login state. The controller is the delegate of
 * the search field, the banner, the waterfall and the refresh header.
 */
#include "ads/PVAHomeVC.h"

#include "ads/PVAAdContentVC.h"
#include "ads/PVAAdImageURL.h"
#include "ads/PVAAdList.h"
#include "ads/PVAListTab.h"
#include "ads/PVAMerchantCollectionCell.h"
#include "kit/PBUtils.h"
#include "kit/StringExtension.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SideMenuController.h"
#include "platform/ui/TextInput.h"
#include "services/records/UserInfo.h"

using platform::Color;
using platform::Font;

namespace {

// Banner 190 plus category grid 170 puts the promotion at y 360; 360 + 100 = 460 leaves 10 points
// free at the foot of this 470-point header.
constexpr double kHeaderHeight = 470;
constexpr double kBannerHeight = 190;

// Title and bundled image name of one category button; the array order fills the grid left to
// right, top row first.
struct Tool {
    const char* title;
    const char* icon;
};
// Exactly eight entries, matching the fixed loop count in createToolView.
constexpr Tool kTools[] = {
    {"特色", "热门.png"},     {"吃喝", "吃喝.png"},     {"玩乐", "玩乐.png"},     {"生活", "生活.png"},
    {"奢侈品", "奢侈品.png"}, {"电器类", "家电类.png"}, {"化妆品", "化妆品.png"}, {"日用品", "日用品.png"},
};

}  // namespace

PVAHomeVC::~PVAHomeVC() {
    // Detaches the refresh header that viewDidLoad attached to the waterfall with this controller
    // as its delegate.
    if (refreshHeaderView_) refreshHeaderView_->detach();
}

void PVAHomeVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::whiteColor());
    // Starts empty, so the waterfall's first reloadData shows no tiles.
    adList_.clear();
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    headerView_ = createHeaderView();
    // Fills the banner with two bundled pictures; this needs adView_, which createHeaderView has
    // just set.
    reloadScrollView({"奶粉广告.png", "红酒广告.png"});
    collectionView_ = createCollectionView();
    collectionView_->setHeaderView(headerView_);
    view()->addSubview(collectionView_);
    collectionView_->reloadData();
    auto self = std::static_pointer_cast<PVAHomeVC>(shared_from_this());
    // The refresh header reports its pulls to this controller through refreshViewBeginRefreshing.
    refreshHeaderView_ = platform::RefreshHeaderView::attachTo(collectionView_, self);
    // A logged-out user gets no first load; the waterfall shows only its header until a refresh.
    if (UserInfo::isLoginByOnly()) getAdvertiseList();
}

std::string PVAHomeVC::searchImageForPixelHeight(int64_t pixelHeight) {
    switch (pixelHeight) {
        case 480:
            return "搜索.png";
        case 960:
            return "搜索@2x.png";
        case 1136:
            return "搜索-568h@2x.png";
        case 1334:
            return "搜索-667h@2x.png";
        case 2001:
        case 2208:
            return "搜索-736h@3x.png";
        default:
            return "";
    }
}

std::shared_ptr<platform::View> PVAHomeVC::createNavigationView() {
    double w = PBUtils::fetchScreenWidth();
    auto nav = platform::View::create({0, 0, w, 64});
    nav->setBackgroundColor(Color::rgb(255, 128, 0));

    auto menu = platform::Button::create({10, 27, 30, 30});
    menu->setImage(platform::Image::named("三横杠.png"));
    menu->addTarget(
        this, [this](platform::Control&) { clickInfoBtn(); }, platform::ControlEventTouchUpInside);
    nav->addSubview(menu);

    auto searchBackground = platform::ImageView::create({50, 28, w - 100, 28});
    searchBackground->setBackgroundColor(Color::clearColor());
    auto profile = platform::Screen::main();
    // Points times scale, truncated to a whole number: a 736-point screen at scale 3 gives 2208.
    std::string imageName = searchImageForPixelHeight(static_cast<int64_t>(profile.height * profile.scale));
    if (!imageName.empty()) searchBackground->setImage(platform::Image::named(imageName));
    nav->addSubview(searchBackground);

    auto search = platform::TextField::create({80, 28, w - 140, 28});
    search->setFont(Font::systemFontOfSize(13));
    search->setPlaceholder("输入商品、商家或分类");
    search->setReturnKeyType(platform::ReturnKeyType::Search);
    // The field sends its Return key to textFieldShouldReturn below.
    search->setDelegate(std::static_pointer_cast<PVAHomeVC>(shared_from_this()));
    nav->addSubview(search);

    auto share = platform::Button::create({w - 40, 27, 30, 30});
    share->setImage(platform::Image::named("分享.png"));
    share->addTarget(
        this, [this](platform::Control&) { clickShareBtn(); }, platform::ControlEventTouchUpInside);
    nav->addSubview(share);
    return nav;
}

std::shared_ptr<platform::View> PVAHomeVC::createHeaderView() {
    double w = PBUtils::fetchScreenWidth();
    auto header = platform::View::create({0, 0, w, kHeaderHeight});
    header->setBackgroundColor(Color::whiteColor());
    // Each part is kept in its member before being added, because reloadScrollView and
    // updateBannerPage reach adView_ and adControl_ later.
    adView_ = createAdView();
    header->addSubview(adView_);
    toolView_ = createToolView();
    header->addSubview(toolView_);
    likeView_ = createLikeView();
    header->addSubview(likeView_);
    return header;
}

std::shared_ptr<platform::View> PVAHomeVC::createAdView() {
    double w = PBUtils::fetchScreenWidth();
    auto ad = platform::View::create({0, 0, w, kBannerHeight});
    auto scroll = platform::ScrollView::create({0, 0, w, kBannerHeight});
    // The tag lets reloadScrollView find this scroll view again and lets the page tracker tell
    // banner scrolls from waterfall scrolls, which report to the same delegate.
    scroll->setTag(kBannerTag);
    scroll->setDelegate(std::static_pointer_cast<PVAHomeVC>(shared_from_this()));
    scroll->setBackgroundColor(Color::clearColor());
    scroll->setBounces(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    // Paging snaps to whole screen widths, one banner picture per page.
    scroll->setPagingEnabled(true);
    scroll->setContentSize({w, kBannerHeight});
    ad->addSubview(scroll);
    // A 20-point white strip at alpha 0.35 along the banner's foot; the page control added later
    // sits over it.
    auto strip = platform::View::create({0, 170, w, 20});
    strip->setBackgroundColor(Color::whiteColor());
    strip->setAlpha(0.35);
    ad->addSubview(strip);
    return ad;
}

void PVAHomeVC::reloadScrollView(const std::vector<std::string>& imageNames) {
    auto n = static_cast<int64_t>(imageNames.size());
    // An empty list leaves the banner without a page control or pictures.
    if (n < 1) return;
    double w = PBUtils::fetchScreenWidth();
    // 20 points per page, right-aligned 5 points from the edge: two pages on a 375-point screen
    // give x 330 and width 40.
    adControl_ = platform::PageControl::create({w - 5 - 20.0 * n, 165, 20.0 * n, 30});
    adControl_->setNumberOfPages(n);
    adControl_->setCurrentPage(0);
    adControl_->setHidesForSinglePage(true);
    adControl_->setPageIndicatorTintColor(Color::blackColor());
    adControl_->setCurrentPageIndicatorTintColor(Color::whiteColor());
    adView_->addSubview(adControl_);
    auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(adView_->viewWithTag(kBannerTag));
    if (!scroll) return;
    // Content widens to n screen widths, and picture i sits at x = w * i, so two pictures on 375
    // points span 0 to 750.
    scroll->setContentSize({w * n, kBannerHeight});
    for (int64_t i = 0; i < n; ++i) {
        auto image = platform::ImageView::create({w * i, 0, w, kBannerHeight});
        image->setBackgroundColor(Color::clearColor());
        image->setImage(platform::Image::named(imageNames[i]));
        scroll->addSubview(image);
    }
}

std::shared_ptr<platform::View> PVAHomeVC::createToolView() {
    double w = PBUtils::fetchScreenWidth();
    auto tools = platform::View::create({0, kBannerHeight, w, 170});
    // Four 60-point buttons per row with five equal gaps: on 375 points the gap is 27, giving
    // columns at x 27, 114, 201 and 288, and rows at y 10 and 90.
    double gap = (w - 240) / 5;
    for (int i = 0; i < 8; ++i) {
        auto button = platform::Button::create({gap + (gap + 60) * (i % 4), 10.0 + 80 * (i / 4), 60, 70});
        button->setBackgroundColor(Color::whiteColor());
        button->titleLabel()->setFont(Font::systemFontOfSize(15));
        button->setTitleColor(Color::blackColor());
        button->setTitle(kTools[i].title);
        // The negative bottom inset shifts the title down so it sits below the 40-point icon
        // rather than over it.
        button->setTitleEdgeInsets({0, 0, -45, 0});
        button->addTarget(
            this, [this](platform::Control&) { clickToolBtn(); }, platform::ControlEventTouchUpInside);
        auto icon = platform::ImageView::create({10, 0, 40, 40});
        icon->setBackgroundColor(Color::clearColor());
        icon->setImage(platform::Image::named(kTools[i].icon));
        button->addSubview(icon);
        tools->addSubview(button);
    }
    return tools;
}

std::shared_ptr<platform::View> PVAHomeVC::createLikeView() {
    double w = PBUtils::fetchScreenWidth();
    auto like = platform::View::create({0, 360, w, 100});
    auto image = platform::ImageView::create({0, 0, w, 100});
    image->setBackgroundColor(Color::clearColor());
    image->setImage(platform::Image::named("美甲广告.png"));
    like->addSubview(image);
    return like;
}

std::shared_ptr<PVAMerchantCollectionView> PVAHomeVC::createCollectionView() {
    double w = PBUtils::fetchScreenWidth();
    double h = PBUtils::fetchScreenHeight();
    // Fills the height between the 64-point bar and 49 points left free at the foot: on a
    // 667-point screen, 667 - 64 - 49 = 554.
    auto grid = PVAMerchantCollectionView::initWithFrame({0, 64, w, h - 64 - 49});
    grid->setBackgroundColor(Color::clearColor());
    grid->setShowsHorizontalScrollIndicator(false);
    grid->setShowsVerticalScrollIndicator(false);
    auto self = std::static_pointer_cast<PVAHomeVC>(shared_from_this());
    grid->setDelegate(self);
    grid->setCollectionViewDelegate(self);
    grid->setCollectionViewDataSource(self);
    // Two columns of tiles under the header view that viewDidLoad sets.
    grid->setNumColsPortrait(2);
    return grid;
}

// Actions.

void PVAHomeVC::clickInfoBtn() {
    // When logged in and no side menu contains this screen, the tap does nothing.
    if (UserInfo::isLoginByOnly()) {
        if (auto menu = platform::SideMenuController::containing(*this)) menu->presentLeftMenuViewController();
        return;
    }
    pushScreen(platform::ScreenRegistry::create("PVAUserLoginVC"));
}

// The share button only closes the keyboard; nothing is shared.
void PVAHomeVC::clickShareBtn() { platform::TextInput::endEditing(*view(), true); }

void PVAHomeVC::clickToolBtn() {
    // The search field gives up focus before another screen is pushed.
    platform::TextInput::endEditing(*view(), true);
    if (UserInfo::isLoginByOnly())
        pushScreen(std::make_shared<PVAAdContentVC>());
    else
        pushScreen(platform::ScreenRegistry::create("PVAUserLoginVC"));
}

void PVAHomeVC::pushScreen(const std::shared_ptr<platform::ViewController>& screen) {
    auto nav = navigationController();
    // A null screen or a missing navigation controller skips the push without any notice.
    if (screen && nav) nav->pushViewController(screen, true);
}

void PVAHomeVC::openAd(std::string adID) {
    auto content = std::make_shared<PVAAdContentVC>();
    content->setAdID(std::move(adID));
    pushScreen(content);
}

std::optional<bool> PVAHomeVC::textFieldShouldReturn(platform::TextField& field) {
    // A search is not made; return only clears what was typed.
    if (!deleteSpecialChar(field.text()).empty()) field.setText("");
    // The answer given back is whether the field gave up focus.
    return field.resignFirstResponder();
}

void PVAHomeVC::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) {
    // When deceleration follows, the page is set in scrollViewDidEndDecelerating instead, once the
    // scroll has settled.
    if (!willDecelerate) updateBannerPage(scrollView);
}

void PVAHomeVC::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) { updateBannerPage(scrollView); }

void PVAHomeVC::updateBannerPage(platform::ScrollView& scrollView) {
    // The waterfall reports here too; only the banner turns pages.
    PVAListTab::trackPage(scrollView, kBannerTag, adControl_.get());
}

// Waterfall.

int64_t PVAHomeVC::numberOfRowsInCollectionView(PBCollectionView&) { return static_cast<int64_t>(adList_.size()); }

// Every row gets the height for an empty object at the current column width, so each tile is the
// same height whatever its ad holds.
double PVAHomeVC::collectionViewHeightForRowAtIndex(PBCollectionView& view, int64_t) {
    return PVAMerchantCollectionCell::rowHeightForObject({}, view.colWidth());
}

std::shared_ptr<PBCollectionViewCell> PVAHomeVC::collectionView(PBCollectionView& view, int64_t index) {
    // A queued tile of the cell class is reused when there is one; otherwise a new one is built.
    auto cell = view.dequeueReusableViewForClass<PVAMerchantCollectionCell>();
    if (!cell) cell = PVAMerchantCollectionCell::initWithFrame({});
    // An index outside adList_ returns the tile as it was dequeued or built, without ad data.
    if (index < 0 || index >= static_cast<int64_t>(adList_.size())) return cell;
    const platform::Json& ad = adList_[static_cast<size_t>(index)];
    cell->mNameLabel()->setText(PVAAdList::adName(ad));
    // Cleared first, which also drops the load the tile had under way for another ad.
    cell->mImageView()->setImage(nullptr);
    // With no path, or no URL built from it, the tile stays without a picture.
    if (auto path = PVAAdList::adPath(ad))
        if (auto url = PVAAdImageURL(*path, "@!index-scal-img", true)) cell->mImageView()->setImageWithURL(*url);
    return cell;
}

void PVAHomeVC::collectionView(PBCollectionView&, PBCollectionViewCell&, int64_t index) {
    // The keyboard closes even when the index is out of range and nothing opens.
    platform::TextInput::endEditing(*view(), true);
    if (index < 0 || index >= static_cast<int64_t>(adList_.size())) return;
    openAd(PVAAdList::adID(adList_[static_cast<size_t>(index)]));
}

std::string PVAHomeVC::collectionViewCellClassForRowAtIndex(PBCollectionView&, int64_t) {
    return "PVAMerchantCollectionCell";
}

// List loads.

void PVAHomeVC::getAdvertiseList() { loadList(false); }

void PVAHomeVC::getRefreshAdList() { loadList(true); }

void PVAHomeVC::loadList(bool refresh) {
    auto request = PVAAdList::request(
        [this](std::vector<platform::Json> ads) {
            // A successful reply replaces the whole list, and the waterfall then redraws from it.
            adList_ = std::move(ads);
            collectionView_->reloadData();
        },
        [this, refresh] {
            // The first load passes false, so only a refresh ends the header's spinner.
            if (refresh && refreshHeaderView_) refreshHeaderView_->endRefreshing();
        });
    PBSendRequest(shared_from_this(), std::move(request));
}

// A pull on the refresh header loads the list again as a refresh.
void PVAHomeVC::refreshViewBeginRefreshing(platform::RefreshView&) { getRefreshAdList(); }

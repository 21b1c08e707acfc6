/*
 * Checks the home screen: a header with a banner, category buttons and a search field, above a
 * two-column waterfall of ad tiles filled from the ad-list request. Tests show PVAHomeVC through
 * the ads fixture and answer or fail the request through the scripted transport. They then settle
 * the main queue and read the list, the waterfall's rectangles and the tiles placed in view.
 * Picture loads are held by the fixture's loader, so tests can read their URLs, see cancellations
 * and answer late. The login state decides whether opening loads at once, and whether the category
 * and menu buttons go forward or to the login screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AdsFixture.h"
#include "ads/PVAAdContentVC.h"
#include "ads/PVAHomeVC.h"
#include "ads/PVAMerchantCollectionCell.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SideMenuController.h"
#include "platform/ui/TextField.h"

using platform::Json;

namespace {
// This is the same ad-list path the discovery screen requests.
const char* kHomeList = "v1/ads/getAdList";
}

class HomeTest : public AdsTest {
protected:
    std::shared_ptr<PVAHomeVC> openHome() { return show(std::make_shared<PVAHomeVC>()); }
    // Pulls the waterfall down far enough to refresh and lets go.
    bool pull(const PVAHomeVC& home) {
        return driver.scroll(home.collectionView(), {0, platform::RefreshHeaderView::kTriggerHeight + 20});
    }
    std::vector<std::shared_ptr<PVAMerchantCollectionCell>> tiles() const {
        // Finds every merchant cell in the view tree, so only tiles the waterfall has placed are
        // counted.
        return driver.findAll<PVAMerchantCollectionCell>();
    }
    // The tile the waterfall placed for an index, or a new one filled as the waterfall would.
    std::shared_ptr<PVAMerchantCollectionCell> tile(PVAHomeVC& home, int64_t index) {
        // visibleViews maps an index to its placed view. For an index outside the view, the
        // screen's own cell method is called instead, which fills a cell without placing it, so
        // names can be checked at any index.
        auto grid = home.collectionView();
        auto placed = grid->visibleViews().find(index);
        if (placed != grid->visibleViews().end())
            return std::static_pointer_cast<PVAMerchantCollectionCell>(placed->second);
        return std::static_pointer_cast<PVAMerchantCollectionCell>(home.collectionView(*grid, index));
    }
    std::string topClass() const { return nav->topViewController()->className(); }
};

TEST_F(HomeTest, NobodyLoggedInSeesTheHeaderOnlyUntilAPull) {
    auto home = openHome();
    EXPECT_TRUE(transport->history().empty());
    EXPECT_TRUE(driver.isShowing("吃喝"));
    EXPECT_TRUE(tiles().empty());

    ASSERT_TRUE(pull(*home)) << driver.lastFailure();
    auto request = transport->pendingRequest(kHomeList);
    ASSERT_TRUE(request);
    // A pull asks for 20 ads of type 0.
    EXPECT_EQ(ScriptedTransport::parametersOf(*request),
              (std::map<std::string, std::string>{{"count", "20"}, {"type", "0"}}));
    // A pull refresh shows no loading overlay; the header's spinner stands in for it.
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(home->refreshHeaderView()->isRefreshing());
    ASSERT_TRUE(transport->replyJson(kHomeList, adListReply(3)));
    settle();
    EXPECT_FALSE(home->refreshHeaderView()->isRefreshing());
    EXPECT_EQ(home->adList().size(), 3u);
    EXPECT_EQ(tile(*home, 0)->mNameLabel()->text(), "广告1");
    EXPECT_EQ(tile(*home, 2)->mNameLabel()->text(), "广告3");
    // Tile 2 was built by tile() above but is not placed. Only the first row of two exists before
    // scrolling.
    EXPECT_EQ(tiles().size(), 2u) << driver.printScreen();
    // Scrolled up, the names show under the pictures.
    ASSERT_TRUE(driver.scroll(home->collectionView(), {0, -300}));
    driver.advance(1);
    EXPECT_TRUE(driver.isShowing("广告1")) << driver.printScreen();
    EXPECT_TRUE(driver.isShowing("广告3"));
}

TEST_F(HomeTest, ALoggedInUserGetsTheListAtOnce) {
    logIn();
    auto home = openHome();
    ASSERT_TRUE(transport->hasPending(kHomeList));
    ASSERT_TRUE(transport->replyJson(kHomeList, adListReply(2)));
    settle();
    EXPECT_EQ(tiles().size(), 2u);
    // Showing the tab again loads nothing more.
    home->viewWillAppear(false);
    home->viewDidAppear(false);
    EXPECT_EQ(sent(kHomeList), 1u);
}

// Failures keep the list shown, without a word; a success replaces it whole.
TEST_F(HomeTest, AFailedLoadKeepsTheListSilently) {
    // Each case fails the load in a different way through the transport, after a good list of four
    // has been shown.
    struct Case {
        const char* name;
        std::function<void(ScriptedTransport&)> answer;
    };
    const std::vector<Case> cases = {
        {"server failure",
         [](ScriptedTransport& t) {
             t.replyJson(kHomeList, {{"StatusCode", 0}, {"Message", "出错了"}});
         }},
        {"time-out", [](ScriptedTransport& t) { t.timeOut(kHomeList); }},
        {"server error", [](ScriptedTransport& t) { t.reply(kHomeList, 500, ""); }},
        {"result not a list",
         [](ScriptedTransport& t) {
             t.replyJson(kHomeList, {{"StatusCode", 1}, {"Result", {{"Id", 1}}}});
         }},
        {"no result",
         [](ScriptedTransport& t) {
             t.replyJson(kHomeList, {{"StatusCode", 1}});
         }},
    };
    logIn();
    auto home = openHome();
    ASSERT_TRUE(transport->replyJson(kHomeList, adListReply(4)));
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pull(*home));
        c.answer(*transport);
        settle();
        EXPECT_EQ(alertMessage(), std::nullopt);
        EXPECT_EQ(home->adList().size(), 4u);
        // The waterfall keeps all four rectangles, and tile 3 keeps its name. A failure neither
        // clears nor relays out the grid.
        EXPECT_EQ(home->collectionView()->indexToRectMap().size(), 4u);
        EXPECT_EQ(tile(*home, 3)->mNameLabel()->text(), "广告4");
        EXPECT_FALSE(home->refreshHeaderView()->isRefreshing());
    }
}

// A 401 ends the refresh at once; the repeat after the renewal ends it again, harmlessly.
TEST_F(HomeTest, A401EndsTheRefreshAndRepeatsTheLoadOnce) {
    auto home = openHome();
    int ended = 0;
    // Forwards the start of a refresh to the screen, so the pull still loads, and counts the ends
    // instead of passing them on.
    struct Counter : platform::RefreshViewDelegate {
        std::shared_ptr<PVAHomeVC> home;
        int* ended;
        void refreshViewBeginRefreshing(platform::RefreshView& v) override {
            home->refreshViewBeginRefreshing(v);
        }
        void refreshViewEndRefreshing(platform::RefreshView&) override { ++*ended; }
    };
    auto counter = std::make_shared<Counter>();
    counter->home = home;
    counter->ended = &ended;
    home->refreshHeaderView()->setDelegate(counter);

    bool answered = false;
    // The renewal answers on a later main-queue turn. The first pump therefore sees the 401
    // handled before any renewal result exists.
    PBLoginRenewal::install([&](PBLoginRenewal::Completion done) {
        ++renewals;
        platform::MainQueue::async([done, &answered] {
            answered = true;
            done(true);
        });
    });
    ASSERT_TRUE(pull(*home));
    ASSERT_TRUE(transport->reply(kHomeList, 401, ""));
    platform::MainQueue::pump();
    // The 401 ends the refresh once, before the renewal runs.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(home->refreshHeaderView()->isRefreshing());
    settle();
    EXPECT_TRUE(answered);
    ASSERT_TRUE(transport->hasPending(kHomeList));
    // The repeat after the renewal also gets 401. It starts no second renewal and does not end the
    // refresh again.
    ASSERT_TRUE(transport->reply(kHomeList, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(sent(kHomeList), 2u);
    EXPECT_EQ(ended, 1);  // nothing left to end
    EXPECT_TRUE(tiles().empty());
    // Ending an idle header does not reach the delegate, so the count stays 1.
    home->refreshHeaderView()->endRefreshing();
    EXPECT_EQ(ended, 1);
    home->refreshHeaderView()->setDelegate({});
}

// Two columns of equal tiles: the column width, ties to the left, the last odd tile alone on the left.
TEST_F(HomeTest, TheWaterfallLaysOutTwoColumnsOfTiles) {
    struct Case {
        const char* profile;
        int ads;
        double colWidth;
    };
    // Each case sets a screen profile, an ad count and the column width expected for that width.
    // On 320 points, three 8-point gaps plus two columns of 148 fill the 320.
    for (const auto& c : std::vector<Case>{
             {"320x568@2", 21, 148}, {"375x667@2", 21, 175}, {"414x736@3", 1, 195}, {"320x480@2", 0, 148}}) {
        SCOPED_TRACE(c.profile);
        platform::Screen::setProfile(platform::ScreenProfile::parse(c.profile));
        logIn();
        // A fresh transport for each profile keeps requests from earlier passes from matching this
        // pass's reply.
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto home = openHome();
        ASSERT_TRUE(transport->replyJson(kHomeList, adListReply(c.ads)));
        settle();
        auto grid = home->collectionView();
        const auto& rects = grid->indexToRectMap();
        ASSERT_EQ(rects.size(), static_cast<size_t>(c.ads));
        for (int i = 0; i < c.ads; ++i) {
            EXPECT_EQ(rects[i].width(), c.colWidth);
            EXPECT_EQ(rects[i].height(), 160);
            // Even indexes sit in the left column at x 8, and odd ones at 16 plus the column
            // width. A last odd tile therefore stays alone on the left.
            EXPECT_EQ(rects[i].x(), i % 2 == 0 ? 8 : 16 + c.colWidth) << i;
            // Rows start below the 470-point header and step by 168, which is the 160 tile plus an
            // 8 gap. For example, index 5 is in row 2, at 470 + 336 = 806.
            EXPECT_EQ(rects[i].y(), 470 + 168 * (i / 2)) << i;
        }
        EXPECT_EQ(grid->frame(),
                  (platform::Rect{0, 64, platform::Screen::main().width, platform::Screen::main().height - 113}));
        if (c.ads == 0) {
            // With no ads the content is just the 470-point header, and no tile exists.
            EXPECT_EQ(grid->contentSize().height, 470);
            EXPECT_TRUE(tiles().empty());
        }
        // Only the tiles in view exist.
        EXPECT_LE(tiles().size(), 8u);
    }
}

// A tile shows the name over the placeholder, with its picture from the escaped path.
TEST_F(HomeTest, TilesShowTheNameAndLoadThePictureFromTheEscapedPath) {
    logIn();
    auto home = openHome();
    Json ads = Json::array({
        {{"Id", 1}, {"Name", "红酒 01"}, {"Path", "/ads/red wine 01.jpg"}},
        {{"Id", 2}, {"Name", 5}, {"Path", "/ads/奶粉.jpg"}},
        {{"Id", 3}, {"Name", "无图"}, {"Path", nullptr}},
        {{"Id", 4}, {"Name", "空"}, {"Path", ""}},
        {{"Id", 5}, {"Name", "外站"}, {"Path", "@evil.example/x.jpg"}},
        "not an ad",
    });
    ASSERT_TRUE(transport->replyJson(kHomeList, {{"StatusCode", 1}, {"Result", ads}}));
    settle();
    // Only two loads start. Spaces become %20 and non-ASCII names are percent-encoded as UTF-8
    // bytes, each with the home-size suffix. Null, empty and @-prefixed paths start none.
    EXPECT_EQ(images->urls(), (std::vector<std::string>{
                                  "http://127.0.0.1:8080/ads/red%20wine%2001.jpg@!index-scal-img",
                                  "http://127.0.0.1:8080/ads/%E5%A5%B6%E7%B2%89.jpg@!index-scal-img",
                              }));
    auto grid = home->collectionView();
    EXPECT_EQ(tile(*home, 0)->mNameLabel()->text(), "红酒 01");
    // A numeric name and a non-object entry both show an empty name.
    EXPECT_EQ(tile(*home, 1)->mNameLabel()->text(), "");
    EXPECT_EQ(tile(*home, 5)->mNameLabel()->text(), "");
    auto bare = tile(*home, 2);
    EXPECT_EQ(bare->mImageView()->image(), nullptr);
    // A tile with no path is not loading and shows the placeholder colour without an image.
    EXPECT_FALSE(bare->mImageView()->isLoadingImage());
    EXPECT_EQ(bare->mImageView()->backgroundColor(), platform::Color::rgb(245, 192, 174));
    grid->layoutIfNeeded();
    // After layout the picture fills the column width and is 130 tall at the top. The name sits 20
    // tall at y 135.
    EXPECT_EQ(tile(*home, 0)->mImageView()->frame(), (platform::Rect{0, 0, grid->colWidth(), 130}));
    EXPECT_EQ(tile(*home, 0)->mNameLabel()->frame(), (platform::Rect{0, 135, grid->colWidth(), 20}));
}

// A reused tile drops the load it had under way, so the previous ad's picture never lands on it.
TEST_F(HomeTest, AReloadedTileNeverShowsThePreviousPicture) {
    logIn();
    auto home = openHome();
    ASSERT_TRUE(transport->replyJson(kHomeList, adListReply(2)));
    settle();
    ASSERT_EQ(images->loads.size(), 2u);
    auto first = images->loads[0];
    auto tile = std::static_pointer_cast<PVAMerchantCollectionCell>(home->collectionView()->visibleViews().at(0));
    Json ads = Json::array(
        {{{"Id", 9}, {"Name", "新"}, {"Path", nullptr}}, {{"Id", 10}, {"Name", "新2"}, {"Path", "/b.jpg"}}});
    ASSERT_TRUE(pull(*home));
    ASSERT_TRUE(transport->replyJson(kHomeList, {{"StatusCode", 1}, {"Result", ads}}));
    settle();
    // Reloading with new ads cancels the first tile's pending load.
    EXPECT_TRUE(first->cancelled);
    // The old load answers late anyway.
    first->done(platform::Image::withPixels(2, 2, std::vector<uint32_t>(4, 0xFF00FF00u)), std::nullopt);
    settle();
    auto now = std::static_pointer_cast<PVAMerchantCollectionCell>(home->collectionView()->visibleViews().at(0));
    EXPECT_EQ(now->mNameLabel()->text(), "新");
    EXPECT_EQ(now->mImageView()->image(), nullptr);
    EXPECT_EQ(tile->mImageView()->image(), nullptr);
}

TEST_F(HomeTest, ATileOpensItsAdEvenWhenNobodyIsLoggedIn) {
    auto home = openHome();
    ASSERT_TRUE(pull(*home));
    ASSERT_TRUE(transport->replyJson(kHomeList, adListReply(3, 40)));
    settle();
    // The ids start at 40, so the second tile opens ad 41. Its detail request goes out with no
    // login.
    ASSERT_TRUE(driver.tap(home->collectionView()->visibleViews().at(1))) << driver.lastFailure();
    auto content = std::dynamic_pointer_cast<PVAAdContentVC>(nav->topViewController());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->adID(), "41");
    EXPECT_TRUE(transport->hasPending("v1/ads/getAdDetail"));
}

TEST_F(HomeTest, CategoryButtonsOpenARandomAdOrTheLogin) {
    for (bool loggedIn : {true, false}) {
        SCOPED_TRACE(loggedIn);
        if (loggedIn)
            logIn();
        else
            logOut();
        for (const char* title : {"特色", "日用品"}) {
            openHome();
            ASSERT_TRUE(driver.tapText(title)) << driver.lastFailure();
            if (loggedIn) {
                auto content = std::dynamic_pointer_cast<PVAAdContentVC>(nav->topViewController());
                ASSERT_TRUE(content);
                // A category button opens the content screen with an empty id and asks for a
                // random ad instead.
                EXPECT_EQ(content->adID(), "");
                EXPECT_TRUE(transport->hasPending("v1/ads/getRandomAd"));
            } else if (platform::ScreenRegistry::create("PVAUserLoginVC")) {
                EXPECT_EQ(topClass(), "PVAUserLoginVC");
            }
        }
    }
}

TEST_F(HomeTest, TheMenuButtonOpensTheLeftMenuOnlyForALoggedInUser) {
    for (bool loggedIn : {true, false}) {
        SCOPED_TRACE(loggedIn);
        if (loggedIn)
            logIn();
        else
            logOut();
        // The screen sits in a side menu controller in a new window. nav is pointed at the menu's
        // content, so topClass reads the pushed screen.
        auto home = std::make_shared<PVAHomeVC>();
        auto content = platform::NavigationController::initWithRootViewController<PBBaseNavigationVC>(home);
        content->setNavigationBarHidden(true);
        auto menu = platform::SideMenuController::initWithContentViewController(
            content, std::make_shared<platform::ViewController>());
        window = platform::Window::create(platform::Screen::main().bounds());
        window->setRootViewController(menu);
        window->makeKeyAndVisible();
        nav = content;
        driver.pump();
        // The first subview of navView is tapped as the menu button. The menu opens only when
        // logged in, after advance lets its animation finish.
        ASSERT_TRUE(driver.tap(home->navView()->subviews().front())) << driver.lastFailure();
        driver.advance(1);
        EXPECT_EQ(menu->isMenuVisible(), loggedIn);
        if (!loggedIn && platform::ScreenRegistry::create("PVAUserLoginVC")) {
            EXPECT_EQ(topClass(), "PVAUserLoginVC");
        }
    }
}

// Only the banner turns the dots; the waterfall's own scrolling does not.
TEST_F(HomeTest, BannerDotsFollowOnlyTheBanner) {
    auto home = openHome();
    auto banner = std::dynamic_pointer_cast<platform::ScrollView>(home->adView()->viewWithTag(PVAHomeVC::kBannerTag));
    ASSERT_TRUE(banner);
    EXPECT_EQ(home->adControl()->numberOfPages(), 2);
    double w = platform::Screen::main().width;
    // The banner holds two pages of full width and is 190 tall, matching the two dots.
    EXPECT_EQ(banner->contentSize(), (platform::Size{2 * w, 190}));
    ASSERT_TRUE(driver.scroll(banner, {-w * 0.8, 0})) << driver.lastFailure();
    driver.advance(1);
    EXPECT_EQ(home->adControl()->currentPage(), 1);
    // The waterfall scrolled sideways by hand: still the banner's page.
    home->collectionView()->setContentOffset({w * 3, 0});
    home->scrollViewDidEndDecelerating(*home->collectionView());
    EXPECT_EQ(home->adControl()->currentPage(), 1);
    home->collectionView()->setContentOffset({0, 0});
    ASSERT_TRUE(driver.scroll(banner, {w * 0.8, 0})) << driver.lastFailure();
    driver.advance(1);
    EXPECT_EQ(home->adControl()->currentPage(), 0);
}

// Return empties the field when something besides U+2006 was typed; the keyboard closes either way.
TEST_F(HomeTest, ReturnInTheSearchFieldClearsRealTextAndClosesTheKeyboard) {
    struct Case {
        std::string typed;
        std::string left;
    };
    // Text made only of U+2006 is left as typed. Empty text stays empty, and any other text is
    // cleared.
    const std::vector<Case> cases = {{"奶粉", ""}, {"abc", ""}, {"\u2006\u2006", "\u2006\u2006"}, {"", ""}};
    auto home = openHome();
    auto field = std::dynamic_pointer_cast<platform::TextField>(driver.findByText("输入商品、商家或分类"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->returnKeyType(), platform::ReturnKeyType::Search);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(driver.tap(field));
        field->setText(c.typed);
        EXPECT_TRUE(field->isFirstResponder());
        field->pressReturn();
        EXPECT_EQ(field->text(), c.left);
        EXPECT_FALSE(field->isFirstResponder());
    }
    // Return never sends a search request.
    EXPECT_TRUE(transport->history().empty());
}

TEST_F(HomeTest, TheSearchBackgroundFollowsTheScreenHeightInPixels) {
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {480, "搜索.png"},
        {960, "搜索@2x.png"},
        {1136, "搜索-568h@2x.png"},
        {1334, "搜索-667h@2x.png"},
        {2001, "搜索-736h@3x.png"},
        {2208, "搜索-736h@3x.png"},
        {1920, ""},
        {0, ""},
    };
    // The listed heights pick their own background names. Both 2001 and 2208 give the 736h @3x
    // image, while 1920 and 0 give no image.
    for (const auto& [pixels, image] : cases) EXPECT_EQ(PVAHomeVC::searchImageForPixelHeight(pixels), image) << pixels;
}

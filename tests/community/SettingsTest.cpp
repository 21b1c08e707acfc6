/*
 * Drives the settings screen, the about screen and its credentials page, and the version check
 * through the test driver, while a scripted transport answers requests. useBundle builds a
 * resource folder under the test data folder out of links to the real bundle, adds its own
 * Info.json and generated pictures, and points Bundle at it. This lets a test choose the app
 * version and the credential pictures. rowShowing finds table cells by their label text, and
 * tapBack taps where the back button sits. The update tests check which alert, buttons and opened
 * URLs follow each server result, and the failure test checks that errors, 401s and a timeout show
 * nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CommunityFixture.h"
#include "account/PVAEditPasswordVC.h"
#include "community/PVAAboutVC.h"
#include "community/PVASettingsVC.h"
#include "community/PVASummaryVC.h"
#include "kit/ImageViewExtension.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

namespace fs = std::filesystem;

namespace {

// Path of the version check request, used both to answer it and to count its sends.
const char* const kCheck = "v1/user/checkVersion";

class SettingsTest : public CommunityTest {
protected:
    // A bundle like the app's, with `files` written over it (name -> picture
    // size in pixels, or none to leave that name out) and its own version.
    void useBundle(const std::string& name, const std::string& version,
                   const std::vector<std::pair<std::string, std::optional<platform::Size>>>& files = {}) {
        const fs::path real = platform::Bundle::resourcesPath();
        // Each call in a test needs its own name: create_symlink throws when a link already exists
        // in a reused folder, which is why each update case passes its own name.
        const fs::path bundle = fs::path(context.dataFolder()) / ("bundle-" + name);
        fs::create_directories(bundle);
        for (const auto& entry : fs::directory_iterator(real)) {
            const std::string file = entry.path().filename().string();
            // Info.json is always skipped because a new one carrying `version` is written below.
            bool replaced = file == "Info.json";
            // A picture's other scales go too ("资质一@2x.jpg").
            for (const auto& [own, size] : files)
                replaced = replaced || file == own || file.rfind(fs::path(own).stem().string() + "@", 0) == 0;
            if (!replaced) fs::create_symlink(entry.path(), bundle / file);
        }
        // The new Info.json holds only the short version string given as `version`.
        std::ofstream(bundle / "Info.json") << platform::Json{{"CFBundleShortVersionString", version}}.dump();
        for (const auto& [own, size] : files) {
            // A name given no size is only left out, so the screen finds no picture under it.
            if (!size) continue;
            // Each picture is filled with one constant pixel value; only its pixel size matters to
            // the layout under test.
            auto picture = platform::Image::withPixels(
                static_cast<int>(size->width), static_cast<int>(size->height),
                std::vector<uint32_t>(static_cast<size_t>(size->width * size->height), 0xff336699u));
            ASSERT_TRUE(saveImageToFile(picture, (bundle / own).string())) << own;
        }
        // From here on, Bundle resource lookups read the new folder.
        platform::Bundle::setResourcesPathForTests(bundle.string());
    }

    // Returns the first cell the driver finds whose label text equals the title. With no match it
    // records a failure with a screen dump and returns null, so callers still ASSERT on it.
    std::shared_ptr<platform::TableViewCell> rowShowing(const std::string& title) const {
        for (auto& cell : driver.findAll<platform::TableViewCell>())
            if (cell->textLabel()->text() == title) return cell;
        ADD_FAILURE() << "no row " << title << "\n" << driver.printScreen();
        return nullptr;
    }
    // Taps (15, 42), the point these tests use for the navigation bar's back button.
    bool tapBack() { return driver.tapAt({15, 42}); }
};

TEST_F(SettingsTest, RowsOpenThePasswordChangeAboutAndCredentials) {
    logIn();
    auto settings = show<PVASettingsVC>();
    EXPECT_TRUE(driver.isShowing("设置"));
    // Both rows must show a disclosure indicator and have no selection style.
    for (const char* title : {"修改密码", "关于Pavo"}) {
        auto row = rowShowing(title);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->accessoryType(), platform::TableViewCellAccessoryType::DisclosureIndicator);
        EXPECT_EQ(row->selectionStyle(), platform::TableViewCellSelectionStyle::None);
    }
    EXPECT_EQ(settings->tableView()->numberOfSections(), 2);

    ASSERT_TRUE(driver.tap(rowShowing("修改密码")));
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAEditPasswordVC>(nav->topViewController()));
    EXPECT_TRUE(driver.isShowing("确定修改"));
    ASSERT_TRUE(tapBack());
    EXPECT_EQ(nav->topViewController(), settings);
    // After the way back, no row stays selected.
    EXPECT_FALSE(settings->tableView()->indexPathForSelectedRow()) << "the row is deselected";

    ASSERT_TRUE(driver.tap(rowShowing("关于Pavo")));
    auto about = std::dynamic_pointer_cast<PVAAboutVC>(nav->topViewController());
    ASSERT_TRUE(about);
    // The version line is built from the bundle's short version string, so it follows whatever
    // Info.json holds.
    EXPECT_TRUE(driver.isShowing("Pavo V" + platform::Bundle::infoValue("CFBundleShortVersionString")));
    EXPECT_TRUE(driver.isShowing("邀请好友来扫描下载App"));
    // The code picture is taken as the first subview of the about header.
    auto code = std::dynamic_pointer_cast<platform::ImageView>(about->headerView()->subviews().front());
    ASSERT_TRUE(code && code->image());
    EXPECT_EQ(code->image()->name(), "二维码.png");
    EXPECT_TRUE(driver.isVisible(*code));
    // The first section's header must have the fixed header height and be the same view as the
    // screen's header.
    EXPECT_DOUBLE_EQ(about->tableView()->rectForHeaderInSection(0).height(), PVAAboutVC::kHeaderHeight);
    EXPECT_EQ(about->tableView()->headerViewForSection(0), about->headerView());

    // "功能介绍" only deselects; nothing is asked of the server.
    ASSERT_TRUE(driver.tap(rowShowing("功能介绍")));
    EXPECT_EQ(nav->topViewController(), about);
    EXPECT_FALSE(about->tableView()->indexPathForSelectedRow());
    // The transport's history is still empty, so neither this tap nor the earlier steps sent
    // anything.
    EXPECT_TRUE(transport->history().empty());

    ASSERT_TRUE(driver.tap(rowShowing("公司资质")));
    EXPECT_TRUE(std::dynamic_pointer_cast<PVASummaryVC>(nav->topViewController()));
    EXPECT_TRUE(driver.isShowing("公司资质"));
    ASSERT_TRUE(tapBack());
    EXPECT_EQ(nav->topViewController(), about);
    ASSERT_TRUE(tapBack());
    EXPECT_EQ(nav->topViewController(), settings);
}

TEST_F(SettingsTest, CredentialsKeepPortraitProportionsAtFullWidth) {
    const double w = platform::Screen::main().width;
    const double h = platform::Screen::main().height;
    // Replaces four names: two portrait pictures, one landscape picture and one left out entirely.
    useBundle("credentials", "1.0.0",
              {{"资质一.jpg", platform::Size{750, 1500}},
               {"资质二.jpg", platform::Size{1000, 500}},
               {"资质三.jpg", std::nullopt},
               {"资质四.jpg", platform::Size{300, 600}}});
    auto credentials = show<PVASummaryVC>();
    auto scroll = credentials->contentView();
    ASSERT_TRUE(scroll);
    // The scroll view begins 64 points down and fills the rest of the screen's height.
    EXPECT_EQ(scroll->frame(), (platform::Rect{0, 64, w, h - 64}));
    std::vector<platform::Rect> frames;
    // Only image views are collected, in subview order, so the expected frames run from top to
    // bottom.
    for (auto& view : scroll->subviews())
        if (auto image = std::dynamic_pointer_cast<platform::ImageView>(view)) frames.push_back(image->frame());
    // Portrait at full width in proportion (375 wide: 750 and 750 points);
    // landscape drawn into the screen's size; a missing one a band of its height.
    const std::vector<platform::Rect> expected = {
        {0, 0, w, 750}, {0, 750, w, h}, {0, 750 + h, w, h}, {0, 750 + 2 * h, w, 750}};
    EXPECT_EQ(frames, expected);
    // The content height is the sum of the four bands: 750 + h + h + 750.
    EXPECT_EQ(scroll->contentSize(), (platform::Size{w, 1500 + 2 * h}));
}

TEST_F(SettingsTest, TheUpdateCheckOffersOnlyANewerVersion) {
    // Each case gives the app version written to the bundle and the server's result. It also gives
    // the expected alert and the URLs expected to be opened after tapping `tap`.
    struct Case {
        const char* name;
        const char* appVersion;
        platform::Json result;
        std::optional<std::string> title;  // of the offer
        std::optional<std::string> message;  // none: no alert at all
        std::vector<std::string> buttons;
        const char* tap;
        std::vector<std::string> opened;
    };
    // Versions compare by their numeric parts, not as text, so 1.9 against 1.10 offers the update
    // while 1.10 against 1.9 does not. A forced offer shows only 立即更新, and an empty or absent
    // Content falls back to 有新版本啦. Force is accepted as 1 or "1", and a Url that is not http or
    // https opens nothing. A missing, null or non-text Version, or a result that is not an object,
    // shows no alert at all.
    const std::vector<Case> cases = {
        {"equal", "1.0.0", {{"Version", "1.0.0"}, {"Url", "https://example.com/a"}}, std::nullopt,
         "当前已是最新版本！", {"确定"}, "确定", {}},
        {"app newer", "1.10", {{"Version", "1.9"}, {"Url", "https://example.com/a"}}, std::nullopt,
         "当前已是最新版本！", {"确定"}, "确定", {}},
        {"1.9 against 1.10", "1.9",
         {{"Version", "1.10"}, {"Title", "新版本"}, {"Content", "修复问题"}, {"Url", "https://example.com/a"}, {"Force", 0}},
         "新版本", "修复问题", {"取消", "立即更新"}, "立即更新", {"https://example.com/a"}},
        {"forced, no content", "1.0.0",
         {{"Version", "2.0"}, {"Title", "必须更新"}, {"Content", ""}, {"Url", "http://example.com/b"}, {"Force", 1}},
         "必须更新", "有新版本啦", {"立即更新"}, "立即更新", {"http://example.com/b"}},
        {"forced as text", "1.0.0", {{"Version", "2.0"}, {"Title", "t"}, {"Url", "https://e.com"}, {"Force", "1"}}, "t",
         "有新版本啦", {"立即更新"}, "立即更新", {"https://e.com"}},
        {"optional, cancelled", "1.0.0",
         {{"Version", "2.0"}, {"Title", "t"}, {"Content", "c"}, {"Url", "https://e.com"}, {"Force", "0"}}, "t", "c",
         {"取消", "立即更新"}, "取消", {}},
        {"not a web address", "1.0.0", {{"Version", "2.0"}, {"Title", "t"}, {"Url", "tel:10086"}, {"Force", 1}}, "t",
         "有新版本啦", {"立即更新"}, "立即更新", {}},
        {"no version", "1.0.0", {{"Title", "t"}, {"Url", "https://e.com"}}, std::nullopt, std::nullopt, {}, "", {}},
        {"null version", "1.0.0", {{"Version", nullptr}}, std::nullopt, std::nullopt, {}, "", {}},
        {"version not text", "1.0.0", {{"Version", 2}}, std::nullopt, std::nullopt, {}, "", {}},
        {"result not an object", "1.0.0", "2.0", std::nullopt, std::nullopt, {}, "", {}},
    };
    logIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the alerts of the previous case so the checks read only this case's alert.
        platform::AlertView::resetForTests();
        useBundle(c.name, c.appVersion);
        auto about = show<PVAAboutVC>();
        about->checkAppVersion();
        EXPECT_TRUE(overlayShown());
        EXPECT_TRUE(driver.isShowing("检查更新..."));
        ASSERT_TRUE(transport->hasPending(kCheck));
        // The check is sent with no parameters.
        EXPECT_TRUE(ScriptedTransport::parametersOf(*transport->pendingRequest(kCheck)).empty());
        // Counts the URLs opened before the answer, so only this case's openings are compared at
        // the end.
        const size_t openedBefore = platform::Application::shared().openedURLs().size();
        ASSERT_TRUE(answer(kCheck, success(c.result)));
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(driver.alertMessage(), c.message);
        // Cases with no message have nothing more to check.
        if (!c.message) continue;
        EXPECT_EQ(driver.alertTitle(), c.title);
        EXPECT_EQ(driver.alertButtons(), c.buttons);
        ASSERT_TRUE(driver.tapAlertButton(c.tap));
        // Whichever button is tapped dismisses the alert.
        EXPECT_EQ(driver.alert(), nullptr);
        const auto& opened = platform::Application::shared().openedURLs();
        EXPECT_EQ(std::vector<std::string>(opened.begin() + static_cast<std::ptrdiff_t>(openedBefore), opened.end()),
                  c.opened);
    }
}

TEST_F(SettingsTest, TheUpdateCheckIsSilentOnEveryFailure) {
    struct Case {
        const char* name;
        long status;
        platform::Json body;
    };
    const std::vector<Case> cases = {
        {"refused", 200, {{"StatusCode", 0}, {"Message", "版本信息不存在"}}},
        {"server error", 500, {{"StatusCode", 0}, {"Message", "错误"}}},
        {"401", 401, {{"StatusCode", 0}}},
    };
    logIn();
    // Renewal is installed as succeeding, so a 401 that asked for one would show up in `renewals`.
    installRenewal(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto about = show<PVAAboutVC>();
        about->checkAppVersion();
        // Each failure arrives with its own HTTP status: a refusal at 200, a server error at 500
        // and a 401.
        ASSERT_TRUE(answer(kCheck, c.body, c.status));
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(driver.alert(), nullptr);
    }
    auto about = show<PVAAboutVC>();
    about->checkAppVersion();
    // The timeout needs settle() before the check, so any alert it might raise has had its chance
    // to appear.
    ASSERT_TRUE(transport->timeOut(kCheck));
    settle();
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_EQ(renewals, 0) << "a 401 renews nothing";
    // Four sends: the three answered cases and the timed-out one. A 401 retried after renewal
    // would have made it five.
    EXPECT_EQ(sent(kCheck), 4u);
}

}  // namespace

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "kit/PBBaseNavigationVC.h"
#include "kit/PBLoadingView.h"
#include "kit/PBRequest.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SideMenuController.h"
#include "platform/ui/Window.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/UserInfo.h"
#include "shell/PVANavigationVC.h"
#include "shell/PVATabBarVC.h"

// Records the picture URLs screens ask for and never answers.
class RecordingImageLoader : public platform::RemoteImageLoader {
public:
    struct Load : Handle {
        void cancel() override {}
    };
    std::vector<std::string> urls;

    std::shared_ptr<Handle> load(const std::string& url, Callback) override {
        urls.push_back(url);
        return std::make_shared<Load>();
    }
};

// A fresh platform and database, a scripted transport under the real API
// client and a recording image loader. Screens are shown either alone in a
// bar-less navigation controller, or as the app's side menu shows the screens
// of its menu.
class PeripheryTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVADatabaseManager::resetForTests();
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(transport);
        platform::RemoteImageLoader::setShared(images);
    }
    void TearDown() override {
        PBLoginRenewal::install(nullptr);
        HttpTransport::setShared(nullptr);
        BaseAPIRequest::resetForTests();
        PVADatabaseManager::resetForTests();
    }

    // Shows `root` in a new key window inside a bar-less navigation controller.
    template <class Root>
    std::shared_ptr<Root> show(std::shared_ptr<Root> root) {
        window = platform::Window::create(platform::Screen::main().bounds());
        nav = platform::NavigationController::initWithRootViewController<PBBaseNavigationVC>(root);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.pump();
        return root;
    }

    // The app's window with its side menu over the tab bar, as after start-up.
    void startApp() {
        window = platform::Window::create(platform::Screen::main().bounds());
        app = std::make_shared<AppDelegate>();
        platform::Application::shared().setDelegate(app);
        app->setWindow(window);
        app->createSideMenu();
        window->makeKeyAndVisible();
        sideMenu = app->sideMenu();
        ASSERT_TRUE(sideMenu);
        driver.pump();
    }

    // `screen` as the side menu's content, as the menu opens its screens.
    void showAsMenuContent(const std::shared_ptr<platform::ViewController>& screen) {
        nav = platform::NavigationController::initWithRootViewController<PVANavigationVC>(screen);
        nav->setNavigationBarHidden(true);
        sideMenu->setContentViewController(nav, true);
        sideMenu->hideMenuViewController();
        driver.pump();
    }

    // Whether the tab bar is the side menu's content again, with the menu shown.
    bool menuShownOverTheTabBar() const {
        auto content = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->contentViewController());
        return content && !content->viewControllers().empty() && content->viewControllers().front() == app->tabVC() &&
               sideMenu->isMenuVisible();
    }

    static void logIn(const std::string& userId = "10001", const std::string& token = "token-1") {
        platform::Json reply = {{"StatusCode", 1}, {"Result", {{"Id", userId}, {"LoginToken", token}}}};
        auto user = UserInfo::initByDictionary(reply);
        ASSERT_TRUE(user);
        ASSERT_TRUE(user->saveItem());
    }

    // A renewal that answers `answer` on the next turn of the main queue and counts its calls.
    void installRenewal(bool answer) {
        PBLoginRenewal::install([this, answer](PBLoginRenewal::Completion done) {
            ++renewals;
            platform::MainQueue::async([done, answer] { done(answer); });
        });
    }

    // A renewal that waits until the test answers it through `heldRenewal`.
    void holdRenewals() {
        PBLoginRenewal::install([this](PBLoginRenewal::Completion done) {
            ++renewals;
            heldRenewal = std::move(done);
        });
    }

    // Lets replies reach the main queue without moving the clock.
    void settle() {
        platform::MainQueue::pumpUntil([] { return false; }, 0.05);
    }

    bool overlayShown() const { return window && window->viewWithTag(PBLoadingView::kTag) != nullptr; }

    // The message of the visible alert when it is the app's plain message alert.
    std::optional<std::string> shownMessage() const {
        auto alert = platform::AlertView::visibleAlert();
        if (!alert) return std::nullopt;
        EXPECT_EQ(alert->title(), std::nullopt);
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
        return alert->message().value_or("");
    }

    size_t sent(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : transport->history())
            if (ScriptedTransport::pathOf(r) == path) ++n;
        return n;
    }

    platform::testing::TestContext context;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<RecordingImageLoader> images = std::make_shared<RecordingImageLoader>();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::NavigationController> nav;
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<platform::SideMenuController> sideMenu;
    PBLoginRenewal::Completion heldRenewal;
    platform::testing::Driver driver;
    int renewals = 0;
};

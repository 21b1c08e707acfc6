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
#include "tests/support/ScreenFixture.h"
#include "tests/support/AppStart.h"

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

// The screen test with a recording image loader. Screens are shown either
// alone in a bar-less navigation controller, or as the app's side menu shows
// the screens of its menu.
class PeripheryTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        platform::RemoteImageLoader::setShared(images);
    }

    // The app's window with its side menu over the tab bar, as after start-up.
    void startApp() {
        window = platform::Window::create(platform::Screen::main().bounds());
        app = installAppDelegate(window);
        sideMenu = startSideMenu(*app, *window);
        ASSERT_TRUE(sideMenu);
        driver.pump();
    }

    // `screen` as the side menu's content, as the menu opens its screens.
    void showAsMenuContent(const std::shared_ptr<platform::ViewController>& screen) {
        nav = openAsMenuContent(*sideMenu, screen);
        driver.pump();
    }

    // Whether the tab bar is the side menu's content again, with the menu shown.
    bool menuShownOverTheTabBar() const {
        auto content = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->contentViewController());
        return content && !content->viewControllers().empty() && content->viewControllers().front() == app->tabVC() &&
               sideMenu->isMenuVisible();
    }

    // A renewal that waits until the test answers it through `heldRenewal`.
    void holdRenewals() {
        PBLoginRenewal::install([this](PBLoginRenewal::Completion done) {
            ++renewals;
            heldRenewal = std::move(done);
        });
    }

    std::shared_ptr<RecordingImageLoader> images = std::make_shared<RecordingImageLoader>();
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<platform::SideMenuController> sideMenu;
    PBLoginRenewal::Completion heldRenewal;
};

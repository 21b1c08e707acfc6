#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/PBBaseNavigationVC.h"
#include "kit/PBLoadingView.h"
#include "kit/PBRequest.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/UserInfo.h"

// A fresh platform and database and a scripted transport under the real API
// client, for a screen test; the login renewal is taken down after each test.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVADatabaseManager::resetForTests();
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(transport);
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

    // Stores the user a login reply with that id and token would.
    static void logIn(const std::string& userId = "10001", const std::string& token = "token-1") {
        platform::Json reply = {{"StatusCode", 1}, {"Result", {{"Id", userId}, {"LoginToken", token}}}};
        auto user = UserInfo::initByDictionary(reply);
        ASSERT_TRUE(user);
        ASSERT_TRUE(user->saveItem());
    }

    // A renewal standing in for the application delegate's: answers `answer`
    // on the next turn of the main queue and counts its calls.
    void installRenewal(bool answer) {
        PBLoginRenewal::install([this, answer](PBLoginRenewal::Completion done) {
            ++renewals;
            platform::MainQueue::async([done, answer] { done(answer); });
        });
    }

    // Lets replies reach the main queue without moving the clock.
    void settle() { platform::MainQueue::pumpUntil([] { return false; }, 0.05); }

    bool overlayShown() const { return window && window->viewWithTag(PBLoadingView::kTag) != nullptr; }

    // The message of the visible alert when it is the app's plain message alert.
    std::optional<std::string> shownMessage() const {
        auto alert = platform::AlertView::visibleAlert();
        if (!alert) return std::nullopt;
        EXPECT_EQ(alert->title(), std::nullopt);
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
        return alert->message().value_or("");
    }

    // How many requests of that path were sent.
    size_t sent(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : transport->history())
            if (ScriptedTransport::pathOf(r) == path) ++n;
        return n;
    }

    platform::testing::TestContext context;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::NavigationController> nav;
    platform::testing::Driver driver;
    int renewals = 0;
};

#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kit/PBBaseNavigationVC.h"
#include "kit/PBLoadingView.h"
#include "kit/PBRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/core/RandomSource.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Window.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/UserInfo.h"

// Holds every image load until the test looks at it; records cancellations.
class HeldImageLoader : public platform::RemoteImageLoader {
public:
    struct Load : Handle {
        std::string url;
        Callback done;
        bool cancelled = false;
        void cancel() override { cancelled = true; }
    };
    std::vector<std::shared_ptr<Load>> loads;

    std::shared_ptr<Handle> load(const std::string& url, Callback done) override {
        auto l = std::make_shared<Load>();
        l->url = url;
        l->done = std::move(done);
        loads.push_back(l);
        return l;
    }
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (auto& l : loads) out.push_back(l->url);
        return out;
    }
};

// A fresh platform and database, a scripted transport under the real API
// client, a held image loader, random numbers the test queues, and a window
// whose bar-less navigation controller holds the screen under test.
class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVADatabaseManager::resetForTests();
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(transport);
        platform::RemoteImageLoader::setShared(images);
        platform::RandomSource::inject([this] {
            if (randoms.empty()) return 0u;
            uint32_t r = randoms.front();
            randoms.pop_front();
            return r;
        });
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

    void logIn(const std::string& userId = "10001", const std::string& token = "token-1") {
        platform::Json reply = {{"StatusCode", 1}, {"Result", {{"Id", userId}, {"LoginToken", token}}}};
        auto user = UserInfo::initByDictionary(reply);
        ASSERT_TRUE(user);
        ASSERT_TRUE(user->saveItem());
    }

    void logOut(const std::string& userId = "10001") { UserInfo::logoutByUserId(userId); }

    // A renewal that answers `answer` later and counts its calls.
    void installRenewal(bool answer) {
        PBLoginRenewal::install([this, answer](PBLoginRenewal::Completion done) {
            ++renewals;
            platform::MainQueue::async([done, answer] { done(answer); });
        });
    }

    // Lets replies reach the main queue without moving the clock.
    void settle() {
        platform::MainQueue::pumpUntil([] { return false; }, 0.05);
    }

    bool overlayShown() const { return window && window->viewWithTag(PBLoadingView::kTag) != nullptr; }
    std::optional<std::string> alertMessage() const { return driver.alertMessage(); }
    size_t sent(const std::string& path) const {
        size_t n = 0;
        for (auto& r : transport->history())
            if (ScriptedTransport::pathOf(r) == path) ++n;
        return n;
    }

    platform::testing::TestContext context;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<HeldImageLoader> images = std::make_shared<HeldImageLoader>();
    std::deque<uint32_t> randoms;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::NavigationController> nav;
    platform::testing::Driver driver;
    int renewals = 0;
};

// An ad list reply of `count` ads numbered from `firstId`.
inline platform::Json adListReply(int count, int firstId = 1) {
    platform::Json ads = platform::Json::array();
    for (int i = 0; i < count; ++i)
        ads.push_back({{"Id", firstId + i},
                       {"Name", "广告" + std::to_string(firstId + i)},
                       {"Path", "/ads/" + std::to_string(firstId + i) + ".jpg"},
                       {"Clicks", 10 + i}});
    return {{"StatusCode", 1}, {"Message", ""}, {"Result", ads}};
}

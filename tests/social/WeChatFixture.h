#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/graphics/Image.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/WeChatClient.h"
#include "platform/testing/TestContext.h"
#include "social/WXManager.h"

// Hands every URL the app is opened with to the wrapper, as the application delegate does.
class WeChatForwardingDelegate : public platform::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(const platform::Json&) override { return true; }
    bool openURL(const std::string& url, const std::string&) override {
        return WXManager::sharedManager()->handleOpenURL(url);
    }
};

// Every notification of one name, in order.
class NotificationLog {
public:
    explicit NotificationLog(const std::string& name) {
        platform::NotificationCenter::addObserver(
            name, this, [this](const platform::Notification& n) { userInfos.push_back(n.userInfo); });
    }
    ~NotificationLog() { platform::NotificationCenter::removeAll(this); }
    std::vector<platform::Json> userInfos;
};

// A fresh platform with a fresh WeChat library that knows the app.
class WeChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::WeChatClient::resetForTests();
        WXManager::sharedManager()->registerApp();
        platform::Application::shared().setDelegate(std::make_shared<WeChatForwardingDelegate>());
    }
    void TearDown() override { platform::WeChatClient::resetForTests(); }

    static std::vector<platform::WeChatSentRequest> sent() { return platform::WeChatClient::sentRequests(); }

    // A solid image of that pixel size; `noisy` fills it with noise that JPEG
    // compresses badly.
    static std::shared_ptr<platform::Image> image(int width, int height, double scale = 1, bool noisy = false) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xff3366cc);
        uint32_t seed = 12345;
        if (noisy)
            for (auto& p : pixels) {
                seed = seed * 1103515245u + 12345u;
                p = 0xff000000u | (seed >> 8);
            }
        return platform::Image::withPixels(width, height, std::move(pixels), scale);
    }

    platform::testing::TestContext context;
};

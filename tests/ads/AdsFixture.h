#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RandomSource.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "services/records/UserInfo.h"
#include "tests/support/ScreenFixture.h"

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

// The screen test with a held image loader and random numbers the test
// queues; the screen under test is shown in a bar-less navigation controller.
class AdsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        platform::RemoteImageLoader::setShared(images);
        platform::RandomSource::inject([this] {
            if (randoms.empty()) return 0u;
            uint32_t r = randoms.front();
            randoms.pop_front();
            return r;
        });
    }

    void logOut(const std::string& userId = "10001") { UserInfo::logoutByUserId(userId); }

    std::optional<std::string> alertMessage() const { return driver.alertMessage(); }

    std::shared_ptr<HeldImageLoader> images = std::make_shared<HeldImageLoader>();
    std::deque<uint32_t> randoms;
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

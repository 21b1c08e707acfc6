#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "ApiTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "services/api/HttpImageLoader.h"

namespace {

class HttpImageLoaderTest : public LocalServerTest {
protected:
    void SetUp() override {
        LocalServerTest::SetUp();
        platform::RemoteImageLoader::setShared(std::make_shared<HttpImageLoader>());
        auto path = platform::Bundle::pathForResource("loading_refresh.png");
        ASSERT_TRUE(path);
        std::ifstream in(*path, std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    void TearDown() override {
        platform::RemoteImageLoader::setShared(nullptr);
        LocalServerTest::TearDown();
    }
    void serve(const std::string& path, bool held = false) {
        devserver::ScriptedReply reply;
        reply.body = png;
        reply.contentType = "image/png";
        reply.held = held;
        server->script().push(path, reply);
    }
    std::string png;
};

TEST_F(HttpImageLoaderTest, ImageViewShowsTheImageOfItsUrl) {
    serve("images/a.png");
    auto view = std::make_shared<platform::ImageView>();
    view->setImageWithURL(server->baseUrl() + "images/a.png");
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return view->image() != nullptr; }));
    EXPECT_GT(view->image()->pixelWidth(), 0);
}

TEST_F(HttpImageLoaderTest, NewUrlCancelsTheLoadUnderWayAndOnlyTheNewImageShows) {
    serve("images/slow.png", /*held=*/true);
    auto view = std::make_shared<platform::ImageView>();
    view->setImageWithURL(server->baseUrl() + "images/slow.png");
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return server->script().heldCount("images/slow.png") == 1; }));
    view->setImageWithURL(server->baseUrl() + "images/missing.png");  // not served: refused
    server->script().release("images/slow.png");
    platform::MainQueue::pumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_EQ(view->imageURL(), server->baseUrl() + "images/missing.png");
}

TEST_F(HttpImageLoaderTest, CancelledLoadNeverCallsBackAndBadDataGivesAnError) {
    serve("images/held.png", /*held=*/true);
    std::atomic<int> calls = 0;
    auto loader = std::make_shared<HttpImageLoader>();
    auto handle = loader->load(server->baseUrl() + "images/held.png", [&](auto, auto) { ++calls; });
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return server->script().heldCount("images/held.png") == 1; }));
    handle->cancel();
    server->script().release("images/held.png");

    server->script().push("images/bad.png", devserver::ScriptedReply::with(200, "not an image"));
    std::atomic<bool> failed = false;
    auto bad = loader->load(server->baseUrl() + "images/bad.png",
                            [&](std::shared_ptr<platform::Image> image, std::optional<platform::Error> error) {
                                failed = !image && error.has_value();
                            });
    ASSERT_TRUE(platform::MainQueue::pumpUntil([&] {
        platform::BackgroundQueue::drain();
        return failed.load();
    }));
    EXPECT_EQ(calls, 0);
}

}  // namespace

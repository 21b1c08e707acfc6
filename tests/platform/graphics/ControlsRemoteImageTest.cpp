/*
 * Tests ImageView's loading of images from URLs against HeldLoader, which SetUp installs as the
 * shared loader. HeldLoader keeps each request and its callback until the test calls answer. A
 * reply reaches the view only when MainQueue::pump runs, never inside the loader's call. Only the
 * newest request may change the image: an interrupted or cancelled load is flagged as cancelled,
 * and its late reply is ignored. A failed load leaves the placeholder in place, and a view that is
 * gone takes no reply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ControlsFixture.h"
#include "platform/ui/ImageView.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/RemoteImageLoader.h"

using namespace platform;

namespace {

// Holds every load until the test answers it; counts cancellations.
class HeldLoader : public RemoteImageLoader {
public:
    // cancel only sets the flag. The callback stays callable, so the tests can still send a late
    // reply.
    struct Load : Handle {
        std::string url;
        Callback done;
        bool cancelled = false;
        void cancel() override { cancelled = true; }
    };
    std::vector<std::shared_ptr<Load>> loads;

    // The stored Load is the handle that is returned, so a cancel from the view shows up in
    // loads[i].
    std::shared_ptr<Handle> load(const std::string& url, Callback done) override {
        auto l = std::make_shared<Load>();
        l->url = url;
        l->done = std::move(done);
        loads.push_back(l);
        return l;
    }
    // Answers even a cancelled load, as a late network reply might.
    void answer(size_t i, std::shared_ptr<Image> image) {
        // A null image is sent as a failure with an error. A real image is sent with no error.
        loads[i]->done(std::move(image), image ? std::nullopt : std::optional(Error{"test", -1, "failed"}));
    }
};

// The image widths differ so that each image is a distinct object: the tests tell images apart by
// pointer, not by pixels.
std::shared_ptr<Image> solid(int w) { return Image::withPixels(w, w, std::vector<uint32_t>(w * w, 0xFF0000FFu)); }

}  // namespace

class ControlsRemoteImageTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        RemoteImageLoader::setShared(loader);
    }
    std::shared_ptr<HeldLoader> loader = std::make_shared<HeldLoader>();
    std::shared_ptr<ImageView> view = ImageView::create({0, 0, 100, 100});
};

TEST_F(ControlsRemoteImageTest, ThePlaceholderShowsUntilTheImageArrivesOnTheMainQueue) {
    auto placeholder = solid(1), remote = solid(2);
    view->setImageWithURL("http://img/a.png", placeholder);
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_EQ(loader->loads.size(), 1u);
    EXPECT_EQ(loader->loads[0]->url, "http://img/a.png");
    loader->answer(0, remote);
    EXPECT_EQ(view->image(), placeholder);  // not inside the loader's call
    MainQueue::pump();
    EXPECT_EQ(view->image(), remote);
    EXPECT_FALSE(view->isLoadingImage());
}

TEST_F(ControlsRemoteImageTest, OnlyTheLatestRequestMayShow) {
    struct Case {
        std::string name;
        std::function<void(ImageView&)> interrupt;  // what happens after the first URL
        bool expectSecondLoad;
    };
    auto mine = solid(3);
    std::vector<Case> cases = {
        {"another URL", [](ImageView& v) { v.setImageWithURL("http://img/b.png"); }, true},
        {"an image set directly", [&](ImageView& v) { v.setImage(mine); }, false},
        {"an explicit cancel", [](ImageView& v) { v.cancelImageLoad(); }, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The loader and the view are shared across cases, so both are reset first: this keeps
        // loads[0] as this case's first request.
        loader->loads.clear();
        view->setImage(nullptr);
        view->setImageWithURL("http://img/a.png");
        c.interrupt(*view);
        EXPECT_TRUE(loader->loads[0]->cancelled);
        // The image is taken after the interruption, so it is the directly set image or the null
        // left before, and the late reply must not replace it.
        auto before = view->image();
        loader->answer(0, solid(4));  // the first reply arrives late anyway
        MainQueue::pump();
        EXPECT_EQ(view->image(), before);
        // Only a new URL starts another load. A direct image or a cancel starts none.
        ASSERT_EQ(loader->loads.size(), c.expectSecondLoad ? 2u : 1u);
        if (c.expectSecondLoad) {
            auto second = solid(5);
            loader->answer(1, second);
            MainQueue::pump();
            EXPECT_EQ(view->image(), second);
        }
    }
}

TEST_F(ControlsRemoteImageTest, FailuresKeepThePlaceholderAndGoneViewsAreLeftAlone) {
    auto placeholder = solid(1);
    view->setImageWithURL("http://img/a.png", placeholder);
    // A null answer is a failure, and the placeholder must stay.
    loader->answer(0, nullptr);
    MainQueue::pump();
    EXPECT_EQ(view->image(), placeholder);

    view->setImageWithURL("http://img/c.png");
    auto load = loader->loads.back();
    // Dropping the view is expected to cancel its load. The reply is then delivered straight
    // through done and must find nothing to update.
    view.reset();  // the view goes away while loading
    EXPECT_TRUE(load->cancelled);
    load->done(solid(2), std::nullopt);
    MainQueue::pump();  // nothing to update, nothing to crash
}

TEST_F(ControlsRemoteImageTest, NoLoaderOrNoUrlMeansJustThePlaceholder) {
    auto placeholder = solid(1);
    // An empty URL starts no load. With no shared loader, the placeholder is shown and nothing is
    // loading.
    view->setImageWithURL("", placeholder);
    EXPECT_TRUE(loader->loads.empty());
    RemoteImageLoader::setShared(nullptr);
    view->setImageWithURL("http://img/a.png", placeholder);
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_FALSE(view->isLoadingImage());
}

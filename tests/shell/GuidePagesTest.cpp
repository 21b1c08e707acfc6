#include <set>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/ui/ImageView.h"

namespace {

// Holds every picture load until the test answers it.
class HeldLoader : public platform::RemoteImageLoader {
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
    std::shared_ptr<Load> find(const std::string& url) const {
        for (auto it = loads.rbegin(); it != loads.rend(); ++it)
            if ((*it)->url == url) return *it;
        return nullptr;
    }
    // The URLs of the loads neither answered nor cancelled.
    std::set<std::string> open() const {
        std::set<std::string> urls;
        for (auto& l : loads)
            if (!l->cancelled && l->done) urls.insert(l->url);
        return urls;
    }
    void answer(const std::shared_ptr<Load>& l) {
        auto done = std::move(l->done);
        done(platform::Image::withPixels(2, 2, std::vector<uint32_t>(4, 0xFF00FF00u)), std::nullopt);
    }
};

class GuidePagesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        platform::RemoteImageLoader::setShared(loader);
    }

    // The guide answered with `count` pages; their URLs in page order.
    std::vector<std::string> showGuide(int count) {
        platform::Json result = platform::Json::array();
        for (int i = 0; i < count; ++i) result.push_back({{"Paths", "/guide/" + std::to_string(i) + ".jpg"}});
        launch();
        EXPECT_TRUE(answer(kGuideAds, {{"StatusCode", 1}, {"Result", result}}));
        EXPECT_TRUE(splash() && splash()->viewContents());
        return splash() && splash()->viewContents() ? *splash()->viewContents() : std::vector<std::string>{};
    }

    std::vector<std::shared_ptr<platform::ImageView>> pages() const {
        std::vector<std::shared_ptr<platform::ImageView>> out;
        for (auto& v : splash()->scrollView()->subviews())
            if (auto page = std::dynamic_pointer_cast<platform::ImageView>(v)) out.push_back(page);
        return out;
    }

    void showPage(int page) {
        splash()->scrollView()->setContentOffset({platform::Screen::main().width * page, 0}, false);
        driver.pump();
    }

    std::shared_ptr<HeldLoader> loader = std::make_shared<HeldLoader>();
};

}  // namespace

// However many pages the server lists, only the shown page and its neighbours
// load their pictures, and pictures far from the shown page are let go.
TEST_F(GuidePagesTest, OnlyTheShownPageAndItsNeighboursHoldPictures) {
    auto urls = showGuide(3000);
    ASSERT_EQ(urls.size(), 3000u);
    ASSERT_EQ(pages().size(), 3000u);
    EXPECT_EQ(loader->open(), (std::set<std::string>{urls[0], urls[1]}));

    // The first page shows as soon as its own picture comes, whatever its neighbour does.
    loader->answer(loader->find(urls[0]));
    driver.pump();
    EXPECT_TRUE(pages()[0]->image());
    EXPECT_FALSE(pages()[1]->image());

    // A swipe to the next page loads the one after it, and keeps the first.
    ASSERT_TRUE(driver.scroll(splash()->scrollView(), {-platform::Screen::main().width, 0}));
    driver.advance(platform::ScrollView::kDecelerationDuration);
    EXPECT_EQ(splash()->pageControl()->currentPage(), 1);
    EXPECT_EQ(loader->open(), (std::set<std::string>{urls[1], urls[2]}));
    EXPECT_TRUE(pages()[0]->image());

    // Far away: everything near the start is let go, loads under way end.
    auto second = loader->find(urls[1]);
    showPage(1500);
    EXPECT_FALSE(pages()[0]->image());
    EXPECT_TRUE(second->cancelled);
    EXPECT_EQ(loader->open(), (std::set<std::string>{urls[1499], urls[1500], urls[1501]}));
    loader->answer(second);  // a late answer for a page let go shows nothing
    driver.pump();
    EXPECT_FALSE(pages()[1]->image());
    size_t holding = 0;
    for (auto& page : pages()) holding += page->image() || page->isLoadingImage();
    EXPECT_EQ(holding, 3u);
    EXPECT_EQ(loader->loads.size(), 6u) << "no picture was asked for that was not near the shown page";

    // Back where it started: the first pages load again.
    showPage(0);
    EXPECT_EQ(loader->open(), (std::set<std::string>{urls[0], urls[1]}));
    EXPECT_EQ(pages()[0]->imageURL(), urls[0]);
}

TEST_F(GuidePagesTest, TheLastPageLoadsWithItsOnlyNeighbour) {
    auto urls = showGuide(4);
    showPage(3);
    EXPECT_EQ(loader->open(), (std::set<std::string>{urls[2], urls[3]}));
    EXPECT_TRUE(driver.isVisible(*splash()->actionButton()));
}

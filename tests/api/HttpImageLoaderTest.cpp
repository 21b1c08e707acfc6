#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <set>
#include <iterator>

#include "ApiTestSupport.h"
#include "devserver/ImageService.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "services/api/HttpImageLoader.h"
#include "services/api/ScriptedTransport.h"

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

// A server that sends a larger picture than the URL asked for costs no more:
// the picture is kept at the asked size, shape kept.
TEST_F(HttpImageLoaderTest, APictureComesNoLargerThanItsUrlAsks) {
    struct Case {
        std::string path;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"img/guide/1.png@1334h_750w_2e", 200, 200},  // fits: as sent
        {"img/guide/2.png@100h_50w_2e", 50, 50},
        {"img/guide/3.png@80h_160w_2e", 80, 80},
        {"img/guide/4.png", 200, 200},                // no size asked
        {"img/guide/5.png@!list-scal-img", 200, 200},
    };
    const std::string big = devserver::renderImage({"big", 200, 200, false});
    ASSERT_FALSE(big.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server->script().push(c.path, devserver::ScriptedReply::with(200, big));
        auto view = std::make_shared<platform::ImageView>();
        view->setImageWithURL(server->baseUrl() + c.path);
        ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return view->image() != nullptr; }));
        EXPECT_EQ(view->image()->pixelWidth(), c.width);
        EXPECT_EQ(view->image()->pixelHeight(), c.height);
    }
}

TEST(HttpImageLoaderUrlTest, AskedSizeAndHost) {
    using Size = HttpImageLoader::PixelSize;
    const std::vector<std::pair<std::string, std::optional<Size>>> sizes = {
        {"http://h/img/a.jpg@1334h_750w_2e", Size{750, 1334}},
        {"http://h/img/a@b.jpg@2208h_1242w_2e", Size{1242, 2208}},
        {"http://h/img/a.jpg@1334h_750w", Size{750, 1334}},
        {"http://h/img/a.jpg@1334h_750w?x=1", Size{750, 1334}},
        {"http://h/img/a.jpg", std::nullopt},
        {"http://h/img/a.jpg@!list-scal-img", std::nullopt},
        {"http://h/img/a.jpg@0h_750w_2e", std::nullopt},
        {"http://h/img/a.jpg@1334h_w_2e", std::nullopt},
        {"http://h/img/a.jpg@999999h_750w_2e", std::nullopt},
        {"http://h/img/a.jpg@" + std::string(100000, '9') + "h_750w_2e", std::nullopt},
        {"http://h/img/a.jpg@1334h_750wx", std::nullopt},
    };
    for (const auto& [url, size] : sizes) EXPECT_EQ(HttpImageLoader::askedSize(url), size) << url.substr(0, 60);
    EXPECT_EQ(HttpImageLoader::hostOf("http://127.0.0.1:8080/img/a.png"), "http://127.0.0.1:8080");
    EXPECT_EQ(HttpImageLoader::hostOf("HTTPS://Img.Example.com?x"), "https://img.example.com");
    EXPECT_EQ(HttpImageLoader::hostOf("http://h#frag"), "http://h");
}

// Many pictures asked for at once go six at a time to one host; the rest wait,
// and one dropped while waiting never goes out.
class ImageTransferQueueTest : public ::testing::Test {
protected:
    void SetUp() override { HttpTransport::setShared(transport); }
    void TearDown() override { HttpTransport::setShared(nullptr); }

    std::shared_ptr<platform::RemoteImageLoader::Handle> load(const std::string& url) {
        return loader->load(url, [this, url](std::shared_ptr<platform::Image> image, std::optional<platform::Error>) {
            std::lock_guard lock(m);
            answered.emplace_back(url, image != nullptr);
        });
    }
    std::vector<std::string> pendingUrls() const {
        std::vector<std::string> urls;
        for (auto& request : transport->pending()) urls.push_back(request.url);
        return urls;
    }
    void settle() {
        platform::MainQueue::pumpUntil([] { return false; }, 0.02);
        platform::BackgroundQueue::drain();
        platform::MainQueue::pump();
    }
    // Answers every transfer under way with a picture, and those that start
    // after, until none is left; the main queue only, so while the background
    // queue is held, nothing is decoded meanwhile.
    void answerAllOnTheMainQueue() {
        for (auto requests = transport->pending(); !requests.empty(); requests = transport->pending()) {
            for (const auto& request : requests)
                ASSERT_TRUE(transport->reply(ScriptedTransport::pathOf(request), 200, png));
            platform::MainQueue::pump();
        }
    }
    std::vector<std::string> answeredUrls() {
        std::lock_guard lock(m);
        std::vector<std::string> urls;
        for (const auto& [url, withImage] : answered) {
            EXPECT_TRUE(withImage) << url;
            urls.push_back(url);
        }
        return urls;
    }

    platform::testing::TestContext context;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<HttpImageLoader> loader = std::make_shared<HttpImageLoader>();
    std::mutex m;
    std::vector<std::pair<std::string, bool>> answered;
    const std::string png = devserver::renderImage({"p", 4, 4, false});
};

// Keeps the background queue's one worker busy until released (at the latest
// when it goes), so nothing given to that queue meanwhile runs: pictures
// received are held back from their decode.
class HeldBackgroundQueue {
public:
    HeldBackgroundQueue() {
        platform::BackgroundQueue::async([gate = gate_.get_future().share()] { gate.wait(); });
    }
    ~HeldBackgroundQueue() { release(); }
    void release() {
        if (!released_) gate_.set_value();
        released_ = true;
    }

private:
    std::promise<void> gate_;
    bool released_ = false;
};

TEST_F(ImageTransferQueueTest, SixAtATimePerHostAndTheRestInTurn) {
    const std::string base = platform::Settings::apiBaseUrl();
    auto url = [&](int i) { return base + "img/p" + std::to_string(i) + ".png"; };
    std::vector<std::shared_ptr<platform::RemoteImageLoader::Handle>> handles;
    for (int i = 0; i < 10; ++i) handles.push_back(load(url(i)));
    auto other = load("http://localhost:9/img/q.png");
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) expected.push_back(url(i));
    expected.push_back("http://localhost:9/img/q.png");
    EXPECT_EQ(pendingUrls(), expected) << "six to the first host, and the other host not held up";

    handles[7]->cancel();  // cancelled while waiting
    handles[8].reset();    // dropped while waiting, as an image view that goes away
    ASSERT_TRUE(transport->reply("img/p0.png", 200, png));
    settle();
    EXPECT_EQ(pendingUrls().back(), url(6)) << "the next in turn starts as one ends";
    ASSERT_TRUE(transport->timeOut("img/p1.png"));
    settle();
    EXPECT_EQ(pendingUrls().back(), url(9)) << "the cancelled and the dropped loads are passed over";
    handles[2]->cancel();  // a running transfer ends too, and frees its place
    settle();
    EXPECT_EQ(pendingUrls().size(), 6u);  // 3, 4, 5, 6, 9 and the other host

    for (const auto& request : transport->history()) {
        EXPECT_NE(request.url, url(7));
        EXPECT_NE(request.url, url(8));
    }
    for (int i : {3, 4, 5, 6, 9}) ASSERT_TRUE(transport->reply("img/p" + std::to_string(i) + ".png", 200, png));
    settle();
    std::lock_guard lock(m);
    EXPECT_EQ(answered.size(), 7u);  // 0 to 6 and 9, but not the cancelled 2
}

// Transfers the transport drops (it goes away with them) free their places too.
TEST_F(ImageTransferQueueTest, TransfersDroppedWithTheirTransportFreeTheirPlaces) {
    const std::string base = platform::Settings::apiBaseUrl();
    std::vector<std::shared_ptr<platform::RemoteImageLoader::Handle>> first;
    for (int i = 0; i < 6; ++i) first.push_back(load(base + "img/a" + std::to_string(i) + ".png"));
    ASSERT_EQ(transport->pending().size(), 6u);
    transport = std::make_shared<ScriptedTransport>();
    HttpTransport::setShared(transport);  // the old one and its held handlers go
    settle();
    auto next = load(base + "img/b.png");
    EXPECT_EQ(pendingUrls(), std::vector<std::string>{base + "img/b.png"});
}

// Pictures received wait for the one decoder with their transfers' places
// held: however many a list asks for, from however many hosts, no more than
// the places of all wait; and hosts take turns at the places that free.
TEST_F(ImageTransferQueueTest, PicturesWaitingForTheDecoderAreNoMoreThanThePlacesOfAllHosts) {
    constexpr int kHosts = 10, kEach = 6;
    auto host = [](int h) { return "http://h" + std::to_string(h) + ".test"; };
    std::vector<std::shared_ptr<platform::RemoteImageLoader::Handle>> handles;
    for (int h = 0; h < kHosts; ++h)
        for (int i = 0; i < kEach; ++i) handles.push_back(load(host(h) + "/img/p" + std::to_string(i) + ".png"));
    const uint64_t decodedBefore = HttpImageLoader::picturesDecoded();
    {
        HeldBackgroundQueue held;
        answerAllOnTheMainQueue();
        EXPECT_EQ(transport->history().size(), size_t(HttpImageLoader::kTransfersInAll))
            << "pictures received while none could be decoded";
        EXPECT_EQ(HttpImageLoader::picturesDecoded(), decodedBefore);
    }
    settle();
    // The first sixteen went to hosts 0, 1 and 2; as places free, the hosts
    // still waiting start one each in turn.
    const auto history = transport->history();
    ASSERT_GE(history.size(), size_t(HttpImageLoader::kTransfersInAll + 8));
    std::set<std::string> next;
    for (size_t i = HttpImageLoader::kTransfersInAll; i < HttpImageLoader::kTransfersInAll + 8; ++i)
        next.insert(HttpImageLoader::hostOf(history[i].url));
    EXPECT_EQ(next.size(), 8u) << "hosts 2 to 9, one transfer each";

    for (int round = 0; round < kHosts * kEach && answeredUrls().size() < handles.size(); ++round) {
        answerAllOnTheMainQueue();
        settle();
    }
    EXPECT_EQ(answeredUrls().size(), handles.size());
    EXPECT_EQ(HttpImageLoader::picturesDecoded() - decodedBefore, handles.size());
}

// A place freed while another host waits for the places of all goes to that
// host, in turn, even when a new host asks for a picture before the waiting
// one has started: freed by a decode on the background queue, or by a load
// cancelled while its picture waits for the decoder (a cell reused for
// another picture). A host waiting only for a place of its own holds no one
// up: h1 and h2 start while six of h0's wait.
TEST_F(ImageTransferQueueTest, APlaceFreedGoesToTheHostWaitingBeforeANewOne) {
    enum class Freed { ByADecode, ByACancelWhileWaitingForTheDecoder };
    for (Freed freed : {Freed::ByADecode, Freed::ByACancelWhileWaitingForTheDecoder}) {
        SCOPED_TRACE(freed == Freed::ByADecode ? "a decode" : "a cancel");
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        loader = std::make_shared<HttpImageLoader>();
        {
            std::lock_guard lock(m);
            answered.clear();
        }
        auto url = [](const std::string& host, int i) {
            return "http://" + host + ".test/img/p" + std::to_string(i) + ".png";
        };
        // h0 and h1 hold six places each and h2 four: all sixteen held, and
        // six more of h0's wait for a place of h0's own.
        std::vector<std::shared_ptr<platform::RemoteImageLoader::Handle>> handles;
        for (const auto& [host, count] : {std::pair{"h0", 12}, {"h1", 6}, {"h2", 4}})
            for (int i = 0; i < count; ++i) handles.push_back(load(url(host, i)));
        ASSERT_EQ(transport->pending().size(), size_t(HttpImageLoader::kTransfersInAll)) << "h1 and h2 not held up";
        auto waiting = load(url("a", 0));  // waits for a place of all hosts'
        EXPECT_EQ(transport->pending().size(), size_t(HttpImageLoader::kTransfersInAll));
        {
            HeldBackgroundQueue held;
            const HttpRequest h1First = transport->pending()[6];
            ASSERT_EQ(h1First.url, url("h1", 0));
            ASSERT_TRUE(transport->reply(ScriptedTransport::pathOf(h1First), 200, png));
            platform::MainQueue::pump();  // the picture waits for the decoder, its place held
            if (freed == Freed::ByADecode) {
                std::promise<void> decoded;
                platform::BackgroundQueue::async([&decoded] { decoded.set_value(); });
                held.release();
                decoded.get_future().wait();  // decoded and its place freed; the main queue not pumped since
            } else {
                handles[12]->cancel();
            }
            auto newHost = load(url("b", 0));
            platform::MainQueue::pump();
            const auto pending = pendingUrls();
            EXPECT_EQ(std::count(pending.begin(), pending.end(), url("a", 0)), 1) << "the host waiting starts";
            EXPECT_EQ(std::count(pending.begin(), pending.end(), url("b", 0)), 0) << "the new host waits behind it";
            EXPECT_EQ(pending.size(), size_t(HttpImageLoader::kTransfersInAll));
            handles.push_back(newHost);
        }
        // Every load but the one cancelled is answered in the end, the new host's too.
        handles.push_back(waiting);
        const size_t expected = handles.size() - (freed == Freed::ByADecode ? 0 : 1);
        for (int round = 0; round < 40 && answeredUrls().size() < expected; ++round) {
            answerAllOnTheMainQueue();
            settle();
        }
        EXPECT_EQ(answeredUrls().size(), expected);
    }
}

// A load cancelled or dropped while its picture waits for the decoder frees
// the picture and its place at once, and the picture is never decoded.
TEST_F(ImageTransferQueueTest, APictureCancelledBeforeItsDecodeIsNeverDecodedAndFreesItsPlaceAtOnce) {
    const std::string base = platform::Settings::apiBaseUrl();
    auto url = [&](int i) { return base + "img/p" + std::to_string(i) + ".png"; };
    std::vector<std::shared_ptr<platform::RemoteImageLoader::Handle>> handles;
    for (int i = 0; i < 9; ++i) handles.push_back(load(url(i)));
    const uint64_t decodedBefore = HttpImageLoader::picturesDecoded();
    {
        HeldBackgroundQueue held;
        for (int i = 0; i < HttpImageLoader::kTransfersPerHost; ++i)
            ASSERT_TRUE(transport->reply("img/p" + std::to_string(i) + ".png", 200, png));
        platform::MainQueue::pump();
        EXPECT_TRUE(pendingUrls().empty()) << "places held by the pictures waiting";

        handles[0]->cancel();
        handles[2]->cancel();
        handles[4].reset();  // as an image view that goes away
        platform::MainQueue::pump();
        EXPECT_EQ(pendingUrls(), (std::vector<std::string>{url(6), url(7), url(8)}))
            << "three places freed before anything was decoded";
    }
    settle();
    EXPECT_EQ(HttpImageLoader::picturesDecoded() - decodedBefore, 3u);
    EXPECT_EQ(answeredUrls(), (std::vector<std::string>{url(1), url(3), url(5)}));
}

// Other work on the background queue (the WeChat requests) waits behind one
// picture's decode at most, however many pictures are waiting.
TEST_F(ImageTransferQueueTest, OtherBackgroundWorkWaitsBehindOnePictureAtMost) {
    const std::string base = platform::Settings::apiBaseUrl();
    std::vector<std::shared_ptr<platform::RemoteImageLoader::Handle>> handles;
    for (int i = 0; i < HttpImageLoader::kTransfersPerHost; ++i)
        handles.push_back(load(base + "img/p" + std::to_string(i) + ".png"));
    const uint64_t decodedBefore = HttpImageLoader::picturesDecoded();
    std::atomic<uint64_t> decodedAhead = 0;
    {
        HeldBackgroundQueue held;
        answerAllOnTheMainQueue();
        platform::BackgroundQueue::async(
            [&] { decodedAhead = HttpImageLoader::picturesDecoded() - decodedBefore; });
    }
    settle();
    EXPECT_LE(decodedAhead, 1u);
    EXPECT_EQ(HttpImageLoader::picturesDecoded() - decodedBefore, handles.size());
}

}  // namespace

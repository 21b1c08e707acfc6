/*
 * Checks the limits the client puts on replies: JSON nesting depth, body size, and the pixel count
 * of downloaded pictures. ScriptedReplyTest answers each request through a scripted transport, so
 * status and body are exact. The LocalServerTest case goes through libcurl against a local server
 * instead. Each case compares success, the presence of a parsed reply and the error against pinned
 * values. ImageLimitsLoaderTest feeds the image loader a JPEG whose frame header claims a larger
 * size and pumps the main queue until the loader's callback runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "kit/ImageRepresentation.h"
#include "platform/graphics/Image.h"
#include "services/api/HttpImageLoader.h"
#include "services/api/ScriptedTransport.h"

using platform::Error;
using platform::Json;

namespace {

const std::string kLoginPath = "v1/user/login";

// Gives depth opening brackets followed by as many closing ones, 2 × depth bytes in all; depth 2
// gives [[]].
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A JSON envelope of exactly `size` bytes.
std::string envelopeOfSize(size_t size, int statusCode = 1) {
    // Size is counted in bytes, so each character of the UTF-8 message counts 3. Size must be at
    // least head plus tail, since the padding length is their difference.
    std::string head = "{\"StatusCode\":" + std::to_string(statusCode) + ",\"Message\":\"服务器忙\",\"Result\":\"";
    std::string tail = "\"}";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

class ScriptedReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVADatabaseManager::resetForTests();
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(transport);
    }
    void TearDown() override {
        HttpTransport::setShared(nullptr);
        BaseAPIRequest::resetForTests();
        PVADatabaseManager::resetForTests();
    }
    // The scripted transport only answers a request that is already pending, so reply must follow
    // sendRequest; a false return means nothing was waiting on that path.
    std::shared_ptr<Completion> answer(long status, const std::string& body) {
        auto done = sendRequest(kLoginPath);
        EXPECT_TRUE(transport->reply(kLoginPath, status, body));
        EXPECT_TRUE(awaitCompletion(done));
        return done;
    }

    platform::testing::TestContext context;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
};

// A login reply whose "Result"."Id" is 100,000 nested arrays (about 200 KB)
// used to overflow the stack when the user record read it as text.
TEST_F(ScriptedReplyTest, ADeeplyNestedReplyIsUnreadableInsteadOfACrash) {
    auto done = answer(200, "{\"StatusCode\":1,\"Result\":{\"Id\":" + nestedArrays(100000) + "}}");
    EXPECT_FALSE(done->success);
    EXPECT_FALSE(done->reply);
    EXPECT_EQ(done->error, kUnreadable);

    // Within the limit the same reply is an ordinary one, and its record reads the id as text.
    const std::string id = nestedArrays(platform::kMaxJsonDepth - 2);
    done = answer(200, "{\"StatusCode\":1,\"Result\":{\"Id\":" + id + ",\"LoginToken\":\"t\"}}");
    ASSERT_TRUE(done->success);
    auto user = UserInfo::initByDictionary(*done->reply);
    ASSERT_TRUE(user);
    // The id is the arrays' JSON text, which the user record reads as text.
    EXPECT_EQ(user->mUserId, id);
}

// Over the size limit a body reads as one that does not parse, whatever the status.
TEST_F(ScriptedReplyTest, ABodyOverTheSizeLimitReadsAsUnreadable) {
    platform::Settings::overrideValue("reply_size_limit", "1000");
    struct Case {
        const char* name;
        long status;
        std::string body;
        bool success;
        std::optional<Error> error;
    };
    // Each pair of sizes straddles the 1,000-byte limit by one byte. At the limit, non-2xx
    // statuses keep the envelope's Message; over it, they fall back to a fixed text for each
    // status range.
    const std::vector<Case> cases = {
        {"2xx at the limit", 200, envelopeOfSize(1000), true, std::nullopt},
        {"2xx over the limit", 200, envelopeOfSize(1001), false, kUnreadable},
        {"5xx at the limit keeps its message", 500, envelopeOfSize(1000), false,
         Error{"NSURLErrorDomain", 555, "服务器忙"}},
        {"5xx over the limit has none", 500, envelopeOfSize(1001), false,
         Error{"NSURLErrorDomain", 555, "服务器错误"}},
        {"3xx over the limit has none", 302, envelopeOfSize(1001), false,
         Error{"NSURLErrorDomain", 319, "系统维护中"}},
        {"other status at the limit", 418, envelopeOfSize(1000), false, Error{"NSURLErrorDomain", 443, "服务器忙"}},
        {"other status over the limit", 418, envelopeOfSize(1001), false,
         Error{"NSURLErrorDomain", 886, "任务超时"}},
    };
    for (const auto& c : cases) {
        auto done = answer(c.status, c.body);
        EXPECT_EQ(done->success, c.success) << c.name;
        EXPECT_EQ(done->reply.has_value(), c.success) << c.name;
        EXPECT_EQ(done->error, c.error) << c.name;
    }
}

// Through libcurl the transfer stops just past the limit instead of holding
// whatever the server keeps sending.
TEST_F(LocalServerTest, ALongReplyStopsAtTheSizeLimit) {
    platform::Settings::overrideValue("reply_size_limit", "65536");
    server->script().push(kLoginPath, devserver::ScriptedReply::with(200, envelopeOfSize(65536)));
    auto done = sendRequest(kLoginPath);
    ASSERT_TRUE(awaitCompletion(done));
    EXPECT_TRUE(done->success);

    server->script().push(kLoginPath, devserver::ScriptedReply::with(200, envelopeOfSize(4 * 1024 * 1024)));
    done = sendRequest(kLoginPath);
    ASSERT_TRUE(awaitCompletion(done));
    EXPECT_FALSE(done->success);
    EXPECT_FALSE(done->reply);
    EXPECT_EQ(done->error, kUnreadable);

    // A 503 whose 200,000-byte body is over the 64 KiB limit gets the same fixed-text error as the
    // scripted 5xx case over the limit.
    server->script().push(kLoginPath, devserver::ScriptedReply::with(503, envelopeOfSize(200000, 0)));
    done = sendRequest(kLoginPath);
    ASSERT_TRUE(awaitCompletion(done));
    EXPECT_EQ(done->error, (Error{"NSURLErrorDomain", 555, "服务器错误"}));
}

// The file claims another size in its frame header: a few hundred bytes that
// say 8192 by 8192.
std::string claimingSize(std::string jpeg, int side) {
    // Walks JPEG segments from just after the 2-byte start marker. Each segment has a marker pair
    // and then a big-endian length that counts itself, so the next segment begins 2 + length bytes
    // further on. The loop bound keeps bytes up to i + 8 in range.
    for (size_t i = 2; i + 9 < jpeg.size();) {
        size_t length = static_cast<unsigned char>(jpeg[i + 2]) << 8 | static_cast<unsigned char>(jpeg[i + 3]);
        // In a baseline frame header (0xC0), a precision byte follows the length, then the height
        // at i+5..6 and the width at i+7..8, both big-endian; for 8192, each becomes 0x20 then
        // 0x00.
        if (static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
            jpeg[i + 5] = jpeg[i + 7] = static_cast<char>(side >> 8);
            jpeg[i + 6] = jpeg[i + 8] = static_cast<char>(side & 0xFF);
            return jpeg;
        }
        i += 2 + length;
    }
    // Reaching the end without a frame header fails the test but still returns the bytes
    // unchanged.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// The loader's callback writes these fields and the pump's predicate reads them, so both sides
// take m.
struct Loaded {
    std::mutex m;
    bool done = false;
    std::shared_ptr<platform::Image> image;
    std::optional<Error> error;
};

class ImageLimitsLoaderTest : public ScriptedReplyTest {
protected:
    std::shared_ptr<Loaded> load(const std::string& body) {
        auto loaded = std::make_shared<Loaded>();
        auto handle = loader->load(platform::Settings::apiBaseUrl() + "images/a.jpg",
                                   [loaded](std::shared_ptr<platform::Image> image, std::optional<Error> error) {
                                       std::lock_guard lock(loaded->m);
                                       loaded->done = true;
                                       loaded->image = std::move(image);
                                       loaded->error = std::move(error);
                                   });
        EXPECT_TRUE(transport->reply("images/a.jpg", 200, body));
        // Each turn drains the background queue before checking, so work queued there can reach
        // the main queue and call back.
        EXPECT_TRUE(platform::MainQueue::pumpUntil([&] {
            platform::BackgroundQueue::drain();
            std::lock_guard lock(loaded->m);
            return loaded->done;
        }));
        return loaded;
    }
    std::shared_ptr<HttpImageLoader> loader = std::make_shared<HttpImageLoader>();
};

TEST_F(ImageLimitsLoaderTest, APictureClaimingAHugeSizeComesScaledDownOrNotAtAll) {
    auto small = platform::Image::withPixels(16, 16, std::vector<uint32_t>(256, 0xFF4080C0u));
    const std::string crafted = claimingSize(JPEGRepresentation(*small, 0.5), 8192);
    ASSERT_LT(crafted.size(), 1000u);

    auto loaded = load(crafted);
    ASSERT_TRUE(loaded->image);
    // 8192 × 8192 at a quarter per side is 2048 × 2048, about 4.2 million pixels.
    EXPECT_EQ(loaded->image->pixelWidth(), 2048);  // a quarter: 4 M pixels at most by default
    EXPECT_EQ(loaded->image->pixelHeight(), 2048);

    platform::Settings::overrideValue("image_pixel_limit", "1000");
    // With a 1,000-pixel limit, the test expects the load to end with an error and no image.
    loaded = load(crafted);  // even an eighth is 1024 x 1024
    EXPECT_FALSE(loaded->image);
    EXPECT_TRUE(loaded->error);

    loaded = load(JPEGRepresentation(*small, 0.5));  // small pictures are untouched
    ASSERT_TRUE(loaded->image);
    EXPECT_EQ(loaded->image->pixelWidth(), 16);
}

}  // namespace

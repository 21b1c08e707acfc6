/*
 * Tests for the launch-time and raw endpoints of the dev server: guide ads, version check, token
 * handling, the generated images and raw-route matching. API calls go through the signed `get`
 * helper of `DevServerTest`. Image and control paths use `unsignedGet`, because raw paths skip the
 * signature check. `pictureSize` reads the dimensions straight from the returned bytes, so the
 * image tests check what was actually drawn. `TokenStore` and `ApiRouter` are also tested
 * directly, without a server.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "DevServerTestSupport.h"
#include "devserver/ImageService.h"
#include "devserver/TokenStore.h"

namespace {

// Width and height from a PNG's IHDR, or a JPEG's first start-of-frame marker.
std::pair<int, int> pictureSize(const std::string& bytes) {
    // Reads a byte as unsigned, so that values of 0x80 and above shift without sign extension.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The PNG signature takes 8 bytes, and the IHDR's length and type take 8 more. Width is then
    // the big-endian 32-bit value at 16–19 and height the one at 20–23, which is why more than 24
    // bytes are required.
    if (bytes.size() > 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return {(byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19),
                (byte(20) << 24) | (byte(21) << 16) | (byte(22) << 8) | byte(23)};
    // 0xFF 0xD8 starts a JPEG. The walk then goes from segment to segment, starting just after
    // those two bytes.
    if (bytes.size() > 4 && byte(0) == 0xFF && byte(1) == 0xD8) {
        size_t i = 2;
        // Each segment is 0xFF, a marker byte, and a two-byte big-endian length that counts itself
        // but not the marker. The loop stops when a byte is not 0xFF or fewer than 10 bytes
        // remain.
        while (i + 9 < bytes.size() && byte(i) == 0xFF) {
            unsigned char marker = byte(i + 1);
            size_t length = (byte(i + 2) << 8) | byte(i + 3);
            // Markers 0xC0–0xC2 are the start-of-frame segments. After the length comes one
            // precision byte, then height at i+5..i+6 and width at i+7..i+8. The pair is returned
            // as width first.
            if (marker >= 0xC0 && marker <= 0xC2)
                return {(byte(i + 7) << 8) | byte(i + 8), (byte(i + 5) << 8) | byte(i + 6)};
            // Skips the two marker bytes plus the segment's length, which lands on the next
            // marker.
            i += 2 + length;
        }
    }
    // Neither format was recognized, or no frame header was found. {-1,-1} then fails any
    // comparison with a real size.
    return {-1, -1};
}

// Sends the request with nothing added, so it carries no signature. Raw paths must still answer
// it, and API paths must refuse it with 403.
RawReply unsignedGet(const devserver::DevServer& server, const std::string& path) {
    return rawRequest(server.baseUrl() + path, {});
}

TEST_F(DevServerTest, GuideAdsAnswerThePagesOfTheDemoData) {
    auto json = get("v1/ads/getGuidingAds").json();
    ASSERT_EQ(json["StatusCode"], 1);
    ASSERT_TRUE(json["Result"].is_array());
    // At least two pages are needed, because the guide pages through them.
    ASSERT_GE(json["Result"].size(), 2u);  // enough to page through
    for (const auto& page : json["Result"]) {
        ASSERT_TRUE(page["Paths"].is_string());
        // Every path must start with '/', because the app appends it to the image base URL.
        EXPECT_EQ(page["Paths"].get<std::string>().front(), '/') << "image paths follow the image base URL";
    }
}

TEST_F(DevServerTest, CheckVersionAnswersEveryFieldTheUpdateAlertReads) {
    auto json = get("v1/user/checkVersion").json();
    ASSERT_EQ(json["StatusCode"], 1);
    EXPECT_TRUE(json["Result"]["Version"].is_string());
    EXPECT_TRUE(json["Result"]["Title"].is_string());
    EXPECT_TRUE(json["Result"]["Content"].is_string());
    EXPECT_EQ(json["Result"]["Url"].get<std::string>().rfind("https://", 0), 0u);
    // "Force" must be an integer, not a boolean or a string.
    EXPECT_TRUE(json["Result"]["Force"].is_number_integer());
}

// No login is needed, but a token that is sent must still be live.
TEST_F(DevServerTest, LaunchEndpointsRefuseADeadTokenOnly) {
    std::string live = logIn();
    ASSERT_FALSE(live.empty());
    for (const char* path : {"v1/ads/getGuidingAds", "v1/user/checkVersion"}) {
        // For each path: no token gives 200, a live token gives 200, an unknown token gives 401
        // with StatusCode 0, and an unsigned request gives 403.
        EXPECT_EQ(get(path).status, 200) << path << " without token";
        EXPECT_EQ(get(path, {}, live).status, 200) << path << " with a live token";
        auto dead = get(path, {}, "not-a-token");
        EXPECT_EQ(dead.status, 401) << path << " with a dead token";
        EXPECT_EQ(dead.json()["StatusCode"], 0) << path;
        EXPECT_EQ(rawRequest(server->baseUrl() + path, {}).status, 403) << path << " unsigned";
    }
}

TEST(TokenStoreTest, DroppingOlderTokensEndsOnlyThatUsersEarlierTokens) {
    struct Case {
        bool drop;
        bool firstLives;
    };
    // With `drop` off, user 10001's first token survives the second login. With it on, the second
    // issue ends it. In both cases the other user's token, issued between them, lives on.
    for (Case c : {Case{false, true}, Case{true, false}}) {
        devserver::TokenStore tokens;
        tokens.setDropOlderAtIssue(c.drop);
        std::string first = tokens.issue("10001");
        std::string other = tokens.issue("10002");
        std::string second = tokens.issue("10001");
        EXPECT_EQ(tokens.userFor(first).has_value(), c.firstLives) << "drop " << c.drop;
        EXPECT_EQ(tokens.userFor(second), "10001") << "drop " << c.drop;
        EXPECT_EQ(tokens.userFor(other), "10002") << "drop " << c.drop;
    }
}

TEST_F(DevServerTest, ControlSwitchMakesEachLoginEndTheUsersOlderTokens) {
    // Starts the test's own server, so that the control switch set here stays within this test.
    startServer(true);
    auto control = [&](const std::string& query) { return unsignedGet(*server, "_control/" + query); };
    // A value other than the two accepted ones is rejected with 400.
    EXPECT_EQ(control("drop-older-tokens?on=maybe").status, 400);
    ASSERT_EQ(control("drop-older-tokens?on=1").status, 200);
    std::string old = logIn();
    std::string fresh = logIn();
    // With dropping on, the second login ends the first token for this user.
    EXPECT_EQ(get("v1/user/getUserCoins", {{"uid", "10001"}}, old).status, 401);
    EXPECT_EQ(get("v1/user/getUserCoins", {{"uid", "10001"}}, fresh).status, 200);

    ASSERT_EQ(control("drop-older-tokens?on=0").status, 200);
    std::string third = logIn();
    // Turning the switch off again makes the third login leave `fresh` alive, so both tokens now
    // work.
    EXPECT_EQ(get("v1/user/getUserCoins", {{"uid", "10001"}}, fresh).status, 200);
    EXPECT_EQ(get("v1/user/getUserCoins", {{"uid", "10001"}}, third).status, 200);
}

TEST_F(DevServerTest, ImageServiceDrawsThePictureOfTheAskedSizeAndFormat) {
    // `type` is checked only through the first byte of the body: a JPEG starts with 0xFF and a PNG
    // does not.
    struct Case {
        std::string path;
        std::string type;
        int width;
        int height;
    };
    // "@<H>h_<W>w_2e" asks for height H and width W. "@!index-scal-img" gives 300x400 and
    // "@!list-scal-img" gives 240x180. No suffix, or an unknown style, gives 640x480. The format
    // follows the extension regardless of case, and PNG is used when there is none. A
    // percent-encoded name still parses. An oversized height is capped at `kMaxImageSide`, and a
    // size of 0 becomes 1.
    const std::vector<Case> cases = {
        {"img/guide/guide-1.jpg@1334h_750w_2e", "image/jpeg", 750, 1334},
        {"img/ads/a.png@1136h_640w_2e", "image/png", 640, 1136},
        {"img/ads/tile.png@!index-scal-img", "image/png", 300, 400},
        {"img/ads/row.JPEG@!list-scal-img", "image/jpeg", 240, 180},
        {"img/ads/plain.jpg", "image/jpeg", 640, 480},
        {"img/ads/no-extension", "image/png", 640, 480},
        {"img/ads/unknown-style.png@!banner", "image/png", 640, 480},
        {"img/%E5%B9%BF%E5%91%8A%20one.jpg@100h_50w_2e", "image/jpeg", 50, 100},
        {"img/huge.png@99999999999h_10w_2e", "image/png", 10, devserver::kMaxImageSide},
        {"img/zero.png@0h_0w_2e", "image/png", 1, 1},
    };
    for (const auto& c : cases) {
        auto reply = unsignedGet(*server, c.path);
        ASSERT_EQ(reply.status, 200) << c.path;
        EXPECT_EQ(pictureSize(reply.body), std::make_pair(c.width, c.height)) << c.path;
        EXPECT_EQ(c.type == "image/jpeg", static_cast<unsigned char>(reply.body[0]) == 0xFF) << c.path;
    }
}

TEST_F(DevServerTest, ImageServiceGivesEachPathItsOwnSteadyPicture) {
    auto a = unsignedGet(*server, "img/a.png@20h_20w_2e").body;
    // The picture depends only on the path. The same path gives the same bytes every time, and
    // another name gives different bytes.
    EXPECT_EQ(a, unsignedGet(*server, "img/a.png@20h_20w_2e").body);
    EXPECT_NE(a, unsignedGet(*server, "img/b.png@20h_20w_2e").body);
    // Image paths answer only GET. A POST gets 405.
    EXPECT_EQ(rawRequest(server->baseUrl() + "img/a.png", {}, "POST").status, 405);
}

// Raw paths skip the signature, but are recorded and scripted like API paths.
TEST_F(DevServerTest, RawPathsAreRecordedAndScriptable) {
    // The scripted 500 answers only the next request to this path. After that, the normal image is
    // served again.
    server->script().push("img/broken.png", devserver::ScriptedReply::with(500, "no"));
    EXPECT_EQ(unsignedGet(*server, "img/broken.png").status, 500);
    EXPECT_EQ(unsignedGet(*server, "img/broken.png").status, 200);
    // Both requests are recorded, including the one answered by the script.
    EXPECT_EQ(server->receivedCount("img/broken.png"), 2u);
    // Outside every raw prefix an unsigned request is still refused.
    EXPECT_EQ(unsignedGet(*server, "imgs/broken.png").status, 403);
}

TEST(ApiRouterTest, RawRoutesMatchTheLongestPrefix) {
    devserver::ApiRouter router;
    // Builds a handler that answers every request with `status`, so the returned status shows
    // which route was picked.
    auto answering = [](int status) {
        return [status](const devserver::RawRequest&, devserver::ServerState&) {
            devserver::RawReply reply;
            reply.status = status;
            return reply;
        };
    };
    router.addRaw("wechat/", answering(1));
    router.addRaw("wechat/sns/", answering(2));
    devserver::ServerState state;
    struct Case {
        std::string path;
        int status;  // 0: no raw route
    };
    // The more specific "wechat/sns/" wins over "wechat/". "wechat" without the slash matches
    // neither, because a prefix must match in full. A path that only contains "wechat/" further
    // in, or a different first segment, gets no raw route.
    for (const Case& c : std::vector<Case>{{"wechat/sns/oauth2/access_token", 2},
                                           {"wechat/userinfo", 1},
                                           {"wechat/", 1},
                                           {"wechat", 0},
                                           {"v1/wechat/x", 0},
                                           {"weibo/oauth2", 0}}) {
        auto* handler = router.findRaw(c.path);
        // A request with no route yields 0, the `status` value used for "no raw route". A found
        // handler is called with an empty request.
        EXPECT_EQ(handler ? (*handler)({}, state).status : 0, c.status) << c.path;
    }
}

}  // namespace

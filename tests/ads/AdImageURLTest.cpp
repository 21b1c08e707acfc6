/*
 * Checks that PVAAdImageURL joins a picture path and a size suffix onto the image base and returns
 * no URL whenever the result could leave the image host. With escape set, the path is
 * percent-escaped; without it, the path must already be a valid URL path. The second test
 * overrides the image_base_url setting with a base that ends in a path of its own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ads/PVAAdImageURL.h"
#include "platform/core/Settings.h"
#include "platform/testing/TestContext.h"

// Pictures come from the image service's host and nowhere else.
TEST(AdImageURLTest, URLsStayOnTheImageHost) {
    platform::testing::TestContext context;
    struct Case {
        std::string path;
        const char* suffix;
        bool escape;
        std::optional<std::string> url;
    };
    const std::string base = "http://127.0.0.1:8080";
    // Without escape, a space, raw non-ASCII text or a bare percent sign gives no URL at all.
    // Appending '@evil.example/a.jpg' directly to the base would turn the text before '@' into
    // user info and move the host. Paths starting with '@', '.' or ':' are therefore refused,
    // while an '@' after the first slash stays inside the path.
    const std::vector<Case> cases = {
        {"/ads/a.jpg", "@!index-scal-img", true, base + "/ads/a.jpg@!index-scal-img"},
        {"/ads/red wine.jpg", "@!list-scal-img", true, base + "/ads/red%20wine.jpg@!list-scal-img"},
        {"/ads/奶粉.jpg", "", true, base + "/ads/%E5%A5%B6%E7%B2%89.jpg"},
        {"/ads/100%.jpg", "", true, base + "/ads/100%25.jpg"},
        {"/ads/a.jpg?v=1#x", "", true, base + "/ads/a.jpg?v=1#x"},
        {"/ads/a.jpg", "", false, base + "/ads/a.jpg"},
        {"/ads/a%20b.jpg", "", false, base + "/ads/a%20b.jpg"},
        {"/ads/a b.jpg", "", false, std::nullopt},
        {"/ads/奶粉.jpg", "", false, std::nullopt},
        {"/ads/100%.jpg", "", false, std::nullopt},
        {"", "@!index-scal-img", true, std::nullopt},
        {"@evil.example/a.jpg", "", true, std::nullopt},
        {"@evil.example/a.jpg", "", false, std::nullopt},
        {".evil.example/a.jpg", "", true, std::nullopt},
        {":9999/a.jpg", "", false, std::nullopt},
        {"x.jpg", "", true, std::nullopt},
        {"http://evil.example/a.jpg", "", true, std::nullopt},
        {"javascript:alert(1)", "", false, std::nullopt},
        {"/ads/@evil.example/a.jpg", "", false, base + "/ads/@evil.example/a.jpg"},
    };
    // Every case shares one assertion, so the streamed path and flag name the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(PVAAdImageURL(c.path, c.suffix, c.escape), c.url) << c.path << " escape=" << c.escape;
}

TEST(AdImageURLTest, ABaseWithAPathTakesAnyRelativePath) {
    platform::testing::TestContext context;
    // Under a base ending in '/pics/', a path with no leading slash or one starting with '@' stays
    // under that host and is accepted; an absolute URL is still refused.
    platform::Settings::overrideValue("image_base_url", "https://img.example.com/pics/");
    EXPECT_EQ(PVAAdImageURL("a.jpg", "@!list-scal-img", true), "https://img.example.com/pics/a.jpg@!list-scal-img");
    EXPECT_EQ(PVAAdImageURL("@other/a.jpg", "", true), "https://img.example.com/pics/@other/a.jpg");
    EXPECT_EQ(PVAAdImageURL("https://evil.example/a.jpg", "", true), std::nullopt);
}

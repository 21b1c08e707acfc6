/*
 * Tests the WeChat library wrapper on a fixture that registers the app and forwards opened URLs.
 * The tests cover the size limits of share requests and refusal before registration or while
 * WeChat counts as not installed. They also cover taking each answer URL only once, for a sent
 * request in the app's own scheme, and authorization answers that carry their request's state and
 * an issued code. sent() reports every request the library accepted.
 */
#include <gtest/gtest.h>

#include "WeChatFixture.h"
#include "platform/core/Settings.h"

using platform::WeChatClient;
using platform::WeChatResponse;
using platform::WeChatSentRequest;
using platform::WeChatShareRequest;

namespace {

// Keeps every response in arrival order, so tests can count and inspect them.
class RecordingResponder : public platform::WeChatResponder {
public:
    void onWeChatResponse(const WeChatResponse& response) override { responses.push_back(response); }
    std::vector<WeChatResponse> responses;
};

WeChatShareRequest textRequest(std::string text) {
    WeChatShareRequest r;
    r.textOnly = true;
    r.text = std::move(text);
    return r;
}

// A web-page message with only its URL set; the limit cases edit copies of it.
WeChatShareRequest mediaRequest() {
    WeChatShareRequest r;
    r.message.object.kind = platform::WeChatMediaObject::Kind::WebPage;
    r.message.object.url = "https://page";
    return r;
}

}  // namespace

TEST_F(WeChatTest, TheLibraryRefusesWhatBreaksItsLimits) {
    using Edit = std::function<void(WeChatShareRequest&)>;
    struct Case {
        const char* name;
        WeChatShareRequest request;
        bool accepted;
    };
    auto media = [](const Edit& edit) {
        auto r = mediaRequest();
        edit(r);
        return r;
    };
    // Each pair of cases straddles a limit. Text must be 1 to 1024 characters and a title at most
    // 512. A description of 1025 is refused, a thumbnail may be at most 32768 bytes, and a picture
    // at most 10240 × 1024 = 10485760 bytes.
    const Case cases[] = {
        {"text of 1024", textRequest(std::string(1024, 'a')), true},
        {"text of 1025", textRequest(std::string(1025, 'a')), false},
        {"empty text", textRequest(""), false},
        {"title of 512", media([](auto& r) { r.message.title = std::string(512, 't'); }), true},
        {"title of 513", media([](auto& r) { r.message.title = std::string(513, 't'); }), false},
        {"description of 1025", media([](auto& r) { r.message.description = std::string(1025, 'd'); }), false},
        {"thumbnail of 32768 bytes", media([](auto& r) { r.message.thumbData = std::string(32768, 'j'); }), true},
        {"thumbnail of 32769 bytes", media([](auto& r) { r.message.thumbData = std::string(32769, 'j'); }), false},
        {"picture of 10240 KiB", media([](auto& r) {
             r.message.object.kind = platform::WeChatMediaObject::Kind::Image;
             r.message.object.imageData = std::string(10240 * 1024, 'p');
         }),
         true},
        {"picture one byte over", media([](auto& r) {
             r.message.object.kind = platform::WeChatMediaObject::Kind::Image;
             r.message.object.imageData = std::string(10240 * 1024 + 1, 'p');
         }),
         false},
    };
    for (const auto& c : cases) {
        size_t before = sent().size();
        EXPECT_EQ(WeChatClient::sendShare(c.request), c.accepted) << c.name;
        // A refused request records nothing, while an accepted one records exactly one.
        EXPECT_EQ(sent().size(), before + (c.accepted ? 1 : 0)) << c.name;
    }
}

TEST_F(WeChatTest, NothingIsSentBeforeRegistrationOrWithoutWeChat) {
    // Undoes the fixture's registration, so both sends fail until registerApp succeeds.
    WeChatClient::resetForTests();
    EXPECT_FALSE(WeChatClient::sendShare(textRequest("hi")));
    EXPECT_FALSE(WeChatClient::sendAuth({"snsapi_userinfo", "s"}));
    ASSERT_TRUE(WeChatClient::registerApp("wxabc"));

    // A forced value wins; clearing it with nullopt lets the wechat_installed setting decide.
    WeChatClient::setInstalled(false);
    EXPECT_FALSE(WeChatClient::isInstalled());
    EXPECT_FALSE(WeChatClient::sendShare(textRequest("hi")));
    WeChatClient::setInstalled(std::nullopt);
    platform::Settings::overrideValue("wechat_installed", "0");
    EXPECT_FALSE(WeChatClient::isInstalled());
    platform::Settings::overrideValue("wechat_installed", "1");
    EXPECT_TRUE(WeChatClient::isInstalled());
    EXPECT_TRUE(WeChatClient::sendShare(textRequest("hi")));
    // Only this last share was accepted.
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(WeChatTest, AnAnswerIsTakenOnceOnlyForASentRequestInTheAppsScheme) {
    RecordingResponder responder;
    ASSERT_TRUE(WeChatClient::sendShare(textRequest("hi")));
    // The URL WeChat would open the app with to answer the pending share with errCode 0.
    auto url = WeChatClient::shareAnswerURL(0);
    ASSERT_TRUE(url);
    const std::string appId = WeChatClient::registeredAppId();
    ASSERT_EQ(url->rfind(appId + "://", 0), 0u);

    // wrongKind keeps the query but swaps the host: appId.size() + 8 skips "://share", which is 3
    // + 5 characters, and puts oauth in its place.
    std::string otherScheme = "wxother" + url->substr(appId.size());
    std::string unsent = appId + "://share?req=99&errCode=0";
    std::string wrongKind = appId + "://oauth" + url->substr(appId.size() + 8);
    for (const std::string& refused : {otherScheme, unsent, wrongKind, std::string("http://example.com/")})
        EXPECT_FALSE(WeChatClient::handleOpenURL(refused, responder)) << refused;
    EXPECT_TRUE(responder.responses.empty());

    EXPECT_TRUE(WeChatClient::handleOpenURL(*url, responder));
    // The request was answered already, so its URL is no longer accepted.
    EXPECT_FALSE(WeChatClient::handleOpenURL(*url, responder));  // replayed
    ASSERT_EQ(responder.responses.size(), 1u);
    EXPECT_EQ(responder.responses[0].kind, WeChatResponse::Kind::Share);
    EXPECT_EQ(responder.responses[0].errCode, 0);
    EXPECT_FALSE(WeChatClient::shareAnswerURL(0));  // nothing left to answer
}

TEST_F(WeChatTest, AnAuthorizationAnswerCarriesItsRequestsStateAndTheIssuedCode) {
    RecordingResponder responder;
    ASSERT_TRUE(WeChatClient::sendAuth({"snsapi_userinfo,snsapi_base", "first"}));
    ASSERT_TRUE(WeChatClient::sendAuth({"snsapi_userinfo,snsapi_base", "second"}));
    auto first = sent()[0];
    EXPECT_EQ(first.kind, WeChatSentRequest::Kind::Auth);
    EXPECT_EQ(first.auth.scope, "snsapi_userinfo,snsapi_base");

    // Answers the first request explicitly by its id, so its state "first" comes back.
    auto url = WeChatClient::authAnswerURL(0, std::string("code-1"), first.id);
    ASSERT_TRUE(url);
    ASSERT_TRUE(WeChatClient::handleOpenURL(*url, responder));
    ASSERT_EQ(responder.responses.size(), 1u);
    EXPECT_EQ(responder.responses[0].state, "first");
    EXPECT_EQ(responder.responses[0].code, "code-1");
    // The newest request still waits.
    ASSERT_TRUE(WeChatClient::pendingRequest(WeChatSentRequest::Kind::Auth));
    EXPECT_EQ(WeChatClient::pendingRequest(WeChatSentRequest::Kind::Auth)->auth.state, "second");

    // Without a code source a successful authorization cannot be answered.
    EXPECT_FALSE(WeChatClient::answerAuth(0));
    std::vector<std::string> asked;
    // answerAuth asks the source for a code with the registered app id. It then answers the
    // remaining "second" request, which posts the bind notification with that code and state.
    WeChatClient::setCodeSource([&](const std::string& appId) -> std::optional<std::string> {
        asked.push_back(appId);
        return "code-2";
    });
    // Records from construction until the end of the test, when the destructor unsubscribes.
    NotificationLog binds(WeiXinBindDidCompletionNotification);
    EXPECT_TRUE(WeChatClient::answerAuth(0));
    EXPECT_EQ(asked, std::vector<std::string>{WeChatClient::registeredAppId()});
    ASSERT_EQ(binds.userInfos.size(), 1u);
    EXPECT_EQ(binds.userInfos[0], (platform::Json{{"Code", "code-2"}, {"State", "second"}}));
    // Both requests have been answered, so nothing is left.
    EXPECT_FALSE(WeChatClient::answerAuth(0));
}

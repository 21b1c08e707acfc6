#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The error codes WeChat answers with.
enum WeChatErrorCode : int64_t {
    WeChatSuccess = 0,
    WeChatErrorCommon = -1,
    WeChatErrorUserCancel = -2,
    WeChatErrorSentFail = -3,
    WeChatErrorAuthDeny = -4,
};

// The one thing a media message carries: a picture, a web page, music or a video.
struct WeChatMediaObject {
    enum class Kind { Image, WebPage, Music, Video };
    Kind kind = Kind::WebPage;
    std::string url;         // picture, page, music or video address
    std::string lowBandUrl;  // music and video
    std::string imageData;   // picture: its encoded bytes
};

struct WeChatMediaMessage {
    std::string title;
    std::string description;
    std::string thumbData;  // JPEG bytes of the thumbnail
    WeChatMediaObject object;
};

// A share: either a text (textOnly) or a media message, to a scene (1 Moments).
struct WeChatShareRequest {
    bool textOnly = false;
    std::string text;
    WeChatMediaMessage message;
    int64_t scene = 0;
};

struct WeChatAuthRequest {
    std::string scope;
    std::string state;
};

// A request as WeChat received it.
struct WeChatSentRequest {
    enum class Kind { Share, Auth };
    uint64_t id = 0;
    Kind kind = Kind::Share;
    WeChatShareRequest share;
    WeChatAuthRequest auth;
    bool answered = false;
};

// WeChat's answer to one request, handed to the responder of handleOpenURL.
struct WeChatResponse {
    enum class Kind { Share, Auth };
    Kind kind = Kind::Share;
    int64_t errCode = WeChatSuccess;
    std::optional<std::string> code;   // authorization only
    std::optional<std::string> state;  // authorization only: the request's state
};

class WeChatResponder {
public:
    virtual ~WeChatResponder() = default;
    virtual void onWeChatResponse(const WeChatResponse& response) = 0;
};

// The WeChat client library as the app sees it, played by a stand-in: it keeps
// every request and never answers by itself. The WeChat app's side
// (answerShare, answerAuth) returns to this app through an open URL in the
// registered app id's scheme, as the real one does; the library then accepts
// only an answer to a request it sent, once. Main thread only.
class WeChatClient {
public:
    // The library's limits; a request beyond them is refused.
    static constexpr size_t kMaxThumbBytes = 32 * 1024;
    static constexpr size_t kMaxImageBytes = 10240 * 1024;
    static constexpr size_t kMaxTextUnits = 1024;  // UTF-16 units
    static constexpr size_t kMaxTitleUnits = 512;
    static constexpr size_t kMaxDescriptionUnits = 1024;
    // The WeChat app's own return address, as "sourceApplication".
    static constexpr const char* kSourceApplication = "com.tencent.xin";

    // Must come first; false for an empty id.
    static bool registerApp(const std::string& appId);
    // True when the URL carried WeChat's answer to a pending request; the
    // responder then heard it, once.
    static bool handleOpenURL(const std::string& url, WeChatResponder& responder);
    // The "wechat_installed" setting (installed unless it is 0), or what setInstalled chose.
    static bool isInstalled();
    static std::string installUrl();
    // False, and nothing reaches WeChat, when the app is not registered, WeChat
    // is not installed or the request breaks a limit.
    static bool sendShare(const WeChatShareRequest& request);
    static bool sendAuth(const WeChatAuthRequest& request);

    // The WeChat app's side: tests and the console.
    static void setInstalled(std::optional<bool> installed);  // none: back to the setting
    static std::string registeredAppId();
    static std::vector<WeChatSentRequest> sentRequests();
    // The newest request of that kind still waiting for an answer.
    static std::optional<WeChatSentRequest> pendingRequest(WeChatSentRequest::Kind kind);
    // The URL by which WeChat answers a request (the newest pending one of the
    // kind when no id is given); none when there is no such request. An
    // authorization answer carries the request's own state.
    static std::optional<std::string> shareAnswerURL(int64_t errCode, std::optional<uint64_t> requestId = {});
    static std::optional<std::string> authAnswerURL(int64_t errCode, std::optional<std::string> code,
                                                    std::optional<uint64_t> requestId = {});
    // Where a successful authorization gets its code: WeChat's server, given the app id.
    using CodeSource = std::function<std::optional<std::string>(const std::string& appId)>;
    static void setCodeSource(CodeSource source);
    // Answers the newest pending request through the application's open-URL
    // hand-off; false when nothing was pending or the app did not take the URL.
    // A successful authorization asks the code source for its code first.
    static bool answerShare(int64_t errCode);
    static bool answerAuth(int64_t errCode);

    // Back to a fresh library; for a fresh test.
    static void resetForTests();
};

}  // namespace platform

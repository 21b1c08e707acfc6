#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Foundation.h"

namespace platform {

// The status codes Weibo answers with.
enum WeiboStatusCode : int64_t {
    WeiboStatusSuccess = 0,
    WeiboStatusUserCancel = -1,
    WeiboStatusSentFail = -2,
    WeiboStatusAuthDeny = -3,
};

// One media object of a post: a web page, music or a video.
struct WeiboMediaObject {
    enum class Kind { WebPage, Music, Video };
    Kind kind = Kind::WebPage;
    std::string objectId;
    std::string title;
    std::string description;
    std::optional<std::string> thumbnailData;  // JPEG bytes
    std::string url;                           // the page, music or video address
};

// What a post carries: a text, a picture, or one media object.
struct WeiboMessage {
    std::optional<std::string> text;
    std::optional<std::string> imageData;  // JPEG bytes
    std::optional<WeiboMediaObject> mediaObject;
};

// A request as the Weibo app received it, with the answer a test gave it.
struct WeiboSentRequest {
    enum class Kind { Authorize, Share };
    uint64_t id = 0;
    Kind kind = Kind::Share;
    std::string redirectUri;  // authorization
    std::string scope;        // authorization
    WeiboMessage message;     // share
    bool answered = false;
};

struct WeiboResponse {
    enum class Kind { Authorize, Share };
    Kind kind = Kind::Share;
    int64_t statusCode = WeiboStatusSuccess;
    std::optional<std::string> userId;       // authorization
    std::optional<std::string> accessToken;  // authorization
    std::optional<double> expirationDate;    // authorization, seconds since 1970
};

// Hears Weibo's answers handed over through handleOpenURL.
class WeiboReceiver {
public:
    virtual ~WeiboReceiver() = default;
    virtual void didReceiveWeiboResponse(const WeiboResponse& response) = 0;
};

// Hears the outcome of a request to the Weibo web API.
class WeiboHttpReceiver {
public:
    virtual ~WeiboHttpReceiver() = default;
    virtual void weiboRequestDidFinish(const std::string& tag, const std::string& replyText) = 0;
    virtual void weiboRequestDidFail(const std::string& tag, const Error& error) = 0;
};

// The Weibo client library, played by a stand-in: it keeps every request and
// never answers by itself. A test plays the Weibo app: it answers a request,
// which gives the URL through which the answer comes back to this app; the
// library accepts only an answer to a request it sent, once. Main thread only.
class WeiboClient {
public:
    // Must come first; false for an empty key.
    static bool registerApp(const std::string& appKey);
    // True when the URL carried the Weibo app's answer to a pending request;
    // the receiver then heard it, once.
    static bool handleOpenURL(const std::string& url, WeiboReceiver& receiver);
    // The "weibo_installed" setting (installed unless it is 0), or what setInstalled chose.
    static bool isInstalled();
    static std::string installUrl();
    // False, and nothing reaches Weibo, without registration or Weibo app.
    static bool sendAuthorize(const std::string& redirectUri, const std::string& scope);
    static bool sendShare(const WeiboMessage& message);

    // The web API: a GET of `url` with the access token and the parameters in
    // the query. The fetch runs through the installed fetcher (none: it
    // fails); the receiver hears the outcome on the main queue, if it is alive.
    using Fetcher = std::function<void(const std::string& url, std::function<void(std::optional<std::string>)> done)>;
    static void setFetcher(Fetcher fetcher);
    static void requestWithAccessToken(const std::string& accessToken, const std::string& url,
                                       const std::string& method,
                                       const std::vector<std::pair<std::string, std::string>>& parameters,
                                       std::weak_ptr<WeiboHttpReceiver> receiver, const std::string& tag);

    // The Weibo app's side: tests and the console.
    static void setInstalled(std::optional<bool> installed);
    static std::string registeredAppKey();
    static std::vector<WeiboSentRequest> sentRequests();
    static std::optional<WeiboSentRequest> pendingRequest(WeiboSentRequest::Kind kind);
    // Answers the newest pending request of the kind (or the one named) and
    // gives the URL to hand to the app; none when there is no such request.
    static std::optional<std::string> answerAuthorizeURL(int64_t statusCode, std::optional<std::string> userId,
                                                         std::optional<std::string> accessToken,
                                                         std::optional<double> expirationDate,
                                                         std::optional<uint64_t> requestId = {});
    static std::optional<std::string> answerShareURL(int64_t statusCode, std::optional<uint64_t> requestId = {});

    static void resetForTests();
};

}  // namespace platform

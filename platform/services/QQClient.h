#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Foundation.h"

namespace platform {

// One thing shared to QQ.
struct QQShareContent {
    enum class Kind { Text, Image, News, WebPage, Audio, Video };
    Kind kind = Kind::Text;
    std::string text;         // text
    std::string data;         // image: the picture's bytes
    std::string previewData;  // image, news, web page: JPEG bytes
    std::string title;
    std::string description;
    std::string url;                     // news, web page, music, video: the page
    std::string previewImageUrl;         // music, video
    std::string playUrl;                 // music, video: the playable address
    std::optional<int64_t> contentType;  // web page
};

// A request as QQ received it.
struct QQSentRequest {
    enum class Kind { SignIn, SignInAgain, Profile, Share };
    enum class Target { Chat, QZone };
    uint64_t id = 0;
    Kind kind = Kind::Share;
    std::vector<std::string> permissions;  // sign-in
    bool inBrowser = false;                // sign-in
    QQShareContent content;                // share
    Target target = Target::Chat;          // share
    bool answered = false;
};

// QQ's answer to a share: the type (2 for a share) and the result text ("0"
// sent, "-4" cancelled by the user).
struct QQShareResponse {
    int64_t type = 2;
    std::string result;
};

// The profile reply: a return code (0 success) and the reply's fields.
struct QQProfileResponse {
    int64_t retCode = 0;
    Json reply;
};

// Hears the sign-in object's outcomes.
class QQSignInDelegate {
public:
    virtual ~QQSignInDelegate() = default;
    virtual void qqDidSignIn() = 0;
    virtual void qqDidNotSignIn(bool cancelled) = 0;
    virtual void qqDidNotConnect() = 0;
    // No response at all when the reply could not be had.
    virtual void qqDidReceiveProfile(const std::optional<QQProfileResponse>& response) = 0;
};

// Hears QQ's answers to shares, handed over through QQClient::handleOpenURL.
class QQReceiver {
public:
    virtual ~QQReceiver() = default;
    virtual void qqDidReceiveResponse(const QQShareResponse& response) = 0;
};

// The QQ library's sign-in object for one app id. Main thread only.
class QQSignIn {
public:
    static std::shared_ptr<QQSignIn> create(const std::string& appId, std::weak_ptr<QQSignInDelegate> delegate);

    // Starts a sign-in; its outcome reaches the delegate later.
    bool signIn(const std::vector<std::string>& permissions, bool inBrowser);
    // Signing in again answers at once whether QQ takes it.
    bool signInAgain(const std::vector<std::string>& permissions);
    // A token that has not expired.
    bool isSignInValid() const;
    // Asks for the signed-in user's profile; the delegate hears the reply.
    bool requestProfile();
    // True when the URL carried QQ's sign-in answer to this object's request.
    bool handleOpenURL(const std::string& url);

    const std::string& appId() const { return appId_; }
    const std::optional<std::string>& openId() const { return openId_; }
    const std::optional<std::string>& accessToken() const { return accessToken_; }
    const std::optional<double>& expirationDate() const { return expirationDate_; }

    QQSignIn(std::string appId, std::weak_ptr<QQSignInDelegate> delegate);

private:
    friend class QQClient;
    std::string appId_;
    std::weak_ptr<QQSignInDelegate> delegate_;
    std::optional<std::string> openId_;
    std::optional<std::string> accessToken_;
    std::optional<double> expirationDate_;
};

// The QQ client library's share side, played by a stand-in, with the QQ app's
// side for tests: it keeps every request and never answers by itself; an
// answer comes back through a URL (or, for what the library does itself, a
// call), and only for a request that was sent, once. Main thread only.
class QQClient {
public:
    // True when the URL carried QQ's answer to a pending share.
    static bool handleOpenURL(const std::string& url, QQReceiver& receiver);
    // The "qq_installed" setting (installed unless it is 0), or what setInstalled chose.
    static bool isInstalled();
    static std::string installUrl();
    // False, and nothing reaches QQ, without a sign-in object (the app id) or the QQ app.
    static bool sendToChat(const QQShareContent& content);
    static bool sendToQZone(const QQShareContent& content);

    // The QQ app's side: tests and the console.
    static void setInstalled(std::optional<bool> installed);
    static std::vector<QQSentRequest> sentRequests();
    static std::optional<QQSentRequest> pendingRequest(QQSentRequest::Kind kind);
    // Whether QQ takes a sign-in again (it does unless told otherwise).
    static void setSignInAgainAccepted(bool accepted);
    // Answers to the newest pending sign-in (first or again): the URL to hand to the app.
    static std::optional<std::string> answerSignInURL(std::optional<std::string> openId,
                                                      std::optional<std::string> accessToken,
                                                      std::optional<double> expirationDate);
    static std::optional<std::string> answerSignInRefusedURL(bool cancelled);
    // The library finds no network for the pending sign-in: the delegate hears it now.
    static bool failSignInForNoNetwork();
    // The library's own profile request comes back: the delegate hears it now.
    static bool answerProfile(std::optional<QQProfileResponse> response);
    static std::optional<std::string> answerShareURL(std::string result, int64_t type = 2);

    static void resetForTests();
};

}  // namespace platform

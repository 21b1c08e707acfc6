#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertViewDelegate.h"
#include "platform/core/Foundation.h"
#include "platform/graphics/Image.h"
#include "platform/services/QQClient.h"

class QQData;
class QQTextData;
class QQPictureData;
class QQArticleData;
class QQUrlData;
class QQAudioData;
class QQVideoData;

// A successful QQ sign-in.
struct QQAuthorization {
    std::string openId;
    std::string accessToken;               // secret
    std::optional<double> expirationDate;  // seconds since 1970
};

// The sign-in completion's statuses.
enum QQAuthorizeStatus : int64_t {
    QQAuthorizeFailed = 0,
    QQAuthorizeSucceeded = 1,
    QQAuthorizeCancelled = 2,
    QQAuthorizeNoNetwork = 3,
};

// The gateway to QQ: signs the user in, reads the profile, and shares
// payloads to a QQ chat or to QZone, showing each share's outcome itself.
// Main thread only; completions always arrive later on the main queue.
class QQManager : public platform::QQSignInDelegate,
                  public platform::QQReceiver,
                  public platform::AlertViewDelegate,
                  public std::enable_shared_from_this<QQManager> {
public:
    using AuthorizeBlock = std::function<void(int64_t status, std::optional<QQAuthorization> result)>;
    using UserInfoBlock = std::function<void(std::optional<platform::Json> profile)>;

    // Made on first use, with the sign-in object for the "qq_app_id" setting.
    static std::shared_ptr<QQManager> sharedManager();
    static void resetForTests();

    bool handleOpenURL(const std::string& url);
    // A new call replaces the completion still pending from the last one.
    void authorize(const std::vector<std::string>& permissions, AuthorizeBlock completion);
    // The profile; with an expired sign-in QQ is asked to sign in again first,
    // and when it refuses the completion hears nothing (nullopt).
    void getUserInfo(const std::vector<std::string>& permissions, UserInfoBlock completion);

    void shareToQQ(const std::shared_ptr<QQData>& data);
    void shareToText(const QQTextData& data);
    void shareToPicture(const QQPictureData& data);
    void shareToArticle(const QQArticleData& data);
    void shareToUrl(const QQUrlData& data);
    void shareToAudio(const QQAudioData& data);
    void shareToVideo(const QQVideoData& data);

    static std::shared_ptr<platform::Image> reduceImage(const std::shared_ptr<platform::Image>& image, double length);

    std::shared_ptr<platform::QQSignIn> tencentOAuth() const { return tencentOAuth_; }
    const std::optional<std::string>& openId() const { return openId_; }
    const std::optional<std::string>& accessToken() const { return accessToken_; }
    const std::optional<double>& expirationDate() const { return expirationDate_; }

    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t buttonIndex) override;
    void qqDidSignIn() override;
    void qqDidNotSignIn(bool cancelled) override;
    void qqDidNotConnect() override;
    void qqDidReceiveProfile(const std::optional<platform::QQProfileResponse>& response) override;
    void qqDidReceiveResponse(const platform::QQShareResponse& response) override;

private:
    void init();
    bool checkInstalled();
    void send(const platform::QQShareContent& content, bool toQZone);
    void deliverAuthorization(int64_t status, std::optional<QQAuthorization> result);
    void deliverProfile(std::optional<platform::Json> profile);

    AuthorizeBlock authorizeBlock_;
    UserInfoBlock userInfoBlock_;
    std::shared_ptr<platform::QQSignIn> tencentOAuth_;
    std::optional<std::string> openId_;
    std::optional<std::string> accessToken_;
    std::optional<double> expirationDate_;
};

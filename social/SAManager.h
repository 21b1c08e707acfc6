#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AlertViewDelegate.h"
#include "platform/core/Foundation.h"
#include "platform/graphics/Image.h"
#include "platform/services/WeiboClient.h"

class SAData;
class SATextData;
class SAPictureData;
class SAArticleData;
class SAUrlData;
class SAAudioData;
class SAVideoData;

// A successful Weibo sign-in.
struct SAAuthorization {
    std::string openId;                    // the Weibo user id
    std::string accessToken;               // secret
    std::optional<double> expirationDate;  // seconds since 1970
};

// The gateway to Weibo: signs the user in, reads the signed-in user's profile
// from the Weibo web API, and shares payloads, showing each share's outcome
// itself. Main thread only; completions always arrive later on the main queue.
class SAManager : public platform::WeiboReceiver,
                  public platform::WeiboHttpReceiver,
                  public platform::AlertViewDelegate,
                  public std::enable_shared_from_this<SAManager> {
public:
    using AuthorizeBlock = std::function<void(bool success, std::optional<SAAuthorization> result)>;
    using UserInfoBlock = std::function<void(std::optional<platform::Json> profile)>;

    static std::shared_ptr<SAManager> sharedManager();
    // A fresh shared instance; for a fresh test.
    static void resetForTests();

    void registerApp();
    bool handleOpenURL(const std::string& url);

    // A new call replaces the completion still pending from the last one.
    void authorize(const std::string& redirectUri, AuthorizeBlock completion);
    // Signs in, then reads the profile ("2/users/show.json"); nothing on any failure.
    void getUserInfo(const std::string& redirectUri, UserInfoBlock completion);

    // Picks the share by the payload's most specific kind; anything else is ignored.
    void shareToSA(const std::shared_ptr<SAData>& data);
    void shareToText(const SATextData& data);
    void shareToPicture(const SAPictureData& data);
    void shareToArticle(const SAArticleData& data);
    void shareToUrl(const SAUrlData& data);
    void shareToAudio(const SAAudioData& data);
    void shareToVideo(const SAVideoData& data);

    static std::shared_ptr<platform::Image> reduceImage(const std::shared_ptr<platform::Image>& image, double length);

    // The last sign-in (kept until the next successful one).
    const std::optional<platform::WeiboResponse>& authorizeResponse() const { return authorizeResponse_; }
    const std::optional<std::string>& openId() const { return openId_; }
    const std::optional<std::string>& accessToken() const { return accessToken_; }
    const std::optional<double>& expirationDate() const { return expirationDate_; }

    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t buttonIndex) override;
    void didReceiveWeiboResponse(const platform::WeiboResponse& response) override;
    void weiboRequestDidFinish(const std::string& tag, const std::string& replyText) override;
    void weiboRequestDidFail(const std::string& tag, const platform::Error& error) override;

private:
    bool checkInstalled();
    void send(const platform::WeiboMessage& message);
    void deliverProfile(std::optional<platform::Json> profile);

    AuthorizeBlock authorizeBlock_;
    UserInfoBlock userInfoBlock_;
    std::optional<platform::WeiboResponse> authorizeResponse_;
    std::optional<std::string> openId_;
    std::optional<std::string> accessToken_;
    std::optional<double> expirationDate_;
};

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertViewDelegate.h"
#include "platform/graphics/Image.h"
#include "platform/services/WeChatClient.h"

class WXData;
class WXTextData;
class WXPictureData;
class WXArticleData;
class WXUrlData;
class WXAudioData;
class WXVideoData;

// Posted on the main thread with no object. The share's "Code": 1 sent,
// 2 cancelled by the user, 0 any other failure. The bind's "Code": the
// authorization code, with the state WeChat returned under "State".
inline constexpr const char* WeiXinShareDidCompletionNotification = "WeiXinShareDidCompletionNotification";
inline constexpr const char* WeiXinBindDidCompletionNotification = "WeiXinBindDidCompletionNotification";
inline constexpr const char* kWeiXinCodeKey = "Code";
inline constexpr const char* kWeiXinStateKey = "State";

// The app's one gateway to WeChat: registers the app, shares payloads and turns
// WeChat's answers, which come back as open URLs, into the two notifications.
// Main thread only.
class WXManager : public platform::WeChatResponder,
                  public platform::AlertViewDelegate,
                  public std::enable_shared_from_this<WXManager> {
public:
    static std::shared_ptr<WXManager> sharedManager();

    // Settings; the secret is only ever used in the OAuth token request.
    std::string getAppId() const;
    std::string getAppSecret() const;

    // Once at launch, before any share or authorization.
    void registerApp();
    // Every URL the app is opened with; true when it was WeChat's answer.
    bool handleOpenURL(const std::string& url);

    // Picks the share by the payload's kind; anything else is ignored. The
    // outcome arrives as WeiXinShareDidCompletionNotification. A share WeChat's
    // library refuses posts Code 0 at once, inside this call.
    void shareToWX(const std::shared_ptr<WXData>& data);
    void shareToText(const WXTextData& data);
    void shareToPicture(const WXPictureData& data);
    void shareToArticle(const WXArticleData& data);
    void shareToUrl(const WXUrlData& data);
    void shareToAudio(const WXAudioData& data);
    void shareToVideo(const WXVideoData& data);

    // An image whose JPEG fits `length` KiB as far as lowering the quality
    // allows; the given image itself when it fits at once.
    static std::shared_ptr<platform::Image> reduceImage(const std::shared_ptr<platform::Image>& image, double length);

    // The quality loop over any encoder: the qualities encoded, in order, and
    // the last encoding.
    struct JpegReduction {
        std::vector<double> qualities;
        std::string data;
    };
    static JpegReduction reduceJpeg(const std::function<std::string(double quality)>& encode, double length);

    // The install prompt.
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t buttonIndex) override;
    // WeChat's answers.
    void onWeChatResponse(const platform::WeChatResponse& response) override;

private:
    bool checkInstalled();
    void send(const platform::WeChatShareRequest& request);
};

// The install prompt of the social wrappers: "提示", the not-installed
// message, "取消" and "现在安装".
void WXShowInstallPrompt(std::weak_ptr<platform::AlertViewDelegate> delegate);

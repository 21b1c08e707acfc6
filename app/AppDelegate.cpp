/*
 * Runs the app's launch and life cycle. It starts both push services, registers for notifications
 * and WeChat, shows a launch-image splash and asks for splash ads, then swaps in either an ad
 * splash or the device's default splash, whose exit builds the side menu over the tabs. It also
 * renews the login for any caller, sharing one request per user through a static weak flight
 * record. It refreshes the coin balance when the menu opens, turns push payloads into stored
 * messages and answers the update alert's buttons.
 */
#include "app/AppDelegate.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "account/PVAUserInfoVC.h"
#include "app/PVAUpdateAlert.h"
#include "kit/PBAmount.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/graphics/Image.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/services/PushServiceA.h"
#include "platform/graphics/Screen.h"
#include "platform/core/Settings.h"
#include "platform/ui/Window.h"
#include "services/api/BaseAPIRequest.h"
#include "services/records/MessageInfo.h"
#include "services/records/UserInfo.h"
#include "shell/PVANavigationVC.h"
#include "shell/PVASplashVC.h"
#include "shell/PVATabBarVC.h"
#include "social/WXManager.h"

namespace {

// The error code that triggers one login renewal and a retry of the splash-ad request.
constexpr int64_t kUnauthorized = 401;
// The horizontal offset handed to the side menu for the content view's centre in portrait.
constexpr double kMenuOffset = 53;

struct SplashImages {
    int64_t pixelHeight;
    const char* launchImage;
    const char* defaultImage;
};

// Splash image names by screen height in pixels, which is points times scale; a 568-point screen
// at scale 2 has 1136 and takes the second row.
const SplashImages kSplashImages[] = {
    {960, "LaunchImage-700@2x.png", "Default@2x.png"},
    {1136, "LaunchImage-700-568h@2x.png", "Default-568h@2x.png"},
    {1334, "LaunchImage-800-667h@2x.png", "Default-667h@2x.png"},
    {2001, "LaunchImage-800-Portrait-736h@3x.png", "Default-667h@3x.png"},
    {2208, "LaunchImage-800-Portrait-736h@3x.png", "Default-736h@3x.png"},
};

// Exact match only: a height absent from the table gives nullptr, and callers then show a splash
// without a picture.
const SplashImages* splashImagesFor(int64_t pixelHeight) {
    for (const auto& entry : kSplashImages)
        if (entry.pixelHeight == pixelHeight) return &entry;
    return nullptr;
}

int64_t screenPixelHeight() {
    auto screen = platform::Screen::main();
    // The cast truncates: a 667-point screen at scale 2 gives 1334.
    return static_cast<int64_t>(screen.height * screen.scale);
}

// A one-page splash of a bundle image; an unknown screen gets a page without
// picture, still entered by a tap anywhere.
std::shared_ptr<PVASplashVC> oneImageSplash(const std::optional<std::string>& name, PVASplashVC::Action action) {
    // A missing name yields a single page with a null image.
    std::shared_ptr<platform::Image> image = name ? platform::Image::named(*name) : nullptr;
    return PVASplashVC::initWithImages({image}, std::move(action));
}

// The platform's URL escaping of a path in UTF-8: what may stand in a URL stays.
std::string percentEscaped(const std::string& text) {
    // Letters, digits and these marks pass through. Every other byte, including each byte of a
    // multi-byte character, becomes %XX in upper-case hex, so "/a b.png" becomes "/a%20b.png".
    static constexpr std::string_view kKept = "-_.~!*'();:@&=+$,/?#[]";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || kKept.find(static_cast<char>(c)) != std::string_view::npos)
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// The user centre is either the top screen of the left menu's navigation controller or the left
// menu itself; anything else gives null.
std::shared_ptr<PVAUserInfoVC> userCentreOf(platform::SideMenuController& sideMenu) {
    auto left = sideMenu.leftMenuViewController();
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(left))
        return std::dynamic_pointer_cast<PVAUserInfoVC>(nav->topViewController());
    return std::dynamic_pointer_cast<PVAUserInfoVC>(left);
}

// The one login renewal in flight. Every caller for the same user while it
// runs waits for the same answer; a caller for another user (logged in since)
// waits for it to end and then renews on its own. When the request is dropped
// unanswered (a test's transport goes away), the flight dies with it and the
// next caller starts afresh.
struct RenewalFlight {
    std::string userId;
    std::vector<std::function<void(bool)>> waiting;
    std::vector<std::function<void(bool)>> otherUsers;
};

// Weak, so the record lives only while the login request's completion holds it; if that completion
// is dropped, the next lock fails and a new flight starts.
std::weak_ptr<RenewalFlight>& currentFlight() {
    static std::weak_ptr<RenewalFlight> flight;
    return flight;
}

void answerLater(std::function<void(bool)> completion, bool success) {
    // A null completion is dropped; any other runs on a later main-queue turn, never inside the
    // caller's call.
    if (!completion) return;
    platform::MainQueue::async([completion = std::move(completion), success] { completion(success); });
}

// Stores the renewed token; false unless a non-empty token was read and saved
// for the user who is still the logged-in one.
bool storeRenewedToken(const std::string& userId, const std::optional<platform::Json>& reply) {
    // Each check fails closed: no reply, a result that is no object, no token in it, another user
    // now logged in, or no stored record for the user all give false without saving.
    if (!reply) return false;
    const platform::Json& result = PBReplyResult(*reply);
    if (!result.is_object()) return false;
    auto token = UserInfo::loginTokenOf(result);
    if (!token) return false;
    if (UserInfo::userIdByLogin() != userId) return false;
    auto user = UserInfo::initById(userId);
    if (!user || !user->mUserId) return false;
    user->mUserAuth = *token;
    return user->saveItem();
}

}  // namespace

AppDelegate::AppDelegate() {
    // Hands autoLoginWithCompletion to PBLoginRenewal as its renewal function; the lambda captures
    // nothing, since that function is called without an instance.
    PBLoginRenewal::install([](PBLoginRenewal::Completion completion) { autoLoginWithCompletion(std::move(completion)); });
}

std::shared_ptr<AppDelegate> AppDelegate::shared() {
    // Null when the application's delegate is not an AppDelegate.
    return std::dynamic_pointer_cast<AppDelegate>(platform::Application::shared().delegate());
}

// Launch.

bool AppDelegate::didFinishLaunchingWithOptions(const platform::Json& launchOptions) {
    auto& app = platform::Application::shared();
    startPushServiceB();
    platform::PushServiceB::shared().runBackgroundEnable(true);
    platform::PushServiceB::shared().lbsLocationEnable(false, false);

    uint64_t types = platform::RemoteNotificationTypeBadge | platform::RemoteNotificationTypeSound |
                     platform::RemoteNotificationTypeAlert;
    app.registerUserNotificationSettings(types);
    app.registerForRemoteNotifications();

    platform::PushServiceA::shared().setupWithOption(launchOptions);
    app.setApplicationIconBadgeNumber(0);

    WXManager::sharedManager()->registerApp();

    // The splash-ad request goes out before the window exists; handleSplashAds checks window_
    // before replacing the root.
    getSplashAds();

    window_ = platform::Window::create(platform::Screen::main().bounds());
    app.setStatusBarStyle(platform::StatusBarStyle::LightContent);
    // The launch-image splash, with no action, holds the window until an ad splash or the default
    // splash replaces it.
    createViewController();
    window_->setBackgroundColor(platform::Color::whiteColor());
    window_->makeKeyAndVisible();
    return true;
}

void AppDelegate::startPushServiceB() {
    platform::PushServiceB::shared().startSdk(platform::Settings::string("push_b_app_id"),
                                              platform::Settings::string("push_b_app_key"),
                                              platform::Settings::string("push_b_app_secret"), weak_from_this());
}

void AppDelegate::createViewController() {
    platform::Application::shared().setStatusBarHidden(true);
    auto entry = splashImagesFor(screenPixelHeight());
    auto name = entry ? std::optional<std::string>(entry->launchImage) : std::nullopt;
    if (window_) window_->setRootViewController(oneImageSplash(name, nullptr));
}

// The splash pages.

void AppDelegate::getSplashAds() {
    platform::Application::shared().setStatusBarHidden(true);
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    // Filled in before the completion can run (never inside the call).
    auto sentToken = std::make_shared<std::string>();
    *sentToken = BaseAPIRequest::sharedInstance()->requestWithPath(
        "v1/ads/getGuidingAds", "GET", {},
        [weakSelf, sentToken](bool success, std::optional<platform::Json> reply, std::optional<platform::Error> error) {
            // The token sent with this request is passed on, so a 401 can tell whether a login
            // elsewhere already replaced it.
            if (auto self = weakSelf.lock()) self->handleSplashAds(success, reply, error, *sentToken);
        });
}

void AppDelegate::handleSplashAds(bool success, const std::optional<platform::Json>& reply,
                                  const std::optional<platform::Error>& error, const std::string& sentToken) {
    if (!success) {
        // Only the first 401 leads to a renewal; splashAdsRenewed_ stays set, so a second 401
        // after the retry falls through to the default splash.
        if (error && error->code == kUnauthorized && !splashAdsRenewed_) {
            splashAdsRenewed_ = true;
            std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
            // A successful renewal retries the whole splash-ad request; a failed one, like any
            // other error, ends on the default splash.
            auto renewedThen = [weakSelf](bool renewed) {
                auto self = weakSelf.lock();
                if (!self) return;
                if (renewed)
                    self->getSplashAds();
                else
                    self->createDefaultSplash();
            };
            // The activation's login may have replaced the token already: no second login.
            if (BaseAPIRequest::isTokenReplaced(sentToken))
                platform::MainQueue::async([renewedThen] { renewedThen(true); });
            else
                autoLoginWithCompletion(renewedThen);
            return;
        }
        createDefaultSplash();
        return;
    }

    // No reply yields an empty JSON value, which is not an array, so the default splash follows.
    const platform::Json& result = reply ? PBReplyResult(*reply) : platform::Json();
    std::vector<std::string> urls;
    bool wellFormed = result.is_array();
    if (wellFormed) {
        auto screen = platform::Screen::main();
        // The suffix asks for the picture at the screen's pixel size: 375 by 667 points at scale 2
        // gives "@1334h_750w_2e".
        std::string suffix =
            fmt::format("@{}h_{}w_2e", static_cast<int64_t>(static_cast<double>(PBUtils::fetchScreenHeight()) * screen.scale),
                        static_cast<int64_t>(static_cast<double>(PBUtils::fetchScreenWidth()) * screen.scale));
        for (const auto& item : result) {
            const platform::Json* paths = platform::member(item, "Paths");
            // One item that is not an object, or whose Paths is present but not a string, rejects
            // the whole list; items without a usable path are only skipped.
            if (!item.is_object() || (paths && !paths->is_string())) {
                wellFormed = false;
                break;
            }
            if (!paths) continue;  // JSON null or absent: no page
            std::string path = platform::textValue(*paths);
            // A path must stay on the image host: one not starting at its root would change the host.
            if (path.empty() || path.front() != '/') continue;
            // Each URL is the photo base, then the escaped path, then the size suffix, kept in the
            // order the items came.
            urls.push_back(PBUtils::fetchPhotoBaseUrl() + percentEscaped(path) + suffix);
        }
    }
    // A malformed list, or one with no usable path, falls back to the default splash.
    if (!wellFormed || urls.empty()) {
        createDefaultSplash();
        return;
    }

    // Leaving the splash shows the status bar again and replaces the window's root with the side
    // menu.
    auto splash = PVASplashVC::initWithContents(std::move(urls), [] {
        platform::Application::shared().setStatusBarHidden(false);
        if (auto app = AppDelegate::shared()) app->createSideMenu();
    });
    auto nav = platform::NavigationController::initWithRootViewController<PVANavigationVC>(splash);
    nav->setNavigationBarHidden(true);
    if (window_) window_->setRootViewController(nav);
}

// Works like the ad splash's exit, but over the device's bundled default image, or a blank page
// when the height is unknown.
void AppDelegate::createDefaultSplash() {
    auto entry = splashImagesFor(screenPixelHeight());
    auto name = entry ? std::optional<std::string>(entry->defaultImage) : std::nullopt;
    auto splash = oneImageSplash(name, [] {
        platform::Application::shared().setStatusBarHidden(false);
        if (auto app = AppDelegate::shared()) app->createSideMenu();
    });
    if (window_) window_->setRootViewController(splash);
}

// Exposes the table lookup for a given pixel height; an unlisted height gives nullopt.
std::optional<std::string> AppDelegate::launchImageName(int64_t pixelHeight) {
    auto entry = splashImagesFor(pixelHeight);
    return entry ? std::optional<std::string>(entry->launchImage) : std::nullopt;
}

std::optional<std::string> AppDelegate::defaultSplashImageName(int64_t pixelHeight) {
    auto entry = splashImagesFor(pixelHeight);
    return entry ? std::optional<std::string>(entry->defaultImage) : std::nullopt;
}

// The side menu over the tabs.

void AppDelegate::createSideMenu() {
    // tabVC_ is kept so that autoMenu can later wrap the same tab controller in a fresh navigation
    // controller.
    tabVC_ = std::make_shared<PVATabBarVC>();
    auto content = platform::NavigationController::initWithRootViewController<PVANavigationVC>(tabVC_);
    content->setNavigationBarHidden(true);
    auto left = platform::NavigationController::initWithRootViewController<PVANavigationVC>(
        std::make_shared<PVAUserInfoVC>());
    left->setNavigationBarHidden(true);
    sideMenu_ = platform::SideMenuController::initWithContentViewController(content, left);
    sideMenu_->setContentViewInPortraitOffsetCenterX(kMenuOffset);
    sideMenu_->setDelegate(weak_from_this());
    if (window_) window_->setRootViewController(sideMenu_);
}

void AppDelegate::autoMenu(platform::SideMenuController& sideMenu) {
    // Does nothing before the side menu has first been built.
    if (!tabVC_) return;
    auto content = platform::NavigationController::initWithRootViewController<PVANavigationVC>(tabVC_);
    content->setNavigationBarHidden(true);
    // The content becomes a new navigation controller around the same tabs, dropping any screens
    // pushed on the old one; then the left menu opens.
    sideMenu.setContentViewController(content, true);
    sideMenu.presentLeftMenuViewController();
}

void AppDelegate::sideMenuDidRecognizePanGesture(platform::SideMenuController& sideMenu,
                                                 platform::PanGestureRecognizer& recognizer) {
    (void)recognizer;
    // Panning stays enabled only while a user is logged in, and this is checked again on each pan
    // the menu recognizes.
    sideMenu.setPanGestureEnabled(UserInfo::isLoginByOnly());
}

void AppDelegate::sideMenuDidShowMenu(platform::SideMenuController& sideMenu, platform::ViewController& menu) {
    (void)menu;
    // Opening the menu refreshes the balance only for a logged-in user.
    if (UserInfo::isLoginByOnly()) autoUpdateInfo(sideMenu);
}

// Login renewal.

void AppDelegate::autoLoginWithCompletion(std::function<void(bool success)> completion) {
    // Logged out: the answer is false, still delivered asynchronously.
    if (!UserInfo::isLoginByOnly()) {
        answerLater(std::move(completion), false);
        return;
    }
    std::string userId = UserInfo::userIdByLogin();
    if (auto flight = currentFlight().lock()) {
        (flight->userId == userId ? flight->waiting : flight->otherUsers).push_back(std::move(completion));
        return;
    }
    auto flight = std::make_shared<RenewalFlight>();
    flight->userId = userId;
    flight->waiting.push_back(std::move(completion));
    currentFlight() = flight;

    // The credentials are the stored mobile number and password of the logged-in user.
    auto user = UserInfo::initById(userId);
    APIParameters parameters = parameterList({{"userName", user->mUserMobile}, {"password", user->mUserPassword}});
    BaseAPIRequest::sharedInstance()->requestWithPath(
        "v1/user/login", "GET", parameters,
        [flight, userId](bool success, std::optional<platform::Json> reply, std::optional<platform::Error>) {
            // A failed request and an unstored token both count as not renewed.
            bool renewed = success && storeRenewedToken(userId, reply);
            // The flight is cleared before answering, and only if no newer flight has replaced it,
            // so the queued callers below start a fresh one.
            if (currentFlight().lock() == flight) currentFlight().reset();
            for (auto& waiting : flight->waiting) answerLater(std::move(waiting), renewed);
            flight->waiting.clear();
            // Each queued caller re-enters with whichever user is logged in now: the first starts
            // a new flight, and the rest join or queue on it.
            for (auto& other : std::exchange(flight->otherUsers, {})) autoLoginWithCompletion(std::move(other));
        });
}

// The coin balance.

void AppDelegate::autoUpdateInfo(platform::SideMenuController& sideMenu) {
    // The user centre first shows the stored record, then the fetched balance once it is saved.
    auto userCentre = userCentreOf(sideMenu);
    std::string userId = UserInfo::userIdByLogin();
    if (userCentre) userCentre->reloadTopView(*UserInfo::initById(userId));

    PBRequest request;
    request.path = "v1/user/getUserCoins";
    // The user id is captured now, so a later user switch cannot send another user's id.
    request.parameters = [userId] { return APIParameters{{"uid", userId}}; };
    request.silentFailure = true;
    // A 401 here does not start a login renewal.
    request.renewOn401 = false;
    request.holdsScreen = true;
    request.success = [userCentre, userId](const platform::Json& reply) {
        auto balance = PBAmountOf(PBReplyResult(reply));
        // The balance is dropped if it cannot be read, if the user's record is gone, or if saving
        // fails.
        if (!balance) return;
        auto user = UserInfo::initById(userId);
        if (!user->mUserId) return;
        user->mUserCoin = *balance;
        if (!user->saveItem()) return;
        if (userCentre) userCentre->reloadTopView(*user);
    };
    // The request is sent against the user centre, which may be null.
    PBSendRequest(userCentre, std::move(request));
}

// The update check.

void AppDelegate::checkAppVersion() {
    PBRequest request;
    request.path = "v1/user/checkVersion";
    request.silentFailure = true;
    request.renewOn401 = false;
    request.success = [](const platform::Json& reply) {
        const platform::Json& result = PBReplyResult(reply);
        // Only a newer version leads to the alert, and only while the shared delegate exists.
        if (!PVAUpdateAlert::offersNewerVersion(result)) return;
        auto self = AppDelegate::shared();
        if (!self) return;
        // The delegate is this object, so the alert's button taps come back through
        // alertViewClickedButtonAtIndex to updateAlert_.
        self->updateAlert_.show(result, std::weak_ptr<platform::AlertViewDelegate>(self));
    };
    PBSendRequest(nullptr, std::move(request));
}

void AppDelegate::alertViewClickedButtonAtIndex(platform::AlertView& alertView, int64_t buttonIndex) {
    updateAlert_.clickedButton(alertView, buttonIndex);
}

// The application's life.

void AppDelegate::applicationDidBecomeActive() {
    auto& app = platform::Application::shared();
    // Becoming active renews the login in the background when the stored auto-login setting is 1;
    // nobody waits for the answer.
    if (UserInfo::userAutoByLogin() == 1) autoLoginWithCompletion(nullptr);
    app.setApplicationIconBadgeNumber(0);
    // Push service B is started again on every activation.
    startPushServiceB();
}

void AppDelegate::applicationWillEnterForeground() { platform::Application::shared().setApplicationIconBadgeNumber(0); }

void AppDelegate::applicationDidEnterBackground() { platform::PushServiceB::shared().enterBackground(); }

void AppDelegate::performFetchWithCompletionHandler(
    std::function<void(platform::BackgroundFetchResult)> completionHandler) {
    platform::PushServiceB::shared().resume();
    // Resumes push service B and always reports new data.
    if (completionHandler) completionHandler(platform::BackgroundFetchResult::NewData);
}

bool AppDelegate::openURL(const std::string& url, const std::string& sourceApplication) {
    (void)sourceApplication;
    return handleOpenURL(url);
}

bool AppDelegate::handleOpenURL(const std::string& url) {
    return WXManager::sharedManager()->handleOpenURL(url);
}

// Push.

void AppDelegate::didRegisterUserNotificationSettings(uint64_t types) {
    (void)types;
    platform::Application::shared().registerForRemoteNotifications();
}

// Lower-case hex, two digits per byte: {0x0a, 0xff} gives "0aff".
std::string AppDelegate::deviceTokenText(const std::vector<uint8_t>& deviceToken) {
    std::string text;
    text.reserve(deviceToken.size() * 2);
    for (uint8_t byte : deviceToken) text += fmt::format("{:02x}", byte);
    return text;
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& deviceToken) {
    // Service A takes the raw bytes, service B the hex text.
    platform::PushServiceA::shared().registerDeviceToken(deviceToken);
    platform::PushServiceB::shared().registerDeviceToken(deviceTokenText(deviceToken));
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const platform::Error& error) {
    (void)error;
    // Push service B still runs without remote notifications.
    platform::PushServiceB::shared().registerDeviceToken("");
}

void AppDelegate::didReceiveRemoteNotification(const platform::Json& userInfo) {
    platform::Application::shared().setApplicationIconBadgeNumber(0);
    platform::PushServiceA::shared().handleRemoteNotification(userInfo);
}

void AppDelegate::didReceiveRemoteNotificationFetchCompletionHandler(
    const platform::Json& userInfo, std::function<void(platform::BackgroundFetchResult)> completionHandler) {
    didReceiveRemoteNotification(userInfo);
    if (completionHandler) completionHandler(platform::BackgroundFetchResult::NewData);
}

void AppDelegate::pushServiceBDidReceivePayload(const std::string& payloadId, const std::string& taskId,
                                                const std::string& messageId, const std::string& appId) {
    (void)taskId;
    (void)appId;
    auto bytes = platform::PushServiceB::shared().retrievePayloadById(payloadId);
    // Payloads that are missing or not valid UTF-8 are dropped.
    if (!bytes || !platform::isValidUtf8(*bytes)) return;
    // A message without id could only be stored under an empty key.
    if (messageId.empty()) return;
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits on each "---": "t---T---C" gives three parts, while content holding its own "---"
    // gives four, and the message is dropped.
    for (size_t at; (at = bytes->find("---", start)) != std::string::npos; start = at + 3)
        parts.push_back(bytes->substr(start, at - start));
    parts.push_back(bytes->substr(start));
    if (parts.size() != 3) return;
    // Record statements take the database lock, so saving from this thread is safe.
    MessageInfo message;
    message.mMsgId = messageId;
    // The three parts are stored as time, title and content, keyed by the message id.
    message.mTime = parts[0];
    message.mTitle = parts[1];
    message.mContent = parts[2];
    message.saveItem();
}

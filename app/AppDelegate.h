#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/PVAUpdateAlert.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/services/PushServiceB.h"
#include "platform/ui/SideMenuController.h"

namespace platform {
class Window;
}
class PVATabBarVC;

// The application's delegate: the launch sequence and splash pages, the side
// menu over the tab bar, login renewal, activation, push hand-off and the
// URLs the app is asked to open.
class AppDelegate : public platform::ApplicationDelegate,
                    public platform::SideMenuDelegate,
                    public platform::AlertViewDelegate,
                    public platform::PushServiceBDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // Installs the login renewal that screens call after a 401.
    AppDelegate();

    // The running application's delegate, or null when another (or none) is set.
    static std::shared_ptr<AppDelegate> shared();

    // Renews the login token with the stored credentials; the completion (may
    // be empty) runs later on the main queue with the outcome.
    static void autoLoginWithCompletion(std::function<void(bool success)> completion);
    // Shows the stored balance in the left menu and refreshes it from the server.
    static void autoUpdateInfo(platform::SideMenuController& sideMenu);
    static void checkAppVersion();

    // Puts the current tab-bar controller back as the container's content and
    // opens the left menu.
    void autoMenu(platform::SideMenuController& sideMenu);

    std::shared_ptr<platform::Window> window() const { return window_; }
    void setWindow(std::shared_ptr<platform::Window> window) { window_ = std::move(window); }
    std::shared_ptr<platform::SideMenuController> sideMenu() const { return sideMenu_; }
    void setSideMenu(std::shared_ptr<platform::SideMenuController> sideMenu) { sideMenu_ = std::move(sideMenu); }
    std::shared_ptr<PVATabBarVC> tabVC() const { return tabVC_; }
    void setTabVC(std::shared_ptr<PVATabBarVC> tabVC) { tabVC_ = std::move(tabVC); }

    void createViewController();
    void getSplashAds();
    void createDefaultSplash();
    void createSideMenu();

    // The launch sequence: push services, notification registration, badge,
    // WeChat, the guide-ads request, then the window with the launch splash.
    bool didFinishLaunchingWithOptions(const platform::Json& launchOptions) override;
    void applicationDidBecomeActive() override;
    void applicationWillEnterForeground() override;
    void applicationDidEnterBackground() override;
    bool openURL(const std::string& url, const std::string& sourceApplication) override;
    bool handleOpenURL(const std::string& url) override;
    void didRegisterUserNotificationSettings(uint64_t types) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& deviceToken) override;
    void didFailToRegisterForRemoteNotificationsWithError(const platform::Error& error) override;
    void didReceiveRemoteNotification(const platform::Json& userInfo) override;
    void didReceiveRemoteNotificationFetchCompletionHandler(
        const platform::Json& userInfo, std::function<void(platform::BackgroundFetchResult)> completionHandler) override;
    void performFetchWithCompletionHandler(
        std::function<void(platform::BackgroundFetchResult)> completionHandler) override;

    // The side menu: panning follows the login; showing the menu refreshes the coins.
    void sideMenuDidRecognizePanGesture(platform::SideMenuController& sideMenu,
                                        platform::PanGestureRecognizer& recognizer) override;
    void sideMenuDidShowMenu(platform::SideMenuController& sideMenu, platform::ViewController& menu) override;

    // The update alert.
    void alertViewClickedButtonAtIndex(platform::AlertView& alertView, int64_t buttonIndex) override;

    // Push service B's payloads, on its own thread: "time---title---content"
    // becomes a stored message.
    void pushServiceBDidReceivePayload(const std::string& payloadId, const std::string& taskId,
                                       const std::string& messageId, const std::string& appId) override;

    // The device token as push service B takes it: two lower-case hex digits a byte.
    static std::string deviceTokenText(const std::vector<uint8_t>& deviceToken);
    // The launch and default splash images for a screen `pixelHeight` pixels
    // high; none for a height the app has no images for.
    static std::optional<std::string> launchImageName(int64_t pixelHeight);
    static std::optional<std::string> defaultSplashImageName(int64_t pixelHeight);

private:
    void handleSplashAds(bool success, const std::optional<platform::Json>& reply,
                         const std::optional<platform::Error>& error, const std::string& sentToken);
    void startPushServiceB();

    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::SideMenuController> sideMenu_;
    std::shared_ptr<PVATabBarVC> tabVC_;
    // The guide ads renew the login at most once per launch.
    bool splashAdsRenewed_ = false;
    // The launch's update offers and the addresses their buttons open.
    PVAUpdateAlert updateAlert_;
};

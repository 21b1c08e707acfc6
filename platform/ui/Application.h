#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ApplicationDelegate.h"
#include "platform/core/Foundation.h"
#include "platform/ui/InterfaceOrientation.h"

namespace platform {

class Window;

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarStyle { Default, LightContent };

// Posted by the application as its state changes (no user info).
inline constexpr const char* kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";

// The running app as the system sees it: its delegate, its state, the badge,
// the status bar, URLs in and out and remote-notification registration. The
// events a phone would send (activation, background, a device token, a push)
// are methods here, so tests and the demo can play the system's part.
// Main thread only.
class Application {
public:
    static Application& shared();
    // Forgets everything (delegate, key window, badge, registrations); for a fresh test.
    static void reset();

    // The program entry: makes the delegate, launches, then serves the main
    // queue until MainQueue::quit(). Returns the exit status.
    static int main(int argc, char** argv, const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate);
    // The launch without the run loop: didFinishLaunchingWithOptions, then becomeActive.
    bool launch(std::shared_ptr<ApplicationDelegate> delegate, const Json& launchOptions = nullptr);

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<Window> keyWindow() const;

    // Life cycle, as the system drives it.
    ApplicationState applicationState() const { return state_; }
    void becomeActive();
    void resignActive();
    // Resigns first when active.
    void enterBackground();
    // Back from the background: will-enter-foreground, then becomes active.
    void enterForeground();
    void terminate();
    // Tells every screen in the key window, and posts the notification.
    void simulateMemoryWarning();

    // Whether a shake offers undo while editing text; on by default, as on the phone.
    bool applicationSupportsShakeToEdit() const { return shakeToEdit_; }
    void setApplicationSupportsShakeToEdit(bool supports) { shakeToEdit_ = supports; }
    // The user shakes the device: the first responder screen hears the motion
    // begin and end. Returns whether a screen heard it.
    bool simulateShake();

    int64_t applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int64_t number) { badge_ = number; }
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);

    // The device turned: the front screen decides (shouldAutorotate and its
    // supported orientations). Returns whether the interface followed.
    bool rotateDevice(InterfaceOrientation orientation);
    InterfaceOrientation statusBarOrientation() const { return orientation_; }

    // URLs out: another app opens the URL when one handles its scheme.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    // What was opened, in order.
    const std::vector<std::string>& openedURLs() const { return opened_; }
    // The schemes of the apps installed (lower case); "http", "https", "tel",
    // "sms", "mailto" and the store's "itms-apps" and "itms-services" at first.
    void setInstalledSchemes(std::set<std::string> schemes);
    void installScheme(const std::string& scheme);
    void uninstallScheme(const std::string& scheme);

    // A URL handed to this app by another; the delegate answers.
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication = "");

    // Remote notifications. The older registration records the types; the
    // settings route answers the delegate on the main queue, after which the
    // app asks for remote notifications.
    void registerForRemoteNotificationTypes(uint64_t types);
    void registerUserNotificationSettings(uint64_t types);
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const { return remoteRequested_; }
    uint64_t enabledRemoteNotificationTypes() const { return types_; }
    // The system's answers to a registration; refused (false) when the app asked for none.
    bool deliverDeviceToken(const std::vector<uint8_t>& token);
    bool failRemoteNotificationRegistration(const Error& error);
    // A remote notification arrives; the delegate's answer to it is kept.
    void deliverRemoteNotification(const Json& userInfo);
    void performBackgroundFetch();
    std::optional<BackgroundFetchResult> lastFetchResult() const { return lastFetch_; }

private:
    Application();
    void post(const char* name);

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    int64_t badge_ = 0;
    bool shakeToEdit_ = true;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
    InterfaceOrientation orientation_ = InterfaceOrientationPortrait;
    std::set<std::string> schemes_;
    std::vector<std::string> opened_;
    uint64_t types_ = RemoteNotificationTypeNone;
    bool remoteRequested_ = false;
    std::optional<BackgroundFetchResult> lastFetch_;
};

}  // namespace platform

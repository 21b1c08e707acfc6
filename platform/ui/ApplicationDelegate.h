#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Foundation.h"

namespace platform {

// Kinds of remote notifications an app asks to receive, as a bit set.
enum RemoteNotificationType : uint64_t {
    RemoteNotificationTypeNone = 0,
    RemoteNotificationTypeBadge = 1u << 0,
    RemoteNotificationTypeSound = 1u << 1,
    RemoteNotificationTypeAlert = 1u << 2,
};

enum class BackgroundFetchResult { NewData, NoData, Failed };

// What the application tells the app about its life. Only the launch must be
// answered; every other event is ignored unless overridden.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // Launch options: an object, or null for a plain start.
    virtual bool didFinishLaunchingWithOptions(const Json& launchOptions) = 0;
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationWillTerminate() {}

    // A URL handed to the app. The platform asks openURL first; unless
    // overridden it falls back to handleOpenURL, which declines.
    virtual bool openURL(const std::string& url, const std::string& sourceApplication);
    virtual bool handleOpenURL(const std::string& url);

    // The answer to a notification-settings registration.
    virtual void didRegisterUserNotificationSettings(uint64_t types) { (void)types; }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& deviceToken) {
        (void)deviceToken;
    }
    virtual void didFailToRegisterForRemoteNotificationsWithError(const Error& error) { (void)error; }
    virtual void didReceiveRemoteNotification(const Json& userInfo) { (void)userInfo; }
    // The platform delivers remote notifications here; unless overridden it
    // passes them to didReceiveRemoteNotification and reports no new data.
    virtual void didReceiveRemoteNotificationFetchCompletionHandler(
        const Json& userInfo, std::function<void(BackgroundFetchResult)> completionHandler);
    // A background fetch; unless overridden it reports no new data.
    virtual void performFetchWithCompletionHandler(std::function<void(BackgroundFetchResult)> completionHandler);
};

}  // namespace platform

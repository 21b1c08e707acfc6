/*
 * Default answers for the optional delegate events: opening a URL falls back to a handler that
 * declines, and both fetch paths report no new data to any completion handler they are given.
 */
#include "platform/ui/ApplicationDelegate.h"

namespace platform {

bool ApplicationDelegate::openURL(const std::string& url, const std::string& sourceApplication) {
    (void)sourceApplication;
    return handleOpenURL(url);
}

bool ApplicationDelegate::handleOpenURL(const std::string& url) {
    (void)url;
    return false;
}

void ApplicationDelegate::didReceiveRemoteNotificationFetchCompletionHandler(
    const Json& userInfo, std::function<void(BackgroundFetchResult)> completionHandler) {
    didReceiveRemoteNotification(userInfo);
    // An empty completion handler is skipped rather than called.
    if (completionHandler) completionHandler(BackgroundFetchResult::NoData);
}

void ApplicationDelegate::performFetchWithCompletionHandler(
    std::function<void(BackgroundFetchResult)> completionHandler) {
    if (completionHandler) completionHandler(BackgroundFetchResult::NoData);
}

}  // namespace platform

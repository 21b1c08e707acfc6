/*
 * Runs one shared application object: its lifecycle state, its table of openable URL schemes,
 * notification registration and simulated device events. Each lifecycle step updates state_, tells
 * the delegate, then posts a NotificationCenter notice with this object as the sender. reset swaps
 * in a default-built application and clears the key window. main makes the caller the main thread,
 * launches, then runs the main queue.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// Warns a controller, then its children depth-first. A presented controller is warned only from
// the controller it records as its presenter.
void warnAll(const std::shared_ptr<ViewController>& c) {
    if (!c) return;
    c->didReceiveMemoryWarning();
    // Iterates a copy of the children, so a controller that changes its children while handling
    // the warning does not disturb the loop.
    for (auto& child : std::vector(c->childViewControllers())) warnAll(child);
    auto shown = c->presentedViewController();
    if (shown && shown->presentingViewController() == c) warnAll(shown);
}
}  // namespace

Application::Application() : schemes_{"http", "https", "tel", "sms", "mailto", "itms-apps", "itms-services"} {}

Application& Application::shared() {
    static Application app;
    return app;
}

void Application::reset() {
    // Assigning a fresh object drops the delegate and restores the default schemes, state and
    // flags.
    shared() = Application();
    Window::resetKeyWindow();
}

int Application::main(int argc, char** argv,
                      const std::function<std::shared_ptr<ApplicationDelegate>()>& makeDelegate) {
    (void)argc;
    (void)argv;
    MainQueue::adoptCurrentThread();
    auto delegate = makeDelegate ? makeDelegate() : nullptr;
    // With no delegate, main returns 1 without launching or running the queue.
    if (!delegate) return 1;
    shared().launch(std::move(delegate));
    // Returns 0 once MainQueue::run returns.
    MainQueue::run();
    return 0;
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate, const Json& launchOptions) {
    delegate_ = std::move(delegate);
    // The app is Inactive during didFinishLaunching, then becomes Active whatever the delegate
    // returned.
    state_ = ApplicationState::Inactive;
    auto d = delegate_;
    bool launched = d ? d->didFinishLaunchingWithOptions(launchOptions) : false;
    becomeActive();
    return launched;
}

std::shared_ptr<Window> Application::keyWindow() const { return Window::keyWindow(); }

void Application::post(const char* name) { NotificationCenter::post(name, nullptr, this); }

void Application::becomeActive() {
    // Repeated calls are no-ops, so the delegate and observers hear each change once.
    if (state_ == ApplicationState::Active) return;
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive();
    post(kApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillResignActive();
    post(kApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    // From Active, the delegate first hears will-resign, then did-enter-background; from Inactive,
    // resignActive does nothing.
    resignActive();
    state_ = ApplicationState::Background;
    if (auto d = delegate_) d->applicationDidEnterBackground();
    post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    // Only a backgrounded app comes forward: it goes Inactive, hears will-enter-foreground, then
    // becomes Active.
    if (state_ != ApplicationState::Background) return;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillEnterForeground();
    post(kApplicationWillEnterForegroundNotification);
    becomeActive();
}

void Application::terminate() {
    // The state is left as it is; only the delegate and observers are told.
    if (auto d = delegate_) d->applicationWillTerminate();
    post(kApplicationWillTerminateNotification);
}

void Application::simulateMemoryWarning() {
    if (auto window = keyWindow()) warnAll(window->rootViewController());
    post(kApplicationDidReceiveMemoryWarningNotification);
}

bool Application::simulateShake() {
    auto responder = ViewController::firstResponder();
    if (!responder) return false;
    // The timestamp comes from Clock::now, which is a manual clock under TestContext.
    MotionEvent event{EventSubtype::MotionShake, Clock::now()};
    responder->motionBegan(EventSubtype::MotionShake, event);
    responder->motionEnded(EventSubtype::MotionShake, event);
    return true;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
    (void)animated;
    statusBarStyle_ = style;
}

void Application::setStatusBarHidden(bool hidden, bool animated) {
    (void)animated;
    statusBarHidden_ = hidden;
}

bool Application::rotateDevice(InterfaceOrientation orientation) {
    auto window = keyWindow();
    auto front = window ? window->frontViewController() : nullptr;
    // With no front controller, or an Unknown orientation, the device does not rotate.
    if (!front || orientation == InterfaceOrientationUnknown) return false;
    // Asking for the current orientation succeeds without consulting the controller.
    if (orientation == orientation_) return true;
    // Rotation needs autorotation and the orientation's bit in the controller's supported mask.
    if (!front->shouldAutorotate() || !(front->supportedInterfaceOrientations() & orientationMaskOf(orientation)))
        return false;
    orientation_ = orientation;
    return true;
}

bool Application::canOpenURL(const std::string& url) const {
    auto scheme = schemeOf(url);
    // Schemes are stored lowercased, so "TEL:1" matches an installed "tel".
    return !scheme.empty() && schemes_.count(scheme) > 0;
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    // Opening only records the URL in opened_; nothing is launched.
    opened_.push_back(url);
    return true;
}

void Application::setInstalledSchemes(std::set<std::string> schemes) {
    schemes_.clear();
    for (auto& s : schemes) installScheme(s);
}

void Application::installScheme(const std::string& scheme) {
    // Appending ":" reuses schemeOf. "TEL" gives "tel", "a:b" gives "a", and "" gives ":", which
    // is rejected.
    auto s = schemeOf(scheme + ":");
    if (!s.empty()) schemes_.insert(s);
}

void Application::uninstallScheme(const std::string& scheme) { schemes_.erase(schemeOf(scheme + ":")); }

bool Application::handleOpenURL(const std::string& url, const std::string& sourceApplication) {
    auto d = delegate_;
    return d ? d->openURL(url, sourceApplication) : false;
}

void Application::registerForRemoteNotificationTypes(uint64_t types) {
    types_ = types;
    // remoteRequested_ is what lets deliverDeviceToken and failRemoteNotificationRegistration
    // reach the delegate.
    remoteRequested_ = true;
}

void Application::registerUserNotificationSettings(uint64_t types) {
    types_ = types;
    // The notice runs later on the main queue and looks up the shared delegate then, so a reset or
    // relaunch in between changes who hears it.
    MainQueue::async([types] {
        if (auto d = Application::shared().delegate()) d->didRegisterUserNotificationSettings(types);
    });
}

void Application::registerForRemoteNotifications() { remoteRequested_ = true; }

bool Application::deliverDeviceToken(const std::vector<uint8_t>& token) {
    auto d = delegate_;
    // A token is not delivered before registration is requested, or when there is no delegate.
    if (!remoteRequested_ || !d) return false;
    d->didRegisterForRemoteNotificationsWithDeviceToken(token);
    return true;
}

bool Application::failRemoteNotificationRegistration(const Error& error) {
    auto d = delegate_;
    if (!remoteRequested_ || !d) return false;
    d->didFailToRegisterForRemoteNotificationsWithError(error);
    return true;
}

void Application::deliverRemoteNotification(const Json& userInfo) {
    auto d = delegate_;
    if (!d) return;
    d->didReceiveRemoteNotificationFetchCompletionHandler(
        userInfo, [](BackgroundFetchResult result) { Application::shared().lastFetch_ = result; });
}

void Application::performBackgroundFetch() {
    auto d = delegate_;
    if (!d) return;
    d->performFetchWithCompletionHandler(
        [](BackgroundFetchResult result) { Application::shared().lastFetch_ = result; });
}

}  // namespace platform

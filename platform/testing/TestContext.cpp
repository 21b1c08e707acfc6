#include "platform/testing/TestContext.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/AlertView.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Geocoder.h"
#include "platform/Keyboard.h"
#include "platform/Keychain.h"
#include "platform/LocationManager.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/PushServiceA.h"
#include "platform/PushServiceB.h"
#include "platform/QQClient.h"
#include "platform/RandomSource.h"
#include "platform/RemoteImageLoader.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/TextInput.h"
#include "platform/Toast.h"
#include "platform/UserDefaults.h"
#include "platform/WeChatClient.h"
#include "platform/WeiboClient.h"

namespace platform::testing {

namespace {
// Every process-wide piece of the platform, back to how a fresh process finds it.
void resetPlatform() {
    // Work a test left on the background queue would otherwise post into the next test.
    BackgroundQueue::drain();
    Application::reset();
    AlertView::resetForTests();
    TextInput::resetForTests();
    Keyboard::reset();
    RemoteImageLoader::setShared(nullptr);
    LocationManager::resetForTests();
    Geocoder::resetForTests();
    MainQueue::reset();
    NotificationCenter::reset();
    UserDefaults::reset();
    Settings::reset();
    Screen::reset();
    Bundle::setResourcesPathForTests("");
    Keychain::failAllCallsForTests(std::nullopt);
    Log::setSink({});
    Toast::resetForTests();
    RandomSource::reset();
    PushServiceA::resetForTests();
    PushServiceB::resetForTests();
    WeChatClient::resetForTests();
    WeiboClient::resetForTests();
    QQClient::resetForTests();
}
}  // namespace

TestContext::TestContext(double clockStart) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pavo-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (char* made = mkdtemp(buf.data())) dataFolder_ = made;
    Paths::setDataFolder(dataFolder_);
    resetPlatform();
    MainQueue::adoptCurrentThread();
    Clock::useManual(clockStart);
}

TestContext::~TestContext() {
    resetPlatform();
    std::error_code ec;
    if (!dataFolder_.empty()) std::filesystem::remove_all(dataFolder_, ec);
    Paths::setDataFolder("");
}

}  // namespace platform::testing

/*
 * Builds a fresh, process-wide platform around one test and takes it down again. The constructor
 * makes a unique temporary folder, points Paths at it, resets every platform singleton, makes the
 * calling thread the main thread and starts a manual clock. The destructor resets again, deletes
 * the folder and clears the data-folder path. Because the reset runs at both ends, state one test
 * leaves behind does not reach the next.
 */
#include "platform/testing/TestContext.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/core/Bundle.h"
#include "platform/services/Geocoder.h"
#include "platform/ui/Keyboard.h"
#include "platform/core/Keychain.h"
#include "platform/services/LocationManager.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/PushServiceA.h"
#include "platform/services/PushServiceB.h"
#include "platform/services/QQClient.h"
#include "platform/core/RandomSource.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/graphics/Screen.h"
#include "platform/core/Settings.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toast.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/WeChatClient.h"
#include "platform/services/WeiboClient.h"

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
    // An empty path replaces whatever resources folder a test set.
    Bundle::setResourcesPathForTests("");
    Keychain::failAllCallsForTests(std::nullopt);
    // An empty sink replaces any sink a test installed.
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
    // mkdtemp swaps the trailing XXXXXX for unique characters in place, so it needs a writable,
    // nul-terminated buffer rather than the std::string.
    std::string pattern = (std::filesystem::temp_directory_path() / "pavo-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // If mkdtemp fails, dataFolder_ stays empty and Paths is given an empty folder; the destructor
    // then has nothing to remove.
    if (char* made = mkdtemp(buf.data())) dataFolder_ = made;
    Paths::setDataFolder(dataFolder_);
    resetPlatform();
    // The test's own thread becomes the main thread, so main-thread checks such as the one in
    // AlertView::show run inline instead of posting.
    MainQueue::adoptCurrentThread();
    Clock::useManual(clockStart);
}

TestContext::~TestContext() {
    // The platform is reset before the folder goes, so nothing reset here still points into a
    // deleted folder.
    resetPlatform();
    std::error_code ec;
    // The error_code overload reports failure in ec instead of throwing, so a destructor never
    // throws from here.
    if (!dataFolder_.empty()) std::filesystem::remove_all(dataFolder_, ec);
    Paths::setDataFolder("");
}

}  // namespace platform::testing

#include "platform/testing/TestContext.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/Bundle.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/UserDefaults.h"

namespace platform::testing {

TestContext::TestContext(double clockStart) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pavo-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (char* made = mkdtemp(buf.data())) dataFolder_ = made;
    Paths::setDataFolder(dataFolder_);
    Settings::reset();
    Screen::reset();
    UserDefaults::reset();
    NotificationCenter::reset();
    MainQueue::reset();
    MainQueue::adoptCurrentThread();
    Clock::useManual(clockStart);
}

TestContext::~TestContext() {
    MainQueue::reset();
    NotificationCenter::reset();
    UserDefaults::reset();
    Settings::reset();
    std::error_code ec;
    if (!dataFolder_.empty()) std::filesystem::remove_all(dataFolder_, ec);
    Paths::setDataFolder("");
}

}  // namespace platform::testing

/*
 * Builds the update-offer alert from a checkVersion reply's result and answers its taps. The
 * static helpers read and compare the offered version. show() creates the alert and stores its
 * "Url" next to a weak handle to it. clickedButton() finds that entry by the alert's identity
 * before opening the address.
 */
#include "app/PVAUpdateAlert.h"

#include <algorithm>
#include <cctype>

#include "kit/PBUtils.h"
#include "kit/StringVersion.h"
#include "platform/ui/Application.h"

namespace {

// A web page, or the store's and the installer's own addresses ("itms-apps:",
// "itms-services:"), which an update offer names as often; nothing else.
bool isWebURL(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 14)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* scheme : {"https://", "http://", "itms-apps:", "itms-services:"}) {
        if (lower.rfind(scheme, 0) == 0) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> PVAUpdateAlert::offeredVersion(const platform::Json& result) {
    auto version = platform::memberString(result, "Version");
    if (!version || version->empty()) return std::nullopt;
    return version;
}

bool PVAUpdateAlert::offersNewerVersion(const platform::Json& result) {
    auto version = offeredVersion(result);
    // With no offered version the answer is false. Otherwise the running app's version is compared
    // with the offered one by systemVersionLessThan.
    return version && systemVersionLessThan(PBUtils::fetchAppVersion(), *version);
}

void PVAUpdateAlert::show(const platform::Json& result, std::weak_ptr<platform::AlertViewDelegate> delegate) {
    std::string content = platform::memberText(result, "Content").value_or("");
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    if (platform::memberInteger(result, "Force") == 1) {
        cancel = kUpdateButton;
    } else {
        cancel = "取消";
        others.push_back(kUpdateButton);
    }
    auto alert = platform::AlertView::initWithTitle(platform::memberText(result, "Title").value_or(""),
                                                    content.empty() ? "有新版本啦" : content, std::move(delegate),
                                                    cancel, others);
    // Entries whose alert no longer exists are dropped first, so the list only grows with alerts
    // still alive.
    std::erase_if(urls_, [](auto& entry) { return entry.first.expired(); });
    urls_.emplace_back(alert, platform::memberText(result, "Url").value_or(""));
    alert->show();
}

void PVAUpdateAlert::clickedButton(platform::AlertView& alert, int64_t buttonIndex) {
    if (alert.buttonTitleAtIndex(buttonIndex) != kUpdateButton) return;
    for (auto& [shown, url] : urls_) {
        // Entries are matched by the alert's address rather than its title, since several alerts
        // may be kept. An entry whose address is not a web or store one is found but opens
        // nothing.
        if (shown.lock().get() != &alert) continue;
        if (isWebURL(url)) platform::Application::shared().openURL(url);
        return;
    }
}

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Foundation.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"

// The offer of a newer version that "v1/user/checkVersion" answers, shared by
// the launch's check and the about screen: the alert and what its "立即更新"
// opens. Each owner keeps one and forwards its alert delegate's taps.
class PVAUpdateAlert {
public:
    static constexpr const char* kUpdateButton = "立即更新";

    // The version a reply's "Result" offers: its "Version" when that is
    // non-empty text. Anything else offers nothing to compare with.
    static std::optional<std::string> offeredVersion(const platform::Json& result);
    // Whether the app is older than the version `result` offers.
    static bool offersNewerVersion(const platform::Json& result);

    // Shows the alert for `result` ("Title", "Content" or "有新版本啦"; only
    // "立即更新" when "Force" reads as 1, else "取消" and "立即更新") with
    // `delegate`, keeping its "Url" for the button.
    void show(const platform::Json& result, std::weak_ptr<platform::AlertViewDelegate> delegate);
    // A button of an alert shown here: "立即更新" opens the kept address when
    // it is a web or store address (http, https, itms-apps, itms-services);
    // anything else is ignored.
    void clickedButton(platform::AlertView& alert, int64_t buttonIndex);

private:
    std::vector<std::pair<std::weak_ptr<platform::AlertView>, std::string>> urls_;
};

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

// The kit's stateless helpers: device, screen and app facts, the image service
// address, input validators and the loading overlay. Everything runs on the main
// thread.
class PBUtils {
public:
    PBUtils() = delete;

    // Device, screen and app facts.
    static std::string fetchUUIDString();  // 32 upper-case hex digits, no "-"
    static std::string fetchAppVersion();
    static std::string fetchAppName();
    static std::string fetchSystemVersion();
    static std::string fetchMachineType();  // e.g. "iPhone7,2"
    // The model name sent as "Device-Name"; none for an unknown identifier.
    static std::optional<std::string> fetchDeviceType();
    // The screen class by pixel height: "iPhone3GS", "iPhone4", "iPhone5",
    // "iPhone6" or "iPhone6+". Screens pick sizes and images by it.
    static std::string fetchDeviceName();
    static std::string fetchDeviceCarrier();
    static std::string fetchAliasName();
    static std::string fetchClientMode();  // "iPad" or "iPhone"
    static platform::Size fetchScreenSize();
    static platform::Rect fetchScreenBounds();
    // Points, truncated; -1 when the screen cannot be read or is below 1 point.
    static int64_t fetchScreenWidth();
    static int64_t fetchScreenHeight();
    static int64_t fetchNetworkType();  // cellular 0, Wi-Fi 1, otherwise 2
    static bool fetchWiFiStaus();
    static bool fetchNetworkStaus();
    static bool fetch3GStaus();
    // Scheme and host of the image service; callers append path and size suffix.
    static std::string fetchPhotoBaseUrl();

    // Other utilities.
    static void makeTelephoneCall(const std::string& number);
    static std::string flattenHTML(const std::string& html, bool trimWhiteSpace);
    static std::vector<int64_t> makeArrayByRandom(int64_t count);

    // Validators: each answers whether the whole text is acceptable.
    static bool detectIsValidUserName(const std::string& text);
    static bool detectIsValidPassword(const std::string& text);
    static bool detectIsValidMobile(const std::string& text);
    static bool detectIsValidImmobile(const std::string& text);
    static bool detectIsValidPhotoId(const std::string& text);
    static bool detectIsValidPostCode(const std::string& text);
    static bool detectIsValidEmail(const std::string& text);
    static bool detectIsValidUrl(const std::string& text);
    static bool detectIsValidCarNo(const std::string& text);
    static bool detectIsValidCoinNo(const std::string& text);
    static bool detectIsValidBankNo(const std::string& text);  // the Luhn check
    static bool detectIsValidChassisNo(const std::string& text);
    static bool detectIsLeapYear(int64_t year);

    // The loading overlay, found only by its tag in the application's window.
    // Puts up one more overlay; an empty title keeps the default text.
    static void addLoadingView(const std::string& title);
    // Takes down the first overlay the window finds, if any.
    static void removeLoadingView();
    // Lets a tap on the overlay's box dismiss it and cancel the request of `target`.
    static void cancelRequestWithTarget(const std::string& target);
};

#include "kit/PBUtils.h"

#include <openssl/rand.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/PBLoadingView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/DeviceInfo.h"
#include "platform/core/Foundation.h"
#include "platform/core/Reachability.h"
#include "platform/graphics/Screen.h"
#include "platform/core/Settings.h"
#include "platform/ui/Window.h"
#include "services/api/BaseAPIRequest.h"

using platform::Reachability;

namespace {

// Hardware identifiers and the model names the server sees in "Device-Name".
constexpr std::array<std::pair<std::string_view, std::string_view>, 38> kModelNames{{
    {"i386", "iPhone Simulator"},
    {"x86_64", "iPhone Simulator"},
    {"iPhone1,1", "iPhone"},
    {"iPhone1,2", "iPhone 3G"},
    {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5(GSM)"},
    {"iPhone5,2", "iPhone 5(GSM+CDMA)"},
    {"iPhone5,3", "iPhone 5c(GSM)"},
    {"iPhone5,4", "iPhone 5c(GSM+CDMA)"},
    {"iPhone6,1", "iPhone 5s(GSM)"},
    {"iPhone6,2", "iPhone 5s(GSM+CDMA)"},
    {"iPhone7,1", "iPhone 6 Plus"},
    {"iPhone7,2", "iPhone 6"},
    {"iPod1,1", "iPod Touch 1G"},
    {"iPod2,1", "iPod Touch 2G"},
    {"iPod3,1", "iPod Touch 3G"},
    {"iPod4,1", "iPod Touch 4G"},
    {"iPod5,1", "iPod Touch 5G"},
    {"iPad1,1", "iPad"},
    {"iPad2,1", "iPad 2(WiFi)"},
    {"iPad2,2", "iPad 2(GSM)"},
    {"iPad2,3", "iPad 2(CDMA)"},
    {"iPad2,4", "iPad 2(WiFi + New Chip)"},
    {"iPad2,5", "iPad mini(WiFi)"},
    {"iPad2,6", "iPad mini(GSM)"},
    {"iPad2,7", "iPad mini(GSM+CDMA)"},
    {"iPad3,1", "iPad 3(WiFi)"},
    {"iPad3,2", "iPad 3(GSM+CDMA)"},
    {"iPad3,3", "iPad 3(GSM)"},
    {"iPad3,4", "iPad 4(WiFi)"},
    {"iPad3,5", "iPad 4(GSM)"},
    {"iPad3,6", "iPad 4(GSM+CDMA)"},
    {"iPad4,1", "iPad Air(WiFi)"},
    {"iPad4,2", "iPad Air(Cellular)"},
    {"iPad4,4", "iPad mini 2(WiFi)"},
    {"iPad4,5", "iPad mini 2(Cellular)"},
}};

uint32_t random32() {
    uint32_t r = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&r), sizeof r) != 1) {
        static std::random_device device;
        r = device();
    }
    return r;
}

void replaceAll(std::string& text, const std::string& what) {
    if (what.empty()) return;
    std::string out;
    size_t from = 0;
    for (size_t at; (at = text.find(what, from)) != std::string::npos; from = at + what.size())
        out.append(text, from, at - from);
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

// Scans `text` for `open` ... up to `close` and removes every occurrence of each
// piece found (with its `close`) from the whole text.
std::string removeMarkup(std::string text, std::string_view open, std::string_view close) {
    const std::string scanned = text;
    size_t pos = 0;
    while (pos < scanned.size()) {
        size_t start = scanned.find(open, pos);
        if (start == std::string::npos) break;
        size_t end = scanned.find(close, start);
        if (end == std::string::npos) end = scanned.size();
        replaceAll(text, scanned.substr(start, end - start) + std::string(close));
        pos = end;
    }
    return text;
}

// White space and line breaks as the platform's character set has them.
bool isWhiteSpaceOrNewline(UChar32 c) {
    if (c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x85) return true;
    auto type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::string trimWhiteSpace(const std::string& text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !isWhiteSpaceOrNewline(c)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t prev = end;
        UChar32 c;
        U8_PREV(s, begin, prev, c);
        if (c < 0 || !isWhiteSpaceOrNewline(c)) break;
        end = prev;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

// ICU's limit on one match, in its match steps (a few milliseconds): the
// patterns below cannot backtrack without bound, and this refuses a text
// should one ever take long.
constexpr int32_t kMatchTimeLimit = 50;

// A compiled pattern kept for the whole run. A compiled ICU pattern hands out
// matchers to any thread at once, so validators never wait for each other.
class Pattern {
public:
    explicit Pattern(const char* source) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), 0, parseError, status));
        if (U_FAILURE(status)) pattern_.reset();
    }
    // The whole text must match, anchored or not. With `group`, the text of
    // capture group `number` is stored there on a match.
    bool matchesWhole(const std::string& text, icu::UnicodeString* group = nullptr, int32_t number = 0) const {
        if (!pattern_) return false;
        icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(input, status));
        if (U_FAILURE(status) || !matcher) return false;
        matcher->setTimeLimit(kMatchTimeLimit, status);
        bool matched = matcher->matches(status);
        if (U_FAILURE(status) || !matched) return false;
        if (group) *group = matcher->group(number, status);
        return U_SUCCESS(status);
    }

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

// Digits made of blocks of 7 or 8, each beginning with 2 to 9, in one linear
// pass over where a block may end.
bool isLandlineNumber(const icu::UnicodeString& digits) {
    int32_t n = digits.length();
    std::vector<bool> blockEnd(static_cast<size_t>(n) + 1, false);
    blockEnd[0] = true;
    auto startsBlock = [&](int32_t i) { return digits[i] >= u'2' && digits[i] <= u'9'; };
    for (int32_t i = 7; i <= n; ++i)
        blockEnd[i] = (blockEnd[i - 7] && startsBlock(i - 7)) || (i >= 8 && blockEnd[i - 8] && startsBlock(i - 8));
    return n > 0 && blockEnd[n];
}

// The first view under the overlay's tag in the key window.
std::shared_ptr<platform::View> findLoadingView() {
    auto window = platform::Application::shared().keyWindow();
    return window ? window->viewWithTag(PBLoadingView::kTag) : nullptr;
}

int64_t truncatedPoints(double value) {
    if (!std::isfinite(value) || value < 1) return -1;
    return static_cast<int64_t>(value);
}

}  // namespace

// Device, screen and app facts.

std::string PBUtils::fetchUUIDString() {
    std::array<unsigned char, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t r = random32();
        for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(r >> (8 * k));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string out;
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        out += hex;
    }
    return out;
}

std::string PBUtils::fetchAppVersion() { return platform::Bundle::infoValue("CFBundleShortVersionString"); }

std::string PBUtils::fetchAppName() { return platform::Bundle::infoValue("CFBundleDisplayName"); }

std::string PBUtils::fetchSystemVersion() { return platform::DeviceInfo::systemVersion(); }

std::string PBUtils::fetchMachineType() { return platform::DeviceInfo::machineType(); }

std::optional<std::string> PBUtils::fetchDeviceType() {
    std::string id = platform::DeviceInfo::machineType();
    for (auto [key, name] : kModelNames)
        if (id == key) return std::string(name);
    if (id.starts_with("iPad")) return std::string("iPad");
    return std::nullopt;
}

std::string PBUtils::fetchDeviceName() {
    auto screen = platform::Screen::main();
    // Single precision on purpose: the scale is read as a float and the product
    // is kept as one, and the classes are told apart by exact equality.
    const float scale = static_cast<float>(screen.scale);
    const float pixels = static_cast<float>(screen.height * static_cast<double>(scale));
    if (pixels == 480.0f) return "iPhone3GS";
    if (pixels == 1136.0f) return "iPhone5";
    if (pixels == 1334.0f) return "iPhone6";
    if (pixels == 2001.0f || pixels == 2208.0f) return "iPhone6+";
    return "iPhone4";
}

std::string PBUtils::fetchDeviceCarrier() {
    if (!platform::DeviceInfo::hasCellularProvider()) return "0";
    auto code = platform::DeviceInfo::carrierNetworkCode();
    if (code && code->empty()) return "0";
    if (!code) return "";
    if (*code == "00" || *code == "02" || *code == "07") return "移动";
    if (*code == "01" || *code == "06") return "联通";
    if (*code == "03" || *code == "05") return "电信";
    return "";
}

std::string PBUtils::fetchAliasName() { return platform::DeviceInfo::name(); }

std::string PBUtils::fetchClientMode() { return platform::DeviceInfo::model() == "iPad" ? "iPad" : "iPhone"; }

platform::Size PBUtils::fetchScreenSize() { return platform::Screen::main().bounds().size; }

platform::Rect PBUtils::fetchScreenBounds() { return platform::Screen::main().bounds(); }

int64_t PBUtils::fetchScreenWidth() { return truncatedPoints(platform::Screen::main().width); }

int64_t PBUtils::fetchScreenHeight() { return truncatedPoints(platform::Screen::main().height); }

int64_t PBUtils::fetchNetworkType() {
    switch (Reachability::internetStatus()) {
        case Reachability::Status::ReachableViaWWAN:
            return 0;
        case Reachability::Status::ReachableViaWiFi:
            return 1;
        default:
            return 2;
    }
}

bool PBUtils::fetchWiFiStaus() { return Reachability::internetStatus() == Reachability::Status::ReachableViaWiFi; }

bool PBUtils::fetch3GStaus() { return Reachability::internetStatus() == Reachability::Status::ReachableViaWWAN; }

bool PBUtils::fetchNetworkStaus() { return Reachability::internetStatus() != Reachability::Status::NotReachable; }

std::string PBUtils::fetchPhotoBaseUrl() { return platform::Settings::imageBaseUrl(); }

// Other utilities.

void PBUtils::makeTelephoneCall(const std::string& number) {
    std::string cleaned;
    for (char c : number)
        if (std::string_view("-()+#,;*").find(c) == std::string_view::npos) cleaned += c;
    std::string model = platform::DeviceInfo::model();
    if (model == "iPod touch" || model == "iPad" || model == "iPhone Simulator") {
        platform::AlertView::initWithTitle("提示", "设备不支持电话功能", {}, "确定")->show();
        return;
    }
    platform::Application::shared().openURL("telprompt://" + cleaned);
}

std::string PBUtils::flattenHTML(const std::string& html, bool trim) {
    std::string text = removeMarkup(html, "<", ">");
    text = removeMarkup(std::move(text), "&lt;", "&gt;");
    return trim ? trimWhiteSpace(text) : text;
}

std::vector<int64_t> PBUtils::makeArrayByRandom(int64_t count) {
    std::vector<int64_t> out;
    if (count < 1) return out;
    out.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) out.push_back(i);
    for (int64_t i = 0; i < count; ++i) {
        int64_t j = i + static_cast<int64_t>(random32() % static_cast<uint64_t>(count - i));
        std::swap(out[static_cast<size_t>(i)], out[static_cast<size_t>(j)]);
    }
    return out;
}

// Validators. The patterns are ICU syntax and must cover the whole text.

// Where the plain form of a pattern would backtrack without bound, it is
// written to accept the same texts in one pass: possessive runs where what
// follows can never take the characters back, and the landline's repeated
// blocks checked outside the pattern.

bool PBUtils::detectIsValidUserName(const std::string& text) {
    static const Pattern pattern(R"(^[0-9A-Za-z\u4e00-\u9fa5]+$)");
    return pattern.matchesWhole(text);
}

bool PBUtils::detectIsValidPassword(const std::string& text) {
    static const Pattern pattern(R"(^[0-9A-Za-z]{6,18}$)");
    return pattern.matchesWhole(text);
}

bool PBUtils::detectIsValidMobile(const std::string& text) {
    static const Pattern pattern(R"(^(13[0-9]|15[0-9]|17[0678]|18[0-9]|14[57])[0-9]{8}$)");
    return pattern.matchesWhole(text);
}

bool PBUtils::detectIsValidImmobile(const std::string& text) {
    // Optional area code "0" + 2 or 3 digits + "-", the number, optional "-" and
    // 1 to 4 digits; the number is one or more blocks of 7 or 8 digits that each
    // begin with 2 to 9. An area code begins with 0 and a number never does, so
    // the parts split one way only.
    static const Pattern pattern(R"(^(?:0[0-9]{2,3}-)?+([0-9]++)(?:-[0-9]{1,4})?+$)");
    icu::UnicodeString number;
    return pattern.matchesWhole(text, &number, 1) && isLandlineNumber(number);
}

bool PBUtils::detectIsValidPhotoId(const std::string& text) {
    static const Pattern pattern(R"((^[0-9]{15}$)|(^[1-9]{1}[0-9]{16}([0-9]|X)$))");
    return pattern.matchesWhole(text);
}

bool PBUtils::detectIsValidPostCode(const std::string& text) {
    // A digit 1 to 9 and at least five more digits.
    static const Pattern pattern(R"([1-9]\d{5,}+)");
    return pattern.matchesWhole(text);
}

bool PBUtils::detectIsValidEmail(const std::string& text) {
    static const Pattern pattern(
        R"(^[A-Za-z0-9]++(?:[-_.][A-Za-z0-9]++)*+@(?:[A-Za-z0-9]++[-.])++[A-Za-z0-9]{2,5}$)");
    return pattern.matchesWhole(text);
}

bool PBUtils::detectIsValidUrl(const std::string& text) {
    // Further ".name" parts are texts the optional tail accepts as well, so one
    // part is enough to ask for. The tail is any run of its characters whose
    // last one may end an address.
    static const Pattern pattern(
        R"((?:http|ftp|https)://[\w\-_]++\.[\w\-_]++(?:[\w\-\.,@?^=%:/~\+#]*+(?<=[\w\-\@?^=%/~\+#]))?+)");
    return pattern.matchesWhole(text);
}

bool PBUtils::detectIsValidCarNo(const std::string& text) {
    static const Pattern pattern(R"(^[\u4e00-\u9fa5]{1}[A-Za-z]{1}[0-9A-Za-z]{5}$)");
    return pattern.matchesWhole(text);
}

bool PBUtils::detectIsValidCoinNo(const std::string& text) {
    static const Pattern pattern(R"(^[1-9]{1}([0-9]*)$)");
    return pattern.matchesWhole(text);
}

bool PBUtils::detectIsValidChassisNo(const std::string& text) {
    static const Pattern pattern(R"(^[0-9A-Za-z]{17}$)");
    return pattern.matchesWhole(text);
}

bool PBUtils::detectIsValidBankNo(const std::string& text) {
    // Positions count every UTF-16 unit from the right, digits or not.
    std::u16string units;
    for (char16_t c : platform::toUtf16(text))
        if (c != u' ') units.push_back(c);
    int64_t sum = 0;
    size_t position = 0;
    for (auto it = units.rbegin(); it != units.rend(); ++it, ++position) {
        if (*it < u'0' || *it > u'9') continue;
        int64_t d = *it - u'0';
        if (position % 2 == 1) d *= 2;
        if (d >= 10) d -= 9;
        sum += d;
    }
    return sum % 10 == 0;
}

bool PBUtils::detectIsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The loading overlay.

void PBUtils::addLoadingView(const std::string& title) {
    auto overlay = PBLoadingView::initWithFrame(platform::Screen::main().bounds());
    if (!title.empty()) overlay->setContentTitle(title);
    overlay->show();
}

void PBUtils::removeLoadingView() {
    if (auto overlay = findLoadingView()) overlay->removeFromSuperview();
}

void PBUtils::cancelRequestWithTarget(const std::string& target) {
    // A view of another kind under the overlay's tag gets no dismiss block.
    auto overlay = std::dynamic_pointer_cast<PBLoadingView>(findLoadingView());
    if (!overlay) return;
    overlay->setDismissBlock([target](const std::shared_ptr<PBLoadingView>& view) {
        view->removeFromSuperview();
        BaseAPIRequest::sharedInstance()->cancelRequest(target);
    });
}

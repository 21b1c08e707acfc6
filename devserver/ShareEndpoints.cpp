/*
 * Registers three sharing endpoints. The list and the detail join each "sharingAds" entry to the
 * ad of "ads" with the same Id. addWeChatSharing checks the user, the ad and the WeChat id in that
 * order, then credits the share reward once per ad and user. That record lives in an in-memory
 * ShareLedger captured by the route's handler, not in the demo data.
 */
#include "devserver/ShareEndpoints.h"

#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "devserver/CoinAmount.h"
#include "devserver/Ledger.h"

namespace devserver {

namespace {

const char* const kNotBound = "请先绑定微信账号";
const char* const kNoSuchAd = "广告不存在";

// The shares already credited, per server: (ad id, user id). Whatever WeChat
// account a user reports, an ad earns once.
struct ShareLedger {
    std::mutex m;
    std::set<std::pair<std::string, std::string>> credited;
};

struct SharingAd {
    nlohmann::json ad;     // the entry of "ads"
    nlohmann::json share;  // the entry of "sharingAds"
};

// This takes the first sharing entry with this id that also has an ad, and the first such ad. A
// sharing entry without an ad is skipped.
std::optional<SharingAd> sharingAdById(const ServerState& state, const std::string& id) {
    for (const auto& share : state.data.list("sharingAds")) {
        if (!share.is_object() || DemoData::idText(share) != id) continue;
        for (const auto& ad : state.data.list("ads"))
            if (ad.is_object() && DemoData::idText(ad) == id) return SharingAd{ad, share};
    }
    return std::nullopt;
}

// A missing key or a non-string value gives an empty string, so the share texts in a reply are
// always strings.
std::string textOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

ApiReply sharingAdList(const ApiRequest& request, ServerState& state) {
    auto weChatId = request.param("weChatId");
    // Only the presence of weChatId matters; every bound caller gets the same list.
    if (!weChatId || weChatId->empty()) return ApiReply::envelope(0, kNotBound);
    nlohmann::json result = nlohmann::json::array();
    for (const auto& share : state.data.list("sharingAds")) {
        if (!share.is_object()) continue;
        // A sharing entry whose Id repeats gives another row, with the first match's data.
        auto found = sharingAdById(state, DemoData::idText(share));
        if (!found) continue;
        nlohmann::json item = nlohmann::json::object();
        // Copies only the keys the ad has; absent keys are left out, not set to null.
        for (const char* key : {"Id", "Name", "Path", "Clicks"})
            if (auto it = found->ad.find(key); it != found->ad.end()) item[key] = *it;
        result.push_back(std::move(item));
    }
    return ApiReply::envelope(1, "", result);
}

ApiReply sharingAd(const ApiRequest& request, ServerState& state) {
    auto aid = request.param("aid");
    auto found = aid ? sharingAdById(state, *aid) : std::nullopt;
    if (!found) return ApiReply::envelope(0, kNoSuchAd);
    nlohmann::json result = nlohmann::json::object();
    for (const char* key : {"Id", "Name", "Description", "Clicks"})
        if (auto it = found->ad.find(key); it != found->ad.end()) result[key] = *it;
    // The ad's "Path" is sent here under the name "Paths".
    if (auto it = found->ad.find("Path"); it != found->ad.end()) result["Paths"] = *it;
    result["Share"] = {{"Title", textOf(found->share, "Title")},
                       {"Content", textOf(found->share, "Content")},
                       {"Url", textOf(found->share, "Url")}};
    return ApiReply::envelope(1, "", result);
}

ApiReply addWeChatSharing(const std::shared_ptr<ShareLedger>& ledger, const ApiRequest& request,
                          ServerState& state) {
    auto uid = request.param("uid");
    // The uid must equal the token's user and be known; this is checked before the ad or account,
    // so an unknown user never learns whether an ad exists.
    if (!uid || *uid != request.userId || !state.data.userById(*uid)) return ApiReply::envelope(0, "用户不存在");
    auto aid = request.param("aid");
    auto found = aid ? sharingAdById(state, *aid) : std::nullopt;
    if (!found) return ApiReply::envelope(0, kNoSuchAd);
    auto weChatId = request.param("weChatId");
    if (!weChatId || weChatId->empty()) return ApiReply::envelope(0, kNotBound);

    // Worked out before locking; creditCoins takes the amount in hundredths.
    int64_t reward = rewardOf(found->share);
    // Checked and credited under one lock, so two reports at once credit once.
    std::lock_guard lock(ledger->m);
    // The key is the ad and the user, never the WeChat id, so reporting another account earns
    // nothing more.
    auto key = std::make_pair(DemoData::idText(found->ad), *uid);
    if (ledger->credited.count(key)) return ApiReply::envelope(0, "该广告已分享过，不能重复获得P币");
    // Credit comes before insert. If crediting fails the pair stays unrecorded, and a later report
    // can still earn.
    if (!creditCoins(state, *uid, reward, kShareCredit)) return ApiReply::envelope(0, "用户不存在");
    ledger->credited.insert(std::move(key));
    return ApiReply::envelope(1, "分享成功，获得" + coinText(reward) + "P币", nlohmann::json::object());
}

}  // namespace

void addShareEndpoints(ApiRouter& router) {
    // One ledger per call, kept alive by the lambda's copy of the pointer for as long as the route
    // exists.
    auto ledger = std::make_shared<ShareLedger>();
    router.add("v1/ads/getSharingAdList", false, sharingAdList);
    router.add("v1/ads/getSharingAd", false, sharingAd);
    router.add("v1/ads/addWeChatSharing", true, [ledger](const ApiRequest& request, ServerState& state) {
        return addWeChatSharing(ledger, request, state);
    });
}

}  // namespace devserver

/*
 * Serves the demo ads from state.data.list("ads"): a list, one ad's detail by id, a random ad, and
 * the like form of makeMoney, which credits the ad's reward. List and detail replies copy only
 * chosen keys, so other ad fields stay on the server. addAnswerEndpoints later wraps the makeMoney
 * route registered here, so these endpoints must be added first.
 */
#include "devserver/AdEndpoints.h"

#include <mutex>
#include <random>

#include "devserver/CoinAmount.h"
#include "devserver/Ledger.h"

namespace devserver {

namespace {

constexpr int kDefaultCount = 20;

// A list element: what the tabs read of an ad.
nlohmann::json listItem(const nlohmann::json& ad) {
    nlohmann::json item = nlohmann::json::object();
    // Missing keys are left out of the item rather than set to null.
    for (const char* key : {"Id", "Name", "Path", "Clicks"})
        if (auto it = ad.find(key); it != ad.end()) item[key] = *it;
    return item;
}

// The detail the ad screen reads: its picture is "Paths" there.
nlohmann::json detail(const nlohmann::json& ad) {
    nlohmann::json result = nlohmann::json::object();
    for (const char* key : {"Id", "Name", "Description", "Clicks"})
        if (auto it = ad.find(key); it != ad.end()) result[key] = *it;
    if (auto it = ad.find("Path"); it != ad.end()) result["Paths"] = *it;
    return result;
}

std::optional<nlohmann::json> adById(const ServerState& state, const std::string& id) {
    for (const auto& ad : state.data.list("ads"))
        if (ad.is_object() && DemoData::idText(ad) == id) return ad;
    return std::nullopt;
}

ApiReply adList(const ApiRequest& request, ServerState& state) {
    int count = kDefaultCount;
    if (auto text = request.param("count")) {
        char* end = nullptr;
        long parsed = std::strtol(text->c_str(), &end, 10);
        // "abc" or an out-of-range value such as "-5" or "5000" keeps 20; "12x" gives 12; "0"
        // gives an empty list.
        if (end != text->c_str() && parsed >= 0 && parsed <= 1000) count = static_cast<int>(parsed);
    }
    nlohmann::json result = nlohmann::json::array();
    for (const auto& ad : state.data.list("ads")) {
        // Only the object entries pushed count toward the limit.
        if (static_cast<int>(result.size()) >= count) break;
        if (ad.is_object()) result.push_back(listItem(ad));
    }
    return ApiReply::envelope(1, "", result);
}

ApiReply adDetail(const ApiRequest& request, ServerState& state) {
    auto id = request.param("id");
    auto ad = id ? adById(state, *id) : std::nullopt;
    if (!ad) return ApiReply::envelope(0, "广告不存在");
    return ApiReply::envelope(1, "", detail(*ad));
}

ApiReply randomAd(const ApiRequest&, ServerState& state) {
    static std::mutex m;
    // Shared by every request and guarded by m.
    static std::mt19937 engine{std::random_device{}()};
    auto ads = state.data.list("ads");
    if (ads.empty()) return ApiReply::envelope(0, "暂无广告");
    size_t index;
    {
        std::lock_guard lock(m);
        // ads is not empty here, so size() - 1 cannot wrap.
        index = std::uniform_int_distribution<size_t>(0, ads.size() - 1)(engine);
    }
    return ApiReply::envelope(1, "", detail(ads[index]));
}

ApiReply makeMoney(const ApiRequest& request, ServerState& state) {
    auto uid = request.param("uid");
    // A uid must match the token's user; with no logged-in user the comparison fails and the reply
    // is an unknown user.
    if (!uid || *uid != request.userId || !state.data.userById(*uid)) return ApiReply::envelope(0, "用户不存在");
    auto aid = request.param("aid");
    auto ad = aid ? adById(state, *aid) : std::nullopt;
    if (!ad) return ApiReply::envelope(0, "广告不存在");
    int64_t reward = rewardOf(*ad);
    auto balance = creditCoins(state, *uid, reward, kLikeCredit);
    if (!balance) return ApiReply::envelope(0, "用户不存在");
    return ApiReply::envelope(1, "喜欢成功，获得" + coinText(reward) + "P币", nlohmann::json::object());
}

}  // namespace

void addAdEndpoints(ApiRouter& router) {
    router.add("v1/ads/getAdList", false, adList);
    router.add("v1/ads/getAdDetail", false, adDetail);
    router.add("v1/ads/getRandomAd", false, randomAd);
    // Only makeMoney needs a login; the ad reads are open.
    router.add("v1/user/makeMoney", true, makeMoney);
}

}  // namespace devserver

#include "devserver/AnswerEndpoints.h"

#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "devserver/CoinAmount.h"
#include "devserver/Ledger.h"

namespace devserver {

namespace {

constexpr const char* kMakeMoney = "v1/user/makeMoney";

// The right answers already credited, per server: (question id, user id).
struct AnswerLedger {
    std::mutex m;
    std::set<std::pair<int64_t, std::string>> credited;
};

std::string nameOf(const nlohmann::json& ad) {
    auto it = ad.find("Name");
    return it != ad.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<int64_t> numericId(const nlohmann::json& ad) {
    std::string text = DemoData::idText(ad);
    if (text.empty() || text.size() > 15) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoll(text);
}

// The question an ad carries: which ad it was, the ad's own name right among
// the names of the two ads after it in the list. The right answer comes first,
// so a demo script knows which row to tap.
std::optional<AdQuestion> questionAt(const nlohmann::json& ads, size_t index) {
    const auto& ad = ads[index];
    auto id = numericId(ad);
    if (!id) return std::nullopt;
    AdQuestion q;
    q.id = *id * 10;
    q.title = "刚才的广告介绍的是哪件商品？";
    std::vector<std::string> others;
    for (size_t step = 1; others.size() < 2 && step < ads.size(); ++step) {
        std::string other = nameOf(ads[(index + step) % ads.size()]);
        if (!other.empty() && other != nameOf(ad)) others.push_back(other);
    }
    while (others.size() < 2) others.push_back(others.empty() ? "以上都不是" : "不知道");
    const size_t right = 0;
    for (size_t i = 0, o = 0; i < 3; ++i) {
        AdQuestion::Answer answer{q.id + static_cast<int64_t>(i) + 1, i == right ? nameOf(ad) : others[o++]};
        if (i == right) q.rightAnswerId = answer.id;
        q.answers.push_back(std::move(answer));
    }
    return q;
}

std::optional<size_t> indexOfAd(const nlohmann::json& ads, const std::string& id) {
    for (size_t i = 0; i < ads.size(); ++i)
        if (ads[i].is_object() && DemoData::idText(ads[i]) == id) return i;
    return std::nullopt;
}

// What the answer screen reads: the ad as the ad screen sees it, with its
// picture as "Paths", its question and the answers.
std::optional<nlohmann::json> adInfo(const nlohmann::json& ads, size_t index) {
    auto q = questionAt(ads, index);
    if (!q) return std::nullopt;
    const auto& ad = ads[index];
    nlohmann::json result = nlohmann::json::object();
    for (const char* key : {"Id", "Name", "Description"})
        if (auto it = ad.find(key); it != ad.end()) result[key] = *it;
    if (auto it = ad.find("Path"); it != ad.end()) result["Paths"] = *it;
    result["Question"] = {{"Id", q->id}, {"Title", q->title}};
    nlohmann::json answers = nlohmann::json::array();
    for (const auto& a : q->answers) answers.push_back({{"Id", a.id}, {"Title", a.title}});
    result["Answers"] = answers;
    return result;
}

ApiReply getAdInfo(const ApiRequest& request, ServerState& state) {
    auto ads = state.data.list("ads");
    auto aid = request.param("aid");
    auto index = aid ? indexOfAd(ads, *aid) : std::nullopt;
    auto result = index ? adInfo(ads, *index) : std::nullopt;
    if (!result) return ApiReply::envelope(0, "广告不存在");
    return ApiReply::envelope(1, "", *result);
}

ApiReply getSrandomAd(const ApiRequest&, ServerState& state) {
    static std::mutex m;
    static std::mt19937 engine{std::random_device{}()};
    auto ads = state.data.list("ads");
    std::vector<size_t> usable;
    for (size_t i = 0; i < ads.size(); ++i)
        if (ads[i].is_object() && numericId(ads[i])) usable.push_back(i);
    if (usable.empty()) return ApiReply::envelope(0, "暂无广告");
    size_t pick;
    {
        std::lock_guard lock(m);
        pick = usable[std::uniform_int_distribution<size_t>(0, usable.size() - 1)(engine)];
    }
    return ApiReply::envelope(1, "", *adInfo(ads, pick));
}

ApiReply answer(AnswerLedger& ledger, const ApiRequest& request, ServerState& state) {
    auto uid = request.param("uid");
    if (!uid || *uid != request.userId || !state.data.userById(*uid)) return ApiReply::envelope(0, "用户不存在");
    auto ads = state.data.list("ads");
    auto aid = request.param("aid");
    auto index = aid ? indexOfAd(ads, *aid) : std::nullopt;
    auto q = index ? questionAt(ads, *index) : std::nullopt;
    if (!q) return ApiReply::envelope(0, "广告不存在");
    auto questionId = request.param("questionId");
    if (!questionId || *questionId != std::to_string(q->id)) return ApiReply::envelope(0, "问题不存在");
    // From here on every reply names the right answer, so the screen can mark it.
    nlohmann::json result = {{"Answer", {{"Id", q->rightAnswerId}}}};
    auto answerId = request.param("answerId");
    if (!answerId) return ApiReply::envelope(0, "请选择答案", result);
    if (*answerId != std::to_string(q->rightAnswerId)) return ApiReply::envelope(0, "回答错误", result);
    int64_t reward = rewardOf(ads[*index]);
    // Checked and credited under one lock, so two answers at once credit once.
    std::lock_guard lock(ledger.m);
    auto key = std::make_pair(q->id, *uid);
    if (ledger.credited.count(key)) return ApiReply::envelope(0, "该问题已回答过，不能重复获得P币", result);
    if (!creditCoins(state, *uid, reward, kAnswerCredit)) return ApiReply::envelope(0, "用户不存在");
    ledger.credited.insert(std::move(key));
    return ApiReply::envelope(1, "回答正确，获得" + coinText(reward) + "P币", result);
}

}  // namespace

std::optional<AdQuestion> questionOfAd(const ServerState& state, const std::string& adId) {
    auto ads = state.data.list("ads");
    auto index = indexOfAd(ads, adId);
    return index ? questionAt(ads, *index) : std::nullopt;
}

void addAnswerEndpoints(ApiRouter& router) {
    router.add("v1/ads/getAdInfo", false, getAdInfo);
    router.add("v1/ads/getSrandomAd", false, getSrandomAd);
    // One path, two forms: a question or an answer makes it an answer.
    ApiRouter::Handler like;
    if (const auto* route = router.find(kMakeMoney)) like = route->handler;
    auto ledger = std::make_shared<AnswerLedger>();
    router.add(kMakeMoney, true, [like, ledger](const ApiRequest& request, ServerState& state) {
        if (request.param("questionId") || request.param("answerId") || !like) return answer(*ledger, request, state);
        return like(request, state);
    });
}

}  // namespace devserver

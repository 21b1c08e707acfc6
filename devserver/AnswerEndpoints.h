#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devserver/ApiRouter.h"

namespace devserver {

// "v1/ads/getAdInfo" and "v1/ads/getSrandomAd" (an ad with its question and
// answers) and the answer form of "v1/user/makeMoney" (with "questionId" and
// "answerId"), which credits a right answer with the ad's reward once per
// question and user and always names the right answer. Register after the ad endpoints: the like form of
// "v1/user/makeMoney" stays theirs, and requests are told apart by their
// parameters.
void addAnswerEndpoints(ApiRouter& router);

// The question of one demo ad: its id, its text and three answers, one of
// them right. Built from the demo ads, so every ad has one.
struct AdQuestion {
    int64_t id = 0;
    std::string title;
    struct Answer {
        int64_t id = 0;
        std::string title;
    };
    std::vector<Answer> answers;
    int64_t rightAnswerId = 0;
};
std::optional<AdQuestion> questionOfAd(const ServerState& state, const std::string& adId);

}  // namespace devserver

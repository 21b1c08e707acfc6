/*
 * Checks the development server's question-and-answer form of makeMoney. getAdInfo returns an ad
 * with one question and three answers, and makeMoney with questionId and answerId credits the
 * reward only for the right answer. questionOf learns the right answer by sending answer id 0 and
 * reading the id the reply names. It then takes a wrong id and the right answer's title from the
 * info. Balances are compared in hundredths through llround, and the two-parameter like form is
 * checked to still work on the same path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "DevServerTestSupport.h"

namespace {

// Ids may come as numbers or strings, so both are reduced to bare text: the number 7 becomes "7",
// and a string is taken without the quotes dump would add.
std::string text(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// The right and a wrong answer id of an ad, read from its info.
struct Question {
    // id is the question's id, right and wrong are answer ids, and rightTitle is the right
    // answer's title.
    std::string id, right, wrong;
    std::string rightTitle;
};

}  // namespace

class AnswerEndpointsTest : public DevServerTest {
protected:
    // Finds the right answer by asking the server once with a wrong one.
    Question questionOf(const std::string& aid, const std::string& token) {
        auto info = result(get("v1/ads/getAdInfo", {{"aid", aid}}));
        Question q;
        q.id = text(info["Question"]["Id"]);
        // The probe runs before any test reads a balance, and a wrong answer earns nothing, so it
        // cannot disturb the comparisons.
        auto probe =
            get("v1/user/makeMoney", {{"uid", "10001"}, {"aid", aid}, {"questionId", q.id}, {"answerId", "0"}}, token)
                .json();
        q.right = text(probe["Result"]["Answer"]["Id"]);
        // Of the answers not matching right, the last one seen becomes wrong.
        for (const auto& a : info["Answers"]) {
            if (text(a["Id"]) == q.right)
                q.rightTitle = a["Title"];
            else
                q.wrong = text(a["Id"]);
        }
        return q;
    }
    double coins(const std::string& token) {
        return result(get("v1/user/getUserCoins", {{"uid", "10001"}}, token)).get<double>();
    }
};

TEST_F(AnswerEndpointsTest, AdInfoCarriesTheAdItsQuestionAndItsAnswers) {
    auto info = result(get("v1/ads/getAdInfo", {{"aid", "2002"}}));
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info["Id"], 2002);
    EXPECT_EQ(info["Name"], "法国波尔多红酒");
    EXPECT_EQ(info["Paths"], "/images/ads/red wine 01.jpg");
    ASSERT_TRUE(info["Question"].is_object());
    EXPECT_TRUE(info["Question"].contains("Id"));
    EXPECT_TRUE(info["Question"]["Title"].is_string());
    ASSERT_TRUE(info["Answers"].is_array());
    ASSERT_EQ(info["Answers"].size(), 3u);
    std::set<std::string> ids, titles;
    for (const auto& a : info["Answers"]) {
        ids.insert(text(a["Id"]));
        titles.insert(a["Title"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(titles.size(), 3u);
    EXPECT_TRUE(titles.count("法国波尔多红酒"));

    auto unknown = get("v1/ads/getAdInfo", {{"aid", "999999"}}).json();
    EXPECT_EQ(unknown["StatusCode"], 0);
    EXPECT_EQ(unknown["Message"], "广告不存在");
    // Without an aid the request also fails with StatusCode 0.
    EXPECT_EQ(get("v1/ads/getAdInfo").json()["StatusCode"], 0);
}

TEST_F(AnswerEndpointsTest, RandomAdsWithAQuestionVary) {
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        // Each random ad from this path must carry a question and a non-empty answer list.
        auto ad = result(get("v1/ads/getSrandomAd"));
        ASSERT_TRUE(ad.is_object());
        ASSERT_TRUE(ad.contains("Question") && ad["Answers"].is_array() && !ad["Answers"].empty()) << ad.dump();
        seen.insert(text(ad["Id"]));
    }
    EXPECT_GT(seen.size(), 1u);
}

// A right answer earns the ad's reward; a wrong one earns nothing; both name the right answer.
TEST_F(AnswerEndpointsTest, ARightAnswerIsCreditedAndEveryReplyNamesTheRightAnswer) {
    std::string token = logIn();
    ASSERT_FALSE(token.empty());
    Question q = questionOf("2002", token);
    ASSERT_FALSE(q.right.empty());
    ASSERT_FALSE(q.wrong.empty());
    EXPECT_EQ(q.rightTitle, "法国波尔多红酒");

    double before = coins(token);
    auto wrong = get("v1/user/makeMoney",
                     {{"uid", "10001"}, {"aid", "2002"}, {"questionId", q.id}, {"answerId", q.wrong}}, token)
                     .json();
    EXPECT_EQ(wrong["StatusCode"], 0);
    EXPECT_EQ(wrong["Message"], "回答错误");
    EXPECT_EQ(text(wrong["Result"]["Answer"]["Id"]), q.right);
    // A wrong answer leaves the balance unchanged.
    EXPECT_EQ(std::llround(coins(token) * 100), std::llround(before * 100));

    auto right = get("v1/user/makeMoney",
                     {{"uid", "10001"}, {"aid", "2002"}, {"questionId", q.id}, {"answerId", q.right}}, token)
                     .json();
    EXPECT_EQ(right["StatusCode"], 1) << right.dump();
    EXPECT_EQ(right["Message"], "回答正确，获得1P币");
    EXPECT_EQ(text(right["Result"]["Answer"]["Id"]), q.right);
    // The right answer on ad 2002 adds 100 hundredths, one coin.
    EXPECT_EQ(std::llround(coins(token) * 100), std::llround(before * 100) + 100);
}

// The like form keeps working beside the answer form on the same path.
TEST_F(AnswerEndpointsTest, TheTwoParameterFormIsStillALike) {
    std::string token = logIn();
    auto like = get("v1/user/makeMoney", {{"uid", "10001"}, {"aid", "2001"}}, token).json();
    EXPECT_EQ(like["StatusCode"], 1);
    EXPECT_EQ(like["Message"], "喜欢成功，获得0.5P币");
}

TEST_F(AnswerEndpointsTest, AnswersThatCannotBeCreditedFail) {
    std::string token = logIn();
    Question q = questionOf("2002", token);
    double before = coins(token);
    struct Case {
        const char* name;
        std::map<std::string, std::string> params;
        std::string message;
        bool namesRightAnswer;
    };
    // Expected failures are a uid other than the token's user, an unknown ad, a question of
    // another ad, a missing answer and an unknown answer id. Only the last two still name the
    // right answer.
    const std::vector<Case> cases = {
        {"another user",
         {{"uid", "10002"}, {"aid", "2002"}, {"questionId", q.id}, {"answerId", q.right}},
         "用户不存在",
         false},
        {"unknown ad",
         {{"uid", "10001"}, {"aid", "999999"}, {"questionId", q.id}, {"answerId", q.right}},
         "广告不存在",
         false},
        {"another ad's question",
         {{"uid", "10001"}, {"aid", "2001"}, {"questionId", q.id}, {"answerId", q.right}},
         "问题不存在",
         false},
        {"no answer", {{"uid", "10001"}, {"aid", "2002"}, {"questionId", q.id}}, "请选择答案", true},
        {"unknown answer",
         {{"uid", "10001"}, {"aid", "2002"}, {"questionId", q.id}, {"answerId", "x"}},
         "回答错误",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = get("v1/user/makeMoney", c.params, token).json();
        EXPECT_EQ(reply["StatusCode"], 0);
        EXPECT_EQ(reply["Message"], c.message);
        if (c.namesRightAnswer) {
            EXPECT_EQ(text(reply["Result"]["Answer"]["Id"]), q.right);
        }
    }
    // None of the failures changed the balance.
    EXPECT_EQ(std::llround(coins(token) * 100), std::llround(before * 100));
    // Without a login the answer is refused before anything is read.
    EXPECT_EQ(get("v1/user/makeMoney", {{"uid", "10001"}, {"aid", "2002"}, {"questionId", q.id}, {"answerId", q.right}})
                  .status,
              401);
}

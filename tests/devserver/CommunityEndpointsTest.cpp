/*
 * Tests the relation-list and feedback endpoints against the demo data through DevServerTest, with
 * the demo user logged in by SetUp. relations() reads one level of the normal or value-added list.
 * expectRefused() checks every refusal the same way: either a 401 for a missing or dead token, or
 * a 200 with StatusCode 0 and a fixed message. Feedback is checked from the server's record of
 * received requests, because the endpoint keeps nothing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DevServerTestSupport.h"

namespace {

constexpr const char* kNormal = "v1/user/getUserRelations";
constexpr const char* kValueAdded = "v1/user/getAddedUserRelations";
constexpr const char* kFeedback = "v1/user/feedback";

std::vector<std::string> phones(const nlohmann::json& list) {
    std::vector<std::string> out;
    // A member without a Phone shows as "?", so it fails the comparison visibly.
    for (const auto& member : list) out.push_back(member.value("Phone", "?"));
    return out;
}

// A request the server must refuse: with a 401, or with a 200 and a message.
struct Refusal {
    std::string name;
    std::map<std::string, std::string> params;
    std::string token;
    long status;
    std::string message;  // when answered 200
};

class CommunityEndpointsTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        token = logIn();
        ASSERT_FALSE(token.empty());
    }

    // The uid defaults to the demo user's. Only the HTTP status is checked here; StatusCode is
    // left to the caller.
    nlohmann::json relations(const std::string& path, const std::string& level, const std::string& uid = "10001") {
        auto reply = get(path, {{"uid", uid}, {"level", level}}, token);
        EXPECT_EQ(reply.status, 200) << path << " level " << level;
        return reply.json();
    }

    // Sends the refused request and checks the status, and on a 200 the
    // "StatusCode" 0 with the message; the reply's JSON for further checks.
    nlohmann::json expectRefused(const std::string& path, const Refusal& c) {
        auto reply = get(path, c.params, c.token);
        EXPECT_EQ(reply.status, c.status);
        auto json = reply.json();
        // A 401 must also carry a JSON object; any other body is a failure.
        if (!json.is_object()) {
            ADD_FAILURE() << "not a JSON object: " << reply.body;
            return json;
        }
        // Both kinds of refusal carry StatusCode 0, but the message is checked only on a 200.
        EXPECT_EQ(json["StatusCode"], 0);
        if (c.status == 200) EXPECT_EQ(json["Message"], c.message);
        return json;
    }

    std::string token;
};

TEST_F(CommunityEndpointsTest, EachSegmentAndLevelListsItsOwnMembers) {
    struct Case {
        const char* path;
        std::string level;
        std::vector<std::string> phones;
    };
    // Each segment and level holds the demo data's members in the listed order. Level 4 is
    // accepted in both segments but is empty.
    const std::vector<Case> cases = {
        {kNormal, "1", {"13900139000", "13700137001", "13700137002"}},
        {kNormal, "2", {"13600136001", "13600136002"}},
        {kNormal, "3", {"13500135001", "13500135002", "13500135003", "13500135004"}},
        {kNormal, "4", {}},
        {kValueAdded, "1", {"13300133001"}},
        {kValueAdded, "2", {}},
        {kValueAdded, "3", {"13200132001", "13200132002"}},
        {kValueAdded, "4", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " level " + c.level);
        auto json = relations(c.path, c.level);
        ASSERT_EQ(json["StatusCode"], 1);
        ASSERT_TRUE(json["Result"]["List"].is_array());
        EXPECT_EQ(phones(json["Result"]["List"]), c.phones);
        EXPECT_TRUE(json["Result"]["ParentName"].is_string());
        for (const auto& member : json["Result"]["List"]) {
            EXPECT_TRUE(member["Name"].is_string());
            EXPECT_TRUE(member["Phone"].is_string());
            EXPECT_TRUE(member["clickintegrals"].is_number());
        }
    }
    // The normal list names the referrer, while the value-added list gives an empty string.
    EXPECT_EQ(relations(kNormal, "1")["Result"]["ParentName"], "张伟");
    EXPECT_EQ(relations(kValueAdded, "1")["Result"]["ParentName"], "");
}

// The row shows "clickintegrals" through its text form, so the demo carries
// both whole numbers and fractions.
TEST_F(CommunityEndpointsTest, CommissionsComeWholeAndWithAFraction) {
    bool whole = false, fraction = false;
    for (const char* path : {kNormal, kValueAdded})
        for (const char* level : {"1", "2", "3", "4"}) {
            const auto json = relations(path, level);
            for (const auto& member : json["Result"]["List"]) {
                // Across all eight lists, at least one commission has to be a JSON integer and at
                // least one a float.
                whole = whole || member["clickintegrals"].is_number_integer();
                fraction = fraction || member["clickintegrals"].is_number_float();
            }
        }
    EXPECT_TRUE(whole);
    EXPECT_TRUE(fraction);
}

// The second demo user is the demo user's normal level-1 member: its own lists
// are empty and its referrer is the demo user.
TEST_F(CommunityEndpointsTest, AReferredUserSeesItsReferrerAndNoMembers) {
    auto other = get("v1/user/login", {{"userName", "13900139000"}, {"password", "6763438d102e2bdc"}}).json();
    ASSERT_EQ(other["StatusCode"], 1);
    token = other["Result"]["LoginToken"].get<std::string>();
    // The expected referrer's name is read from the data rather than written out.
    auto demo = server->data().userByPhone("13800138000");
    ASSERT_TRUE(demo);
    auto normal = relations(kNormal, "1", "10002");
    EXPECT_EQ(normal["Result"]["List"], nlohmann::json::array());
    EXPECT_EQ(normal["Result"]["ParentName"], (*demo)["Name"]);
    EXPECT_EQ(relations(kValueAdded, "2", "10002")["Result"]["List"], nlohmann::json::array());
}

TEST_F(CommunityEndpointsTest, RefusalsOfTheRelationLists) {
    // The token is captured when the cases are built, which is after SetUp has logged in. Only the
    // bare digits 1 to 4 are accepted as a level.
    const std::vector<Refusal> cases = {
        {"no token", {{"uid", "10001"}, {"level", "1"}}, "", 401, ""},
        {"dead token", {{"uid", "10001"}, {"level", "1"}}, "dead", 401, ""},
        {"another user's uid", {{"uid", "10002"}, {"level", "1"}}, token, 200, "用户不存在"},
        {"no uid", {{"level", "1"}}, token, 200, "用户不存在"},
        {"empty uid", {{"uid", ""}, {"level", "1"}}, token, 200, "用户不存在"},
        {"no level", {{"uid", "10001"}}, token, 200, "关系层级错误"},
        {"empty level", {{"uid", "10001"}, {"level", ""}}, token, 200, "关系层级错误"},
        {"level 0", {{"uid", "10001"}, {"level", "0"}}, token, 200, "关系层级错误"},
        {"level 5", {{"uid", "10001"}, {"level", "5"}}, token, 200, "关系层级错误"},
        {"level 11", {{"uid", "10001"}, {"level", "11"}}, token, 200, "关系层级错误"},
        {"level -1", {{"uid", "10001"}, {"level", "-1"}}, token, 200, "关系层级错误"},
        {"level 1.5", {{"uid", "10001"}, {"level", "1.5"}}, token, 200, "关系层级错误"},
        {"level text", {{"uid", "10001"}, {"level", "one"}}, token, 200, "关系层级错误"},
        {"level with a blank", {{"uid", "10001"}, {"level", " 1"}}, token, 200, "关系层级错误"},
    };
    for (const char* path : {kNormal, kValueAdded})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(path) + ": " + c.name);
            auto json = expectRefused(path, c);
            // A refused list reply carries no Result object.
            if (c.status == 200 && json.is_object())
                EXPECT_FALSE(json["Result"].is_object()) << "nothing of the lists goes out";
        }
}

// The server keeps no feedback of its own: a test reads what arrived from the
// request record, decoded, exactly as typed.
TEST_F(CommunityEndpointsTest, FeedbackArrivesUnchanged) {
    std::string chinese;
    // The text is 500 characters, each 3 bytes in UTF-8, so it is 1500 bytes. Percent-escaped at 9
    // characters per character, that makes about 4500 bytes on the request line.
    for (int i = 0; i < 500; ++i) chinese += i % 2 ? "好" : "界";
    // The cases cover reserved URL characters, a newline, a 4-byte emoji and whitespace only.
    // Unlike empty text, whitespace only is accepted.
    const std::vector<std::string> texts = {
        "界面清楚，很好用",
        "a&b=c#d+e%\n😀",
        "   \n ",
        chinese,  // about 4.5 KB on the request line once escaped, well under the library's 8 KB
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 30));
        auto reply = get(kFeedback, {{"uid", "10001"}, {"content", text}}, token);
        ASSERT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.json()["StatusCode"], 1);
        // The record holds the decoded parameters of the last request to this path.
        auto seen = server->lastReceived(kFeedback);
        ASSERT_TRUE(seen);
        auto content = seen->params.find("content");
        ASSERT_NE(content, seen->params.end());
        EXPECT_EQ(content->second, text);
        EXPECT_EQ(seen->params.find("uid")->second, "10001");
    }
}

TEST_F(CommunityEndpointsTest, RefusalsOfTheFeedback) {
    // Empty and missing content share one message, and another user's uid and a missing uid share
    // another.
    const std::vector<Refusal> cases = {
        {"empty text", {{"uid", "10001"}, {"content", ""}}, token, 200, "反馈内容不能为空"},
        {"no text", {{"uid", "10001"}}, token, 200, "反馈内容不能为空"},
        {"in another user's name", {{"uid", "10002"}, {"content", "x"}}, token, 200, "用户不存在"},
        {"no uid", {{"content", "x"}}, token, 200, "用户不存在"},
        {"no token", {{"uid", "10001"}, {"content", "x"}}, "", 401, ""},
        {"dead token", {{"uid", "10001"}, {"content", "x"}}, "dead", 401, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(kFeedback, c);
    }
}

}  // namespace

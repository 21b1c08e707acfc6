/*
 * Checks how the app turns payloads from push service B into stored message records, and how the
 * device token and remote notifications reach both push services. PushTest launches the app in
 * SetUp, so each of its tests starts with both services started. Payloads are delivered either
 * with a chosen message id or with one the service makes up, and storedMessage reads the record
 * back for comparison. The tests cover splitting on "---", repeated ids, dropped payloads, id
 * uniqueness across runs, the size limit, the token's hex text and what launch registers.
 */
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../shell/ShellTestSupport.h"
#include "services/records/MessageInfo.h"
#include "services/records/MessageManager.h"

namespace {

class PushTest : public ShellTest {
protected:
    // The base SetUp runs first, so the database and transport exist before launch.
    void SetUp() override {
        ShellTest::SetUp();
        launch();
    }
};

// The defaulted == compares all three fields, and an empty optional<Stored> stands for no record.
struct Stored {
    std::optional<std::string> time, title, content;
    bool operator==(const Stored&) const = default;
};

std::optional<Stored> storedMessage(const std::string& id) {
    auto message = MessageInfo::initById(id);
    // A missing record and a record without an mMsgId both count as nothing stored.
    if (!message || !message->mMsgId) return std::nullopt;
    return Stored{message->mTime, message->mTitle, message->mContent};
}

// Exactly three parts, split on every "---" and kept as they stand, make a message.
TEST_F(PushTest, PayloadTextIsSplitIntoTimeTitleAndContent) {
    struct Case {
        const char* text;
        std::optional<Stored> stored;
    };
    // "t------c" has two adjacent separators and so gives an empty title, and "------" gives three
    // empty parts. Two or four parts, or a "--" split, store nothing.
    const std::vector<Case> cases = {
        {"2015-06-01 10:00---新活动---点赞送金币", Stored{"2015-06-01 10:00", "新活动", "点赞送金币"}},
        {" t --- title ---content ", Stored{" t ", " title ", "content "}},
        {"t------c", Stored{"t", "", "c"}},
        {"------", Stored{"", "", ""}},
        {"t---title", std::nullopt},
        {"t---a---b---c", std::nullopt},
        {"no separator", std::nullopt},
        {"", std::nullopt},
        {"t--title--c", std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Ids m1, m2 and so on keep each case from overwriting another's record.
        std::string id = "m" + std::to_string(++n);
        // Delivery reports true even for refused text; the check is only that nothing was stored.
        ASSERT_TRUE(platform::PushServiceB::shared().deliverPayload(c.text, id));
        EXPECT_EQ(storedMessage(id), c.stored);
    }
}

TEST_F(PushTest, TheSameMessageIdKeepsOneRecordWithTheLaterTexts) {
    auto& push = platform::PushServiceB::shared();
    ASSERT_TRUE(push.deliverPayload("1---first---one", "same"));
    ASSERT_TRUE(push.deliverPayload("2---second---two", "same"));
    // The second delivery under the same id replaces all three fields of the record.
    EXPECT_EQ(storedMessage("same"), (Stored{"2", "second", "two"}));
}

TEST_F(PushTest, PayloadsWithoutIdOrNotUtf8AreDropped) {
    auto& push = platform::PushServiceB::shared();
    ASSERT_TRUE(push.deliverPayload("1---title---content", ""));
    EXPECT_EQ(storedMessage(""), std::nullopt);
    // The bytes 0xFF and 0xFE can never occur in UTF-8.
    ASSERT_TRUE(push.deliverPayload("1---ti\xff\xfe---content", "bad-bytes"));
    EXPECT_EQ(storedMessage("bad-bytes"), std::nullopt);
}

// Messages are stored by their id: the ids the service makes up must never
// meet those of an earlier run, or a new message replaces an old one.
TEST(PushServiceBTest, MessageIdsOfTwoRunsNeverMeet) {
    struct Recorder : platform::PushServiceBDelegate {
        std::vector<std::string> ids;
        void pushServiceBDidReceivePayload(const std::string&, const std::string&, const std::string& messageId,
                                           const std::string&) override {
            ids.push_back(messageId);
        }
    };
    auto recorder = std::make_shared<Recorder>();
    for (int run = 0; run < 2; ++run) {
        // A new service object per loop stands for a new run of the program, while the recorder is
        // shared across both.
        platform::PushServiceB service;  // each run of the program has its own
        service.startSdk("id", "key", "secret", recorder);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(service.deliverPayload("t---title---content"));
    }
    ASSERT_EQ(recorder->ids.size(), 6u);
    std::set<std::string> distinct(recorder->ids.begin(), recorder->ids.end());
    // On failure, the first id of each run is printed for comparison.
    EXPECT_EQ(distinct.size(), 6u) << recorder->ids[0] << " " << recorder->ids[3];
}

TEST_F(PushTest, MessagesOfAnEarlierRunStayBesideNewOnes) {
    ASSERT_TRUE(platform::PushServiceB::shared().deliverPayload("1---first run---one"));
    // The program starts again on the same data: a fresh service, the same database.
    platform::PushServiceB::resetForTests();
    launch();
    ASSERT_TRUE(platform::PushServiceB::shared().deliverPayload("2---second run---two"));
    std::vector<std::string> titles;
    for (auto& message : MessageManager::fetchMessagesForRange({0, 10}))
        titles.push_back(message->mTitle.value_or(""));
    // The expected titles are newest first.
    EXPECT_EQ(titles, (std::vector<std::string>{"second run", "first run"}));
}

TEST_F(PushTest, APayloadOverFourKilobytesIsRefusedAndStoresNothing) {
    auto& push = platform::PushServiceB::shared();
    const std::string head = "1---title---";
    // fits is exactly kMaxPayloadBytes bytes long, so adding one "c" goes one byte over the limit.
    const std::string fits = head + std::string(platform::PushServiceB::kMaxPayloadBytes - head.size(), 'c');
    // An oversize payload is refused with false, unlike refused text, which still reports true.
    EXPECT_FALSE(push.deliverPayload(fits + "c", "too-large"));
    EXPECT_EQ(storedMessage("too-large"), std::nullopt);
    ASSERT_TRUE(push.deliverPayload(fits, "just-fits"));
    ASSERT_TRUE(storedMessage("just-fits"));
    EXPECT_EQ(storedMessage("just-fits")->content->size(), fits.size() - head.size());
}

TEST_F(PushTest, TheDeviceTokenReachesBothServices) {
    std::vector<uint8_t> token(32);
    // Byte i is i*8+10 taken modulo 256. For example, i=31 gives 258, which wraps to 2; that is
    // the trailing "02" of the expected text.
    for (size_t i = 0; i < token.size(); ++i) token[i] = static_cast<uint8_t>(i * 8 + 0x0a);
    ASSERT_TRUE(platform::Application::shared().deliverDeviceToken(token));
    EXPECT_EQ(platform::PushServiceA::shared().deviceToken(), token);
    // Service B gets lowercase hex text, two characters per byte, so 32 bytes make 64 characters.
    auto text = platform::PushServiceB::shared().deviceToken();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "0a121a222a323a424a525a626a727a828a929aa2aab2bac2cad2dae2eaf2fa02");
    EXPECT_EQ(text->size(), 64u);

    EXPECT_EQ(AppDelegate::deviceTokenText({0x00, 0xff, 0x10}), "00ff10");
    // Without remote notifications push service B still gets a token: the empty one.
    ASSERT_TRUE(platform::Application::shared().failRemoteNotificationRegistration({"push", 3010, "no"}));
    EXPECT_EQ(platform::PushServiceB::shared().deviceToken(), "");
}

TEST_F(PushTest, LaunchRegistersForNotificationsAndStartsBothServices) {
    auto& application = platform::Application::shared();
    EXPECT_TRUE(application.isRegisteredForRemoteNotifications());
    // All three notification types are enabled together.
    EXPECT_EQ(application.enabledRemoteNotificationTypes(),
              platform::RemoteNotificationTypeBadge | platform::RemoteNotificationTypeSound |
                  platform::RemoteNotificationTypeAlert);
    EXPECT_TRUE(platform::PushServiceA::shared().isSetUp());
    auto& b = platform::PushServiceB::shared();
    EXPECT_EQ(b.appId(), platform::Settings::string("push_b_app_id"));
    EXPECT_TRUE(b.backgroundEnabled());
    EXPECT_FALSE(b.locationEnabled());
    EXPECT_FALSE(b.userVerifyEnabled());
    // Once at launch and once more as the app becomes active.
    EXPECT_EQ(b.startCount(), 2u);
}

TEST_F(PushTest, RemoteNotificationsGoToServiceAAndClearTheBadge) {
    auto& application = platform::Application::shared();
    application.setApplicationIconBadgeNumber(4);
    // Delivering the notification clears a badge of 4 and reports NewData to the fetch handler.
    application.deliverRemoteNotification({{"aps", {{"alert", "你好"}}}});
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    EXPECT_EQ(application.lastFetchResult(), platform::BackgroundFetchResult::NewData);
    auto notifications = platform::PushServiceA::shared().notifications();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0]["aps"]["alert"], "你好");
}

}  // namespace

/*
 * Checks that observers added for a name hear its posts in the order they were added, with the
 * posted userInfo and sender object. It also checks that removal by id, or by owner, takes effect
 * even in the middle of a post. The fixture's heard list records each call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/testing/TestContext.h"

using namespace platform;
using Lines = std::vector<std::string>;

class NotificationCenterTest : public ::testing::Test {
protected:
    platform::testing::TestContext context;
    Lines heard;
    // These addresses serve only as owner and sender identities.
    int ownerA = 0, ownerB = 0;
};

TEST_F(NotificationCenterTest, ObserversOfTheNameHearItInTheOrderAdded) {
    NotificationCenter::addObserver("login", &ownerA, [this](const Notification& n) {
        heard.push_back("A:" + memberText(n.userInfo, "user").value_or("-"));
    });
    // Observers of another name are not called by a login post.
    NotificationCenter::addObserver("logout", &ownerA, [this](const Notification&) { heard.push_back("A:out"); });
    NotificationCenter::addObserver(
        "login", &ownerB, [this](const Notification& n) { heard.push_back(n.object == &ownerA ? "B:from A" : "B:?"); });
    NotificationCenter::post("login", Json{{"user", "42"}}, &ownerA);
    EXPECT_EQ(heard, (Lines{"A:42", "B:from A"}));
}

TEST_F(NotificationCenterTest, RemovedObserversHearNothingEvenMidPost) {
    NotificationCenter::ObserverId second = 0;
    NotificationCenter::addObserver("tick", &ownerA, [&](const Notification&) {
        heard.push_back("first");
        NotificationCenter::removeObserver(second);  // the one after it must not be called now
    });
    second = NotificationCenter::addObserver("tick", &ownerA, [&](const Notification&) { heard.push_back("second"); });
    NotificationCenter::addObserver("tick", &ownerB, [&](const Notification&) { heard.push_back("B"); });
    NotificationCenter::post("tick");
    // B was added after the removed observer and still runs in the same post.
    EXPECT_EQ(heard, (Lines{"first", "B"}));

    heard.clear();
    // removeAll drops every observer registered with ownerA, leaving only B.
    NotificationCenter::removeAll(&ownerA);
    NotificationCenter::post("tick");
    EXPECT_EQ(heard, (Lines{"B"}));
}

#include <optional>
#include <string>
#include <vector>

#include "../shell/ShellTestSupport.h"
#include "devserver/DevServer.h"
#include "tests/support/LocalApiServer.h"
#include "platform/core/Bundle.h"
#include "services/api/CurlTransport.h"

namespace {

const platform::Json kUnauthorizedBody = {{"StatusCode", 0}};

platform::Json loginReply(const std::string& token) {
    return {{"StatusCode", 1}, {"Message", "登录成功"}, {"Result", {{"Id", 1001}, {"LoginToken", token}}}};
}

class RenewalTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The delegate installs the renewal that screens call; no launch needed.
        app = std::make_shared<AppDelegate>();
    }
    void TearDown() override {
        // The screens go before the client is reset, as they would at a test's end.
        screens.clear();
        ShellTest::TearDown();
    }

    // A screen request through the standard handling, counting its outcomes.
    struct Outcome {
        int successes = 0;
        int failures = 0;
    };
    std::shared_ptr<Outcome> request(const std::string& path, const std::shared_ptr<platform::ViewController>& screen) {
        auto outcome = std::make_shared<Outcome>();
        PBRequest r;
        r.path = path;
        r.parameters = [] { return APIParameters{{"uid", "1001"}}; };
        r.success = [outcome](const platform::Json&) { ++outcome->successes; };
        r.failure = [outcome](auto&, auto&) { ++outcome->failures; };
        PBSendRequest(screen, std::move(r));
        return outcome;
    }

    // One request a path, each from a screen of its own that stays open.
    std::vector<std::shared_ptr<Outcome>> requestEach(const std::vector<std::string>& paths) {
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (const auto& path : paths) {
            screens.push_back(std::make_shared<platform::ViewController>());
            outcomes.push_back(request(path, screens.back()));
        }
        return outcomes;
    }

    const std::vector<std::string> kConcurrentPaths = {"v1/user/getUserCoins", "v1/ads/getAdList",
                                                       "v1/ads/getSharingAdList"};
    std::vector<std::shared_ptr<platform::ViewController>> screens;
    std::vector<std::optional<bool>> answers;
    std::function<void(bool)> recordAnswer() {
        size_t slot = answers.size();
        answers.emplace_back();
        return [this, slot](bool ok) { answers[slot] = ok; };
    }
};

TEST_F(RenewalTest, NobodyLoggedInAnswersNoLaterWithoutARequest) {
    std::optional<bool> answer;
    AppDelegate::autoLoginWithCompletion([&answer](bool ok) { answer = ok; });
    EXPECT_EQ(answer, std::nullopt);  // never inside the call
    settle();
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(transport->history().empty());
}

TEST_F(RenewalTest, ALoginWithTheStoredCredentialsStoresTheNewToken) {
    logIn("old-token");
    auto done = recordAnswer();
    AppDelegate::autoLoginWithCompletion(done);
    auto login = transport->pendingRequest(kLogin);
    ASSERT_TRUE(login);
    auto parameters = ScriptedTransport::parametersOf(*login);
    EXPECT_EQ(parameters["userName"], "13800138000");
    EXPECT_EQ(parameters["password"], "dc3949ba59abbe56");
    ASSERT_TRUE(answer(kLogin, loginReply("new-token")));
    EXPECT_EQ(answers[0], true);
    EXPECT_EQ(UserInfo::userAuthByLogin(), "new-token");
}

// YES only for a non-empty token read and stored; anything else leaves the old token.
TEST_F(RenewalTest, RepliesWithoutAUsableTokenAnswerNo) {
    struct Case {
        const char* name;
        platform::Json body;
        long status;
    };
    const std::vector<Case> cases = {
        {"status 0", {{"StatusCode", 0}, {"Message", "用户名或密码错误"}}, 200},
        {"result not an object", {{"StatusCode", 1}, {"Result", "token"}}, 200},
        {"result an array", {{"StatusCode", 1}, {"Result", {{{"LoginToken", "t"}}}}}, 200},
        {"no token", {{"StatusCode", 1}, {"Result", {{"Id", 1001}}}}, 200},
        {"empty token", loginReply(""), 200},
        {"null token", {{"StatusCode", 1}, {"Result", {{"LoginToken", nullptr}}}}, 200},
        {"token too long", loginReply(std::string(4097, 't')), 200},
        {"token with a line break", loginReply("new\r\ntoken"), 200},
        {"token a number", {{"StatusCode", 1}, {"Result", {{"Id", 1001}, {"LoginToken", 77}}}}, 200},
        {"401 on the login itself", kUnauthorizedBody, 401},
        {"server error", kUnauthorizedBody, 500},
    };
    logIn("old-token");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        AppDelegate::autoLoginWithCompletion(recordAnswer());
        ASSERT_TRUE(answer(kLogin, c.body, c.status));
        EXPECT_EQ(answers[0], false);
        EXPECT_EQ(UserInfo::userAuthByLogin(), "old-token");
        EXPECT_FALSE(transport->hasPending(kLogin));  // no renewal of the renewal
    }
}

TEST_F(RenewalTest, ATokenForAUserWhoLoggedOutMeanwhileIsNotWritten) {
    logIn("old-token");
    AppDelegate::autoLoginWithCompletion(recordAnswer());
    ASSERT_TRUE(UserInfo::logoutByUserId("1001"));
    ASSERT_TRUE(answer(kLogin, loginReply("late-token")));
    EXPECT_EQ(answers[0], false);
    EXPECT_EQ(UserInfo::initById("1001")->mUserAuth.value_or(""), "");
}

// Concurrent 401s wait for one login and all repeat with the token it brought.
TEST_F(RenewalTest, ConcurrentUnauthorizedRequestsShareOneLogin) {
    logIn("old-token");
    const std::vector<std::string>& paths = kConcurrentPaths;
    auto outcomes = requestEach(paths);
    for (auto& path : paths) ASSERT_TRUE(answer(path, kUnauthorizedBody, 401));
    // An activation with automatic login joins the renewal under way.
    AppDelegate::autoLoginWithCompletion(nullptr);
    settle();
    EXPECT_EQ(sent(kLogin), 1u);

    ASSERT_TRUE(answer(kLogin, loginReply("new-token")));
    for (auto& path : paths) {
        SCOPED_TRACE(path);
        auto repeat = transport->pendingRequest(path);
        ASSERT_TRUE(repeat);
        EXPECT_EQ(ScriptedTransport::headerOf(*repeat, "Authorization"), "new-token");
        ASSERT_TRUE(answer(path, {{"StatusCode", 1}, {"Result", 1}}));
    }
    for (auto& outcome : outcomes) {
        EXPECT_EQ(outcome->successes, 1);
        EXPECT_EQ(outcome->failures, 0);
    }
    EXPECT_EQ(sent(kLogin), 1u);

    // Once answered, the next renewal sends a login of its own.
    AppDelegate::autoLoginWithCompletion(nullptr);
    EXPECT_EQ(sent(kLogin), 2u);
}

TEST_F(RenewalTest, WaitersShareAFailedAnswerToo) {
    logIn("old-token");
    AppDelegate::autoLoginWithCompletion(recordAnswer());
    AppDelegate::autoLoginWithCompletion(recordAnswer());
    ASSERT_TRUE(answer(kLogin, {{"StatusCode", 0}}));
    EXPECT_EQ(answers, (std::vector<std::optional<bool>>{false, false}));
    EXPECT_EQ(sent(kLogin), 1u);
}

// A 401 that arrives after the shared renewal has answered refused a token the
// renewal already replaced: it repeats at once with the stored token, and the
// repeat mark still holds.
TEST_F(RenewalTest, ALate401OnAReplacedTokenRepeatsWithoutALogin) {
    logIn("old-token");
    const std::vector<std::string>& paths = kConcurrentPaths;
    auto outcomes = requestEach(paths);
    // The first 401 renews; the login answers before the others' 401s arrive.
    ASSERT_TRUE(answer(paths[0], kUnauthorizedBody, 401));
    ASSERT_TRUE(answer(kLogin, loginReply("new-token")));
    ASSERT_TRUE(answer(paths[0], {{"StatusCode", 1}, {"Result", 1}}));

    for (size_t i = 1; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        ASSERT_TRUE(answer(paths[i], kUnauthorizedBody, 401));
        auto repeat = transport->pendingRequest(paths[i]);
        ASSERT_TRUE(repeat) << "repeated at once";
        EXPECT_EQ(ScriptedTransport::headerOf(*repeat, "Authorization"), "new-token");
        EXPECT_EQ(sent(kLogin), 1u);
    }
    ASSERT_TRUE(answer(paths[1], {{"StatusCode", 1}, {"Result", 1}}));
    // A 401 on the repeat is an ordinary failure: no login, no further repeat.
    ASSERT_TRUE(answer(paths[2], kUnauthorizedBody, 401));
    EXPECT_FALSE(transport->hasPending(paths[2]));
    EXPECT_FALSE(transport->hasPending(kLogin));
    EXPECT_EQ(sent(kLogin), 1u);
    EXPECT_EQ(outcomes[0]->successes, 1);
    EXPECT_EQ(outcomes[1]->successes, 1);
    EXPECT_EQ(outcomes[2]->successes, 0);
    EXPECT_EQ(outcomes[2]->failures, 1);
    EXPECT_EQ(UserInfo::userAuthByLogin(), "new-token");
}

// Logged out meanwhile, nothing is stored to repeat with: the renewal answers NO
// and nothing more is sent.
TEST_F(RenewalTest, ALate401AfterALogoutNeitherRepeatsNorLogsIn) {
    logIn("old-token");
    auto screen = std::make_shared<platform::ViewController>();
    auto outcome = request(kUserCoins, screen);
    ASSERT_TRUE(UserInfo::logoutByUserId("1001"));
    ASSERT_TRUE(answer(kUserCoins, kUnauthorizedBody, 401));
    EXPECT_FALSE(transport->hasPending(kUserCoins));
    EXPECT_EQ(sent(kLogin), 0u);
    EXPECT_EQ(outcome->successes + outcome->failures, 0);
}

// A renewal is shared only by the user it renews: another user's 401 (after a
// logout and a new login) waits for it to end, then renews that user's login.
TEST_F(RenewalTest, AnotherUsers401WaitsForTheRenewalThenRenewsItsOwn) {
    logIn("token-a", 0, "1001");
    auto first = std::make_shared<platform::ViewController>();
    auto second = std::make_shared<platform::ViewController>();
    auto a = request(kUserCoins, first);
    ASSERT_TRUE(answer(kUserCoins, kUnauthorizedBody, 401));
    ASSERT_EQ(sent(kLogin), 1u);

    ASSERT_TRUE(UserInfo::logoutByUserId("1001"));
    UserInfo other;
    other.mUserId = "1002";
    other.mUserMobile = "13900139000";
    other.mUserPassword = "0123456789abcdef";
    other.mUserAuth = "token-b";
    other.mUserLogin = 1;
    ASSERT_TRUE(other.saveItem());
    auto b = request("v1/ads/getAdList", second);
    ASSERT_TRUE(answer("v1/ads/getAdList", kUnauthorizedBody, 401));
    EXPECT_EQ(sent(kLogin), 1u) << "waits for the renewal under way";

    // The first user's renewal ends (for nobody, as that user left); then the second renews.
    ASSERT_TRUE(answer(kLogin, loginReply("late-a")));
    EXPECT_FALSE(transport->hasPending(kUserCoins));
    auto login = transport->pendingRequest(kLogin);
    ASSERT_TRUE(login) << "the second user's own renewal";
    EXPECT_EQ(ScriptedTransport::parametersOf(*login)["userName"], "13900139000");
    ASSERT_TRUE(answer(kLogin, loginReply("token-b2")));
    auto repeat = transport->pendingRequest("v1/ads/getAdList");
    ASSERT_TRUE(repeat);
    EXPECT_EQ(ScriptedTransport::headerOf(*repeat, "Authorization"), "token-b2");
    ASSERT_TRUE(answer("v1/ads/getAdList", {{"StatusCode", 1}, {"Result", 1}}));
    EXPECT_EQ(b->successes, 1);
    EXPECT_EQ(a->successes + a->failures, 0) << "the first user's request ends silently";
    EXPECT_EQ(UserInfo::userAuthByLogin(), "token-b2");
    EXPECT_EQ(sent(kLogin), 2u);
}

// Against the local server, which ends a user's older tokens at every login:
// one shared login leaves every repeated request with the live token.
class RenewalWithServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVADatabaseManager::resetForTests();
        BaseAPIRequest::resetForTests();
        ASSERT_TRUE(startLocalApiServer(server));
        transport = std::make_shared<CurlTransport>();
        HttpTransport::setShared(transport);
        app = std::make_shared<AppDelegate>();
    }
    void TearDown() override {
        HttpTransport::setShared(nullptr);
        transport.reset();
        server->stop();
        PBLoginRenewal::install(nullptr);
        BaseAPIRequest::resetForTests();
        PVADatabaseManager::resetForTests();
    }

    platform::testing::TestContext context;
    std::unique_ptr<devserver::DevServer> server;
    std::shared_ptr<CurlTransport> transport;
    std::shared_ptr<AppDelegate> app;
};

TEST_F(RenewalWithServerTest, NobodyIsLeftHoldingADeadToken) {
    UserInfo user;
    user.mUserId = "10001";
    user.mUserMobile = "13800138000";
    user.mUserPassword = "dc3949ba59abbe56";
    user.mUserAuth = server->tokens().issue("10001");
    user.mUserLogin = 1;
    ASSERT_TRUE(user.saveItem());
    server->tokens().setDropOlderAtIssue(true);
    // Three 401s, as a token that died under three tabs.
    for (int i = 0; i < 3; ++i) {
        devserver::ScriptedReply expired = devserver::ScriptedReply::with(401, "");
        expired.held = true;
        server->script().push("v1/user/getUserCoins", expired);
    }

    int successes = 0, failures = 0;
    std::vector<std::shared_ptr<platform::ViewController>> screens;
    for (int i = 0; i < 3; ++i) {
        PBRequest r;
        r.path = "v1/user/getUserCoins";
        r.parameters = [] { return APIParameters{{"uid", "10001"}}; };
        r.silentFailure = true;
        r.success = [&successes](const platform::Json&) { ++successes; };
        r.failure = [&failures](auto&, auto&) { ++failures; };
        // Each from its own screen, as three tabs would.
        screens.push_back(std::make_shared<platform::ViewController>());
        PBSendRequest(screens.back(), std::move(r));
    }
    ASSERT_TRUE(platform::MainQueue::pumpUntil(
        [&] { return server->script().heldCount("v1/user/getUserCoins") == 3; }, 20));
    // One at a time: the later 401s reach the app after the renewal has answered
    // and its repeat has succeeded.
    for (int released = 1; released <= 3; ++released) {
        SCOPED_TRACE(released);
        ASSERT_TRUE(server->script().releaseOne("v1/user/getUserCoins"));
        ASSERT_TRUE(platform::MainQueue::pumpUntil([&] { return successes + failures == released; }, 20));
        EXPECT_EQ(server->receivedCount("v1/user/login"), 1u);
    }
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(server->tokens().liveCount(), 1u);
    EXPECT_TRUE(server->tokens().userFor(UserInfo::userAuthByLogin()));
}

}  // namespace

/*
 * Tests the shake-to-load behaviour of the ad detail screen. A shake sent through the application
 * singleton asks for a random ad only while the screen is first responder and no ad or answer
 * request is still out. The fixture pushes the screen under a navigation controller. The scripted
 * transport holds each request until the test replies, and pump or settle runs the callbacks that
 * follow. Loops that replace the transport must also make it shared, so the screen's requests
 * reach the new one and the sent counts start at zero.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AdsFixture.h"
#include "ads/PVAAdDetailVC.h"
#include "platform/ui/Application.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

using platform::Json;

namespace {

// The tests match requests by these paths when they count them with sent() or look them up with
// pendingRequest().
const char* kShakeInfo = "v1/ads/getAdInfo";
const char* kShakeRandom = "v1/ads/getSrandomAd";
const char* kShakeAnswer = "v1/user/makeMoney";

// Answer ids are id*10+i and titles are name plus the index, so shakeAdReply(8, "奶粉") gives
// answers 80 "奶粉0" and 81 "奶粉1", with question id 800; tests look for "奶粉0" to tell which ad was
// drawn last.
Json shakeAdReply(int id, const std::string& name, int answers = 2) {
    Json list = Json::array();
    for (int i = 0; i < answers; ++i) list.push_back({{"Id", id * 10 + i}, {"Title", name + std::to_string(i)}});
    return {{"StatusCode", 1},
            {"Message", ""},
            {"Result",
             {{"Id", id},
              {"Name", name},
              {"Paths", "/a.jpg"},
              {"Question", {{"Id", id * 100}, {"Title", "问"}}},
              {"Answers", list}}}};
}

}  // namespace

// Shakes, the retry view and the later loads of the answer screen.
class AdDetailShakeTest : public AdsTest {
protected:
    // The plain root controller means popping still leaves a shown screen. pump finishes the push
    // so the first ad request goes out, but it gets no reply here.
    std::shared_ptr<PVAAdDetailVC> open(const std::string& adID = "7") {
        show(std::make_shared<platform::ViewController>());
        auto screen = std::make_shared<PVAAdDetailVC>();
        screen->setAdID(adID);
        nav->pushViewController(screen, true);
        driver.pump();
        return screen;
    }
    // Replies to the info request with ad 7 and two answers, so rows 0 and 1 exist afterwards.
    std::shared_ptr<PVAAdDetailVC> openLoaded() {
        auto screen = open();
        EXPECT_TRUE(transport->replyJson(kShakeInfo, shakeAdReply(7, "红酒")));
        settle();
        return screen;
    }
    // The tap disables every answer at once, which the driver reports as a
    // refused tap; what counts is that the answer went out.
    bool tapAnswer(int i) {
        size_t before = sent(kShakeAnswer);
        driver.tapTag(PVAAdDetailVC::kAnswerTag + i);
        return sent(kShakeAnswer) == before + 1;
    }
    // The tests read the return value as whether the screen received the shake. The pump lets any
    // request the shake started go out before the caller counts it.
    bool shake() {
        bool heard = platform::Application::shared().simulateShake();
        driver.pump();
        return heard;
    }
    // Only direct subviews of the container with this exact tag are counted, so rows left over
    // from an earlier draw show up as a count above one.
    size_t count(const PVAAdDetailVC& screen, int64_t tag) const {
        size_t n = 0;
        for (auto& v : screen.container()->subviews()) n += v->tag() == tag;
        return n;
    }
};

// Shake support is switched off first, so reading true later shows the screen switched it on.
// After the pop the screen gives up first responder and the status bar returns to LightContent, so
// a shake reaches nothing and sends no random request.
TEST_F(AdDetailShakeTest, TheScreenHoldsFirstResponderAndTheDarkStatusBarWhileShown) {
    auto& app = platform::Application::shared();
    app.setApplicationSupportsShakeToEdit(false);
    auto screen = openLoaded();
    EXPECT_TRUE(app.applicationSupportsShakeToEdit());
    EXPECT_TRUE(screen->isFirstResponder());
    EXPECT_EQ(app.statusBarStyle(), platform::StatusBarStyle::Default);
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(screen->isFirstResponder());
    EXPECT_EQ(app.statusBarStyle(), platform::StatusBarStyle::LightContent);
    EXPECT_FALSE(shake());
    EXPECT_EQ(sent(kShakeRandom), 0u);
}

// A text field that starts editing takes first responder from the screen; the screen taking it back ends the editing.
TEST_F(AdDetailShakeTest, ThereIsOneFirstResponder) {
    auto screen = openLoaded();
    auto field = platform::TextField::create({0, 100, 200, 30});
    screen->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(screen->isFirstResponder());
    EXPECT_FALSE(shake());
    ASSERT_TRUE(screen->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(shake());
    EXPECT_EQ(sent(kShakeRandom), 1u);
    // A screen that does not ask for it never gets it.
    auto plain = std::make_shared<platform::ViewController>();
    // A plain controller refuses first responder, and the screen keeps it.
    EXPECT_FALSE(plain->becomeFirstResponder());
    EXPECT_TRUE(screen->isFirstResponder());
}

// One shake, one load: further shakes wait until a load's reply has come, whatever it was.
TEST_F(AdDetailShakeTest, AShakeStartsOneLoadUntilItsReplyHasCome) {
    // Both a good reply and a refused one must unblock further shakes; each pass opens a fresh
    // screen on a fresh transport.
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openLoaded();
        ASSERT_TRUE(shake());
        ASSERT_TRUE(shake());
        EXPECT_EQ(sent(kShakeRandom), 1u);
        EXPECT_TRUE(driver.isShowing("获取广告..."));
        // screen->shake() is false while the load is out and true once its reply has settled.
        EXPECT_FALSE(screen->shake());
        if (succeeds)
            transport->replyJson(kShakeRandom, shakeAdReply(8, "奶粉"));
        else
            transport->replyJson(kShakeRandom, {{"StatusCode", 0}, {"Message", "暂无广告"}});
        settle();
        // A refused random load raises no alert; the retry view ("点击刷新") shows instead of the new
        // ad.
        EXPECT_FALSE(alertMessage());
        EXPECT_TRUE(screen->shake());
        EXPECT_EQ(driver.isShowing("奶粉0"), succeeds);
        EXPECT_EQ(driver.isShowing("点击刷新"), !succeeds);
        ASSERT_TRUE(shake());
        EXPECT_EQ(sent(kShakeRandom), 2u);
        // Popping to root lets the next pass push a new screen with no state from this one.
        nav->popToRootViewControllerAnimated(false);
    }
}

// While an answer is out a shake does nothing; after a refused answer it brings the next ad.
TEST_F(AdDetailShakeTest, ShakesWaitForTheAnswersReply) {
    // A login is needed because the answer request carries the user id.
    logIn();
    auto screen = openLoaded();
    ASSERT_TRUE(tapAnswer(1)) << driver.printScreen();
    // The shake is still received, but it starts no load while the answer is unanswered.
    ASSERT_TRUE(shake());
    EXPECT_EQ(sent(kShakeRandom), 0u);
    transport->replyJson(kShakeAnswer,
                         {{"StatusCode", 0}, {"Message", "回答错误"}, {"Result", {{"Answer", {{"Id", 70}}}}}});
    settle();
    // The refusal's alert has to be dismissed before a shake starts a load.
    driver.tapAlertButton("确定");
    ASSERT_TRUE(shake());
    EXPECT_EQ(sent(kShakeRandom), 1u);
}

// A shake while the first load is out, whose reply comes last: one set of rows.
TEST_F(AdDetailShakeTest, EveryDrawStartsFromAClearContainer) {
    // The info request stays pending, and the shake adds a random request, hence two pending. The
    // three-answer random reply settles first, then the two-answer info reply. Only ad 7's two
    // rows must remain, with no third row and no "奶粉0" left over from the earlier draw.
    auto screen = open();
    ASSERT_TRUE(shake());
    ASSERT_EQ(transport->pending().size(), 2u);
    transport->replyJson(kShakeRandom, shakeAdReply(8, "奶粉", 3));
    settle();
    transport->replyJson(kShakeInfo, shakeAdReply(7, "红酒", 2));
    settle();
    EXPECT_EQ(count(*screen, PVAAdDetailVC::kAnswerTag), 1u);
    // Marks are checked too, so neither buttons nor marks are added on top of an earlier draw.
    EXPECT_EQ(count(*screen, PVAAdDetailVC::kMarkTag + 1), 1u);
    EXPECT_FALSE(screen->container()->viewWithTag(PVAAdDetailVC::kAnswerTag + 2));
    EXPECT_FALSE(driver.isShowing("奶粉0"));
    EXPECT_TRUE(driver.isShowing("红酒1"));
}

// An answer's reply that comes after its question has been replaced marks nothing on the new one.
TEST_F(AdDetailShakeTest, AnAnswerForAQuestionNoLongerShownIsDropped) {
    logIn();
    // The renewal hook keeps its completion so the test decides when renewal ends; until then the
    // 401 answer waits.
    PBLoginRenewal::Completion renew;
    PBLoginRenewal::install([&](PBLoginRenewal::Completion done) { renew = std::move(done); });
    auto screen = openLoaded();
    ASSERT_TRUE(tapAnswer(1)) << driver.printScreen();
    auto first = transport->pendingRequest(kShakeAnswer);
    ASSERT_TRUE(first);
    // A 401 with an empty body starts the renewal.
    transport->reply(kShakeAnswer, 401, "");
    settle();
    ASSERT_TRUE(renew);
    // The renewal is slow; the user shakes for another ad meanwhile.
    ASSERT_TRUE(shake());
    transport->replyJson(kShakeRandom, shakeAdReply(8, "奶粉", 2));
    settle();
    // Ending the renewal resends the same answer parameters even though ad 8 is now shown.
    renew(true);
    settle();
    auto repeat = transport->pendingRequest(kShakeAnswer);
    ASSERT_TRUE(repeat);
    EXPECT_EQ(ScriptedTransport::parametersOf(*repeat), ScriptedTransport::parametersOf(*first));
    transport->replyJson(kShakeAnswer,
                         {{"StatusCode", 1}, {"Message", "回答正确"}, {"Result", {{"Answer", {{"Id", 80}}}}}});
    settle();
    // The correct reply's marks all stay hidden because the question now shown is not the one
    // answered. Advancing five seconds, past the three-second delay, shows that no next ad was
    // scheduled: the only random request is the shake's.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(screen->container()->viewWithTag(PVAAdDetailVC::kMarkTag + i)->isHidden());
    driver.advance(5);
    EXPECT_EQ(sent(kShakeRandom), 1u);
}

// A timed-out first load alerts, then detaches the content view and shows the retry view. Tapping
// retry asks for a random ad with no parameters instead of the info request again, so the info
// count stays at one. A lost connection on that retry raises no alert and leaves the retry view
// up.
TEST_F(AdDetailShakeTest, AFailedFirstLoadOffersARetryThatAsksForARandomAd) {
    auto screen = open("42");
    transport->timeOut(kShakeInfo);
    settle();
    EXPECT_EQ(alertMessage(), "请求超时");
    driver.tapAlertButton("确定");
    EXPECT_EQ(screen->contentView()->superview(), nullptr);
    ASSERT_TRUE(driver.tapText("点击刷新"));
    EXPECT_FALSE(screen->errorView()->isVisibleOnScreen());
    auto retry = transport->pendingRequest(kShakeRandom);
    ASSERT_TRUE(retry);
    EXPECT_TRUE(ScriptedTransport::parametersOf(*retry).empty());
    EXPECT_EQ(sent(kShakeInfo), 1u);
    transport->failConnection(kShakeRandom);
    settle();
    EXPECT_FALSE(alertMessage());
    EXPECT_TRUE(driver.isShowing("点击刷新"));

    ASSERT_TRUE(driver.tapText("点击刷新"));
    transport->replyJson(kShakeRandom, shakeAdReply(8, "奶粉"));
    settle();
    EXPECT_FALSE(driver.isShowing("点击刷新"));
    // After a successful retry the content view is attached again and is the view's first subview.
    ASSERT_EQ(screen->contentView()->superview(), screen->view());
    EXPECT_EQ(screen->view()->subviews().front(), screen->contentView());
    EXPECT_TRUE(driver.isShowing("奶粉0"));
}

// The scheduled next ad holds the screen and runs even when the user has left.
TEST_F(AdDetailShakeTest, TheNextAdStillLoadsAfterTheScreenWasLeft) {
    // A credited answer schedules the next ad three seconds later. One second after the pop the
    // screen is still alive, because the schedule holds it. At three seconds the random request
    // goes out with the overlay shown. Once its reply settles, the screen is released.
    logIn();
    std::weak_ptr<PVAAdDetailVC> weak;
    {
        auto screen = openLoaded();
        weak = screen;
        ASSERT_TRUE(tapAnswer(0)) << driver.printScreen();
        transport->replyJson(kShakeAnswer,
                             {{"StatusCode", 1}, {"Message", "对"}, {"Result", {{"Answer", {{"Id", 70}}}}}});
        settle();
        // The pop happens inside the block so the local pointer is gone at the closing brace,
        // leaving only the schedule to keep the screen alive.
        nav->popViewControllerAnimated(true);
    }
    driver.advance(1);
    EXPECT_FALSE(weak.expired());
    driver.advance(2);
    EXPECT_EQ(sent(kShakeRandom), 1u);
    EXPECT_TRUE(overlayShown());
    transport->replyJson(kShakeRandom, shakeAdReply(8, "奶粉"));
    settle();
    EXPECT_TRUE(weak.expired());
}

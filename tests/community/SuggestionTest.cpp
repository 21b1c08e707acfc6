/*
 * Tests the feedback screen's placeholder, keyboard dismissal and single tap recogniser. It also
 * tests which characters are taken out of the sent text and how refusals and 401s are handled.
 * Most tests use the scripted transport, and SuggestionServerTest goes through CurlTransport to a
 * local development server. The fixture's open logs in and shows the screen, and the helpers find
 * the text view and placeholder label by the screen's tags. MenuScreensTest reaches this and the
 * other menu screens from the side menu and checks that each way back reopens the tab bar with the
 * menu visible.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommunityFixture.h"
#include "community/PVASuggestionVC.h"
#include "devserver/DevServer.h"
#include "tests/support/LocalApiServer.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"
#include "services/api/CurlTransport.h"
#include "shell/PVATabBarVC.h"

namespace {

const char* const kFeedback = "v1/user/feedback";
// U+2006, the one character the tests expect submit to remove from the text.
const std::string kSixPerEm = "\u2006";

// Pushed over the feedback screen to make it disappear and appear again.
class CoveringScreen : public PBBaseVC {
public:
    // Only the class name is overridden; pushing and popping it is enough to make the feedback
    // screen disappear and reappear.
    std::string className() const override { return "CoveringScreen"; }
};

class SuggestionTest : public CommunityTest {
protected:
    void open() {
        logIn();
        screen = show<PVASuggestionVC>();
    }
    std::shared_ptr<platform::TextView> textView() const {
        // Looked up through the driver by the screen's tag on every call, so it returns whatever
        // text view carries that tag at the time.
        return std::dynamic_pointer_cast<platform::TextView>(driver.findByTag(PVASuggestionVC::kTextViewTag));
    }
    bool placeholderShown() const {
        auto label = screen->contentView()->viewWithTag(PVASuggestionVC::kPlaceholderTag);
        // Shown only when the tagged label exists and is not hidden.
        return label && !label->isHidden();
    }
    bool type(const std::string& text) { return driver.typeText(textView(), text); }
    bool submit() { return driver.tapText("提交反馈"); }

    std::shared_ptr<PVASuggestionVC> screen;
};

TEST_F(SuggestionTest, ThePlaceholderShowsExactlyWhileTheTextIsEmpty) {
    open();
    EXPECT_TRUE(driver.isShowing("反馈"));
    EXPECT_TRUE(driver.isShowing("请输入反馈内容,最多可输入200字"));
    ASSERT_TRUE(type("好"));
    EXPECT_FALSE(placeholderShown());
    ASSERT_TRUE(type("用"));
    ASSERT_TRUE(textView()->deleteBackward());
    EXPECT_FALSE(placeholderShown());
    ASSERT_TRUE(textView()->deleteBackward());
    EXPECT_TRUE(placeholderShown()) << "deleting the last character shows it again";

    // Ending the editing with an empty text shows it too.
    auto label = screen->contentView()->viewWithTag(PVASuggestionVC::kPlaceholderTag);
    // Hiding the label by hand first shows that endEditing, not the earlier deletes, makes it
    // visible again.
    label->setHidden(true);
    EXPECT_TRUE(textView()->isFirstResponder());
    EXPECT_TRUE(platform::TextInput::endEditing(*screen->view(), true));
    EXPECT_TRUE(placeholderShown());
}

TEST_F(SuggestionTest, TapsOutsideAndTheSubmitButtonHideTheKeyboard) {
    open();
    ASSERT_TRUE(type("界面清楚"));
    ASSERT_TRUE(textView()->isFirstResponder());
    // A tap at (200, 400) ends editing and sends nothing.
    ASSERT_TRUE(driver.tapAt({200, 400})) << driver.lastFailure();
    EXPECT_FALSE(textView()->isFirstResponder());
    EXPECT_EQ(sent(kFeedback), 0u);

    ASSERT_TRUE(driver.tap(textView()));
    ASSERT_TRUE(textView()->isFirstResponder());
    ASSERT_TRUE(submit());
    // Submitting both resigns the keyboard and sends one request.
    EXPECT_FALSE(textView()->isFirstResponder());
    EXPECT_EQ(sent(kFeedback), 1u);
}

TEST_F(SuggestionTest, OneTapRecogniserHoweverOftenTheScreenAppears) {
    open();
    // Three covering cycles must leave exactly the one recogniser present at first.
    ASSERT_EQ(screen->view()->gestureRecognizers().size(), 1u);
    for (int i = 0; i < 3; ++i) {
        nav->pushViewController(std::make_shared<CoveringScreen>(), false);
        nav->popViewControllerAnimated(false);
        // Runs pending work so each push and pop takes effect before the next cycle.
        driver.pump();
    }
    EXPECT_EQ(screen->view()->gestureRecognizers().size(), 1u);
}

TEST_F(SuggestionTest, OnlySixPerEmSpacesAreTakenOut) {
    struct Case {
        const char* name;
        std::string typed;
        std::optional<std::string> content;  // none: refused before sending
    };
    // Only U+2006 is taken out, so "很", U+2006, "好 用" is sent as "很好 用", while ordinary blanks and
    // line breaks go as typed. A text that ends up empty is refused with a message and nothing is
    // sent.
    const std::vector<Case> cases = {
        {"nothing", "", std::nullopt},
        {"six-per-em spaces only", kSixPerEm + kSixPerEm, std::nullopt},
        {"blanks and line breaks", "  \n ", "  \n "},
        {"spaces inside", "很" + kSixPerEm + "好 用", "很好 用"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AlertView::resetForTests();
        open();
        // The empty case types nothing and leaves the text view empty.
        if (!c.typed.empty()) ASSERT_TRUE(type(c.typed));
        const size_t before = sent(kFeedback);
        ASSERT_TRUE(submit());
        if (!c.content) {
            EXPECT_EQ(shownMessage(), "请输入反馈内容");
            EXPECT_EQ(sent(kFeedback), before);
            continue;
        }
        ASSERT_EQ(sent(kFeedback), before + 1);
        EXPECT_TRUE(overlayShown());
        EXPECT_TRUE(driver.isShowing("反馈中..."));
        auto parameters = lastParameters(kFeedback);
        EXPECT_EQ(parameters["content"], *c.content);
        // uid is the logged-in user's id.
        EXPECT_EQ(parameters["uid"], "10001");
        // Answering clears the pending request so the next case starts without it.
        ASSERT_TRUE(answer(kFeedback, success()));
    }
}

TEST_F(SuggestionTest, AFailureKeepsTheTextForAnotherTry) {
    open();
    ASSERT_TRUE(type("很好用"));
    ASSERT_TRUE(submit());
    // A reply with StatusCode 0 is a refusal whose Message is shown as the alert.
    ASSERT_TRUE(answer(kFeedback, {{"StatusCode", 0}, {"Message", "反馈内容不能为空"}}));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(shownMessage(), "反馈内容不能为空");
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    // The typed text is kept and the feedback screen stays on top.
    EXPECT_EQ(textView()->text(), "很好用");
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(SuggestionTest, A401RenewsAndSendsTheTextOnceMore) {
    open();
    installRenewal(true);
    ASSERT_TRUE(type("第一版"));
    ASSERT_TRUE(submit());
    // The repeat reads the text view again.
    textView()->setText("第一版改");
    // The 401 brings one renewal and a second send carrying the edited text, with no alert.
    ASSERT_TRUE(answer(kFeedback, {{"StatusCode", 0}}, 401));
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(driver.alert(), nullptr);
    ASSERT_EQ(sent(kFeedback), 2u);
    EXPECT_EQ(lastParameters(kFeedback)["content"], "第一版改");
    // A second 401 renews nothing and shows nothing.
    ASSERT_TRUE(answer(kFeedback, {{"StatusCode", 0}}, 401));
    EXPECT_EQ(renewals, 1);
    // Still two sends: the retry's 401 is not sent again.
    EXPECT_EQ(sent(kFeedback), 2u);
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_FALSE(overlayShown());
}

TEST_F(SuggestionTest, AFailedRenewalLeavesTheScreenAsItWas) {
    open();
    installRenewal(false);
    ASSERT_TRUE(type("很好用"));
    ASSERT_TRUE(submit());
    ASSERT_TRUE(answer(kFeedback, {{"StatusCode", 0}}, 401));
    EXPECT_EQ(renewals, 1);
    // With the renewal failed, the request is not sent again.
    EXPECT_EQ(sent(kFeedback), 1u);
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_EQ(textView()->text(), "很好用");
}

// The four menu screens open from their rows, and their ways back show the
// tab bar with the menu open.
class MenuScreensTest : public CommunityMenuTest {};

// Each case gives the menu row's text, the expected content root class and a text that screen
// shows.
TEST_F(MenuScreensTest, EachRowOpensItsScreenAndItsBackButtonReturnsToTheMenu) {
    struct Case {
        const char* row;
        const char* screen;
        const char* shows;
    };
    const std::vector<Case> cases = {
        {"粉丝中心", "PVARelationCenterVC", "关注"},
        {"消息", "PVAMessageVC", "我的消息"},
        {"设置", "PVASettingsVC", "修改密码"},
        {"反馈", "PVASuggestionVC", "提交反馈"},
    };
    logIn();
    enter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Tapping a row must make that row's screen the content root and hide the side menu.
        ASSERT_TRUE(driver.tapText(c.row)) << driver.lastFailure();
        auto root = contentRoot();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->className(), c.screen);
        EXPECT_FALSE(sideMenu->isMenuVisible());
        // The relation centre's first load is answered so the overlay goes.
        if (transport->hasPending("v1/user/getUserRelations"))
            ASSERT_TRUE(answer("v1/user/getUserRelations", success({{"List", platform::Json::array()}})));
        EXPECT_TRUE(driver.isShowing(c.shows)) << driver.printScreen();
        // Taps the back button's point, which must restore the tab bar as content root with the
        // menu open.
        ASSERT_TRUE(driver.tapAt({15, 42})) << driver.lastFailure();
        EXPECT_EQ(contentRoot(), app->tabVC());
        EXPECT_TRUE(sideMenu->isMenuVisible());
    }
}

TEST_F(MenuScreensTest, TheFeedbackSuccessReturnsToTheMenu) {
    logIn();
    enter();
    ASSERT_TRUE(driver.tapText("反馈"));
    ASSERT_TRUE(driver.typeText(driver.findByTag(PVASuggestionVC::kTextViewTag), "界面清楚，很好用"));
    ASSERT_TRUE(driver.tapText("提交反馈"));
    // With StatusCode 1 the server's Message is not shown; the screen's own 反馈成功 is, and the
    // feedback screen stays until the alert is dismissed.
    ASSERT_TRUE(answer(kFeedback, {{"StatusCode", 1}, {"Message", "感谢您的反馈"}}));
    EXPECT_EQ(shownMessage(), "反馈成功");
    EXPECT_TRUE(std::dynamic_pointer_cast<PVASuggestionVC>(contentRoot()));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    EXPECT_EQ(contentRoot(), app->tabVC());
    EXPECT_TRUE(sideMenu->isMenuVisible());
    EXPECT_TRUE(driver.isShowing("提现功能"));
}

// Through real HTTP to the local server: what arrives is what was typed.
class SuggestionServerTest : public SuggestionTest {
protected:
    // Swaps the shared transport for CurlTransport so requests go over HTTP to the local server
    // started here.
    void SetUp() override {
        SuggestionTest::SetUp();
        ASSERT_TRUE(startLocalApiServer(server));
        curl = std::make_shared<CurlTransport>();
        HttpTransport::setShared(curl);
    }
    // Undoes SetUp in reverse order: the shared transport is cleared before the curl transport is
    // released and the server stopped.
    void TearDown() override {
        HttpTransport::setShared(nullptr);
        curl.reset();
        server->stop();
        SuggestionTest::TearDown();
    }

    std::unique_ptr<devserver::DevServer> server;
    std::shared_ptr<CurlTransport> curl;
};

TEST_F(SuggestionServerTest, TheTextReachesTheServerUnchanged) {
    std::string chinese;
    // 500 copies of one character, more than the 200 the placeholder mentions, to show the text
    // reaches the server at full length.
    for (int i = 0; i < 500; ++i) chinese += "好";
    // The first text mixes characters that carry meaning in query strings and forms with a line
    // break and a character outside the basic plane.
    const std::vector<std::string> texts = {"a&b=c#d+e%\n😀", chinese};
    logIn();
    UserInfo user = *UserInfo::initById("10001");
    // Replaces the stored user's auth with a token issued by the local server, so it accepts the
    // requests.
    user.mUserAuth = server->tokens().issue("10001");
    ASSERT_TRUE(user.saveItem());
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 12));
        platform::AlertView::resetForTests();
        screen = show<PVASuggestionVC>();
        ASSERT_TRUE(type(text));
        ASSERT_TRUE(submit());
        // Pumps until an alert appears, with 20 as the limit given to pumpUntil, since the reply
        // comes over real HTTP.
        ASSERT_TRUE(driver.pumpUntil([] { return platform::AlertView::visibleAlert() != nullptr; }, 20));
        EXPECT_EQ(shownMessage(), "反馈成功");
        auto received = server->lastReceived(kFeedback);
        ASSERT_TRUE(received);
        auto content = received->params.find("content");
        ASSERT_NE(content, received->params.end());
        EXPECT_EQ(content->second, text);
        EXPECT_EQ(received->params.find("uid")->second, "10001");
    }
}

}  // namespace

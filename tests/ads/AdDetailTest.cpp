/*
 * Tests the ad detail screen's first load, answer layout, answer sending, mark drawing, login
 * renewal and picture address rules. The helpers read the screen through its container's tagged
 * subviews: the answer button for row i is tagged kAnswerTag+i and its mark kMarkTag+i. marks()
 * turns each row into an image name or a state word. detailReply builds replies whose shape the
 * tests change per case. Loops replace the shared transport and pop to root each pass, so counts
 * and screens from one case don't carry into the next.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "ads/PVAAdDetailVC.h"
#include "platform/ui/Application.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toast.h"

using platform::Json;

namespace {

const char* kInfo = "v1/ads/getAdInfo";
const char* kDetailRandom = "v1/ads/getSrandomAd";
const char* kAnswer = "v1/user/makeMoney";

// Ids count up from firstId, so the default three answers have ids 51, 52 and 53 and titles "答案0"
// to "答案2".
Json answersOf(int count, int firstId = 51) {
    Json answers = Json::array();
    for (int i = 0; i < count; ++i) answers.push_back({{"Id", firstId + i}, {"Title", "答案" + std::to_string(i)}});
    return answers;
}

// The id is Json so tests can give a number or a text. A negative answer count leaves out both
// Question and Answers, while 0 keeps the question and an empty answer list.
Json detailReply(const Json& id, const std::string& name = "红酒", int answers = 3,
                 const Json& paths = "/ads/red wine.jpg") {
    Json result = {{"Id", id}, {"Name", name}, {"Paths", paths}};
    if (answers >= 0) {
        result["Question"] = {{"Id", 900}, {"Title", name + "是哪国的？"}};
        result["Answers"] = answersOf(answers);
    }
    return {{"StatusCode", 1}, {"Message", ""}, {"Result", result}};
}

// A null rightId leaves out Result entirely, modelling a reply that names no right answer.
Json answerReply(int status, const std::string& message, const Json& rightId) {
    Json reply = {{"StatusCode", status}, {"Message", message}};
    if (!rightId.is_null()) reply["Result"] = {{"Answer", {{"Id", rightId}}}};
    return reply;
}

}  // namespace

class AdDetailTest : public AdsTest {
protected:
    std::shared_ptr<PVAAdDetailVC> open(const std::string& adID) {
        show(std::make_shared<platform::ViewController>());
        auto screen = std::make_shared<PVAAdDetailVC>();
        screen->setAdID(adID);
        nav->pushViewController(screen, true);
        driver.pump();
        return screen;
    }
    // By default this loads ad 7 with three answers and question 900.
    std::shared_ptr<PVAAdDetailVC> openLoaded(const Json& reply = detailReply(7)) {
        auto screen = open("7");
        EXPECT_TRUE(transport->replyJson(kInfo, reply));
        settle();
        return screen;
    }
    // Only direct subviews of the container with exactly this tag are collected.
    std::vector<std::shared_ptr<platform::View>> withTag(const PVAAdDetailVC& screen, int64_t tag) const {
        std::vector<std::shared_ptr<platform::View>> out;
        for (auto& v : screen.container()->subviews())
            if (v->tag() == tag) out.push_back(v);
        return out;
    }
    std::shared_ptr<platform::ImageView> mark(const PVAAdDetailVC& screen, int i) const {
        return std::dynamic_pointer_cast<platform::ImageView>(
            screen.container()->viewWithTag(PVAAdDetailVC::kMarkTag + i));
    }
    std::shared_ptr<platform::Button> answerButton(const PVAAdDetailVC& screen, int i) const {
        return std::dynamic_pointer_cast<platform::Button>(
            screen.container()->viewWithTag(PVAAdDetailVC::kAnswerTag + i));
    }
    // "正确.png", "错误.png", or "hidden".
    std::vector<std::string> marks(const PVAAdDetailVC& screen, int n) const {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            auto m = mark(screen, i);
            // Besides the three states the comment above lists, "none" means no view has the tag
            // and "no image" means a visible mark with no image set.
            out.push_back(!m ? "none" : m->isHidden() ? "hidden" : m->image() ? m->image()->name() : "no image");
        }
        return out;
    }
    std::vector<std::shared_ptr<platform::Label>> labels(const PVAAdDetailVC& screen) const {
        std::vector<std::shared_ptr<platform::Label>> out;
        for (auto& v : screen.container()->subviews())
            if (auto l = std::dynamic_pointer_cast<platform::Label>(v)) out.push_back(l);
        return out;
    }
    // The tap disables every answer at once, which the driver reports as a
    // refused tap; what counts is that the answer went out.
    bool tapAnswer(int i) {
        size_t before = sent(kAnswer);
        driver.tapTag(PVAAdDetailVC::kAnswerTag + i);
        return sent(kAnswer) == before + 1;
    }
    // Unlike the shake fixture this does not pump, so nothing the shake starts runs until the test
    // settles.
    bool shake() { return platform::Application::shared().simulateShake(); }
};

TEST_F(AdDetailTest, TheFirstLoadAsksForTheAdOrForARandomOne) {
    struct Case {
        std::string adID;
        std::string path;
        std::map<std::string, std::string> parameters;
    };
    // Ad id "42" asks for the ad info with aid 42, while an empty id asks for a random ad with no
    // parameters. Each case leaves exactly one request pending, with the loading overlay shown.
    for (const auto& c : std::vector<Case>{{"42", kInfo, {{"aid", "42"}}}, {"", kDetailRandom, {}}}) {
        SCOPED_TRACE(c.adID);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        open(c.adID);
        auto request = transport->pendingRequest(c.path);
        ASSERT_TRUE(request) << driver.printScreen();
        EXPECT_EQ(ScriptedTransport::parametersOf(*request), c.parameters);
        EXPECT_TRUE(driver.isShowing("获取广告..."));
        EXPECT_EQ(transport->pending().size(), 1u);
    }
}

// Three answers on a 375 x 667 screen: the last answer lowest, 38 points apart.
TEST_F(AdDetailTest, ThreeAnswersAreLaidOutAboveTheBottom) {
    auto screen = openLoaded(detailReply(7, "红酒", 3));
    EXPECT_EQ(screen->adID(), "7");
    EXPECT_EQ(screen->questionId(), "900");
    EXPECT_TRUE(driver.isShowing("红酒"));
    // The rows are 38 points apart, and the last one starts 50 below the 667-point bottom (617 =
    // 667 - 50). The buttons are inset 30 on each side (375 - 60 = 325). The question sits 30
    // above the first row at 511. Each mark is 10 by 10 at x 335, inside the button's right end,
    // and 10 points below the row top.
    const double ys[] = {541, 579, 617};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto button = answerButton(*screen, i);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->frame(), (platform::Rect{30, ys[i], 325, 30}));
        EXPECT_TRUE(button->isEnabled());
        auto m = mark(*screen, i);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->frame(), (platform::Rect{335, ys[i] + 10, 10, 10}));
        EXPECT_TRUE(m->isHidden());
        auto title = driver.findByText("答案" + std::to_string(i));
        ASSERT_TRUE(title);
        // The answer title is drawn inside its button, whose frame it reports through its
        // superview.
        EXPECT_EQ(title->superview()->frame(), (platform::Rect{30, ys[i], 325, 30}));
    }
    EXPECT_FALSE(screen->container()->viewWithTag(PVAAdDetailVC::kAnswerTag + 3));
    auto question = driver.findByText("红酒是哪国的？");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->frame(), (platform::Rect{30, 511, 325, 20}));
    // The picture fills the screen: the escaped path with the size in pixels, height first.
    EXPECT_EQ(images->urls(), std::vector<std::string>{"http://127.0.0.1:8080/ads/red%20wine.jpg@1334h_750w_2e"});
}

TEST_F(AdDetailTest, WithoutAnswersOnlyThePictureAndTheTitleShow) {
    // With no question (-1) or an empty answer list (0), the load still succeeds. The container
    // holds only the picture and no labels, while the ad name still shows elsewhere.
    for (int answers : {-1, 0}) {
        SCOPED_TRACE(answers);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openLoaded(detailReply(7, "红酒", answers));
        EXPECT_TRUE(driver.isShowing("红酒"));
        EXPECT_FALSE(screen->errorView()->isVisibleOnScreen());
        ASSERT_EQ(screen->container()->subviews().size(), 1u);
        EXPECT_TRUE(std::dynamic_pointer_cast<platform::ImageView>(screen->container()->subviews()[0]));
        EXPECT_TRUE(labels(*screen).empty());
        nav->popToRootViewControllerAnimated(false);
    }
}

// Replies that cannot be answered count as a failed load: no rows with ids that mean nothing.
TEST_F(AdDetailTest, RepliesWithAnswersOfTheWrongShapeAreAFailedLoad) {
    // Each case starts from a valid reply and changes only its Result.
    auto withResult = [](const std::function<void(Json&)>& change) {
        Json reply = detailReply(7);
        change(reply["Result"]);
        return reply;
    };
    const std::vector<std::pair<const char*, Json>> cases = {
        {"answers an object", withResult([](Json& r) { r["Answers"] = Json::object(); })},
        {"answers a text", withResult([](Json& r) { r["Answers"] = "a,b"; })},
        {"no question", withResult([](Json& r) { r.erase("Question"); })},
        {"question null", withResult([](Json& r) { r["Question"] = nullptr; })},
        {"question a text", withResult([](Json& r) { r["Question"] = "?"; })},
        {"question without id", withResult([](Json& r) {
             r["Question"] = {{"Title", "?"}};
         })},
    };
    // Each malformed reply alerts "获取广告失败". After dismissal the retry view shows, the content view
    // is detached and the container is empty.
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openLoaded(reply);
        EXPECT_EQ(alertMessage(), "获取广告失败");
        driver.tapAlertButton("确定");
        EXPECT_TRUE(driver.isShowing("点击刷新"));
        EXPECT_EQ(screen->contentView()->superview(), nullptr);
        EXPECT_TRUE(screen->container()->subviews().empty());
        nav->popToRootViewControllerAnimated(false);
    }
}

// The right id and the answers' ids are compared as "%@" texts, and every row is marked.
TEST_F(AdDetailTest, MarksCompareIdsAsTexts) {
    struct Case {
        const char* name;
        Json answerIds;
        Json right;
        std::vector<std::string> marks;
    };
    const std::vector<Case> cases = {
        {"number and text", {4, 5, 6}, "5", {"错误.png", "正确.png", "错误.png"}},
        {"text and number", {"4", "5", "6"}, 6, {"错误.png", "错误.png", "正确.png"}},
        {"fraction", {4.5, 5, 6}, "4.5", {"正确.png", "错误.png", "错误.png"}},
        {"no right id", {4, 5, 6}, nullptr, {"错误.png", "错误.png", "错误.png"}},
        {"right id unknown", {4, 5, 6}, 9, {"错误.png", "错误.png", "错误.png"}},
    };
    logIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        Json reply = detailReply(7);
        // The three answer ids are replaced, row 1 is tapped, and a status 0 reply names the right
        // id. "5" matches the number 5 in row 1, 6 matches "6" in row 2, "4.5" matches 4.5 in row
        // 0, and a missing or unknown right id marks every row wrong.
        for (size_t i = 0; i < 3; ++i) reply["Result"]["Answers"][i]["Id"] = c.answerIds[i];
        auto screen = openLoaded(reply);
        ASSERT_TRUE(tapAnswer(1)) << driver.printScreen();
        ASSERT_TRUE(transport->replyJson(kAnswer, answerReply(0, "", c.right)));
        settle();
        EXPECT_EQ(marks(*screen, 3), c.marks);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(AdDetailTest, ATapDisablesEveryAnswerAndSendsTheChosenOne) {
    // The uid comes from the login. Row 2 sends answerId 53 (51 + 2), together with the ad id 7
    // and question 900.
    logIn("10001");
    auto screen = openLoaded();
    ASSERT_TRUE(tapAnswer(2)) << driver.printScreen();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(answerButton(*screen, i)->isEnabled());
    EXPECT_TRUE(driver.isShowing("处理中..."));
    auto request = transport->pendingRequest(kAnswer);
    ASSERT_TRUE(request);
    EXPECT_EQ(ScriptedTransport::parametersOf(*request),
              (std::map<std::string, std::string>{
                  {"uid", "10001"}, {"aid", "7"}, {"questionId", "900"}, {"answerId", "53"}}));
}

// A credited answer: marks, the message in the middle for two seconds, and a random ad three seconds later.
TEST_F(AdDetailTest, ACreditedAnswerBringsARandomAdThreeSecondsLater) {
    logIn();
    auto screen = openLoaded();
    ASSERT_TRUE(tapAnswer(0)) << driver.printScreen();
    // Right id 51 is row 0's, so only row 0 gets the right mark.
    ASSERT_TRUE(transport->replyJson(kAnswer, answerReply(1, "回答正确，获得1P币", 51)));
    settle();
    EXPECT_EQ(marks(*screen, 3), (std::vector<std::string>{"正确.png", "错误.png", "错误.png"}));
    auto toast = platform::Toast::current();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->text, "回答正确，获得1P币");
    // The toast is centred at half of the 375 by 667 screen.
    EXPECT_EQ(toast->center, (platform::Point{187.5, 333.5}));
    EXPECT_EQ(toast->duration, 2.0);
    EXPECT_FALSE(alertMessage());

    // At 2.999 seconds nothing is sent; the extra 0.001 reaches exactly three seconds and the
    // random request goes out.
    driver.advance(2.999);
    EXPECT_FALSE(transport->hasPending(kDetailRandom));
    driver.advance(0.001);
    ASSERT_TRUE(transport->hasPending(kDetailRandom));
    EXPECT_TRUE(driver.isShowing("获取广告..."));
    ASSERT_TRUE(transport->replyJson(kDetailRandom, detailReply(8, "奶粉", 2)));
    settle();
    EXPECT_EQ(screen->adID(), "8");
    EXPECT_TRUE(driver.isShowing("奶粉"));
    EXPECT_FALSE(driver.isShowing("红酒"));
    // The two-answer ad replaces every row of the three-answer one: one row per tag, hidden marks,
    // enabled buttons and no third row.
    EXPECT_EQ(withTag(*screen, PVAAdDetailVC::kAnswerTag).size(), 1u);
    EXPECT_EQ(marks(*screen, 2), (std::vector<std::string>{"hidden", "hidden"}));
    EXPECT_TRUE(answerButton(*screen, 1)->isEnabled());
    EXPECT_FALSE(screen->container()->viewWithTag(PVAAdDetailVC::kAnswerTag + 2));
}

// A refused or lost answer: the standard message, the marks, and no next ad.
TEST_F(AdDetailTest, AFailedAnswerMarksWhatItCanAndStaysPut) {
    struct Case {
        const char* name;
        std::function<void(ScriptedTransport&)> answer;
        std::string alert;
        std::vector<std::string> marks;
    };
    // A refusal naming id 53 marks row 2 right and alerts the server's message. A time-out has no
    // reply to read, so every row is marked wrong and the time-out message shows. In both cases
    // the buttons stay disabled and no next ad follows even after ten seconds.
    const std::vector<Case> cases = {
        {"refused",
         [](ScriptedTransport& t) { t.replyJson(kAnswer, answerReply(0, "回答错误", 53)); },
         "回答错误",
         {"错误.png", "错误.png", "正确.png"}},
        {"time-out",
         [](ScriptedTransport& t) { t.timeOut(kAnswer); },
         "请求超时",
         {"错误.png", "错误.png", "错误.png"}},
    };
    logIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        auto screen = openLoaded();
        ASSERT_TRUE(tapAnswer(0)) << driver.printScreen();
        c.answer(*transport);
        settle();
        EXPECT_EQ(alertMessage(), c.alert);
        EXPECT_EQ(marks(*screen, 3), c.marks);
        driver.tapAlertButton("确定");
        driver.advance(10);
        EXPECT_EQ(sent(kDetailRandom), 0u);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(answerButton(*screen, i)->isEnabled());
        nav->popToRootViewControllerAnimated(false);
    }
}

// The marks come before the outcome is acted on: a 401 (no reply to read, so
// every mark is wrong) has shown them by the time the renewal is asked.
TEST_F(AdDetailTest, MarksAreDrawnBeforeTheOutcomeIsRead) {
    logIn();
    std::vector<std::vector<std::string>> marksAtRenewal;
    std::shared_ptr<PVAAdDetailVC> screen;
    // The hook records the marks at the moment renewal is asked for and drops its completion, so
    // no resend follows.
    PBLoginRenewal::install([&](PBLoginRenewal::Completion) { marksAtRenewal.push_back(marks(*screen, 3)); });
    screen = openLoaded();
    ASSERT_TRUE(tapAnswer(0)) << driver.printScreen();
    // The 401 body names 52 as right, yet every row is marked wrong because a 401 reply is not
    // read.
    ASSERT_TRUE(transport->replyJson(kAnswer, answerReply(0, "授权过期", 52), 401));
    settle();
    ASSERT_EQ(marksAtRenewal.size(), 1u);
    EXPECT_EQ(marksAtRenewal[0], (std::vector<std::string>{"错误.png", "错误.png", "错误.png"}));
}

TEST_F(AdDetailTest, ARenewedLoginSendsTheSameAnswerAgain) {
    logIn();
    // installRenewal(true) makes each renewal succeed and counts it in renewals. The second 401
    // after the resend starts no further renewal and leaves no answer pending, so one answer gets
    // at most one renewal.
    installRenewal(true);
    auto screen = openLoaded();
    ASSERT_TRUE(tapAnswer(1)) << driver.printScreen();
    auto first = transport->pendingRequest(kAnswer);
    ASSERT_TRUE(first);
    ASSERT_TRUE(transport->reply(kAnswer, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    auto repeat = transport->pendingRequest(kAnswer);
    ASSERT_TRUE(repeat);
    EXPECT_EQ(ScriptedTransport::parametersOf(*repeat), ScriptedTransport::parametersOf(*first));
    ASSERT_TRUE(transport->reply(kAnswer, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_FALSE(transport->hasPending(kAnswer));
}

// Pictures come only from the image service; anything else loads nothing and still shows the question.
TEST_F(AdDetailTest, PathsThatLeaveTheImageServiceLoadNothing) {
    // Each case is a Paths value that must not produce an image load: empty, null, a number, or a
    // text that would change the host, port or scheme once joined to the image service address.
    const std::vector<std::pair<const char*, Json>> cases = {
        {"empty", ""},
        {"null", nullptr},
        {"number", 12},
        {"user part", "@evil.example/x.jpg"},
        {"host suffix", ".evil.example/x.jpg"},
        {"port", ":9999/x.jpg"},
        {"scheme", "http://evil.example/x.jpg"},
    };
    for (const auto& [name, paths] : cases) {
        SCOPED_TRACE(name);
        transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        // Loads are cleared per case so one case's image request can't make another pass or fail.
        images->loads.clear();
        auto screen = openLoaded(detailReply(7, "红酒", 3, paths));
        // On failure the first requested address is printed to show what was built.
        EXPECT_TRUE(images->loads.empty()) << images->urls().front();
        EXPECT_TRUE(driver.isShowing("红酒是哪国的？"));
        nav->popToRootViewControllerAnimated(false);
    }
}

/*
 * Tests alerts at two levels. The AlertView tests use AlertRecorder to check button indexing with
 * cancel first and the click, will-dismiss and did-dismiss order. They also cover text-input
 * styles and the keyboard, stacked alerts, and showing from a worker thread. The AlertLayout tests
 * check computed rects: fixed geometry for ordinary alerts on a 375x667 screen, and cut lines
 * ending in an ellipsis for very long messages and titles. The box and buttons must stay in the
 * room above the keyboard, where a Driver tap at a button still answers the alert. Helpers compare
 * rects within 1e-9, print them on failure and build long texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Foundation.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/Driver.h"
#include "platform/ui/AlertLayout.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "tests/platform/ControlsFixture.h"

using namespace platform;

namespace {

// Logs each delegate callback as one string. Clicks and did-dismiss also record whether the alert
// was visible, so tests can see that a click arrives while shown and did-dismiss after. onClick
// lets a test act inside the click.
class AlertRecorder : public AlertViewDelegate {
public:
    std::vector<std::string> calls;
    std::function<void(AlertView&, int64_t)> onClick;
    void alertViewClickedButtonAtIndex(AlertView& a, int64_t i) override {
        calls.push_back("clicked " + std::to_string(i) + " visible=" + std::to_string(a.isVisible()));
        if (onClick) onClick(a, i);
    }
    void alertViewWillDismissWithButtonIndex(AlertView&, int64_t i) override {
        calls.push_back("will " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(AlertView& a, int64_t i) override {
        calls.push_back("did " + std::to_string(i) + " visible=" + std::to_string(a.isVisible()));
    }
};

}  // namespace

class AlertViewTest : public ControlsTest {};

TEST_F(AlertViewTest, ATapReachesTheDelegateWithTheButtonIndexCancelFirst) {
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::string tapped;
        int64_t index;
    };
    // Cancel takes index 0 when given and the others follow it. Without cancel, the others start
    // at 0 and cancelButtonIndex is -1. So "相册", after "取消" and "拍照", is 2.
    std::vector<Case> cases = {
        {"取消", {"确定"}, "取消", 0}, {"取消", {"确定"}, "确定", 1},         {std::nullopt, {"确定"}, "确定", 0},
        {"确定", {}, "确定", 0},       {"取消", {"拍照", "相册"}, "相册", 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.tapped);
        auto delegate = std::make_shared<AlertRecorder>();
        auto alert = AlertView::initWithTitle(std::nullopt, "你确定要注销账户？", delegate, c.cancel, c.others);
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancel ? 0 : -1);
        alert->show();
        ASSERT_EQ(AlertView::visibleAlert(), alert);
        EXPECT_TRUE(alert->tapButton(c.tapped));
        auto i = std::to_string(c.index);
        // Exactly one click, then will, then did, all with the same index, and the alert is hidden
        // by the time did arrives.
        EXPECT_EQ(delegate->calls,
                  (std::vector<std::string>{"clicked " + i + " visible=1", "will " + i, "did " + i + " visible=0"}));
        EXPECT_EQ(AlertView::visibleAlert(), nullptr);
        EXPECT_FALSE(alert->tapButton(c.tapped));  // gone: a second tap reaches nothing
    }
}

TEST_F(AlertViewTest, AnAlertShownFromTheClickHandlerStaysVisible) {
    auto delegate = std::make_shared<AlertRecorder>();
    std::shared_ptr<AlertView> again;
    // Shows a second alert while the first one's click is handled. The new alert must outlast the
    // first one's dismissal and be the only shown alert.
    delegate->onClick = [&](AlertView&, int64_t) {
        again = AlertView::initWithTitle("请输入身份证", std::nullopt, delegate, std::nullopt, {"确定"});
        again->setAlertViewStyle(AlertViewStyle::PlainTextInput);
        again->show();
    };
    auto first = AlertView::initWithTitle("请输入身份证", std::nullopt, delegate, std::nullopt, {"确定"});
    first->setTag(3452);
    first->show();
    first->tapButton(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(AlertView::visibleAlert(), again);
    EXPECT_EQ(AlertView::shownAlerts().size(), 1u);
}

TEST_F(AlertViewTest, TextInputStylesOfferFieldsThatTakeTheKeyboard) {
    auto alert = AlertView::initWithTitle("请输入身份证", std::nullopt, {}, std::nullopt, {"确定"});
    // The default style has no fields; PlainTextInput gives exactly one.
    EXPECT_EQ(alert->textFieldAtIndex(0), nullptr);
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    auto field = alert->textFieldAtIndex(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(alert->textFieldAtIndex(1), nullptr);
    alert->show();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(Keyboard::isVisible());
    field->insertText("11010519491231002X");
    EXPECT_TRUE(alert->tapButton("确定"));
    // A button tap resigns the field and hides the keyboard but leaves the text in place.
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_EQ(field->text(), "11010519491231002X");  // still readable after the tap

    alert->setAlertViewStyle(AlertViewStyle::SecureTextInput);
    EXPECT_TRUE(alert->textFieldAtIndex(0)->isSecureTextEntry());
}

TEST_F(AlertViewTest, OnlyTheTopAlertTakesTapsAndBadIndexesDoNothing) {
    auto delegate = std::make_shared<AlertRecorder>();
    auto lower = AlertView::initWithTitle("a", std::nullopt, delegate, "取消", {});
    auto upper = AlertView::initWithTitle("b", std::nullopt, delegate, "取消", {});
    lower->show();
    upper->show();
    // lower is under upper, so it takes no taps. upper has only its cancel button, index 0, so 1,
    // -1 and an unknown title all fail without reaching the delegate.
    EXPECT_FALSE(lower->tapButton(0));
    EXPECT_FALSE(upper->tapButton(1));
    EXPECT_FALSE(upper->tapButton(-1));
    EXPECT_FALSE(upper->tapButton("没有"));
    EXPECT_TRUE(delegate->calls.empty());
    upper->dismissWithClickedButtonIndex(0);  // from code: no click
    // Dismissing from code sends will and did, but no click.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will 0", "did 0 visible=0"}));
    EXPECT_EQ(AlertView::visibleAlert(), lower);
}

TEST_F(AlertViewTest, AGoneDelegateIsNotCalledAndShowFromAWorkerWaitsForTheMainQueue) {
    // The recorder's only owner is the temporary passed here.
    auto alert =
        AlertView::initWithTitle(std::nullopt, "msg", std::make_shared<AlertRecorder>(), std::nullopt, {"确定"});
    // show on another thread does not take effect at once; the alert appears only after the main
    // queue is pumped.
    std::thread([&] { alert->show(); }).join();
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
    MainQueue::pump();
    EXPECT_EQ(AlertView::visibleAlert(), alert);
    EXPECT_TRUE(alert->tapButton(0));  // the delegate expired at once: nothing to call, no crash
}

namespace {

// Compares each component within 1e-9, enough to absorb rounding in values like 20.4 and 15.6.
bool sameAlertRect(Rect a, Rect b) {
    auto near = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}

// Formats a rect as (x,y,w,h) through numberText, so failures print the actual rect.
std::string alertRectText(Rect r) {
    return "(" + numberText(r.x()) + "," + numberText(r.y()) + "," + numberText(r.width()) + "," +
           numberText(r.height()) + ")";
}

// True when inner lies within outer on both axes, with 1e-9 of slack at each edge.
bool insideAlertRoom(Rect inner, Rect outer) {
    return inner.minX() >= outer.minX() - 1e-9 && inner.maxX() <= outer.maxX() + 1e-9 &&
           inner.minY() >= outer.minY() - 1e-9 && inner.maxY() <= outer.maxY() + 1e-9;
}

// Appends whole copies of piece until the size reaches bytes, so the result may run over by less
// than one piece and keeps multi-byte characters intact. The reservation covers that overrun.
std::string alertTextOf(std::string_view piece, size_t bytes) {
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out += piece;
    return out;
}

bool endsCutAlert(const TextLine& line) { return line.text().ends_with("…"); }

// Joins lines with nothing between them, so equality with the source text means wrapping neither
// dropped nor added a character.
std::string joinedAlertLines(const std::vector<TextLine>& lines) {
    std::string out;
    for (auto& l : lines) out += l.text();
    return out;
}

}  // namespace

class AlertLayoutTest : public AlertViewTest {
protected:
    // These tests change the screen profile, so it is reset before the base fixture tears down.
    void TearDown() override {
        Screen::reset();
        AlertViewTest::TearDown();
    }
};

// The alerts the app shows keep the geometry they have always been drawn
// with: a box that grows with its text, centred above the keyboard.
TEST_F(AlertLayoutTest, AnOrdinaryAlertKeepsItsGeometry) {
    Screen::setProfile({375, 667, 2});
    struct Case {
        const char* name;
        std::optional<std::string> title, message, cancel;
        std::vector<std::string> others;
        bool field;
        Rect box, titleBox, messageBox;
        std::vector<Rect> fields, buttons;
        size_t messageLines;
    };
    // On 375x667 without a keyboard, box x 52.5 = (375 - 270) / 2 and y 271.5 = (667 - 124) / 2.
    // Text sits 16 in from each side (x 68.5, width 238), and buttons fill the last 44 points.
    // Vertically: 271.5 + 20 + 20.4 title + 4 + 15.6 message + 20 = 351.5. Without a title, the
    // message starts where the title would. Two buttons split 270 into halves of 135, and three
    // stack 44 apart.
    const std::vector<Case> cases = {
        {"title, message, one button",
         "提示",
         "网络不给力",
         "确定",
         {},
         false,
         {52.5, 271.5, 270, 124},
         {68.5, 291.5, 238, 20.4},
         {68.5, 315.9, 238, 15.6},
         {},
         {{52.5, 351.5, 270, 44}},
         1},
        {"two lines of message, no title",
         std::nullopt,
         "网络不给力，请稍后再试一下吧，我们正在努力修复这个问题，谢谢您的耐心等待",
         std::nullopt,
         {"确定"},
         false,
         {52.5, 275.9, 270, 115.2},
         {68.5, 295.9, 238, 0},
         {68.5, 295.9, 238, 31.2},
         {},
         {{52.5, 347.1, 270, 44}},
         2},
        {"a field over the keyboard, two buttons side by side",
         "请输入身份证",
         std::nullopt,
         "取消",
         {"确定"},
         true,
         {52.5, 152.3, 270, 146.4},
         {68.5, 172.3, 238, 20.4},
         {68.5, 192.7, 238, 0},
         {{68.5, 204.7, 238, 24}},
         {{52.5, 254.7, 135, 44}, {187.5, 254.7, 135, 44}},
         0},
        {"three buttons stacked",
         "选择",
         "从哪里选",
         "取消",
         {"拍照", "相册"},
         false,
         {52.5, 227.5, 270, 212},
         {68.5, 247.5, 238, 20.4},
         {68.5, 271.9, 238, 15.6},
         {},
         {{52.5, 307.5, 270, 44}, {52.5, 351.5, 270, 44}, {52.5, 395.5, 270, 44}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto alert = AlertView::initWithTitle(c.title, c.message, {}, c.cancel, c.others);
        if (c.field) alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
        alert->show();
        ASSERT_EQ(Keyboard::isVisible(), c.field);
        auto layout = AlertLayout::of(*alert, {375, 667});
        EXPECT_TRUE(sameAlertRect(layout.box, c.box)) << alertRectText(layout.box);
        EXPECT_TRUE(sameAlertRect(layout.titleBox, c.titleBox)) << alertRectText(layout.titleBox);
        EXPECT_TRUE(sameAlertRect(layout.messageBox, c.messageBox)) << alertRectText(layout.messageBox);
        ASSERT_EQ(layout.fields.size(), c.fields.size());
        for (size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_TRUE(sameAlertRect(layout.fields[i], c.fields[i])) << i << ": " << alertRectText(layout.fields[i]);
        ASSERT_EQ(layout.buttons.size(), c.buttons.size());
        for (size_t i = 0; i < c.buttons.size(); ++i)
            EXPECT_TRUE(sameAlertRect(layout.buttons[i], c.buttons[i]))
                << i << ": " << alertRectText(layout.buttons[i]);
        // Nothing of an ordinary message is cut.
        ASSERT_EQ(layout.messageLines.size(), c.messageLines);
        EXPECT_EQ(joinedAlertLines(layout.messageLines), c.message.value_or(""));
        EXPECT_EQ(joinedAlertLines(layout.titleLines), c.title.value_or(""));
        // Cleared after each case, so the next alert is not stacked over this one and no field
        // keeps the keyboard.
        AlertView::resetForTests();
        TextInput::resetForTests();
    }
}

// A failed reply's "Message" may be of any length. However long, the alert
// stays on the screen with its buttons above the keyboard, its message cut
// with "…", and a tap where "确定" is drawn answers the alert.
TEST_F(AlertLayoutTest, ALongMessageIsCutAndTheButtonsStayOnTheScreen) {
    struct Message {
        const char* name;
        std::string text;
        bool cut;
    };
    const std::vector<Message> messages = {
        {"short", "网络不给力", false},
        {"3 KB of Chinese", alertTextOf("服务器返回了一段很长的错误说明", 3 * 1024), true},
        {"2 MB", alertTextOf("系统维护中，请稍后再试。Server says no. ", 2 * 1024 * 1024), true},
    };
    struct Buttons {
        const char* name;
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        bool field;
        int64_t ok;  // the index of "确定"
    };
    const std::vector<Buttons> layouts = {
        {"one button", std::nullopt, {"确定"}, false, 0},
        {"a field with the keyboard up", "取消", {"确定"}, true, 1},
        {"two side by side", "取消", {"确定"}, false, 1},
        {"three stacked", "取消", {"确定", "稍后再说"}, false, 1},
    };
    // Every mix of screen size, message length, titled or not, and button layout: 2 x 3 x 2 x 4 =
    // 48 alerts.
    for (Size screen : {Size{320, 480}, Size{375, 667}}) {
        Screen::setProfile({screen.width, screen.height, 2});
        auto window = Window::create({0, 0, screen.width, screen.height});
        window->makeKeyAndVisible();
        platform::testing::Driver driver;
        for (const auto& m : messages)
            for (const auto& title : {std::optional<std::string>{}, std::optional<std::string>{"提示"}})
                for (const auto& b : layouts) {
                    SCOPED_TRACE(numberText(screen.width) + "x" + numberText(screen.height) + ", " + m.name +
                                 (title ? ", titled, " : ", untitled, ") + b.name);
                    auto delegate = std::make_shared<AlertRecorder>();
                    auto alert = AlertView::initWithTitle(title, m.text, delegate, b.cancel, b.others);
                    if (b.field) alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
                    alert->show();
                    ASSERT_EQ(Keyboard::isVisible(), b.field);
                    // The room ends at the keyboard's top when a field raised it, otherwise at the
                    // screen's bottom. The box must also keep 20 points clear on each side.
                    double above = b.field ? Keyboard::frame().y() : screen.height;
                    auto layout = AlertLayout::of(*alert, screen);

                    Rect room{0, 0, screen.width, above};
                    ASSERT_EQ(layout.buttons.size(), alert->buttonTitles().size());
                    for (size_t i = 0; i < layout.buttons.size(); ++i)
                        EXPECT_TRUE(insideAlertRoom(layout.buttons[i], room))
                            << i << ": " << alertRectText(layout.buttons[i]);
                    EXPECT_TRUE(insideAlertRoom(layout.box, room.inset({20, 0, 20, 0}))) << alertRectText(layout.box);
                    for (auto& f : layout.fields) EXPECT_TRUE(insideAlertRoom(f, layout.box)) << alertRectText(f);
                    // The message box ends at or above the first button.
                    EXPECT_LE(layout.messageBox.maxY(), layout.buttons.front().minY() + 1e-9);
                    EXPECT_EQ(joinedAlertLines(layout.titleLines), title.value_or(""));

                    ASSERT_FALSE(layout.messageLines.empty());
                    EXPECT_EQ(endsCutAlert(layout.messageLines.back()), m.cut) << layout.messageLines.back().text();
                    if (!m.cut) {
                        EXPECT_EQ(joinedAlertLines(layout.messageLines), m.text);
                    }
                    // Summed over the laid-out lines, bytes stay below 3 KB whatever the message
                    // length.
                    size_t shownBytes = 0;
                    for (auto& line : layout.messageLines) shownBytes += line.text().size();
                    EXPECT_LT(shownBytes, 3 * 1024u) << "the lines hold what fits, not the message";

                    // b.ok moves with the cancel button: 0 when "确定" is alone, 1 after "取消".
                    Rect ok = layout.buttons[static_cast<size_t>(b.ok)];
                    ASSERT_TRUE(driver.tapAt({ok.midX(), ok.midY()})) << driver.lastFailure();
                    auto i = std::to_string(b.ok);
                    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked " + i + " visible=1", "will " + i,
                                                                         "did " + i + " visible=0"}));
                    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
                    EXPECT_FALSE(Keyboard::isVisible());

                    // The console's "alert 确定" answers it the same way.
                    delegate->calls.clear();
                    // The same alert is shown again and answered by title through the Driver. Only
                    // the first call, the click, is checked.
                    alert->show();
                    ASSERT_TRUE(driver.tapAlertButton("确定")) << driver.lastFailure();
                    ASSERT_FALSE(delegate->calls.empty());
                    EXPECT_EQ(delegate->calls.front(), "clicked " + i + " visible=1");
                    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
                }
        Screen::reset();
    }
}

// A title from outside is bounded as the message is, and leaves the message
// a line.
TEST_F(AlertLayoutTest, AHugeTitleIsCutAndLeavesTheMessageALine) {
    Screen::setProfile({320, 480, 2});
    // About 1 MB, used as both title and message.
    const std::string huge = alertTextOf("标题", 1024 * 1024);
    auto alert = AlertView::initWithTitle(huge, huge, {}, "取消", {"确定", "稍后再说"});
    alert->show();
    auto layout = AlertLayout::of(*alert, {320, 480});
    ASSERT_FALSE(layout.titleLines.empty());
    EXPECT_TRUE(endsCutAlert(layout.titleLines.back()));
    // The title is cut, yet the message keeps exactly one line, itself cut.
    ASSERT_EQ(layout.messageLines.size(), 1u);
    EXPECT_TRUE(endsCutAlert(layout.messageLines.back()));
    // The box keeps 20 points clear of the top and the bottom of the 480-point screen.
    EXPECT_TRUE(insideAlertRoom(layout.box, {0, 20, 320, 440})) << alertRectText(layout.box);
    EXPECT_LE(layout.messageBox.maxY(), layout.buttons.front().minY() + 1e-9);
}

// Should the fields and buttons alone overfill the room above the keyboard,
// the buttons still stay in it.
TEST_F(AlertLayoutTest, ButtonsStayAboveTheKeyboardWhenTheyAloneOverfillTheRoom) {
    // Cancel plus five others, with login fields: more than fits above a low keyboard.
    auto alert = AlertView::initWithTitle("登录", "请输入账号和密码", {}, "取消", {"一", "二", "三", "四", "五"});
    alert->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
    for (double keyboardTop : {264.0, 150.0, 40.0}) {
        SCOPED_TRACE(keyboardTop);
        // keyboardTop is passed in directly, so no keyboard has to be shown. At each height the
        // title and message lines must be dropped, every button must stay above the keyboard, and
        // the box must end exactly at its top.
        auto layout = AlertLayout::of(*alert, {320, 480}, keyboardTop);
        EXPECT_TRUE(layout.titleLines.empty() && layout.messageLines.empty());
        for (size_t i = 0; i < layout.buttons.size(); ++i)
            EXPECT_TRUE(insideAlertRoom(layout.buttons[i], {0, 0, 320, keyboardTop}))
                << i << ": " << alertRectText(layout.buttons[i]);
        EXPECT_DOUBLE_EQ(layout.box.maxY(), keyboardTop);
    }
}

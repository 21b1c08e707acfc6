#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/platform/ControlsFixture.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/core/MainQueue.h"

using namespace platform;

namespace {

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
        EXPECT_EQ(delegate->calls,
                  (std::vector<std::string>{"clicked " + i + " visible=1", "will " + i, "did " + i + " visible=0"}));
        EXPECT_EQ(AlertView::visibleAlert(), nullptr);
        EXPECT_FALSE(alert->tapButton(c.tapped));  // gone: a second tap reaches nothing
    }
}

TEST_F(AlertViewTest, AnAlertShownFromTheClickHandlerStaysVisible) {
    auto delegate = std::make_shared<AlertRecorder>();
    std::shared_ptr<AlertView> again;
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
    EXPECT_FALSE(lower->tapButton(0));
    EXPECT_FALSE(upper->tapButton(1));
    EXPECT_FALSE(upper->tapButton(-1));
    EXPECT_FALSE(upper->tapButton("没有"));
    EXPECT_TRUE(delegate->calls.empty());
    upper->dismissWithClickedButtonIndex(0);  // from code: no click
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will 0", "did 0 visible=0"}));
    EXPECT_EQ(AlertView::visibleAlert(), lower);
}

TEST_F(AlertViewTest, AGoneDelegateIsNotCalledAndShowFromAWorkerWaitsForTheMainQueue) {
    auto alert =
        AlertView::initWithTitle(std::nullopt, "msg", std::make_shared<AlertRecorder>(), std::nullopt, {"确定"});
    std::thread([&] { alert->show(); }).join();
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
    MainQueue::pump();
    EXPECT_EQ(AlertView::visibleAlert(), alert);
    EXPECT_TRUE(alert->tapButton(0));  // the delegate expired at once: nothing to call, no crash
}

/*
 * Tests DatePicker in Date mode: how its wheels show one instant in a chosen time zone, how
 * turning to a day keeps the time of day and is held to a maximum, how YYYY-MM-DD text is parsed,
 * and how the testing Driver picks days only on a visible, front-most picker. SetUp places the
 * picker in a shown window and counts each ValueChanged in changes. That count separates turns,
 * which notify, from setDate and setMaximumDate, which do not. date() starts at kStart, the
 * TestContext default.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// 2026-03-15 02:00 UTC: 10:00 on the 15th in Shanghai, 19:00 on the 14th in Los Angeles.
constexpr double kStart = platform::testing::TestContext::kDefaultStart;
// Seconds in a day, used to shift dates by whole days.
constexpr double kDay = 86400;

class DatePickerTest : public ::testing::Test {
protected:
    // Date mode shows three wheels: year, month and day.
    void SetUp() override {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        picker->setDatePickerMode(DatePickerMode::Date);
        picker->addTarget(
            this, [this](Control&) { ++changes; }, ControlEventValueChanged);
        screen->view()->addSubview(picker);
    }

    // The texts of the wheels' middle rows, left to right.
    std::vector<std::string> middleRow() {
        // Layout runs first so the label frames match the current date.
        window->layoutIfNeeded();
        std::vector<std::string> texts;
        for (auto& view : picker->subviews()) {
            auto label = std::dynamic_pointer_cast<Label>(view);
            // A label belongs to the middle row when its top sits at (picker height minus row
            // height) / 2, which centres one row.
            if (label && label->frame().y() == (picker->height() - DatePicker::kRowHeight) / 2)
                texts.push_back(label->text());
        }
        return texts;
    }

    platform::testing::TestContext context;
    std::shared_ptr<Window> window = Window::create(Screen::main().bounds());
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    // The picker is as wide as the screen, 180 tall, with its top at y 447.
    std::shared_ptr<DatePicker> picker = DatePicker::create({0, 447, Screen::main().width, 180});
    platform::testing::Driver driver;
    int changes = 0;
};

TEST_F(DatePickerTest, TheWheelsReadTheDateInThePickersZone) {
    struct Case {
        const char* zone;
        const char* setting;
        DatePicker::Day day;
        std::vector<std::string> wheels;
    };
    // The picker's own zone wins over the device setting, and an empty zone falls back to the
    // setting. kStart falls on the 15th in Shanghai and the 14th in Los Angeles.
    for (const Case& c : std::vector<Case>{
             {"Asia/Shanghai", "America/Los_Angeles", {2026, 3, 15}, {"2026年", "3月", "15日"}},
             {"America/Los_Angeles", "Asia/Shanghai", {2026, 3, 14}, {"2026年", "3月", "14日"}},
             // No zone of its own: the device's.
             {"", "America/Los_Angeles", {2026, 3, 14}, {"2026年", "3月", "14日"}},
             {"", "Asia/Shanghai", {2026, 3, 15}, {"2026年", "3月", "15日"}},
         }) {
        SCOPED_TRACE(std::string(c.zone) + " / " + c.setting);
        // Overrides the device time zone for this case.
        Settings::overrideValue("time_zone", c.setting);
        picker->setTimeZone(c.zone);
        // The instant stays the same in every zone; only the day shown changes.
        EXPECT_EQ(picker->date(), Date(kStart));
        EXPECT_EQ(picker->shownDay(), c.day);
        EXPECT_EQ(middleRow(), c.wheels);
    }
}

TEST_F(DatePickerTest, ATurnKeepsTheTimeOfDayAndIsHeldToTheMaximum) {
    picker->setTimeZone("Asia/Shanghai");
    picker->setMaximumDate(Date(kStart));

    // 10:00 in Shanghai on the day turned to.
    ASSERT_TRUE(picker->turnToDay({2016, 3, 1}));
    // 1456797600 is 2016-03-01 02:00 UTC, which is 10:00 in Shanghai, the same time of day as
    // kStart.
    EXPECT_EQ(picker->date(), Date(1456797600));
    EXPECT_EQ(picker->shownDay(), (DatePicker::Day{2016, 3, 1}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(middleRow(), (std::vector<std::string>{"2016年", "3月", "1日"}));

    // Past the maximum: the wheels come to rest on it.
    ASSERT_TRUE(picker->turnToDay({2026, 3, 20}));
    EXPECT_EQ(picker->date(), Date(kStart));
    EXPECT_EQ(changes, 2);
    // Resting where they stood: nothing to tell.
    ASSERT_TRUE(picker->turnToDay({2026, 3, 15}));
    // Turning to the day already shown sends nothing.
    EXPECT_EQ(changes, 2);

    // A day the calendar does not have moves nothing.
    EXPECT_FALSE(picker->turnToDay({2015, 2, 29}));
    EXPECT_FALSE(picker->turnToDay({2016, 13, 1}));
    EXPECT_EQ(picker->date(), Date(kStart));
    EXPECT_EQ(changes, 2);
}

TEST_F(DatePickerTest, SettingTheDateIsHeldToTheMaximumAndTellsNobody) {
    picker->setMaximumDate(Date(kStart));
    // setDate is held to the maximum whatever its second argument, and it never sends
    // ValueChanged.
    picker->setDate(Date(kStart + kDay), true);
    EXPECT_EQ(picker->date(), Date(kStart));
    picker->setDate(Date(kStart - 3 * kDay), false);
    EXPECT_EQ(picker->date(), Date(kStart - 3 * kDay));
    // A maximum set later holds a date already set.
    picker->setMaximumDate(Date(kStart - 5 * kDay));
    EXPECT_EQ(picker->date(), Date(kStart - 5 * kDay));
    // Removing the maximum brings back the date set earlier, so the picker keeps the requested
    // date apart from the held one.
    picker->setMaximumDate(std::nullopt);
    EXPECT_EQ(picker->date(), Date(kStart - 3 * kDay));
    EXPECT_EQ(changes, 0);
}

TEST_F(DatePickerTest, OnlyWholeDaysOfTheCalendarAreRead) {
    struct Case {
        const char* text;
        std::optional<DatePicker::Day> day;
    };
    // Only exact, zero-padded YYYY-MM-DD text naming a real calendar day parses. 2000-02-29 passes
    // because 2000 is divisible by 400, while 1900 is divisible by 100 and is not a leap year.
    // Year 0000, single-digit fields, a trailing space and other separators are all rejected.
    for (const Case& c : std::vector<Case>{{"2016-03-01", DatePicker::Day{2016, 3, 1}},
                                           {"2016-02-29", DatePicker::Day{2016, 2, 29}},
                                           {"2000-02-29", DatePicker::Day{2000, 2, 29}},
                                           {"1900-02-29", std::nullopt},
                                           {"2015-02-29", std::nullopt},
                                           {"2016-04-31", std::nullopt},
                                           {"2016-00-10", std::nullopt},
                                           {"2016-3-1", std::nullopt},
                                           {"20160301", std::nullopt},
                                           {"2016-03-01 ", std::nullopt},
                                           {"2016/03/01", std::nullopt},
                                           {"0000-01-01", std::nullopt},
                                           {"", std::nullopt}}) {
        EXPECT_EQ(DatePicker::parseDay(c.text), c.day) << c.text;
    }
}

TEST_F(DatePickerTest, TheDriverPicksADayAsAFingerWould) {
    picker->setTimeZone("Asia/Shanghai");
    picker->setMaximumDate(Date(kStart));
    // pick turns the wheels to the date text and sends one change, as a finger would.
    ASSERT_TRUE(driver.pick("2016-03-01")) << driver.lastFailure();
    EXPECT_EQ(picker->shownDay(), (DatePicker::Day{2016, 3, 1}));
    EXPECT_EQ(changes, 1);
    // A day past the maximum lands on the maximum.
    ASSERT_TRUE(driver.pickDay("2030-01-01")) << driver.lastFailure();
    EXPECT_EQ(picker->date(), Date(kStart));

    // Text that is not a date fails, and the failure message names the expected format.
    EXPECT_FALSE(driver.pick("3月"));
    EXPECT_NE(driver.lastFailure().find("YYYY-MM-DD"), std::string::npos) << driver.lastFailure();
    EXPECT_FALSE(driver.pick("2015-02-29"));

    // Covered by another view, the wheels cannot be reached.
    auto cover = View::create(picker->frame());
    cover->setBackgroundColor(Color::whiteColor());
    screen->view()->addSubview(cover);
    // A view covering the picker blocks the pick, and so does hiding the picker; the day stays at
    // the maximum set by the earlier pick.
    EXPECT_FALSE(driver.pick("2016-03-02"));
    cover->removeFromSuperview();
    picker->setHidden(true);
    EXPECT_FALSE(driver.pick("2016-03-02"));
    EXPECT_EQ(picker->shownDay(), (DatePicker::Day{2026, 3, 15}));
}

// A bank picker shown above a date picker takes the pick, and the other way round.
TEST_F(DatePickerTest, TheFrontMostPickerTakesThePick) {
    // A data source and delegate that show a single row with the bank's name.
    class OneRow : public PickerViewDataSource, public PickerViewDelegate {
    public:
        int64_t numberOfRowsInComponent(PickerView&, int64_t) override { return 1; }
        std::shared_ptr<View> viewForRow(PickerView&, int64_t, int64_t, std::shared_ptr<View>) override {
            auto label = Label::create({0, 0, 100, 20});
            label->setText("中国银行");
            return label;
        }
    };
    auto rows = std::make_shared<OneRow>();
    auto wheel = PickerView::create({0, 100, Screen::main().width, 180});
    wheel->setDataSource(rows);
    wheel->setDelegate(rows);
    screen->view()->addSubview(wheel);
    // The wheel was added after the picker, so it sits in front: text picks go to it and date
    // picks fail.
    EXPECT_TRUE(driver.pick("中国银行")) << driver.lastFailure();
    EXPECT_FALSE(driver.pick("2016-03-01")) << "the bank picker is in front";
    // Raising the date picker to the front reverses which picker takes the pick.
    screen->view()->bringSubviewToFront(picker.get());
    EXPECT_TRUE(driver.pick("2016-03-01")) << driver.lastFailure();
    EXPECT_FALSE(driver.pick("中国银行"));
    EXPECT_EQ(picker->shownDay(), (DatePicker::Day{2016, 3, 1}));
}

TEST_F(DatePickerTest, TheOutlineAndThePictureShowTheDay) {
    picker->setTimeZone("Asia/Shanghai");
    picker->setMaximumDate(Date(kStart));
    // Fourteen days before kStart is 2026-03-01 in Shanghai.
    picker->setDate(Date(kStart - 14 * kDay), false);
    const std::string outline = driver.printScreen();
    EXPECT_NE(outline.find("DatePicker"), std::string::npos) << outline;
    // printScreen writes each view with the picker's date, maximum and zone.
    EXPECT_NE(outline.find("date=2026-03-01 max=2026-03-15 zone=Asia/Shanghai"), std::string::npos) << outline;
    // isShowing also finds texts in the rows beside the middle one, such as the previous year.
    for (const char* text : {"2026年", "3月", "1日", "2025年", "2月", "31日"})
        EXPECT_TRUE(driver.isShowing(text)) << text << "\n" << outline;

    // DateAndTime mode adds the time, and 10:00 then appears in both the outline and the wheels.
    picker->setDatePickerMode(DatePickerMode::DateAndTime);
    EXPECT_NE(driver.printScreen().find("date=2026-03-01 10:00"), std::string::npos);
    EXPECT_TRUE(driver.isShowing("10"));
    EXPECT_TRUE(driver.isShowing("00"));
    // Renderer::draw returns true for this window.
    EXPECT_TRUE(Renderer::draw(*window));
}

}  // namespace

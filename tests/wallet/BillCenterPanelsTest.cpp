/*
 * Exercises the amount, category and date panels of the bill screen, starting each test from an
 * answered first page. A tap on a bar title drops that panel under the 64-point bar with a dimmed
 * overlay. Switching panels, tapping the dimmed area or searching first runs the open panel's
 * check, and only a check that passes stores the price or date string that the next page-1 request
 * sends. Category taps rebuild the type string at once. A search made with a panel open waits for
 * the panel's slide-out before sending, and the date fields open a bottom sheet whose picker stops
 * at today.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BillCenterFixture.h"
#include "app/AppDelegate.h"
#include "platform/core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SideMenuController.h"

namespace {

using platform::Json;

// Every test begins with the screen open on an answered full first page. The helpers below reach
// into the open panel by tag.
class BillPanelsTest : public BillCenterTest {
protected:
    void SetUp() override {
        BillCenterTest::SetUp();
        openWith(fullFirstPage());
    }

    std::string panelTitle() const {
        // Reads the label that is the first subview of the panel's first subview. The
        // angle-bracket strings mark a missing panel or label, so a failed comparison shows which
        // one was missing.
        if (!screen->toolView()) return "<no panel>";
        auto header = screen->toolView()->subviews().front();
        auto label = std::dynamic_pointer_cast<platform::Label>(header->subviews().front());
        return label ? label->text() : "<no title>";
    }
    std::shared_ptr<platform::View> overlay() const {
        // Searched among the screen view's direct subviews by kPanelOverlayTag. Returns null when
        // none carries the tag.
        for (auto& v : screen->view()->subviews())
            if (v->tag() == PVABillCenterVC::kPanelOverlayTag) return v;
        return nullptr;
    }
    bool type(int64_t tag, const std::string& text) {
        // Returns false when no field has the tag, so a missing field fails the caller's assertion
        // instead of crashing.
        auto f = field(tag);
        return f && driver.typeText(f, text);
    }
    bool clear(int64_t tag) {
        auto f = field(tag);
        return f && driver.clearText(f);
    }
    std::shared_ptr<platform::Button> category(int i) const {
        // Category buttons carry consecutive tags from kFirstCategoryTag, so index i is the i-th
        // button.
        return std::dynamic_pointer_cast<platform::Button>(
            screen->toolView()->viewWithTag(PVABillCenterVC::kFirstCategoryTag + i));
    }
    // Whether the category shows chosen: selected, orange border, check mark.
    bool chosen(int i) const {
        // Fails the test here if selection, check mark and orange border disagree, then reports
        // the selection.
        auto button = category(i);
        bool marked = false;
        for (auto& v : button->subviews()) marked = marked || v->tag() == PVABillCenterVC::kCheckMarkTag;
        const bool orange = button->borderColor() == platform::Color::rgb(255, 128, 0);
        EXPECT_EQ(button->isSelected(), marked);
        EXPECT_EQ(button->isSelected(), orange);
        return button->isSelected();
    }
    std::shared_ptr<platform::DatePicker> datePicker() const {
        auto sheet = screen->actionView();
        // Null while no sheet is up, so tests can tell an open sheet from a closed one.
        return sheet ? std::dynamic_pointer_cast<platform::DatePicker>(sheet->picker()) : nullptr;
    }
    // Opens the date sheet of a field, picks `day` (none: the day it opens at) and taps "完成".
    void chooseDay(int64_t tag, const std::string& day) {
        // An ASSERT inside this void helper returns only from the helper, so the calling test goes
        // on. Advancing past kSlideDuration lets the sheet finish sliding out before the next tap.
        ASSERT_TRUE(driver.tap(field(tag))) << driver.lastFailure();
        if (!day.empty()) {
            ASSERT_TRUE(driver.pick(day)) << driver.lastFailure();
        }
        ASSERT_TRUE(driver.tapText("完成")) << driver.lastFailure();
        driver.advance(PVABillCenterVC::kSlideDuration);
    }
};

TEST_F(BillPanelsTest, APanelDropsBelowTheBarAndASecondTapLeavesIt) {
    ASSERT_TRUE(driver.tapText("额度"));
    EXPECT_EQ(screen->selectedTag(), PVABillCenterVC::kAmountTag);
    ASSERT_TRUE(screen->toolView());
    // A 190-point panel sits right under the bar. Its overlay covers the rest of the screen, 667 -
    // 64 = 603 high.
    EXPECT_EQ(screen->toolView()->frame(), (platform::Rect{0, 64, 375, 190}));
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->frame(), (platform::Rect{0, 64, 375, 603}));
    EXPECT_DOUBLE_EQ(overlay()->alpha(), PVABillCenterVC::kPanelOverlayAlpha);
    EXPECT_EQ(screen->view()->subviews().back(), screen->navView()) << "the bar stays in front";
    EXPECT_EQ(panelTitle(), "额度范围");
    for (const char* text : {"起始额度", "终止额度", "0-500,000", "1-500,000"})
        EXPECT_TRUE(driver.isShowing(text)) << text;
    EXPECT_EQ(field(PVABillCenterVC::kStartAmountTag)->keyboardType(), platform::KeyboardType::NumberPad);
    EXPECT_EQ(field(PVABillCenterVC::kEndAmountTag)->frame(), (platform::Rect{25, 144, 325, 30}));

    // A second tap on the open panel's title keeps the same panel object and adds no overlay.
    auto panel = screen->toolView();
    tapAndSlide("额度");
    EXPECT_EQ(screen->toolView(), panel);
    EXPECT_EQ(panelOverlays(), 1);
    EXPECT_EQ(screen->selectedTag(), PVABillCenterVC::kAmountTag);
}

TEST_F(BillPanelsTest, ARefusedCheckKeepsThePanelWhileSwitching) {
    tapAndSlide("额度");
    ASSERT_TRUE(type(PVABillCenterVC::kStartAmountTag, "100"));
    // Switching runs the amount check first. With only a start amount it is refused, the amount
    // panel stays, and the price string stays empty.
    ASSERT_TRUE(driver.tapText("日期"));
    EXPECT_EQ(shownMessage(), "请输入终止额度");
    dismissMessage();
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(panelTitle(), "额度范围");
    EXPECT_EQ(screen->selectedTag(), PVABillCenterVC::kAmountTag);
    EXPECT_EQ(field(PVABillCenterVC::kStartAmountTag)->text(), "100");
    EXPECT_EQ(screen->priceString(), "");

    // A start of 100 above an end of 50 is refused as well.
    ASSERT_TRUE(type(PVABillCenterVC::kEndAmountTag, "50"));
    ASSERT_TRUE(driver.tapText("日期"));
    EXPECT_EQ(shownMessage(), "起始额度不能大于终止额度");
    dismissMessage();

    ASSERT_TRUE(clear(PVABillCenterVC::kEndAmountTag));
    ASSERT_TRUE(type(PVABillCenterVC::kEndAmountTag, "500"));
    EXPECT_TRUE(screen->keyboardIsVisible());
    // A passing check stores "100-500", hides the keyboard and switches to the date panel, which
    // arrives after the slide.
    ASSERT_TRUE(driver.tapText("日期"));
    EXPECT_FALSE(shownMessage());
    EXPECT_FALSE(platform::Keyboard::isVisible()) << "the keyboard goes with the switch";
    EXPECT_EQ(screen->priceString(), "100-500");
    EXPECT_EQ(screen->selectedTag(), PVABillCenterVC::kDateTag);
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(panelTitle(), "日期范围");
    EXPECT_EQ(panelOverlays(), 1);
}

TEST_F(BillPanelsTest, WithTheKeyboardUpTheDimmedAreaOnlyHidesIt) {
    tapAndSlide("额度");
    ASSERT_TRUE(type(PVABillCenterVC::kStartAmountTag, "5"));
    ASSERT_TRUE(type(PVABillCenterVC::kEndAmountTag, "10"));
    ASSERT_TRUE(screen->keyboardIsVisible());
    // The first tap is spent on the keyboard. The panel stays and the price string is still empty.
    tapDimmedArea();
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_FALSE(screen->keyboardIsVisible());
    EXPECT_EQ(panelTitle(), "额度范围");
    EXPECT_EQ(screen->selectedTag(), PVABillCenterVC::kAmountTag);
    EXPECT_EQ(screen->priceString(), "");

    const size_t before = sent(kBillsPath);
    // The second tap runs the check, stores "5-10" and closes the panel.
    tapDimmedArea();
    EXPECT_EQ(screen->priceString(), "5-10");
    EXPECT_EQ(screen->selectedTag(), 0);
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(screen->toolView(), nullptr);
    EXPECT_EQ(panelOverlays(), 0);
    EXPECT_EQ(sent(kBillsPath), before) << "stored, not searched";
}

TEST_F(BillPanelsTest, SearchChecksAndClosesTheOpenPanelFirst) {
    // No panel: at once, with the stored strings.
    ASSERT_TRUE(driver.tapText("搜索"));
    EXPECT_EQ(overlayTitle(), "正在查询...");
    EXPECT_EQ(pending().at("pageNumber"), "1");
    ASSERT_TRUE(answerBills(fullFirstPage()));

    tapAndSlide("额度");
    ASSERT_TRUE(type(PVABillCenterVC::kStartAmountTag, "100"));
    const size_t before = sent(kBillsPath);
    ASSERT_TRUE(driver.tapText("搜索"));
    EXPECT_EQ(shownMessage(), "请输入终止额度");
    dismissMessage();
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(sent(kBillsPath), before) << "a refused check searches nothing";
    EXPECT_EQ(panelTitle(), "额度范围");

    ASSERT_TRUE(type(PVABillCenterVC::kEndAmountTag, "500"));
    // A passing check clears selectedTag at once, but the request leaves only after kSlideDuration
    // has passed.
    ASSERT_TRUE(driver.tapText("搜索"));
    EXPECT_EQ(screen->selectedTag(), 0);
    EXPECT_EQ(sent(kBillsPath), before) << "the search waits for the slide";
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(sent(kBillsPath), before + 1);
    EXPECT_EQ(screen->toolView(), nullptr);
    // Page 1 goes out with the stored price, and the other filters are unchanged.
    EXPECT_EQ(pending(), (std::map<std::string, std::string>{{"uid", "10001"},
                                                             {"pageNumber", "1"},
                                                             {"pageSize", "20"},
                                                             {"type", "0"},
                                                             {"price", "100-500"},
                                                             {"date", ""}}));
    ASSERT_TRUE(answerBills(billPage({})));
    EXPECT_EQ(shownMessage(), "没有账单");
    dismissMessage();
    EXPECT_EQ(screen->tableView()->numberOfSections(), 0);

    // The stored range shows again in a reopened panel, leading zeros gone.
    tapAndSlide("额度");
    EXPECT_EQ(field(PVABillCenterVC::kStartAmountTag)->text(), "100");
    EXPECT_EQ(field(PVABillCenterVC::kEndAmountTag)->text(), "500");
    ASSERT_TRUE(clear(PVABillCenterVC::kStartAmountTag));
    ASSERT_TRUE(clear(PVABillCenterVC::kEndAmountTag));
    // Typed with leading zeros. The sent range and the reopened fields read 7 and 20.
    ASSERT_TRUE(type(PVABillCenterVC::kStartAmountTag, "007"));
    ASSERT_TRUE(type(PVABillCenterVC::kEndAmountTag, "020"));
    tapAndSlide("搜索");
    EXPECT_EQ(pending().at("price"), "7-20");
    ASSERT_TRUE(answerBills(fullFirstPage()));
    tapAndSlide("额度");
    EXPECT_EQ(field(PVABillCenterVC::kStartAmountTag)->text(), "7");
    EXPECT_EQ(field(PVABillCenterVC::kEndAmountTag)->text(), "20");
}

// As the number pad types: a pasted sign or point never reaches the range.
TEST_F(BillPanelsTest, TheAmountFieldsTakeDigitsOnly) {
    tapAndSlide("额度");
    // type() returns false for these strings, yet their digits still land: "-5" leaves "5" and
    // "1.5e2" leaves "152".
    EXPECT_FALSE(type(PVABillCenterVC::kStartAmountTag, "-5"));
    EXPECT_FALSE(type(PVABillCenterVC::kEndAmountTag, "1.5e2"));
    EXPECT_EQ(field(PVABillCenterVC::kStartAmountTag)->text(), "5");
    EXPECT_EQ(field(PVABillCenterVC::kEndAmountTag)->text(), "152");
    // A paste is one insertion: refused whole.
    auto start = field(PVABillCenterVC::kStartAmountTag);
    ASSERT_TRUE(driver.tap(start));
    // Nothing of "-3" lands, while the "0" that follows appends to give "50".
    EXPECT_FALSE(start->insertText("-3"));
    EXPECT_TRUE(start->insertText("0"));
    EXPECT_EQ(start->text(), "50");
    tapAndSlide("搜索");
    // The range sent holds only the digits that reached the fields.
    EXPECT_EQ(pending().at("price"), "50-152");
}

TEST_F(BillPanelsTest, CategoriesToggleAndRebuildTheTypeString) {
    tapAndSlide("分类");
    EXPECT_EQ(panelTitle(), "全部分类");
    EXPECT_EQ(screen->toolView()->frame(), (platform::Rect{0, 64, 375, 90}));
    // Three 105-wide buttons start at x 15 and are 120 apart.
    const double xs[] = {15, 135, 255};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(category(i)->frame(), (platform::Rect{xs[i], 45, 105, 36})) << i;
        EXPECT_TRUE(chosen(i)) << "\"0\" shows every category chosen";
    }
    // The check mark sits in the button's corner: 105 - 16 = 89 across and 36 - 16 = 20 down.
    EXPECT_EQ(category(0)->viewWithTag(PVABillCenterVC::kCheckMarkTag)->frame(), (platform::Rect{89, 20, 16, 16}));

    struct Step {
        int tap;
        const char* type;
    };
    // The type string lists the chosen buttons' codes in button order, and "0" means all. Button 0
    // off leaves "20,8" and button 2 off leaves "20". Turning off the last one, button 1, gives
    // "0" again, shown with none chosen.
    for (const Step& step : std::vector<Step>{{0, "20,8"}, {2, "20"}, {1, "0"}}) {
        ASSERT_TRUE(driver.tap(category(step.tap)));
        EXPECT_EQ(screen->typeString(), step.type);
    }
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(chosen(i));

    // Closed and reopened: none chosen is all.
    tapDimmedArea();
    driver.advance(PVABillCenterVC::kSlideDuration);
    tapAndSlide("分类");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(chosen(i));
    // From all chosen, button 1 off gives "4,8". Turned back on, its code returns to its place in
    // button order: "4,20,8".
    ASSERT_TRUE(driver.tap(category(1)));
    EXPECT_EQ(screen->typeString(), "4,8");
    ASSERT_TRUE(driver.tap(category(1)));
    EXPECT_EQ(screen->typeString(), "4,20,8");
    // With every button chosen after the toggling, the search sends the listed codes rather than
    // "0". Reopened, the panel shows all chosen.
    tapAndSlide("搜索");
    EXPECT_EQ(pending().at("type"), "4,20,8");
    ASSERT_TRUE(answerBills(fullFirstPage()));
    tapAndSlide("分类");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(chosen(i));
}

TEST_F(BillPanelsTest, TheDateSheetOpensAtTodayAndWritesOnlyItsField) {
    tapAndSlide("日期");
    EXPECT_EQ(panelTitle(), "日期范围");
    // The end placeholder names today, the same day the picker opens at below.
    EXPECT_EQ(field(PVABillCenterVC::kStartDateTag)->placeholder(), "2015-07-01");
    EXPECT_EQ(field(PVABillCenterVC::kEndDateTag)->placeholder(), "2026-03-15");

    // A date field opens the sheet instead of the keyboard, and dateTag records which field the
    // sheet will write.
    ASSERT_TRUE(driver.tap(field(PVABillCenterVC::kStartDateTag)));
    EXPECT_FALSE(platform::Keyboard::isVisible()) << "a date field never shows the keyboard";
    EXPECT_EQ(screen->dateTag(), PVABillCenterVC::kStartDateTag);
    auto dimming = window->viewWithTag(PVABillCenterVC::kSheetOverlayTag);
    ASSERT_TRUE(dimming);
    // The sheet dims the whole 375 x 667 window at alpha 0.15 and rises to y 447 = 667 - 220.
    EXPECT_EQ(dimming->frame(), (platform::Rect{0, 0, 375, 667}));
    EXPECT_DOUBLE_EQ(dimming->alpha(), 0.15);
    EXPECT_EQ(screen->actionView()->view()->frame(), (platform::Rect{0, 447, 375, 220}));
    auto picker = datePicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->tag(), PVABillCenterVC::kDatePickerTag);
    EXPECT_EQ(picker->frame(), (platform::Rect{0, 40, 375, 180}));
    EXPECT_EQ(picker->datePickerMode(), platform::DatePickerMode::Date);
    EXPECT_EQ(picker->effectiveTimeZone(), "Asia/Shanghai");
    // The picker opens at now, and now is also the latest day it allows.
    EXPECT_EQ(picker->date(), platform::Date::now());
    EXPECT_EQ(picker->maximumDate(), platform::Date::now());
    EXPECT_EQ(driver.findByText("清除")->frame(), (platform::Rect{10, 5, 60, 30}));
    EXPECT_EQ(driver.findByText("完成")->frame(), (platform::Rect{305, 5, 60, 30}));

    ASSERT_TRUE(driver.pick("2016-03-01"));
    // "完成" writes the picked day only into the field the sheet was opened for.
    ASSERT_TRUE(driver.tapText("完成"));
    EXPECT_EQ(field(PVABillCenterVC::kStartDateTag)->text(), "2016-03-01");
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(window->viewWithTag(PVABillCenterVC::kSheetOverlayTag), nullptr);
    EXPECT_EQ(window->viewWithTag(PVABillCenterVC::kDatePickerTag), nullptr);
    EXPECT_EQ(screen->dateString(), "") << "only the check stores";
    chooseDay(PVABillCenterVC::kEndDateTag, "2016-03-10");

    // Reopened on a filled field: today again, no later day.
    ASSERT_TRUE(driver.tap(field(PVABillCenterVC::kStartDateTag)));
    EXPECT_EQ(datePicker()->shownDay(), (platform::DatePicker::Day{2026, 3, 15}));
    ASSERT_TRUE(driver.pick("2027-01-01"));
    EXPECT_EQ(datePicker()->shownDay(), (platform::DatePicker::Day{2026, 3, 15}));
    // "清除" empties only the start field, and the end keeps its day.
    ASSERT_TRUE(driver.tapText("清除"));
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(field(PVABillCenterVC::kStartDateTag)->text(), "");
    EXPECT_EQ(field(PVABillCenterVC::kEndDateTag)->text(), "2016-03-10");

    // A tap on the dimmed window closes the sheet; the field keeps its day.
    ASSERT_TRUE(driver.tap(field(PVABillCenterVC::kEndDateTag)));
    ASSERT_TRUE(driver.pick("2016-01-01"));
    // A tap high on the window, outside the sheet, closes the sheet and drops the day picked in
    // it.
    ASSERT_TRUE(driver.tapAt({187, 100}));
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(window->viewWithTag(PVABillCenterVC::kSheetOverlayTag), nullptr);
    EXPECT_EQ(field(PVABillCenterVC::kEndDateTag)->text(), "2016-03-10");

    // With the start empty and the end set, the date check stops the search.
    ASSERT_TRUE(driver.tapText("搜索"));
    EXPECT_EQ(shownMessage(), "请输入起始日期");
}

TEST_F(BillPanelsTest, TheDateCheckPassesEqualDaysAndRefusesALaterStart) {
    tapAndSlide("日期");
    // A start later than its end is refused when switching panels. The date panel stays and
    // nothing is stored.
    chooseDay(PVABillCenterVC::kStartDateTag, "2016-03-10");
    chooseDay(PVABillCenterVC::kEndDateTag, "2016-03-01");
    ASSERT_TRUE(driver.tapText("分类"));
    EXPECT_EQ(shownMessage(), "起始日期不能晚于终止日期");
    dismissMessage();
    EXPECT_EQ(screen->selectedTag(), PVABillCenterVC::kDateTag);
    EXPECT_EQ(screen->dateString(), "");

    // Equal days pass. They are stored as compact digits joined by a dash and sent as the date
    // filter.
    chooseDay(PVABillCenterVC::kStartDateTag, "2016-03-01");
    tapAndSlide("搜索");
    EXPECT_FALSE(shownMessage());
    EXPECT_EQ(screen->dateString(), "20160301-20160301");
    EXPECT_EQ(pending().at("date"), "20160301-20160301");
    ASSERT_TRUE(answerBills(fullFirstPage()));

    tapAndSlide("日期");
    EXPECT_EQ(field(PVABillCenterVC::kStartDateTag)->text(), "2016-03-01");
    EXPECT_EQ(field(PVABillCenterVC::kEndDateTag)->text(), "2016-03-01");
    // Both emptied: no date filter.
    ASSERT_TRUE(driver.tap(field(PVABillCenterVC::kStartDateTag)));
    ASSERT_TRUE(driver.tapText("清除"));
    driver.advance(PVABillCenterVC::kSlideDuration);
    ASSERT_TRUE(driver.tap(field(PVABillCenterVC::kEndDateTag)));
    ASSERT_TRUE(driver.tapText("清除"));
    driver.advance(PVABillCenterVC::kSlideDuration);
    tapDimmedArea();
    EXPECT_EQ(screen->dateString(), "");
}

// Late in the evening west of Shanghai: the placeholder, the sheet and the
// stored days are one and the same day of the device's zone.
TEST_F(BillPanelsTest, OneZoneForEveryDayTheFilterNames) {
    // The device zone comes from the time_zone setting, and the clock is fixed at a moment that
    // falls on different days in the two zones.
    platform::Settings::overrideValue("time_zone", "America/Los_Angeles");
    platform::Clock::set(1773556200);  // 2026-03-14 23:30 in Los Angeles, the 15th in Shanghai
    tapAndSlide("日期");
    EXPECT_EQ(field(PVABillCenterVC::kEndDateTag)->placeholder(), "2026-03-14");
    ASSERT_TRUE(driver.tap(field(PVABillCenterVC::kStartDateTag)));
    EXPECT_EQ(datePicker()->shownDay(), (platform::DatePicker::Day{2026, 3, 14}));
    ASSERT_TRUE(driver.pick("2026-03-15"));
    EXPECT_EQ(datePicker()->shownDay(), (platform::DatePicker::Day{2026, 3, 14})) << "no later day than today";
    ASSERT_TRUE(driver.tapText("完成"));
    driver.advance(PVABillCenterVC::kSlideDuration);
    // An empty day picks the day the sheet opens at, which is today in the device's zone.
    chooseDay(PVABillCenterVC::kEndDateTag, "");
    EXPECT_EQ(field(PVABillCenterVC::kStartDateTag)->text(), "2026-03-14");
    EXPECT_EQ(field(PVABillCenterVC::kEndDateTag)->text(), "2026-03-14");
    tapAndSlide("搜索");
    // Both ends of the sent filter name the device's day.
    EXPECT_EQ(pending().at("date"), "20260314-20260314");
}

// A slide-out removes the panel it closed; taps on the bar while it slides do
// nothing, so no second panel or overlay is left behind.
TEST_F(BillPanelsTest, TapsDuringASlideOutLeaveOnePanel) {
    tapAndSlide("分类");
    // Switching from categories to amounts starts a slide. 0.2 s into it, further bar taps and the
    // search do nothing.
    ASSERT_TRUE(driver.tapText("额度"));
    EXPECT_EQ(screen->selectedTag(), PVABillCenterVC::kAmountTag);
    const size_t before = sent(kBillsPath);
    driver.advance(0.2);
    ASSERT_TRUE(driver.tapText("日期"));
    ASSERT_TRUE(driver.tapText("搜索"));
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(panelTitle(), "额度范围");
    EXPECT_EQ(panelOverlays(), 1);
    EXPECT_EQ(screen->selectedTag(), PVABillCenterVC::kAmountTag);
    EXPECT_EQ(sent(kBillsPath), before);

    tapDimmedArea();
    // The same holds while the panel slides away after a dimmed-area tap: the tap on "分类" opens
    // nothing.
    driver.advance(0.2);
    ASSERT_TRUE(driver.tapText("分类"));
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(screen->toolView(), nullptr);
    EXPECT_EQ(panelOverlays(), 0);
    EXPECT_EQ(screen->selectedTag(), 0);

    // The date sheet sliding out: the date fields wait too.
    tapAndSlide("日期");
    ASSERT_TRUE(driver.tap(field(PVABillCenterVC::kStartDateTag)));
    // "完成" starts the sheet's slide-out. A tap on the end field meanwhile keeps the closing sheet
    // and its start-field target.
    ASSERT_TRUE(driver.tapText("完成"));
    auto closing = screen->actionView();
    ASSERT_TRUE(driver.tap(field(PVABillCenterVC::kEndDateTag)));
    EXPECT_EQ(screen->actionView(), closing);
    EXPECT_EQ(screen->dateTag(), PVABillCenterVC::kStartDateTag);
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(window->viewWithTag(PVABillCenterVC::kSheetOverlayTag), nullptr);
    // The sheet and its dimming are gone, while the panel's own overlay stays.
    EXPECT_EQ(panelOverlays(), 1);
}

// A search that waits for its panel's slide-out needs the screen: gone, nothing is sent.
TEST_F(BillPanelsTest, AFollowUpRunsOnlyWhileTheScreenExists) {
    tapAndSlide("额度");
    auto panel = screen->toolView();
    // The search now waits for the slide. The screen is dropped by every holder the test controls
    // before that wait ends.
    ASSERT_TRUE(driver.tapText("搜索"));
    const size_t before = sent(kBillsPath);
    std::weak_ptr<PVABillCenterVC> weak = screen;
    window->setRootViewController(nullptr);
    nav.reset();
    screen.reset();
    driver.pump();
    EXPECT_TRUE(weak.expired());
    // Once the slide time passes, no request goes out, yet the panel is still removed from its
    // superview.
    driver.advance(PVABillCenterVC::kSlideDuration);
    EXPECT_EQ(sent(kBillsPath), before);
    EXPECT_EQ(panel->superview(), nullptr);
}

// Back with a panel open leaves at once, without the panel's check.
TEST_F(BillPanelsTest, BackWithAPanelOpenSkipsItsCheck) {
    // Builds the app's side menu on the test window and opens the bill screen from its menu row,
    // so the back tap has a menu to return to.
    auto app = std::make_shared<AppDelegate>();
    platform::Application::shared().setDelegate(app);
    app->setWindow(window);
    app->createSideMenu();
    auto sideMenu = app->sideMenu();
    sideMenu->presentLeftMenuViewController();
    driver.pump();
    ASSERT_TRUE(driver.tapText("账单中心")) << driver.lastFailure();
    auto content = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->contentViewController());
    screen = std::dynamic_pointer_cast<PVABillCenterVC>(content->topViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(answerBills(fullFirstPage()));
    tapAndSlide("额度");
    ASSERT_TRUE(type(PVABillCenterVC::kStartAmountTag, "100"));
    // This tap on the bar's left end is the back tap. A lone start amount would fail the amount
    // check, yet no alert shows and the side menu is visible again.
    ASSERT_TRUE(driver.tapAt({15, 42})) << driver.lastFailure();
    EXPECT_FALSE(shownMessage());
    EXPECT_TRUE(sideMenu->isMenuVisible());
}

}  // namespace

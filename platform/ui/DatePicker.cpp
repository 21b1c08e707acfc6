/*
 * Shows a date as text wheels, reading moments through an ICU Gregorian calendar in the picker's
 * effective zone. Setters store the value, mark the wheels stale and ask for layout.
 * layoutSubviews then rebuilds the wheel labels once from date(), which holds the stored moment to
 * the maximum only when it is read. momentOf and dateOf convert between a Date in seconds and
 * calendar fields, and turnToDay uses them to swap the day while keeping the time of day.
 */
#include "platform/ui/DatePicker.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/core/Settings.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"

namespace platform {

namespace {

// Calendar fields with a one-based month, as the wheels show them.
struct Moment {
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// A Gregorian calendar in `zone`; ICU calendars are not shared between threads,
// so each reading makes its own.
std::unique_ptr<icu::Calendar> calendarIn(const std::string& zone) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)), status);  // adopts the zone
    if (U_FAILURE(status)) return nullptr;
    return calendar;
}

std::optional<Moment> momentOf(Date date, const std::string& zone) {
    if (!std::isfinite(date.timeIntervalSince1970())) return std::nullopt;
    auto calendar = calendarIn(zone);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts milliseconds since 1970 and Date counts seconds, hence the factor of 1000.
    calendar->setTime(date.timeIntervalSince1970() * 1000.0, status);
    Moment m;
    m.year = calendar->get(UCAL_YEAR, status);
    // ICU months start at zero.
    m.month = calendar->get(UCAL_MONTH, status) + 1;
    m.day = calendar->get(UCAL_DATE, status);
    m.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    m.minute = calendar->get(UCAL_MINUTE, status);
    m.second = calendar->get(UCAL_SECOND, status);
    // The status is checked once: ICU calls leave a failed status in place, so any failed field
    // makes the whole moment empty.
    if (U_FAILURE(status)) return std::nullopt;
    return m;
}

std::optional<Date> dateOf(const Moment& m, const std::string& zone) {
    auto calendar = calendarIn(zone);
    if (!calendar) return std::nullopt;
    // Strict fields: a day the month lacks, such as 2016-02-30, fails in getTime instead of
    // rolling into March, so the caller gets no date.
    calendar->setLenient(false);
    // Clearing first drops the milliseconds and any other field left from creation, so the result
    // falls on a whole second.
    calendar->clear();
    calendar->set(static_cast<int32_t>(m.year), static_cast<int32_t>(m.month - 1), static_cast<int32_t>(m.day),
                  static_cast<int32_t>(m.hour), static_cast<int32_t>(m.minute), static_cast<int32_t>(m.second));
    UErrorCode status = U_ZERO_ERROR;
    UDate at = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date(at / 1000.0);
}

int64_t daysInMonth(int64_t year, int64_t month) {
    static const int64_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Leap years: 2000 and 2016 get 29 days, 1900 gets 28. A month outside 1 to 12 gets 30.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return month >= 1 && month <= 12 ? days[month - 1] : 30;
}

// The value a wheel shows `offset` rows from the selected one, wrapping within [first, last].
int64_t wrapped(int64_t value, int64_t offset, int64_t first, int64_t last) {
    int64_t span = last - first + 1;
    // The second modulo turns a negative C++ remainder positive: month 1 one row up gives
    // (1-1-1)%12 = -1, then (-1+12)%12 = 11, so 12.
    return first + (((value - first + offset) % span) + span) % span;
}

std::string twoDigits(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}

}  // namespace

DatePicker::DatePicker(Rect frame) : Control(frame), date_(Date::now()) {
    setClipsToBounds(true);
    setBackgroundColor(Color::clearColor());
}

void DatePicker::setDatePickerMode(DatePickerMode mode) {
    mode_ = mode;
    wheelsStale_ = true;
    setNeedsLayout();
}

void DatePicker::setTimeZone(std::string zone) {
    timeZone_ = std::move(zone);
    wheelsStale_ = true;
    setNeedsLayout();
}

std::string DatePicker::effectiveTimeZone() const { return timeZone_.empty() ? Settings::timeZone() : timeZone_; }

void DatePicker::setMaximumDate(std::optional<Date> date) {
    maximumDate_ = date;
    wheelsStale_ = true;
    setNeedsLayout();
}

// The clamp happens on reading: date_ keeps a moment beyond the maximum, so raising the maximum
// later shows it again.
Date DatePicker::date() const { return maximumDate_ && date_ > *maximumDate_ ? *maximumDate_ : date_; }

void DatePicker::setDate(Date date, bool animated) {
    (void)animated;  // the wheels stand at once; nothing waits for them
    date_ = date;
    wheelsStale_ = true;
    setNeedsLayout();
}

DatePicker::Day DatePicker::shownDay() const {
    auto m = momentOf(date(), effectiveTimeZone());
    return m ? Day{m->year, m->month, m->day} : Day{};
}

bool DatePicker::turnToDay(const Day& day) {
    const std::string zone = effectiveTimeZone();
    // Starts from the clamped moment, so the hour, minute and second kept are those on the wheels.
    auto now = momentOf(date(), zone);
    if (!now) return false;
    Moment target = *now;
    target.year = day.year;
    target.month = day.month;
    target.day = day.day;
    auto moment = dateOf(target, zone);
    if (!moment) return false;
    Date before = date();
    date_ = *moment;
    wheelsStale_ = true;
    setNeedsLayout();
    // Compares clamped values, so turning from one day past the maximum to another sends no event.
    if (date() != before) sendActionsForControlEvents(ControlEventValueChanged);
    return true;
}

std::optional<DatePicker::Day> DatePicker::parseDay(const std::string& text) {
    // Length and dash positions are checked first, so the digit reads below stay inside the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](size_t from, size_t count) -> std::optional<int64_t> {
        int64_t value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    // Year 0 and impossible days are refused: "2016-02-29" passes, "2015-02-29" does not.
    if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
        *day > daysInMonth(*year, *month))
        return std::nullopt;
    return Day{*year, *month, *day};
}

void DatePicker::layoutSubviews() {
    if (wheelsStale_) rebuildWheels();
}

// Each wheel shows its selected row in the middle band and one row above and
// below it in grey.
void DatePicker::rebuildWheels() {
    // Cleared before the early return, so an unreadable date leaves no labels and no repeated
    // rebuild until a setter marks the wheels stale.
    wheelsStale_ = false;
    for (auto& label : labels_) label->removeFromSuperview();
    labels_.clear();
    auto m = momentOf(date(), effectiveTimeZone());
    if (!m) return;

    struct Wheel {
        double share;
        std::function<std::string(int64_t offset)> text;
    };
    // The day wheel wraps within the shown month: on 2016-02-29 the row below reads 1日. The year
    // wheel does not wrap.
    const int64_t monthDays = daysInMonth(m->year, m->month);
    std::vector<Wheel> wheels = {
        {0.4, [&](int64_t o) { return std::to_string(m->year + o) + "年"; }},
        {0.3, [&](int64_t o) { return std::to_string(wrapped(m->month, o, 1, 12)) + "月"; }},
        {0.3, [&](int64_t o) { return std::to_string(wrapped(m->day, o, 1, monthDays)) + "日"; }},
    };
    if (mode_ == DatePickerMode::DateAndTime) {
        // Shares in date mode total 1.0 (0.4, 0.3, 0.3); scaled by 0.6 to 0.24, 0.18 and 0.18,
        // they leave 0.4 for the two time wheels.
        for (auto& wheel : wheels) wheel.share *= 0.6;
        wheels.push_back({0.2, [&](int64_t o) { return twoDigits(wrapped(m->hour, o, 0, 23)); }});
        wheels.push_back({0.2, [&](int64_t o) { return twoDigits(wrapped(m->minute, o, 0, 59)); }});
    }
    // Top of the middle row: a picker 100 points high puts the rows at 2, 34 and 66.
    const double middle = (height() - kRowHeight) / 2;
    double x = 0;
    for (const auto& wheel : wheels) {
        const double w = width() * wheel.share;
        for (int64_t offset = -1; offset <= 1; ++offset) {
            auto label = Label::create({x, middle + static_cast<double>(offset) * kRowHeight, w, kRowHeight});
            label->setTextAlignment(TextAlignment::Center);
            label->setFont(Font::systemFontOfSize(offset == 0 ? 20 : 16));
            label->setTextColor(offset == 0 ? Color::blackColor() : Color::lightGrayColor());
            label->setText(wheel.text(offset));
            labels_.push_back(label);
            addSubview(label);
        }
        x += w;
    }
}

std::string DatePicker::describeState() const {
    const std::string zone = effectiveTimeZone();
    // A date the zone cannot read prints as a question mark.
    auto text = [&](Date date) {
        auto m = momentOf(date, zone);
        if (!m) return std::string("?");
        char out[64];
        std::snprintf(out, sizeof out, "%04lld-%02lld-%02lld", static_cast<long long>(m->year),
                      static_cast<long long>(m->month), static_cast<long long>(m->day));
        std::string s = out;
        if (mode_ == DatePickerMode::DateAndTime) {
            s += ' ';
            s += twoDigits(m->hour);
            s += ':';
            s += twoDigits(m->minute);
        }
        return s;
    };
    std::string state = Control::describeState();
    // The control's own state comes first, followed by a space only when it is present.
    if (!state.empty()) state += ' ';
    state += "date=";
    state += text(date());
    if (maximumDate_) {
        state += " max=";
        state += text(*maximumDate_);
    }
    state += " zone=";
    state += zone;
    return state;
}

}  // namespace platform

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace platform {

enum class DatePickerMode {
    DateAndTime,  // year, month and day, then hour and minute
    Date,         // year, month and day
};

// Wheels for a moment in time, read in the picker's time zone: in date mode a
// year, a month and a day wheel. The wheels stand on date(); they never go past
// the maximum date, so a date set or turned beyond it is held there. A finger's
// turn sends the value-changed event; setDate() does not.
class DatePicker : public Control {
public:
    static constexpr double kRowHeight = 32;

    explicit DatePicker(Rect frame = {});
    static std::shared_ptr<DatePicker> create(Rect frame = {}) { return std::make_shared<DatePicker>(frame); }

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode);
    // An IANA name; empty (the default) is the device's zone, the "time_zone" setting.
    const std::string& timeZone() const { return timeZone_; }
    void setTimeZone(std::string zone);
    // The zone the wheels read the date in.
    std::string effectiveTimeZone() const;

    std::optional<Date> maximumDate() const { return maximumDate_; }
    void setMaximumDate(std::optional<Date> date);

    // The moment the wheels show (the clock's moment when the picker was made).
    Date date() const;
    void setDate(Date date, bool animated);

    // A day as the wheels show it.
    struct Day {
        int64_t year = 0;
        int64_t month = 0;
        int64_t day = 0;
        bool operator==(const Day&) const = default;
    };
    Day shownDay() const;
    // A finger turning the wheels to that day and letting go: the time of day
    // stays, the moment is held to the maximum, and the value-changed event is
    // sent when the date moved. False for a day the calendar does not have.
    bool turnToDay(const Day& day);

    // "2016-03-01" read as a day; none unless it is four, two and two digits
    // of a day that exists.
    static std::optional<Day> parseDay(const std::string& text);

    void layoutSubviews() override;
    std::string className() const override { return "DatePicker"; }
    // The day (and time) shown, the maximum and the zone, for the screen print.
    std::string describeState() const override;

private:
    void rebuildWheels();

    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    std::string timeZone_;
    std::optional<Date> maximumDate_;
    Date date_;
    // The labels of the wheels: the row shown in the middle band and a
    // neighbour above and below, for each wheel.
    std::vector<std::shared_ptr<Label>> labels_;
    bool wheelsStale_ = true;
};

}  // namespace platform

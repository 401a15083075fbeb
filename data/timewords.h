#pragma once
// The words of dates and times that the shell takes besides plain dates:
// "yesterday 23:00", "2026-12-25T23:00", "lastweek", ":month". Pure
// functions over a reading of the clock (today's serial, the week's first
// day), so that every command and the tests read them alike.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvan {

// The dates a word stands for, first and last included (day serials).
struct DateSpan {
    double first = 0;
    double last = 0;
};

// today, yesterday, week, lastweek, month, lastmonth, year, lastyear; each
// also as Timewarrior writes it, after a colon (":week"). The weeks start on
// firstWeekday (0 = Sunday). Empty for any other text.
std::optional<DateSpan> ReadDateWord(std::string_view text, double today, int firstWeekday);
// The words ReadDateWord takes, without their colons, in the order the help
// lists them.
const std::vector<std::string>& DateWords();

// A moment as typed for --at and the other times: the local date and the
// minute of it.
struct TypedMoment {
    double date = 0;
    int32_t minute = 0;
};
// "HH:MM" (or "H:MM") today; "YYYY-MM-DD HH:MM" or "YYYY-MM-DDTHH:MM";
// "today HH:MM", "yesterday HH:MM". Empty for any other text.
std::optional<TypedMoment> ReadMomentText(std::string_view text, double today);
// A time of day typed as "HH:MM" or "H:MM": 0 to 1439, or empty.
std::optional<int32_t> ReadClockText(std::string_view text);

// Whether a moment typed lies after another on the local clock (a time to
// come, when `than` is now).
inline bool IsLater(const TypedMoment& moment, const TypedMoment& than) {
    return moment.date > than.date || (moment.date == than.date && moment.minute > than.minute);
}

} // namespace zorvan

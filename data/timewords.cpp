/*
 * Turns the words, clock times and moments typed in a shell into day serials and minutes of the
 * day. Today's serial comes from the caller, and text that cannot be read gives an empty result.
 * ReadMomentText splits the day from the time, sends the time through ReadClockText and only then
 * looks at the day.
 */
#include "data/timewords.h"

#include <cmath>

#include "data/textforms.h"

namespace zorvan {

namespace {

// Steps back to the latest firstWeekday on or before today. The + 7 is needed because % keeps the
// sign: Sunday (0) in weeks from Monday (1) gives -1, which becomes 6 days back instead of one day
// forward.
double WeekStart(double today, int firstWeekday) {
    const int weekday = DayOfWeek(today);
    return today - ((weekday - firstWeekday) % 7 + 7) % 7;
}

DateSpan MonthOf(int year, int month) {
    return {DateToSerial(year, month, 1), DateToSerial(year, month, DaysInMonth(year, month))};
}

} // namespace

// These have to stay the same words that ReadDateWord compares against.
const std::vector<std::string>& DateWords() {
    static const std::vector<std::string> words = {"today", "yesterday", "week", "lastweek",
                                                   "month", "lastmonth", "year", "lastyear"};
    return words;
}

std::optional<DateSpan> ReadDateWord(std::string_view text, double today, int firstWeekday) {
    // Timewarrior writes its ranges as hints, ":week"; the shell user types
    // them either way.
    if (!text.empty() && text.front() == ':') text.remove_prefix(1);
    const std::optional<CivilDate> date = SerialToDate(today);
    if (!date || DayOfWeek(today) < 0) return std::nullopt;
    today = std::floor(today);
    if (text == "today") return DateSpan{today, today};
    if (text == "yesterday") return DateSpan{today - 1, today - 1};
    if (text == "week" || text == "lastweek") {
        const double start = WeekStart(today, firstWeekday) - (text == "lastweek" ? 7 : 0);
        return DateSpan{start, start + 6};
    }
    if (text == "month") return MonthOf(date->year, date->month);
    if (text == "lastmonth") {
        // January's last month is December of the year before, and year 1 has no year before it.
        if (date->month == 1) {
            if (date->year == 1) return std::nullopt;
            return MonthOf(date->year - 1, 12);
        }
        return MonthOf(date->year, date->month - 1);
    }
    if (text == "year" || text == "lastyear") {
        const int year = date->year - (text == "lastyear" ? 1 : 0);
        if (year < 1) return std::nullopt;
        return DateSpan{DateToSerial(year, 1, 1), DateToSerial(year, 12, 31)};
    }
    return std::nullopt;
}

// Checks the shape alone and leaves the range to ReadTime, which wants the hours in two
// characters: "7:05" is padded to "07:05" and gives 425.
std::optional<int32_t> ReadClockText(std::string_view text) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Digits only: the edit dialog's hexadecimal hours are no habit of the
    // shell, and "0x:10" on a command line is a slip.
    if (text.size() == 4 && text[1] == ':' && digit(text[0]) && digit(text[2]) && digit(text[3]))
        return ReadTime("0" + std::string(text));
    if (text.size() == 5 && text[2] == ':' && digit(text[0]) && digit(text[1]) && digit(text[3]) &&
        digit(text[4]))
        return ReadTime(text);
    return std::nullopt;
}

std::optional<TypedMoment> ReadMomentText(std::string_view text, double today) {
    today = std::floor(today);
    std::string_view day, clock = text;
    const size_t blank = text.find_first_of(" T");
    if (blank != std::string_view::npos) {
        day = text.substr(0, blank);
        clock = text.substr(blank + 1);
        // "T" parts only a date from a time, as ISO 8601 writes them.
        if (text[blank] == 'T' && day.size() != 10) return std::nullopt;
    }
    const std::optional<int32_t> minute = ReadClockText(clock);
    if (!minute) return std::nullopt;
    // Without a separator the text is a bare time of today. A leading blank leaves an empty day
    // instead, which ReadIsoDate refuses.
    if (blank == std::string_view::npos || day == "today") return TypedMoment{today, *minute};
    if (day == "yesterday") return TypedMoment{today - 1, *minute};
    const std::optional<double> date = ReadIsoDate(day);
    if (!date) return std::nullopt;
    return TypedMoment{*date, *minute};
}

} // namespace zorvan

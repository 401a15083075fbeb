/*
 * Splits the closed days of a diary into weeks, months or years and builds the list rows for them.
 * Weeks go to the week functions, while months and years are worked out on calendar dates and
 * turned back into day serials. For these, the span of closed days is widened to whole periods and
 * capped, then walked from start to start, each start getting its caption.
 */
#include "calculation/periods.h"

#include <cstdio>

namespace zorvan {

namespace {

// Serials as SerialToDate reads them; a serial past every calendar has none.
std::optional<CivilDate> DateOf(int64_t serial) {
    return SerialToDate(static_cast<double>(serial));
}

int64_t SerialOf(int64_t year, int month, int day) {
    // DaysFromCivil counts from the Unix epoch; the constant shifts that count to day serials.
    return DaysFromCivil(year, month, day) + kUnixEpochSerial;
}

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n % 100);
    return text;
}

std::vector<WeekRow> PeriodRows(const ClosedSpan& closed, ReportPeriod period, int firstWeekday) {
    std::vector<WeekRow> rows;
    const std::optional<PeriodSpan> span = PeriodListSpan(closed, period, firstWeekday);
    if (!span) return rows;
    for (int64_t start : PeriodStarts(*span, period))
        rows.push_back({static_cast<double>(start), PeriodRowCaption(period, start)});
    return rows;
}

} // namespace

const char* PeriodWord(ReportPeriod period) {
    switch (period) {
    case ReportPeriod::Week:
        return "week";
    case ReportPeriod::Month:
        return "month";
    case ReportPeriod::Year:
        return "year";
    }
    return "week";
}

std::optional<ReportPeriod> PeriodFromWord(const std::string& word) {
    // Comparing with PeriodWord's own results keeps both directions in step; the match is exact,
    // including case.
    for (ReportPeriod period : {ReportPeriod::Week, ReportPeriod::Month, ReportPeriod::Year})
        if (word == PeriodWord(period)) return period;
    return std::nullopt;
}

int64_t PeriodStartOf(ReportPeriod period, int64_t serial, int firstWeekday) {
    if (period == ReportPeriod::Week) return WeekStartOf(serial, firstWeekday);
    const std::optional<CivilDate> date = DateOf(serial);
    // A serial without a calendar date stands as its own period start.
    if (!date) return serial;
    return SerialOf(date->year, period == ReportPeriod::Month ? date->month : 1, 1);
}

int64_t NextPeriodStart(ReportPeriod period, int64_t start) {
    if (period == ReportPeriod::Week) return start + 7;
    const std::optional<CivilDate> date = DateOf(start);
    // Still moves forward, so the loop in PeriodStarts comes to an end.
    if (!date) return start + 1;
    // December needs the year carried, as there is no month 13.
    if (period == ReportPeriod::Year || date->month == 12) return SerialOf(date->year + 1, 1, 1);
    return SerialOf(date->year, date->month + 1, 1);
}

std::string PeriodRowCaption(ReportPeriod period, int64_t start) {
    const auto s = static_cast<double>(start);
    const std::optional<CivilDate> date = DateOf(start);
    switch (period) {
    case ReportPeriod::Week:
        // A week's last day is its start plus 6; the start plus 7 already belongs to the next
        // week.
        return FormatDate(s) + " .. " + FormatDate(s + 6);
    case ReportPeriod::Month:
        if (!date) return kInvalidDateText;
        return TwoDigits(date->month) + "." + TwoDigits(date->year);
    case ReportPeriod::Year:
        if (!date) return kInvalidDateText;
        // Two halves of two digits pad the year to four: 987 gives 09 and 87.
        return TwoDigits(date->year / 100) + TwoDigits(date->year);
    }
    return std::string();
}

// First and Last of the result are both period starts, and Last is included. When the span holds
// more than kMaxWeekRows periods, the oldest are dropped and Cut is set.
std::optional<PeriodSpan> PeriodListSpan(const ClosedSpan& closed, ReportPeriod period,
                                         int firstWeekday) {
    if (period == ReportPeriod::Week) {
        const std::optional<WeekSpan> weeks = WeekListSpan(closed, firstWeekday);
        if (!weeks) return std::nullopt;
        return PeriodSpan{weeks->First, weeks->Last, weeks->Cut};
    }
    // Last is read below without a check of its own, so it has to be set whenever First is.
    if (!closed.First()) return std::nullopt;
    const std::optional<CivilDate> first = DateOf(*closed.First());
    const std::optional<CivilDate> last = DateOf(*closed.Last());
    if (!first || !last) return std::nullopt;
    // Counted in months (or years) from year 0, so that the cap is one
    // subtraction away.
    const bool months = period == ReportPeriod::Month;
    // Months are numbered from 0 within the year: March 2024 is 2024 * 12 + 2 = 24290, which
    // monthStart turns back into year 2024, month 3.
    int64_t a = months ? int64_t(first->year) * 12 + first->month - 1 : first->year;
    const int64_t b = months ? int64_t(last->year) * 12 + last->month - 1 : last->year;
    const bool cut = b - a + 1 > kMaxWeekRows;
    // Both ends count, hence the + 1; exactly kMaxWeekRows periods remain, ending with the newest.
    if (cut) a = b - kMaxWeekRows + 1;
    if (months) {
        // Months before year 0 (of a list cut to its newest months) count
        // down from December.
        const auto monthStart = [](int64_t m) {
            // Integer division rounds toward zero, which would put month -1 in year 0; rounding
            // down gives year -1 and month 12.
            const int64_t year = m >= 0 ? m / 12 : -((-m + 11) / 12);
            return SerialOf(year, int(m - 12 * year) + 1, 1);
        };
        return PeriodSpan{monthStart(a), monthStart(b), cut};
    }
    return PeriodSpan{SerialOf(a, 1, 1), SerialOf(b, 1, 1), cut};
}

std::vector<int64_t> PeriodStarts(const PeriodSpan& span, ReportPeriod period) {
    std::vector<int64_t> starts;
    // span.First must itself be a period start, since weeks are stepped by 7 days from wherever it
    // lies.
    for (int64_t start = span.First; start <= span.Last; start = NextPeriodStart(period, start))
        starts.push_back(start);
    return starts;
}

std::vector<WeekRow> BuildPeriodList(const TDays& days, ReportPeriod period, int firstWeekday) {
    if (period == ReportPeriod::Week) return BuildWeekList(days, firstWeekday);
    ClosedSpan span;
    for (const auto& item : days.Items) {
        const auto& day = static_cast<const TTimeArray&>(*item);
        // Open days are passed too, with their flag, so the choice of what counts is left to
        // ClosedSpan.
        span.Add(day.Closed, day.Date);
    }
    return PeriodRows(span, period, firstWeekday);
}

std::vector<WeekRow> BuildPeriodList(const DiaryIndex& diary, ReportPeriod period,
                                     int firstWeekday) {
    if (period == ReportPeriod::Week) return BuildWeekList(diary, firstWeekday);
    // The index supplies its closed span directly, so no days are walked here.
    return PeriodRows(diary.Closed(), period, firstWeekday);
}

} // namespace zorvan

#include "reports/core_weeks.h"

#include <cmath>

#include "data/textforms.h"

namespace zorvan {

namespace {

// Division rounding toward minus infinity, so that serials before 30.12.1899
// fall into the right week as well; for all other serials it is the plain
// truncating division.
int64_t FloorDiv7(int64_t a) {
    int64_t q = a / 7;
    if (a % 7 < 0) --q;
    return q;
}

// The number q of the week 7q + k + 1 .. 7q + k + 7 that holds serial a.
int64_t WeekOf(int64_t a, int k) {
    int64_t q = FloorDiv7(a);
    if (7 * q + k + 1 > a) --q;
    return q;
}

std::vector<WeekRow> WeekRows(const ClosedSpan& span, int firstWeekday) {
    const int k = ((firstWeekday % 7) + 7) % 7;
    std::vector<WeekRow> rows;
    if (!span.First()) return rows;
    const int64_t q1 = WeekOf(*span.First(), k);
    int64_t q2 = WeekOf(*span.Last(), k);
    if (q2 - q1 + 1 > kMaxWeekRows) q2 = q1 + kMaxWeekRows - 1;
    rows.reserve(static_cast<size_t>(q2 - q1 + 1));
    for (int64_t q = q1; q <= q2; ++q) {
        const auto s = static_cast<double>(7 * q + k + 1);
        rows.push_back({s, FormatDate(s) + " .. " + FormatDate(s + 6)});
    }
    return rows;
}

} // namespace

std::vector<WeekRow> BuildWeekList(const TDays& days, int firstWeekday) {
    ClosedSpan span;
    for (const auto& item : days.Items) {
        const auto& day = static_cast<const TTimeArray&>(*item);
        span.Add(day.Closed, day.Date);
    }
    return WeekRows(span, firstWeekday);
}

std::vector<WeekRow> BuildWeekList(const DiaryIndex& diary, int firstWeekday) {
    return WeekRows(diary.Closed(), firstWeekday);
}

int64_t WeekStartOf(int64_t serial, int firstWeekday) {
    const int k = ((firstWeekday % 7) + 7) % 7;
    return 7 * WeekOf(serial, k) + k + 1;
}

} // namespace zorvan

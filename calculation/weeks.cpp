#include "calculation/weeks.h"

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
    std::vector<WeekRow> rows;
    const std::optional<WeekSpan> weeks = WeekListSpan(span, firstWeekday);
    if (!weeks) return rows;
    rows.reserve(static_cast<size_t>((weeks->Last - weeks->First) / 7 + 1));
    for (int64_t start = weeks->First; start <= weeks->Last; start += 7) {
        const auto s = static_cast<double>(start);
        rows.push_back({s, FormatDate(s) + " .. " + FormatDate(s + 6)});
    }
    return rows;
}

} // namespace

std::optional<WeekSpan> WeekListSpan(const ClosedSpan& closed, int firstWeekday) {
    const int k = ((firstWeekday % 7) + 7) % 7;
    if (!closed.First()) return std::nullopt;
    const int64_t q1 = WeekOf(*closed.First(), k);
    const int64_t q2 = WeekOf(*closed.Last(), k);
    const bool cut = q2 - q1 + 1 > kMaxWeekRows;
    const int64_t first = cut ? q2 - kMaxWeekRows + 1 : q1;
    return WeekSpan{7 * first + k + 1, 7 * q2 + k + 1, cut};
}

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

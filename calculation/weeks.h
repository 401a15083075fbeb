#pragma once
// The rows of the reports window's week list: every week from the one that
// holds the earliest closed day to the one that holds the latest, gaps
// included.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/diaryindex.h"
#include "data/util.h"

namespace zorvan {

struct WeekRow {
    double Start;        // serial of the week's first day
    std::string Caption; // "dd.mm.yy .. dd.mm.yy"
};

// A damaged or mistyped date can stretch the list over thousands of years;
// the list keeps only the newest this many rows (about 1,900 years of weeks)
// so that it stays usable and still reaches this year.
constexpr int64_t kMaxWeekRows = 100000;

// firstWeekday: 0 = Sunday ... 6 = Saturday (other values are taken modulo 7).
// Only closed days count; a day whose date no calendar can show is left out.
std::vector<WeekRow> BuildWeekList(const TDays& days, int firstWeekday);
std::vector<WeekRow> BuildWeekList(const DiaryIndex& diary, int firstWeekday);

// The first and the last week start of the week list (at most kMaxWeekRows
// weeks apart); none when no closed day can be shown.
struct WeekSpan {
    int64_t First = 0;
    int64_t Last = 0;
    bool Cut = false; // older weeks with closed days were left out
};
std::optional<WeekSpan> WeekListSpan(const ClosedSpan& closed, int firstWeekday);

// The serial of the first day of the week that holds serial.
int64_t WeekStartOf(int64_t serial, int firstWeekday);

} // namespace zorvan

#pragma once
// The periods the reports window lists: weeks (from the chosen first
// weekday), calendar months and calendar years. Each period is known by the
// serial of its first day; the list holds every period from the one that
// holds the earliest closed day to the one that holds the latest.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calculation/weeks.h"
#include "data/diaryindex.h"
#include "data/textforms.h"
#include "data/util.h"

namespace zorvan {

enum class ReportPeriod { Week, Month, Year };

// "week", "month", "year": the words of zorvan-cli's --by.
const char* PeriodWord(ReportPeriod period);
std::optional<ReportPeriod> PeriodFromWord(const std::string& word);

// The serial of the first day of the period that holds serial. For weeks it
// is WeekStartOf; months and years go by the calendar of SerialToDate, and a
// serial no calendar can show is its own start.
int64_t PeriodStartOf(ReportPeriod period, int64_t serial, int firstWeekday);
// The first day of the period after the one starting at start.
int64_t NextPeriodStart(ReportPeriod period, int64_t start);

// A row of the period list: "dd.mm.yy .. dd.mm.yy", "mm.yy" or "yyyy".
std::string PeriodRowCaption(ReportPeriod period, int64_t start);

// The first and the last period start of the list (the newest kMaxWeekRows
// periods apart); none when no closed day can be shown.
struct PeriodSpan {
    int64_t First = 0;
    int64_t Last = 0;
    bool Cut = false; // older periods with closed days were left out (the newest are kept)
};
std::optional<PeriodSpan> PeriodListSpan(const ClosedSpan& closed, ReportPeriod period,
                                         int firstWeekday);
// Every start of the span, in order.
std::vector<int64_t> PeriodStarts(const PeriodSpan& span, ReportPeriod period);

// The rows of the list (WeekRow for every period: a start and a caption).
std::vector<WeekRow> BuildPeriodList(const TDays& days, ReportPeriod period, int firstWeekday);
std::vector<WeekRow> BuildPeriodList(const DiaryIndex& diary, ReportPeriod period,
                                     int firstWeekday);

} // namespace zorvan

#pragma once
// Closing a day: durations and weights of its records, its per-category
// totals, its total minutes and its value.
#include <cstdint>
#include <vector>

#include "data/arithmetic.h"
#include "data/util.h"

namespace zorvan {

// Fills the day's records' Duration and Weight from their times and the
// category table as it is now, rebuilds Totals and closes the day.
void CalculateDay(TTimeArray& day, const TArray& categories);

// The minutes from start to stop, both times of day; a stop before the start
// runs over midnight, one equal to it lasts no time.
int32_t RecordDuration(int32_t start, int32_t stop);

// The positions, from `from` on, of the open days dated before the day serial
// `before`, in table order. A day whose date no calendar can show is dated
// before nothing.
std::vector<int32_t> OpenDaysBefore(const TDays& days, double before, int32_t from = 0);

// Closes those days, each with CalculateDay as Calculate! closes one, and
// returns their positions. A closed day is never calculated again.
std::vector<int32_t> CalculateDaysBefore(TDays& days, const TArray& categories, double before,
                                         int32_t from = 0);

} // namespace zorvan

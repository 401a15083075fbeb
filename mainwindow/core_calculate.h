#pragma once
// Closing a day: durations and weights of its records, its per-category
// totals, its total minutes and its value.
#include <cstdint>

#include "data/arithmetic.h"
#include "data/util.h"

namespace zorvan {

// Fills the day's records' Duration and Weight from their times and the
// category table as it is now, rebuilds Totals and closes the day.
void CalculateDay(TTimeArray& day, const TArray& categories);

} // namespace zorvan

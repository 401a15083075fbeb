#pragma once
// The day list in date order. Days are kept in the order they were entered,
// so a day added late or imported may stand after newer ones; "Sort Days by
// Date" and the import put them in their date's place.
#include <cstdint>
#include <vector>

#include "data/util.h"

namespace zorvan {

// The date of a day as the day list shows it, as a whole-day serial: a
// serial's fraction is no part of its day. A date that no calendar can show
// comes after every other.
double DayOrderKey(double serial);

// True when no day of days has a later date than the day after it.
bool DaysInDateOrder(const TArray& days);

// The days' indices in date order: order[i] is the day that comes i-th.
// Days of one date keep the order they have.
std::vector<int32_t> DateOrder(const TArray& days);

// Where a new day of each of dates goes in days: the index after the last
// day whose date is not later than its own (0 when every day is later).
std::vector<int32_t> DatePlaces(const TArray& days, const std::vector<double>& dates);

} // namespace zorvan

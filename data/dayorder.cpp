#include "data/dayorder.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

#include "data/textforms.h"

namespace zorvan {

namespace {

std::vector<double> Keys(const TArray& days) {
    std::vector<double> keys;
    keys.reserve(days.Items.size());
    for (const auto& item : days.Items)
        keys.push_back(DayOrderKey(static_cast<const TTimeArray*>(item.get())->Date));
    return keys;
}

} // namespace

double DayOrderKey(double serial) {
    const std::optional<CivilDate> date = SerialToDate(serial);
    if (!date) return std::numeric_limits<double>::infinity();
    return DateToSerial(date->year, date->month, date->day);
}

bool DaysInDateOrder(const TArray& days) {
    const std::vector<double> keys = Keys(days);
    return std::is_sorted(keys.begin(), keys.end());
}

std::vector<int32_t> DateOrder(const TArray& days) {
    const std::vector<double> keys = Keys(days);
    std::vector<int32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int32_t a, int32_t b) { return keys[a] < keys[b]; });
    return order;
}

std::vector<int32_t> DatePlaces(const TArray& days, const std::vector<double>& dates) {
    // earliest[i] is the earliest date from day i on: a date not before it has
    // a day at i or later that is not later than itself. It grows with i, so
    // the place of a date is the number of its leading entries not later
    // than the date.
    std::vector<double> earliest = Keys(days);
    for (size_t i = earliest.size(); i-- > 1;)
        earliest[i - 1] = std::min(earliest[i - 1], earliest[i]);
    std::vector<int32_t> places;
    places.reserve(dates.size());
    for (double date : dates) {
        const auto end = std::upper_bound(earliest.begin(), earliest.end(), DayOrderKey(date));
        places.push_back(static_cast<int32_t>(end - earliest.begin()));
    }
    return places;
}

} // namespace zorvan

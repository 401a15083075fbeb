#include "import/clock.h"

#include <algorithm>

#include "data/textforms.h"

namespace zorvan {
namespace import_detail {

std::optional<int64_t> UtcOffset(int64_t utcSeconds) {
    const std::time_t moment = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (!localtime_r(&moment, &local)) return std::nullopt;
    return local.tm_gmtoff;
}

namespace {

// The first moment (UTC seconds) of a local date, counted in days since
// 1970 of the local calendar: its midnight, or where the clocks jump over
// midnight, the moment they jump. hint is an offset likely in effect.
int64_t LocalDateStart(int64_t date, int64_t hint) {
    const int64_t midnight = date * 86400;
    const int64_t first = midnight - hint;
    const int64_t firstOffset = UtcOffset(first).value_or(hint);
    const int64_t second = midnight - firstOffset;
    const int64_t secondOffset = UtcOffset(second).value_or(firstOffset);
    if (secondOffset == firstOffset) return second;
    // The offset changes at midnight itself: the earlier of the two readings
    // that already lies on the date.
    const bool firstOnDate = FloorDiv(first + firstOffset, 86400) >= date;
    const bool secondOnDate = FloorDiv(second + secondOffset, 86400) >= date;
    if (first < second) return firstOnDate ? first : second;
    return secondOnDate ? second : first;
}

// Adds the records of one date's part of an interval: `minutes` real minutes
// from minute `start` of local date `date` (days since 1970). A record that
// ends before it starts counts as running over midnight, so a part longer
// than the rest of the clock's day (the day the clocks go back) still gets
// its minutes; 00:00 to 00:00 would count as no time at all, so a part of a
// whole day or more is cut into halves of a day first.
bool AddPart(int64_t date, int64_t start, int64_t minutes, const std::string& category,
             const std::string& comment, Records& records) {
    const double serial = static_cast<double>(date + kUnixEpochSerial);
    auto add = [&](int64_t from, int64_t length) {
        return records.Add(serial, static_cast<int32_t>(from),
                           static_cast<int32_t>((from + length) % kMinutesPerDay), category,
                           comment);
    };
    if (minutes == 0) return add(start, 0);
    constexpr int64_t kHalfDay = kMinutesPerDay / 2;
    for (; minutes >= kMinutesPerDay; minutes -= kHalfDay) {
        if (!add(start, kHalfDay)) return false;
        start = (start + kHalfDay) % kMinutesPerDay;
    }
    return minutes == 0 || add(start, minutes);
}

} // namespace

Parts AddInterval(int64_t from, int64_t minutes, int64_t offset, bool sameOffset, int64_t maxDates,
                  const std::string& category, const std::string& comment, Records& records) {
    int64_t date = FloorDiv(from, kMinutesPerDay);
    int64_t start = from - date * kMinutesPerDay;
    // Most intervals lie within one date of one offset: no midnight and no
    // clock change to look for.
    if (sameOffset && start + minutes < kMinutesPerDay) {
        return AddPart(date, start, minutes, category, comment, records) ? Parts::Added
                                                                         : Parts::TooMuchMemory;
    }
    int64_t done = 0;
    for (int64_t dates = 1;; ++dates) {
        if (dates > maxDates) return Parts::TooManyDates;
        int64_t part = minutes - done;
        int64_t next = date + 1;
        if (part > 0) {
            const int64_t boundary = LocalDateStart(date + 1, offset);
            // The real minutes from the interval's start to the next date,
            // rounded as its start is.
            const int64_t untilNext = FloorDiv(boundary + offset + 30, 60) - from;
            part = std::max<int64_t>(1, std::min(part, untilNext - done));
            // A date the clocks jump over entirely gets nothing.
            next = std::max(next, FloorDiv(boundary + UtcOffset(boundary).value_or(offset), 86400));
        }
        if (!AddPart(date, start, part, category, comment, records)) return Parts::TooMuchMemory;
        done += part;
        if (done >= minutes) return Parts::Added;
        date = next;
        start = 0;
    }
}

} // namespace import_detail

double LocalDateSerial(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return DateToSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

} // namespace zorvan

#pragma once
// The local clock: dates and UTC offsets of the process's time zone, and a
// span of time cut into records on the local dates it touches, each date
// keeping the minutes that really passed on it. An import and the running
// record cut their spans by the same rules. Dates are those of the one
// calendar in data/textforms.h.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace zorvan {

// A moment of the local clock.
struct LocalMoment {
    double date = 0;    // day serial
    int32_t minute = 0; // of that day
};
LocalMoment LocalMomentOf(std::time_t moment);
// The moment the local clock shows minute on date; where the clock shows it
// twice, the first; where it skips it, the minute after the jump. Empty for
// a date the system cannot place.
std::optional<std::time_t> MomentOf(double date, int32_t minute);

// The local date of a moment as a day serial, in the process's time zone.
double LocalDateSerial(std::time_t moment);

// Whether a value of TZ names a time zone that the C library reads as meant:
// none or an empty one (UTC); a zone file, by its name under zoneDir
// ("Europe/Berlin") or by its path, with or without a leading ':'; or a POSIX
// rule ("UTC0", "CET-1CEST,M3.5.0,M10.5.0/3"). The C library takes any other
// text for UTC without a word, which would put every interval on other
// hours than the user's.
bool KnownTimeZone(const char* tz, const std::string& zoneDir);

// The folder of the zone files: TZDIR, as the C library reads it, else
// /usr/share/zoneinfo.
std::string ZoneFolder();

constexpr int32_t kMinutesPerDay = 1440;

// a / b rounded towards minus infinity, where / rounds towards zero.
inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The offset of the local clock from UTC at a moment, in seconds.
std::optional<int64_t> UtcOffset(int64_t utcSeconds);

// What CutAtMidnights did: every piece taken, the span refused for its
// length, or a piece refused by the one who takes them.
enum class Parts { Added, TooManyDates, TooMuchMemory };

// Takes one piece of a span: minutes start to stop of the local date (a day
// serial); stop before start runs over midnight. False refuses it.
using PieceSink = std::function<bool(double date, int32_t start, int32_t stop)>;

// Cuts into pieces an interval that starts at local minute `from` (minutes
// since 1970 of the local calendar, at UTC offset `offset` seconds) and lasts
// `minutes` real minutes. The date it starts on keeps the minutes that pass
// until the next local midnight, the next date the rest, and so on: where the
// clocks change within a date, its records hold the minutes that really
// passed on it, and the clock times give way. sameOffset tells that the
// offset at the end is the start's. An interval that would touch more than
// maxDates dates is refused with TooManyDates; a piece the sink refuses ends
// the cut with TooMuchMemory.
Parts CutAtMidnights(int64_t from, int64_t minutes, int64_t offset, bool sameOffset,
                     int64_t maxDates, const PieceSink& add);

} // namespace zorvan

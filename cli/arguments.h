#pragma once
// Dates and times as the user types them on zorvan-cli's line, read with
// the message that names what was expected.
#include <cstdint>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

#include "data/timewords.h"

namespace zorvan {

// The year of a moment on the local clock: a date typed with two digits of
// the year is read near it.
int YearOf(std::time_t moment);

// A date as YYYY-MM-DD, or as the edit-day dialog reads it.
std::optional<double> ReadTypedDate(const std::string& text, int currentYear);
// The dates a period operand stands for: one date, or those of a word
// (data/timewords.h) on the local clock at now, with weeks from
// firstWeekday. Empty for a text that is neither.
std::optional<DateSpan> ReadTypedDates(const std::string& text, std::time_t now,
                                        int firstWeekday);
// A date of an option (--date, --before, --since): a date, or the first date
// of a word ("week" is its Monday); `last` takes the last date of a word
// instead (--until). A text that is neither is told on err as one for
// `what`.
std::optional<double> DateArgument(const std::string& text, const std::string& what,
                                   std::time_t now, std::ostream& err, bool last = false);

// The moment of --at: "HH:MM" today, "yesterday HH:MM", "YYYY-MM-DD HH:MM",
// "YYYY-MM-DDTHH:MM" on the local clock at now. A text that is none, a
// moment later than now (a record that has not happened is no record) and a
// minute the local clock skips are told on err as for `what`.
std::optional<std::time_t> MomentArgument(const std::string& text, const std::string& what,
                                          std::time_t now, std::ostream& err);

// A time as typed: "09:12", or "9:12" with one digit of the hour; a text
// that is no time is told on err as one for `what` ("--at", "START").
std::optional<int32_t> ClockArgument(const std::string& text, const std::string& what,
                                     std::ostream& err);

} // namespace zorvan

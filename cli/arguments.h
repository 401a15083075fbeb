#pragma once
// Dates and times as the user types them on zorvan-cli's line, read with
// the message that names what was expected.
#include <cstdint>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

namespace zorvan {

// The year of a moment on the local clock: a date typed with two digits of
// the year is read near it.
int YearOf(std::time_t moment);

// A date as YYYY-MM-DD, or as the edit-day dialog reads it.
std::optional<double> ReadTypedDate(const std::string& text, int currentYear);
// The same; a text that is no date is told on err as one for `what`
// ("--before").
std::optional<double> DateArgument(const std::string& text, const std::string& what,
                                   int currentYear, std::ostream& err);

// A time as typed: "09:12", or "9:12" with one digit of the hour; a text
// that is no time is told on err as one for `what` ("--at", "START").
std::optional<int32_t> ClockArgument(const std::string& text, const std::string& what,
                                     std::ostream& err);

} // namespace zorvan

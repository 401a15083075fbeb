#pragma once
// The text forms that the windows, the reports and the CLI share, and the
// readers of what the user types. Everything here is locale-free: weekday
// names are handed in, and "." is always the decimal separator.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvan {

// ---- numbers ----

// "hh:nn" of a time of day or a duration: hours (m div 60) mod 24, minutes
// m mod 60, two digits each; 1440 reads 00:00. A negative count (only a
// damaged file gives one) has its sign before the whole: -65 -> "-01:05".
std::string ClockText(int64_t minutes);
// The weight followed by "%": "50%", "-20%", "0%".
std::string WeightText(int32_t weight);
// x rounded, halves away from zero on its exact value, to two decimals but to
// at most four significant digits, shown with exactly two decimals and "%":
// 26.666666 -> "26.67%", 0.125 -> "0.13%", 123.456 -> "123.50%",
// -0.004 -> "0.00%" (never "-0.00%").
std::string PercentText(long double x);

// The standard text-to-int32 conversion: optional leading blanks, an optional
// sign, decimal digits, nothing after them. Empty when it does not convert.
std::optional<int32_t> TextToInt(std::string_view text);
// "'<text>' is not a valid integer value"
std::string InvalidIntegerMessage(std::string_view text);

// ---- day serials ----
// Whole days from 30.12.1899; serial 1 is Sunday 31.12.1899.

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Abbreviated weekday names, Sunday first.
using DayNames = std::array<std::string, 7>;
// "Sun", "Mon", ... as the C locale gives them.
const DayNames& DefaultDayNames();

// The calendar date of a serial (its fractional part dropped), proleptic
// Gregorian; empty for a serial that no calendar of years 1 to 9999 can show
// (NaN, infinities, huge numbers).
std::optional<CivilDate> SerialToDate(double serial);
// Whether SerialToDate gives a date for serial, without working it out.
bool SerialHasDate(double serial);

// Whether text holds count digits 0-9 from position from on.
bool AllDigits(const std::string& text, size_t from, size_t count);
// The number a serial holds, for one no calendar can show: "NaN",
// "infinity", "-infinity", else the shortest text that reads back to it
// ("1e+300").
std::string SerialNumberText(double serial);
// The serial of a valid calendar date.
double DateToSerial(int year, int month, int day);
// The calendar of every date the program reads, proleptic Gregorian.
bool IsLeapYear(int64_t year);
int DaysInMonth(int64_t year, int month); // month 1 to 12
// Whether the date is one of the calendar of years 1 to 9999.
bool IsValidDate(int64_t year, int month, int day);
// Days from 1 January 1970 to a date of the calendar (negative before it).
int64_t DaysFromCivil(int64_t year, int month, int day);
// The day serial of 1 January 1970, the first day of Unix time (serials count
// days from 30 December 1899).
constexpr int64_t kUnixEpochSerial = 25569;
// 0 = Sunday ... 6 = Saturday; -1 for a serial SerialToDate refuses.
int DayOfWeek(double serial);

// Shown instead of a date that no calendar can show.
extern const char* const kInvalidDateText;
// "dd.mm.yy"
std::string FormatDate(double serial);
// "dd.mm.yy ddd"
std::string FormatDateDay(double serial, const DayNames& names);
// "dd.mm ddd"
std::string FormatDayMonth(double serial, const DayNames& names);

// The date as the edit-day dialog shows it for editing: "dd.mm.yy" where
// ReadDate with currentYear reads that back as the same day, else
// "dd.mm.yyyy", which ReadDate reads exactly.
std::string DateFieldText(double serial, int currentYear);

// ---- fields of exported text ----

// A CSV field as RFC 4180 writes it: quoted, with its quotes doubled, where it
// holds a comma, a quote or a line break; as it is otherwise.
std::string CsvField(std::string_view text);
// A field of a tab-separated line: tabs and line breaks become blanks, so the
// line keeps its columns.
std::string TsvField(std::string_view text);

// ---- what the user types ----

// A date typed as day.month[.year][.]; blanks before each number and "." and
// at the end; one- or two-digit years fall in the hundred years from
// currentYear - 50 to currentYear + 49; an omitted year is currentYear.
// Returns the day serial, or nothing when the text is not a date.
std::optional<double> ReadDate(std::string_view text, int currentYear);
// A time of day typed as "hh:mm": the hours are the first two characters, the
// minutes the fourth and fifth; each may be decimal with a sign or
// hexadecimal ("$", "x", "X", "0x", "0X"). Returns 0 to 1439, or nothing.
std::optional<int32_t> ReadTime(std::string_view text);

// A date as records, merges and scripts write it: YYYY-MM-DD.
std::string IsoDate(double serial);
// Reads exactly YYYY-MM-DD of a real date; nullopt otherwise.
std::optional<double> ReadIsoDate(std::string_view text);

} // namespace zorvan

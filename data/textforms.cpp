#include "data/textforms.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zorvan {

namespace {

constexpr bool IsBlank(char c) {
    return c == ' ';
}
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Appends a non-negative integer in decimal.
void AppendUnsigned(std::string& out, uint64_t value) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        out += digits[--n];
    }
}

// Appends a value with at least two digits, the sign in front of them ("-05").
void AppendTwoDigits(std::string& out, int64_t value) {
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (value < 0) {
        out += '-';
    }
    if (magnitude < 10) {
        out += '0';
    }
    AppendUnsigned(out, magnitude);
}

} // namespace

bool AllDigits(const std::string& text, size_t from, size_t count) {
    if (text.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

// ---- numbers ----

std::string ClockText(int64_t minutes) {
    const uint64_t m =
        minutes < 0 ? 0 - static_cast<uint64_t>(minutes) : static_cast<uint64_t>(minutes);
    std::string out;
    out.reserve(12);
    if (minutes < 0) out += '-';
    AppendTwoDigits(out, static_cast<int64_t>((m / 60) % 24));
    out += ':';
    AppendTwoDigits(out, static_cast<int64_t>(m % 60));
    return out;
}

std::string WeightText(int32_t weight) {
    return std::to_string(weight) + "%";
}

namespace {

__extension__ typedef unsigned __int128 UInt128;

// The mantissa of a long double as an integer; a quadruple-precision mantissa
// (113 bits) still leaves room for the factor 100 below.
static_assert(LDBL_MANT_DIG <= 120, "long double mantissa too wide for exact rounding");
static_assert(std::numeric_limits<long double>::radix == 2, "binary long double expected");

// |x| rounded, halves up, to a whole number of 10^-decimals, judged on the exact
// binary value. Needs 2^-80 < |x| < 2^63 / 100.
uint64_t RoundScaled(long double magnitude, int decimals) {
    int exponent = 0;
    const long double fraction = std::frexp(magnitude, &exponent);
    // magnitude = mantissa * 2^(exponent - LDBL_MANT_DIG), mantissa exact.
    UInt128 mantissa;
    if constexpr (LDBL_MANT_DIG <= 64) {
        mantissa = static_cast<uint64_t>(std::ldexp(fraction, LDBL_MANT_DIG));
    } else {
        mantissa = static_cast<UInt128>(std::ldexp(fraction, LDBL_MANT_DIG));
    }
    static constexpr uint32_t kPowers[] = {1, 10, 100};
    const UInt128 scaled = mantissa * kPowers[decimals];
    const int shift = LDBL_MANT_DIG - exponent;
    if (shift <= 0) {
        return static_cast<uint64_t>(scaled << -shift);
    }
    const UInt128 whole = scaled >> shift;
    const UInt128 rest = scaled - (whole << shift);
    const UInt128 half = static_cast<UInt128>(1) << (shift - 1);
    return static_cast<uint64_t>(whole + (rest >= half ? 1 : 0));
}

} // namespace

std::string PercentText(long double x) {
    if (std::isnan(x)) {
        return "nan%";
    }
    if (std::isinf(x)) {
        return x < 0 ? "-inf%" : "inf%";
    }
    const bool negative = std::signbit(x);
    const long double magnitude = std::fabs(x);

    std::string out;
    out.reserve(16);
    if (magnitude >= 0x1p63L) {
        // Beyond 64-bit integers; such shares never occur in practice, but the
        // exact whole number is still a readable text. round() is exact and
        // rounds halves away from zero.
        const long double whole = std::round(x);
        const int length = std::snprintf(nullptr, 0, "%.0Lf", whole);
        out.resize(static_cast<size_t>(length) + 1);
        std::snprintf(out.data(), out.size(), "%.0Lf", whole);
        out.resize(static_cast<size_t>(length));
        out += ".00%";
        return out;
    }

    // Two decimals, but no more than four significant digits.
    int decimals;
    if (magnitude < 0.001L) {
        return "0.00%";
    } else if (magnitude < 100) {
        decimals = 2;
    } else if (magnitude < 1000) {
        decimals = 1;
    } else {
        decimals = 0;
    }
    const uint64_t units = RoundScaled(magnitude, decimals);
    if (units == 0) {
        return "0.00%";
    }
    if (negative) {
        out += '-';
    }
    uint64_t whole = units;
    uint64_t hundredths = 0;
    if (decimals == 2) {
        whole = units / 100;
        hundredths = units % 100;
    } else if (decimals == 1) {
        whole = units / 10;
        hundredths = units % 10 * 10;
    }
    AppendUnsigned(out, whole);
    out += '.';
    out += static_cast<char>('0' + hundredths / 10);
    out += static_cast<char>('0' + hundredths % 10);
    out += '%';
    return out;
}

std::optional<int32_t> TextToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    // The magnitude of INT32_MIN is one more than INT32_MAX.
    const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}

std::string InvalidIntegerMessage(std::string_view text) {
    std::string message = "'";
    message += text;
    message += "' is not a valid integer value";
    return message;
}

// ---- day serials ----

namespace {

// The serials of 1 January 1 and 31 December 9999.
constexpr int64_t kFirstSerial = -693593;
constexpr int64_t kLastSerial = 2958465;

} // namespace

bool IsLeapYear(int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int64_t year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

// Days from 1 January 1970 in the proleptic Gregorian calendar, counted in
// 400-year eras of 146097 days that start on 1 March, so that the leap day is
// the last day of an era's year.
int64_t DaysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

namespace {

CivilDate CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    date.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

// The whole-day part of a serial, or nothing when no year from 1 to 9999 holds it.
std::optional<int64_t> WholeSerial(double serial) {
    if (!std::isfinite(serial)) {
        return std::nullopt;
    }
    const double whole = std::trunc(serial);
    if (whole < static_cast<double>(kFirstSerial) || whole > static_cast<double>(kLastSerial)) {
        return std::nullopt;
    }
    return static_cast<int64_t>(whole);
}

} // namespace

const DayNames& DefaultDayNames() {
    static const DayNames names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return names;
}

std::optional<CivilDate> SerialToDate(double serial) {
    const std::optional<int64_t> whole = WholeSerial(serial);
    if (!whole) {
        return std::nullopt;
    }
    return CivilFromDays(*whole - kUnixEpochSerial);
}

bool SerialHasDate(double serial) {
    return WholeSerial(serial).has_value();
}

std::string SerialNumberText(double serial) {
    if (std::isnan(serial)) return "NaN";
    if (std::isinf(serial)) return serial > 0 ? "infinity" : "-infinity";
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, serial);
    return std::string(text, written.ptr);
}

double DateToSerial(int year, int month, int day) {
    // A date that does not exist has no serial; NaN makes every formatter and
    // SerialToDate refuse it rather than show some neighbouring day.
    if (!IsValidDate(year, month, day)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochSerial);
}

int DayOfWeek(double serial) {
    const std::optional<int64_t> whole = WholeSerial(serial);
    if (!whole) {
        return -1;
    }
    // Serial 1 is a Sunday.
    return static_cast<int>(((*whole - 1) % 7 + 7) % 7);
}

const char* const kInvalidDateText = "??.??.??";

namespace {

// "dd.mm", then ".yy" when withYear, then " ddd" when names is given.
std::string FormatSerial(double serial, bool withYear, const DayNames* names) {
    const std::optional<CivilDate> date = SerialToDate(serial);
    if (!date) {
        return kInvalidDateText;
    }
    std::string out;
    out.reserve(16);
    AppendTwoDigits(out, date->day);
    out += '.';
    AppendTwoDigits(out, date->month);
    if (withYear) {
        out += '.';
        AppendTwoDigits(out, date->year % 100);
    }
    if (names != nullptr) {
        out += ' ';
        out += (*names)[static_cast<size_t>(DayOfWeek(serial))];
    }
    return out;
}

} // namespace

std::string FormatDate(double serial) {
    return FormatSerial(serial, true, nullptr);
}

std::string FormatDateDay(double serial, const DayNames& names) {
    return FormatSerial(serial, true, &names);
}

std::string FormatDayMonth(double serial, const DayNames& names) {
    return FormatSerial(serial, false, &names);
}

// ---- what the user types ----

namespace {

// Reads the date text from left to right; every step skips the blanks that may
// stand before the next number or ".".
class DateScanner {
  public:
    explicit DateScanner(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) {
            ++pos_;
        }
    }
    bool AtEnd() {
        SkipBlanks();
        return pos_ == text_.size();
    }
    bool Dot() {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            return true;
        }
        return false;
    }
    // A run of digits; digits are taken while the value is below 1000, so a
    // number cannot grow without bound and a fifth significant digit fails.
    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            if (value >= 1000) {
                return false;
            }
            value = value * 10 + (text_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        return digits > 0;
    }

  private:
    std::string_view text_;
    size_t pos_ = 0;
};

// A year written with one or two digits, placed in the hundred years from
// currentYear - 50 to currentYear + 49.
int64_t ExpandShortYear(int shortYear, int currentYear) {
    const int64_t first = static_cast<int64_t>(currentYear) - 50;
    const int64_t offset = ((shortYear - first) % 100 + 100) % 100;
    return first + offset;
}

} // namespace

std::optional<double> ReadDate(std::string_view text, int currentYear) {
    DateScanner scan(text);
    int day = 0;
    int month = 0;
    int digits = 0;
    if (!scan.Number(day, digits) || !scan.Dot() || !scan.Number(month, digits)) {
        return std::nullopt;
    }
    int64_t year = currentYear;
    if (!scan.AtEnd()) {
        // After the month only a year may follow, itself optionally closed by "."
        int written = 0;
        if (!scan.Dot() || !scan.Number(written, digits)) {
            return std::nullopt;
        }
        year = digits <= 2 ? ExpandShortYear(written, currentYear) : written;
        if (!scan.AtEnd() && (!scan.Dot() || !scan.AtEnd())) {
            return std::nullopt;
        }
    }
    if (year < 1 || year > 9999 || !IsValidDate(year, month, day)) {
        return std::nullopt;
    }
    return static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochSerial);
}

std::string DateFieldText(double serial, int currentYear) {
    const std::string shortForm = FormatDate(serial);
    const std::optional<CivilDate> date = SerialToDate(serial);
    if (!date ||
        ReadDate(shortForm, currentYear) == DateToSerial(date->year, date->month, date->day))
        return shortForm;
    // The two-digit year would read as another century.
    std::string out = shortForm.substr(0, 6);
    const std::string year = std::to_string(date->year);
    out.append(4 - year.size(), '0');
    out += year;
    return out;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// One field of a time text: blanks, then a signed decimal number or an
// unsigned hexadecimal one, filling the field to its end. The fields are at
// most two characters long, so the value cannot overflow.
std::optional<int> ReadTimeField(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && IsBlank(field[i])) {
        ++i;
    }
    std::string_view rest = field.substr(i);
    if (rest.empty()) {
        return std::nullopt;
    }
    int base = 10;
    bool negative = false;
    if (rest[0] == '+' || rest[0] == '-') {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    } else if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        base = 16;
        rest.remove_prefix(1);
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        base = 16;
        rest.remove_prefix(2);
    }
    if (rest.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : rest) {
        const int digit = base == 16 ? HexDigit(c) : (IsDigit(c) ? c - '0' : -1);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    return negative ? -value : value;
}

} // namespace

std::optional<int32_t> ReadTime(std::string_view text) {
    // Fixed positions: "hh" at 0, "mm" at 3; the separator is not looked at.
    const std::string_view hoursField = text.substr(0, 2);
    const std::string_view minutesField = text.size() > 3 ? text.substr(3, 2) : std::string_view();
    const std::optional<int> hours = ReadTimeField(hoursField);
    const std::optional<int> minutes = ReadTimeField(minutesField);
    if (!hours || !minutes || *hours < 0 || *hours > 23 || *minutes < 0 || *minutes > 59) {
        return std::nullopt;
    }
    return *hours * 60 + *minutes;
}

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string TsvField(std::string_view text) {
    std::string field(text);
    for (char& c : field)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return field;
}

std::string IsoDate(double serial) {
    std::optional<CivilDate> date = SerialToDate(serial);
    if (!date) return kInvalidDateText;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
    return text;
}

std::optional<double> ReadIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    const size_t at[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (size_t i = at[p]; i < at[p] + len[p]; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    if (!IsValidDate(parts[0], parts[1], parts[2])) return std::nullopt;
    return DateToSerial(parts[0], parts[1], parts[2]);
}

} // namespace zorvan

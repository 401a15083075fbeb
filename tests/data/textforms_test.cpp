/*
 * Checks the conversions between stored values and text from both sides: tables of fixed inputs
 * with expected text, and longer runs that compare one function with another. Percentages are
 * compared with a second implementation, ReferencePercent, which rounds on printed decimal digits.
 * Day serials are compared with a calendar stepped day by day, and the date and time readers are
 * fed the output of the matching formatters. The tests share no state and can run in any order.
 * Failure is part of the contract throughout: readers return an empty optional and formatters a
 * fixed invalid-date text.
 */
#include "data/textforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace zorvan {
namespace {

// ---- numbers ----

TEST(ClockText, HoursModuloDayAndTwoDigitFields) {
    // Hours wrap at 24 after the sign is set apart, so the minus applies to the whole text: -65 is
    // 1 hour 5 minutes, shown as "-01:05". INT32_MIN has a magnitude of 2147483648, which is
    // 35791394 hours and 8 minutes; 35791394 modulo 24 is 2, giving "-02:08". The INT64_MIN row
    // needs care in any change, because its magnitude does not fit in an int64_t and plain
    // negation would overflow.
    const struct {
        int64_t minutes;
        const char* text;
    } cases[] = {
        {0, "00:00"},          {5, "00:05"},
        {59, "00:59"},         {60, "01:00"},
        {570, "09:30"},        {1439, "23:59"},
        {1440, "00:00"},       {1500, "01:00"},
        {6000, "04:00"},       {-5, "-00:05"},
        {-65, "-01:05"},       {INT32_MAX, "02:07"}, // 35791394 hours and 7 minutes
        {INT32_MIN, "-02:08"}, {INT64_MAX, "18:07"}, // 153722867280912930 hours, 7 minutes
        {INT64_MIN, "-18:08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClockText(c.minutes), c.text) << c.minutes;
    }
}

TEST(WeightText, SignedIntegerWithPercent) {
    EXPECT_EQ(WeightText(50), "50%");
    EXPECT_EQ(WeightText(-20), "-20%");
    EXPECT_EQ(WeightText(0), "0%");
    // The magnitude of INT32_MIN does not fit in an int32_t, so this row breaks if the sign is
    // ever split off by negating the value in 32 bits.
    EXPECT_EQ(WeightText(INT32_MIN), "-2147483648%");
}

// The input is a long double so that a literal such as 1.005L and the double nearest 1.005 stay
// two different inputs; a double member would merge them.
struct PercentCase {
    long double x;
    const char* text;
};

// The unrounded magnitude picks the number of decimals: two below 100, one below 1000, none from
// there on, and zeros fill up to two places. So 99.996 is rounded at two decimals although it ends
// as 100.00, and 123.456 becomes 123.5 and then "123.50%". A negative value that rounds to zero
// loses its minus.
TEST(PercentText, Examples) {
    const PercentCase cases[] = {
        {26.666666L, "26.67%"},
        {26.666L, "26.67%"},
        {0.125L, "0.13%"},
        {-0.004L, "0.00%"},
        {static_cast<long double>(-0.005), "-0.01%"},
        {123.456L, "123.50%"},
        {12.3456L, "12.35%"},
        {100, "100.00%"},
        {-7.5L, "-7.50%"},
        {0, "0.00%"},
        {-0.0L, "0.00%"},
        {0.0009L, "0.00%"},
        {-1e-30L, "0.00%"},
        {static_cast<long double>(26.666666f), "26.67%"},
        // The double nearest 1.005 lies below it; so does the long double.
        {static_cast<long double>(1.005), "1.00%"},
        {1.005L, "1.00%"},
        // The double nearest 0.005 lies above it, the long double below.
        {static_cast<long double>(0.005), "0.01%"},
        {0.005L, "0.00%"},
        {0.015625L, "0.02%"}, // exact binary half: away from zero
        {-0.015625L, "-0.02%"},
        {99.996L, "100.00%"},
        {99.994L, "99.99%"},
        {999.96L, "1000.00%"},
        {999.94L, "999.90%"},
        {100.25L, "100.30%"},
        {-100.25L, "-100.30%"},
        {1234.5L, "1235.00%"},
        {-1234.5L, "-1235.00%"},
        {9999.4L, "9999.00%"},
        {9999.5L, "10000.00%"},
        {12345.5L, "12346.00%"},
        {-12345.5L, "-12346.00%"},
        {1e18L, "1000000000000000000.00%"},
        {1e19L, "10000000000000000000.00%"},
        {-1e19L, "-10000000000000000000.00%"},
        {std::numeric_limits<long double>::quiet_NaN(), "nan%"},
        {std::numeric_limits<long double>::infinity(), "inf%"},
        {-std::numeric_limits<long double>::infinity(), "-inf%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentText(c.x), c.text) << static_cast<double>(c.x);
    }
}

// The same rounding done on the exact decimal expansion that glibc prints.
std::string ReferencePercent(long double x) {
    // Rounding is done on the magnitude, which makes halves go away from zero for both signs; the
    // sign returns in the last step. The argument must be finite, since the text of a NaN or an
    // infinity has no decimal point to find.
    const long double magnitude = std::fabs(x);
    const int decimals = magnitude < 100 ? 2 : magnitude < 1000 ? 1 : 0;
    char buffer[256];
    // A hundred decimals are far more than the rounding place needs, so printf does not round at
    // the digit examined below. The fraction takes 101 characters of the buffer with its point,
    // which leaves ample room for the whole digits of the values used here.
    std::snprintf(buffer, sizeof buffer, "%.100Lf", magnitude);
    std::string digits = buffer;
    const size_t point = digits.find('.');
    // The point is left out so that a carry can run from the decimals into the whole part. For
    // 99.996 this gives "9999", and the next digit, 6, rounds it up.
    std::string kept = digits.substr(0, point) + digits.substr(point + 1, decimals);
    // One digit decides: with 5 or more the rest is at least a half, whatever follows, and an
    // exact half goes up.
    const bool up = digits[point + 1 + decimals] >= '5';
    if (up) {
        size_t i = kept.size();
        // Trailing nines turn to zero while the carry moves left; i ends just after the digit that
        // takes the carry, or at 0 when all were nines.
        while (i > 0 && kept[i - 1] == '9') {
            kept[--i] = '0';
        }
        if (i == 0) {
            // Only nines were kept, so the number grows by a digit: "9999" became "0000" and is
            // now "10000", which ends as "100.00%".
            kept.insert(0, 1, '1');
        } else {
            ++kept[i - 1];
        }
    }
    // Brings the digits to two decimals in each band, so the cut below is always two from the end.
    // For 123.456, "1234" is rounded up to "1235", padded to "12350" and split into "123" and
    // "50".
    kept.append(2 - decimals, '0');
    const size_t cut = kept.size() - 2;
    std::string whole = kept.substr(0, cut);
    // The min keeps one digit when the whole part is all zeros. For 0.004 the search returns npos,
    // and erasing that many characters would leave ".00%".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    std::string text = whole + "." + kept.substr(cut) + "%";
    const bool zero = text == "0.00%";
    // The sign is judged after rounding, so -0.004 and negative zero give "0.00%" without a minus.
    return std::signbit(x) && !zero ? "-" + text : text;
}

// Pins the reference itself to known results before the bulk tests lean on it: a carry through all
// digits, a sign lost at zero, and a padded single decimal.
TEST(PercentText, ReferenceTableIsSound) {
    EXPECT_EQ(ReferencePercent(99.996L), "100.00%");
    EXPECT_EQ(ReferencePercent(-0.004L), "0.00%");
    EXPECT_EQ(ReferencePercent(123.456L), "123.50%");
}

TEST(PercentText, MatchesExactDecimalRoundingOnRandomValues) {
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937_64 random(20260101);
    std::uniform_real_distribution<double> exponent(-4, 4.2);
    for (int i = 0; i < 200000; ++i) {
        // A uniform exponent spreads the values evenly over the powers of ten from 0.0001 to about
        // 15849, so all three decimal bands are reached; a uniform magnitude would hardly test the
        // small ones.
        const double magnitude = std::pow(10.0, exponent(random));
        const double signedValue = (random() & 1) ? -magnitude : magnitude;
        // The same number at float, double and long double precision; the division by 3 fills the
        // low bits that a widened double leaves at zero.
        const long double values[] = {
            static_cast<long double>(static_cast<float>(signedValue)),
            static_cast<long double>(signedValue),
            static_cast<long double>(signedValue) / 3,
        };
        for (long double x : values) {
            ASSERT_EQ(PercentText(x), ReferencePercent(x)) << static_cast<double>(x);
        }
    }
}

TEST(PercentText, HalvesNearEveryRoundingStep) {
    // Values exactly on a half, and one step of the long double either side.
    for (int units = -200000; units <= 200000; units += 7) {
        // The three steps are the last decimal place of the three bands. Each is tried over the
        // full range of units, up to 2000, 20000 and 200000, so band limits are crossed as well.
        for (long double step : {0.01L, 0.1L, 1.0L}) {
            // The product is itself rounded and may lie slightly off the decimal half, which is
            // why the expected text comes from the reference and not from the value of units.
            const long double half = (units + 0.5L) * step;
            // The second value is one step nearer zero and the third one step further away, for
            // either sign, because half * 2 keeps the sign. half is never zero, as units is whole.
            for (long double x :
                 {half, std::nextafter(half, 0.0L), std::nextafter(half, half * 2)}) {
                ASSERT_EQ(PercentText(x), ReferencePercent(x)) << static_cast<double>(x);
            }
        }
    }
}

TEST(TextToInt, Conversions) {
    // Accepted are leading spaces, one optional sign, then decimal digits up to the end of the
    // text. Trailing spaces, tabs and hexadecimal prefixes are refused. The limits are not
    // symmetric: 2147483648 is accepted with a minus and refused without. The optional keeps a
    // typed 0 apart from a refusal.
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"0", 0},
        {"5", 5},
        {" 5", 5},
        {"   -100", -100},
        {"+42", 42},
        {"-0", 0},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"5 ", std::nullopt},
        {"- 5", std::nullopt},
        {"abc", std::nullopt},
        {"1a", std::nullopt},
        {"$10", std::nullopt},
        {"0x10", std::nullopt},
        {"\t5", std::nullopt},
        {"1.5", std::nullopt},
        {"--5", std::nullopt},
    };
    for (const auto& c : cases) {
        // The quotes make spaces and an empty text visible in a failure message.
        EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(TextToInt, EmbeddedNulIsNotADigit) {
    // The explicit length of 3 brings the NUL into the view; built from the bare literal, the view
    // would end before it and read as 12.
    EXPECT_EQ(TextToInt(std::string_view("12\0", 3)), std::nullopt);
}

TEST(InvalidIntegerMessage, QuotesTheText) {
    EXPECT_EQ(InvalidIntegerMessage("abc"), "'abc' is not a valid integer value");
    EXPECT_EQ(InvalidIntegerMessage(""), "'' is not a valid integer value");
}

// ---- day serials ----

TEST(DaySerials, KnownDates) {
    // Serial 0 is 30 December 1899. 1900 has no 29 February, so 1 January 1900 is 2 and 1 March is
    // 2 + 31 + 28 = 61.
    EXPECT_EQ(DateToSerial(1899, 12, 30), 0);
    EXPECT_EQ(DateToSerial(1899, 12, 31), 1);
    EXPECT_EQ(DateToSerial(1900, 3, 1), 61);
    EXPECT_EQ(DateToSerial(2002, 3, 1), 37316);
    EXPECT_EQ(DateToSerial(1970, 1, 1), 25569);
    EXPECT_EQ(DateToSerial(1, 1, 1), -693593);
    EXPECT_EQ(DateToSerial(9999, 12, 31), 2958465);
    // Weekdays count from Sunday as 0, and serial 1 was a Sunday: (37316 - 1) modulo 7 is 5, a
    // Friday.
    EXPECT_EQ(DayOfWeek(1), 0);
    EXPECT_EQ(DayOfWeek(37316), 5);
    EXPECT_EQ(DayOfWeek(DateToSerial(2006, 1, 8)), 0);
    // From serial 0 downwards a plain C++ remainder of serial - 1 is negative, so it has to be
    // brought back into 0 to 6: -2 becomes 5.
    EXPECT_EQ(DayOfWeek(0), 6);
    EXPECT_EQ(DayOfWeek(-1), 5);
}

TEST(DaySerials, EveryDayOfTheCalendarRoundTrips) {
    // Walk the calendar day by day with the plain month lengths and compare.
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 1, month = 1, day = 1;
    int weekday = DayOfWeek(DateToSerial(1, 1, 1));
    ASSERT_EQ(weekday, 1); // 1 January 1 was a Monday in the proleptic calendar
    // Both ends are included, from 1 January 1 to 31 December 9999. The checks are fatal, so a
    // first wrong day stops the walk instead of reporting millions that follow from it.
    for (int64_t serial = -693593; serial <= 2958465; ++serial) {
        const std::optional<CivilDate> date = SerialToDate(static_cast<double>(serial));
        ASSERT_TRUE(date) << serial;
        ASSERT_EQ(date->year, year) << serial;
        ASSERT_EQ(date->month, month) << serial;
        ASSERT_EQ(date->day, day) << serial;
        ASSERT_EQ(DateToSerial(year, month, day), static_cast<double>(serial));
        ASSERT_EQ(DayOfWeek(static_cast<double>(serial)), weekday) << serial;
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        // The length belongs to the month just checked, so it is taken before the month advances.
        const int length = month == 2 && leap ? 29 : lengths[month - 1];
        weekday = (weekday + 1) % 7;
        if (++day > length) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    // The counters have moved one day past the last serial, so year 10000 shows that the range
    // ended on the last day of 9999.
    EXPECT_EQ(year, 10000);
}

TEST(DaySerials, FractionIsDroppedTowardsZero) {
    // Truncation and floor differ below zero: -1.5 becomes -1, which is 29 December 1899, where
    // floor would give the 28th. Serials between -1 and 1 therefore share 30 December 1899.
    // 2958465.9 is still accepted, although it exceeds the last whole serial.
    const struct {
        double serial;
        int year, month, day;
    } cases[] = {
        {37316.99, 2002, 3, 1}, {0.5, 1899, 12, 30},       {-0.5, 1899, 12, 30},
        {-1.5, 1899, 12, 29},   {2958465.9, 9999, 12, 31},
    };
    for (const auto& c : cases) {
        const std::optional<CivilDate> date = SerialToDate(c.serial);
        ASSERT_TRUE(date) << c.serial;
        EXPECT_EQ(date->year, c.year) << c.serial;
        EXPECT_EQ(date->month, c.month) << c.serial;
        EXPECT_EQ(date->day, c.day) << c.serial;
    }
    EXPECT_EQ(DayOfWeek(37316.75), 5);
}

TEST(DaySerials, SerialsNoCalendarShowsAreRefused) {
    // 2958466 and -693594 are the first serials outside the calendar on either side. The NaN, the
    // infinities, 1e300 and the rounded INT64_MAX do not fit in an int64_t, so a range check has
    // to come before any conversion to an integer, which would be undefined.
    const double refused[] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        1e300,
        -1e300,
        2958466,
        -693594,
        static_cast<double>(INT64_MAX),
    };
    for (double serial : refused) {
        EXPECT_FALSE(SerialToDate(serial)) << serial;
        // -1 is no index into DayNames, so the two forms with a weekday have to recognise such a
        // serial before looking up a name.
        EXPECT_EQ(DayOfWeek(serial), -1) << serial;
        EXPECT_EQ(FormatDate(serial), kInvalidDateText) << serial;
        EXPECT_EQ(FormatDateDay(serial, DefaultDayNames()), kInvalidDateText) << serial;
        EXPECT_EQ(FormatDayMonth(serial, DefaultDayNames()), kInvalidDateText) << serial;
    }
}

TEST(DaySerials, DatesThatDoNotExistHaveNoSerial) {
    const int dates[][3] = {{2025, 2, 29}, {1900, 2, 29}, {2026, 4, 31}, {2026, 13, 1},
                            {2026, 0, 1},  {2026, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const auto& d : dates) {
        // DateToSerial signals an impossible date through a serial that SerialToDate refuses. The
        // particular value is left open here; callers can pass it on and test the result.
        EXPECT_FALSE(SerialToDate(DateToSerial(d[0], d[1], d[2])))
            << d[0] << "-" << d[1] << "-" << d[2];
    }
}

TEST(DateText, Forms) {
    const DayNames& names = DefaultDayNames();
    EXPECT_EQ(names[0], "Sun");
    EXPECT_EQ(names[6], "Sat");
    EXPECT_EQ(FormatDate(37316), "01.03.02");
    EXPECT_EQ(FormatDateDay(37316, names), "01.03.02 Fri");
    EXPECT_EQ(FormatDayMonth(DateToSerial(2006, 1, 2), names), "02.01 Mon");
    EXPECT_EQ(FormatDate(DateToSerial(2026, 12, 14)), "14.12.26");
    // The century is dropped, so 1900 and 2000 both show as 00. DateFieldText exists for the cases
    // where that matters.
    EXPECT_EQ(FormatDate(DateToSerial(1900, 1, 1)), "01.01.00");
    EXPECT_EQ(FormatDateDay(DateToSerial(9999, 12, 31), names), "31.12.99 Fri");
    EXPECT_EQ(FormatDate(DateToSerial(1, 1, 1)), "01.01.01");
    // Names are indexed from Sunday, so a replacement list has to start with Sunday too.
    const DayNames other = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    EXPECT_EQ(FormatDateDay(DateToSerial(2006, 1, 8), other), "08.01.06 So");
}

// ---- what the user types ----

TEST(ReadDate, DialogRules) {
    // Spaces may surround a field but not split it. One final dot may follow the year; after the
    // month a dot calls for a year, so "14.12" takes the current one and "14.12." is refused. The
    // digit limit counts value, not length: "12345" stops at 1234 and the leftover 5 spoils the
    // text, while "0002026" is read to its end.
    const struct {
        const char* text;
        int year, month, day; // year 0: refused
    } cases[] = {
        {"14.12.26", 2026, 12, 14},
        {"14.12.2026", 2026, 12, 14},
        {"1.2.3", 2003, 2, 1},
        {" 14 . 12 . 26 . ", 2026, 12, 14},
        {" 14 .12. 26", 2026, 12, 14},
        {"14.12.26.", 2026, 12, 14},
        {"14.12.26 ", 2026, 12, 14},
        {"14.12", 2026, 12, 14},
        {"14.12  ", 2026, 12, 14},
        {"14.12.", 0, 0, 0},
        {"14.12. ", 0, 0, 0},
        {"14.12.26..", 0, 0, 0},
        {"14..12.26", 0, 0, 0},
        {"31.02.26", 0, 0, 0},
        {"29.02.25", 0, 0, 0},
        {"29.02.24", 2024, 2, 29},
        {"29.02.2000", 2000, 2, 29},
        {"29.02.1900", 0, 0, 0},
        {"0.1.26", 0, 0, 0},
        {"1.0.26", 0, 0, 0},
        {"1.13.26", 0, 0, 0},
        {"31.12.26", 2026, 12, 31},
        {"14/12/26", 0, 0, 0},
        {"", 0, 0, 0},
        {"  ", 0, 0, 0},
        {"14", 0, 0, 0},
        {"14.", 0, 0, 0},
        {".12.26", 0, 0, 0},
        {"14.12.26x", 0, 0, 0},
        {"x14.12.26", 0, 0, 0},
        {"14.+12.26", 0, 0, 0},
        {"14.12.-26", 0, 0, 0},
        {"1 4.12.26", 0, 0, 0},
        {"\t14.12.26", 0, 0, 0},
        // Two-digit years fall in 1976 .. 2075.
        {"1.1.00", 2000, 1, 1},
        {"1.1.0", 2000, 1, 1},
        {"1.1.75", 2075, 1, 1},
        {"1.1.76", 1976, 1, 1},
        {"1.1.99", 1999, 1, 1},
        {"1.1.05", 2005, 1, 1},
        // Three or four digits: as written.
        {"1.2.026", 26, 2, 1},
        {"1.2.126", 126, 2, 1},
        {"1.1.0001", 1, 1, 1},
        {"31.12.9999", 9999, 12, 31},
        {"1.1.000", 0, 0, 0},
        {"1.1.0000", 0, 0, 0},
        // Digits are taken while the value is below 1000.
        {"1.1.12345", 0, 0, 0},
        {"1.1.10000", 0, 0, 0},
        {"1.1.0002026", 2026, 1, 1},
        {"0014.0012.26", 2026, 12, 14},
        {"1000.1.26", 0, 0, 0},
        {"99999999999999999999.1.26", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::optional<double> serial = ReadDate(c.text, 2026);
        if (c.year == 0) {
            EXPECT_FALSE(serial) << '"' << c.text << '"';
        } else {
            // Fatal, because the next line dereferences the optional.
            ASSERT_TRUE(serial) << '"' << c.text << '"';
            EXPECT_EQ(*serial, DateToSerial(c.year, c.month, c.day)) << '"' << c.text << '"';
        }
    }
}

TEST(ReadDate, ShortYearWindowFollowsTheCurrentYear) {
    // A year of one or two digits lands in the hundred years from currentYear - 50 to currentYear
    // + 49. In 2000 that is 1950 to 2049, so 49 gives 2049 and 50 gives 1950. Near the ends of the
    // calendar the result can fall outside it and is refused: in year 30, 80 means -20, and in
    // 9990, 39 means 10039.
    const struct {
        int currentYear;
        const char* text;
        int year;
    } cases[] = {
        {2000, "1.1.49", 2049}, {2000, "1.1.50", 1950}, {2050, "1.1.99", 2099},
        {2050, "1.1.00", 2000}, {2049, "1.1.99", 1999}, {2026, "1.1", 2026},
        {1999, "1.1", 1999},    {30, "1.1.99", 0},      {30, "1.1.50", 50},
        {30, "1.1.79", 79},     {30, "1.1.80", 0},      {9990, "1.1.50", 9950},
        {9990, "1.1.39", 0},
    };
    for (const auto& c : cases) {
        const std::optional<double> serial = ReadDate(c.text, c.currentYear);
        if (c.year == 0) {
            EXPECT_FALSE(serial) << c.text << " in " << c.currentYear;
        } else {
            ASSERT_TRUE(serial) << c.text << " in " << c.currentYear;
            EXPECT_EQ(*serial, DateToSerial(c.year, 1, 1)) << c.text << " in " << c.currentYear;
        }
    }
}

TEST(ReadDate, ReadsBackWhatFormatDateWrites) {
    // These are exactly the hundred years that two digits can name when the current year is 2026;
    // outside them the short form reads back as another century. Day 28 exists in every month.
    for (int year = 1976; year <= 2075; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const double serial = DateToSerial(year, month, 28);
            EXPECT_EQ(ReadDate(FormatDate(serial), 2026), serial) << FormatDate(serial);
        }
    }
}

// The text that the edit-day dialog shows for a stored date: the short form
// where it reads back as the same day, else the year in full.
TEST(DateFieldText, ReadsBackAsTheSameDay) {
    // The short form depends on the current year passed in: for 1975 it would be "31.12.75", which
    // reads back as 2075 in 2026, so the year is written in full. Early years are padded to four
    // digits because "01" would be read as 2001, while "0001" is taken as written.
    const struct {
        int year, month, day;
        const char* text;
    } cases[] = {
        {2026, 12, 14, "14.12.26"},   {1976, 1, 1, "01.01.76"},   {2075, 12, 31, "31.12.75"},
        {1975, 12, 31, "31.12.1975"}, {2076, 1, 1, "01.01.2076"}, {1950, 1, 1, "01.01.1950"},
        {1899, 12, 30, "30.12.1899"}, {999, 3, 4, "04.03.0999"},  {1, 1, 1, "01.01.0001"},
        {9999, 12, 31, "31.12.9999"},
    };
    for (const auto& c : cases) {
        const double serial = DateToSerial(c.year, c.month, c.day);
        EXPECT_EQ(DateFieldText(serial, 2026), c.text);
        EXPECT_EQ(ReadDate(DateFieldText(serial, 2026), 2026), serial) << c.text;
    }
    // A date no calendar can show stays as FormatDate shows it.
    EXPECT_EQ(DateFieldText(1e300, 2026), FormatDate(1e300));
}

TEST(ReadTime, FieldRules) {
    // Fields go by position: characters 1 and 2 are the hours, the third is skipped whatever it
    // is, and the next two are the minutes. Thus "0930" is 09 and 0, or 540, and "9:30" fails
    // because its hours are "9:". A field may start with a space, a sign or a hexadecimal prefix:
    // "$a:$F" is 10 hours and 15 minutes, or 615. Values outside 0 to 23 and 0 to 59 are refused.
    const struct {
        const char* text;
        std::optional<int32_t> minutes;
    } cases[] = {
        {"09:30", 570},          {"00:00", 0},
        {"23:59", 1439},         {"9:30", std::nullopt},
        {"09.30", 570},          {"09-30", 570},
        {"09 30", 570},          {"24:00", std::nullopt},
        {"12:60", std::nullopt}, {"09:3", 543},
        {"0930", 540},           {"09:30xyz", 570},
        {"09:3099", 570},        {"", std::nullopt},
        {"09", std::nullopt},    {"09:", std::nullopt},
        {" 9:30", 570},          {"09: 5", 545},
        {"  :30", std::nullopt}, {"09:  ", std::nullopt},
        {"9 :30", std::nullopt}, {"09:5 ", std::nullopt},
        {"+9:30", 570},          {"-0:-0", 0},
        {"-1:30", std::nullopt}, {"09:-1", std::nullopt},
        {"$A:00", 600},          {"$a:$F", 615},
        {"x9:00", 540},          {"X9:x3", 543},
        {"0x:00", std::nullopt}, {"$:00", std::nullopt},
        {"ab:00", std::nullopt}, {"1a:00", std::nullopt},
        {"$G:00", std::nullopt}, {"-$1:00", std::nullopt},
        {"+ :00", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadTime(c.text), c.minutes) << '"' << c.text << '"';
    }
}

TEST(ReadTime, ReadsBackEveryClockText) {
    // The round trip holds within one day; from 1440 on, ClockText wraps and the number of days is
    // lost.
    for (int32_t minutes = 0; minutes < 1440; ++minutes) {
        ASSERT_EQ(ReadTime(ClockText(minutes)), minutes);
    }
}

} // namespace
} // namespace zorvan

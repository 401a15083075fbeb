// The date and time words of the shell, read against a fixed today.
#include "data/timewords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/textforms.h"

namespace zorvan {
namespace {

// Turns the optional range into one string, so a single comparison covers both ends as well as the
// case that the text is no date word.
std::string RangeText(const std::optional<DateSpan>& range) {
    if (!range) return "none";
    return IsoDate(range->first) + " .. " + IsoDate(range->last);
}

struct WordCase {
    const char* text;
    int year, month, day; // today
    // Counted from Sunday as 0: for the same Friday, 1 starts the week on Monday the 14th and 0 on
    // Sunday the 13th.
    int firstWeekday;
    const char* dates; // "first .. last", or "none"
};

class DateWordTest : public testing::TestWithParam<WordCase> {};

// Today is an argument of ReadDateWord, so the expected dates do not depend on the day the test
// runs. With 6 the week starts on Saturday: Friday 2027-01-01 lies in the week from 2026-12-26,
// and ":lastweek" is therefore 2026-12-19 to 2026-12-25. Words are case-sensitive and take at most
// one colon in front. "lastyear" in year 1 yields no range, since there is no year before it.
TEST_P(DateWordTest, StandsForItsDates) {
    const WordCase& c = GetParam();
    EXPECT_EQ(RangeText(ReadDateWord(c.text, DateToSerial(c.year, c.month, c.day), c.firstWeekday)),
              c.dates)
        << c.text;
}

// Friday 18.12.2026 unless told.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateWordTest,
    testing::Values(
        WordCase{"today", 2026, 12, 18, 1, "2026-12-18 .. 2026-12-18"},
        WordCase{":today", 2026, 12, 18, 1, "2026-12-18 .. 2026-12-18"},
        WordCase{"yesterday", 2026, 12, 18, 1, "2026-12-17 .. 2026-12-17"},
        WordCase{"yesterday", 2027, 1, 1, 1, "2026-12-31 .. 2026-12-31"},
        WordCase{"week", 2026, 12, 18, 1, "2026-12-14 .. 2026-12-20"},
        WordCase{":week", 2026, 12, 18, 0, "2026-12-13 .. 2026-12-19"},
        // The week's first day is its own start.
        WordCase{"week", 2026, 12, 14, 1, "2026-12-14 .. 2026-12-20"},
        WordCase{"week", 2026, 12, 20, 1, "2026-12-14 .. 2026-12-20"},
        WordCase{"lastweek", 2026, 12, 18, 1, "2026-12-07 .. 2026-12-13"},
        WordCase{":lastweek", 2027, 1, 1, 6, "2026-12-19 .. 2026-12-25"},
        WordCase{"month", 2026, 12, 18, 1, "2026-12-01 .. 2026-12-31"},
        WordCase{":month", 2028, 2, 29, 1, "2028-02-01 .. 2028-02-29"},
        WordCase{"lastmonth", 2026, 3, 31, 1, "2026-02-01 .. 2026-02-28"},
        WordCase{"lastmonth", 2027, 1, 15, 1, "2026-12-01 .. 2026-12-31"},
        WordCase{"year", 2026, 12, 18, 1, "2026-01-01 .. 2026-12-31"},
        WordCase{":lastyear", 2026, 12, 18, 1, "2025-01-01 .. 2025-12-31"},
        WordCase{"lastyear", 1, 6, 1, 1, "none"}, WordCase{"Week", 2026, 12, 18, 1, "none"},
        WordCase{"::week", 2026, 12, 18, 1, "none"}, WordCase{"weeks", 2026, 12, 18, 1, "none"},
        WordCase{"", 2026, 12, 18, 1, "none"}, WordCase{"2026-12-18", 2026, 12, 18, 1, "none"}));

// Ties the published list to the reader: a word added to DateWords that ReadDateWord does not know
// fails here. The list holds the words without the colon, so both spellings are tried.
TEST(DateWords, AreTheWordsThatAreRead) {
    for (const std::string& word : DateWords()) {
        EXPECT_TRUE(ReadDateWord(word, DateToSerial(2026, 12, 18), 1)) << word;
        EXPECT_TRUE(ReadDateWord(":" + word, DateToSerial(2026, 12, 18), 1)) << word;
    }
}

struct MomentCase {
    const char* text;
    const char* moment; // "YYYY-MM-DD HH:MM", or "none"
};

class MomentTextTest : public testing::TestWithParam<MomentCase> {};

// A time alone means today. A date or word may stand before it, parted by exactly one blank; "T"
// does the same after a date but not after a word. The hour may have one digit, yet 24:00 is
// refused, unlike in the texts for durations. A day without a time is no moment.
TEST_P(MomentTextTest, IsTheMomentMeant) {
    const std::optional<TypedMoment> m =
        ReadMomentText(GetParam().text, DateToSerial(2026, 12, 18));
    // The moment is written out again with padded hours, so "9:05" is expected as "09:05".
    EXPECT_EQ(m ? IsoDate(m->date) + " " + ClockText(m->minute) : "none", GetParam().moment)
        << GetParam().text;
}

// Today is 18.12.2026.
INSTANTIATE_TEST_SUITE_P(
    Cases, MomentTextTest,
    testing::Values(MomentCase{"23:00", "2026-12-18 23:00"}, MomentCase{"9:05", "2026-12-18 09:05"},
                    MomentCase{"00:00", "2026-12-18 00:00"},
                    MomentCase{"yesterday 23:00", "2026-12-17 23:00"},
                    MomentCase{"today 07:30", "2026-12-18 07:30"},
                    MomentCase{"2026-12-25 23:00", "2026-12-25 23:00"},
                    MomentCase{"2026-12-25T23:00", "2026-12-25 23:00"},
                    MomentCase{"2024-02-29T9:15", "2024-02-29 09:15"}, MomentCase{"24:00", "none"},
                    MomentCase{"12:60", "none"}, MomentCase{"1200", "none"},
                    MomentCase{"$A:10", "none"}, MomentCase{"23:00 ", "none"},
                    MomentCase{"yesterday", "none"}, MomentCase{"yesterdayT23:00", "none"},
                    MomentCase{"tomorrow 09:00", "none"}, MomentCase{"2026-02-30 10:00", "none"},
                    MomentCase{"18.12.26 10:00", "none"}, MomentCase{"2026-12-25  23:00", "none"},
                    MomentCase{"", "none"}));

// The date decides first: 23:00 yesterday is not later than 08:00 today, although its minute is
// greater, and midnight tomorrow is later although its minute is 0. Equal moments are not later
// than each other.
TEST(TypedMoments, LaterIsByDateThenMinute) {
    const TypedMoment now{DateToSerial(2026, 12, 18), 8 * 60};
    EXPECT_TRUE(IsLater({now.date, 23 * 60}, now));
    EXPECT_FALSE(IsLater({now.date - 1, 23 * 60}, now));
    EXPECT_FALSE(IsLater(now, now));
    EXPECT_TRUE(IsLater({now.date + 1, 0}, now));
}

} // namespace
} // namespace zorvan

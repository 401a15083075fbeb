/*
 * Checks how a set of days becomes the rows of a week list. The tests fill a TDays through AddDay,
 * call BuildWeekList with a first weekday counted from 0 for Sunday, and check the rows that come
 * back. Dates are serial day numbers held as doubles, so adding 7 moves one week on. The expected
 * rows run without gaps from the week of the oldest closed day to that of the newest, up to
 * kMaxWeekRows. The last test also feeds ClosedSpan to WeekListSpan, which tells whether that
 * limit cut the list.
 */
#include "calculation/weeks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/textforms.h"

namespace zorvan {
namespace {

void AddDay(TDays& days, double date, bool closed) {
    auto* day = days.At<TTimeArray>(days.Add());
    day->Date = date;
    day->Closed = closed;
}

std::vector<std::string> Captions(const std::vector<WeekRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(row.Caption);
    return out;
}

const double kSun08 = DateToSerial(2006, 1, 8);
const double kMon09 = DateToSerial(2006, 1, 9);

TEST(WeekList, FirstWeekdayDecidesTheWeeks) {
    TDays days;
    // Added newest first, while the rows are expected oldest first: the order of the days in TDays
    // must not matter.
    AddDay(days, kMon09, true);
    AddDay(days, kSun08, true);
    ASSERT_EQ(DayOfWeek(kSun08), 0);

    const auto monday = BuildWeekList(days, 1);
    EXPECT_EQ(Captions(monday),
              (std::vector<std::string>{"02.01.06 .. 08.01.06", "09.01.06 .. 15.01.06"}));
    EXPECT_EQ(monday[0].Start, DateToSerial(2006, 1, 2));
    EXPECT_EQ(monday[1].Start, kMon09);

    const auto sunday = BuildWeekList(days, 0);
    EXPECT_EQ(Captions(sunday), std::vector<std::string>{"08.01.06 .. 14.01.06"});
    EXPECT_EQ(sunday[0].Start, kSun08);
}

// For k = 3 the week starts on the Wednesday itself, for k = 4 six days earlier, on Thursday the
// 5th. The two bounds below hold the start within that reach.
TEST(WeekList, EveryWeekdayStartsTheWeekThatHoldsTheDay) {
    TDays days;
    AddDay(days, kSun08 + 3, true); // a Wednesday
    for (int k = 0; k < 7; ++k) {
        const auto rows = BuildWeekList(days, k);
        ASSERT_EQ(rows.size(), 1u) << k;
        EXPECT_EQ(DayOfWeek(rows[0].Start), k);
        EXPECT_LE(rows[0].Start, kSun08 + 3);
        EXPECT_GE(rows[0].Start + 6, kSun08 + 3);
    }
}

TEST(WeekList, WeeksWithoutDaysInBetweenAreListed) {
    TDays days;
    AddDay(days, kMon09 + 21, true);
    AddDay(days, kMon09, true);
    const auto rows = BuildWeekList(days, 1);
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].Start, kMon09 + 7.0 * i);
    EXPECT_EQ(rows[3].Caption, "30.01.06 .. 05.02.06");
}

TEST(WeekList, OnlyClosedDaysCount) {
    TDays days;
    EXPECT_TRUE(BuildWeekList(days, 1).empty());
    // If open days counted, these two would give a list running ten weeks to either side.
    AddDay(days, kMon09 - 70, false);
    AddDay(days, kMon09 + 70, false);
    EXPECT_TRUE(BuildWeekList(days, 1).empty());
    AddDay(days, kMon09, true);
    EXPECT_EQ(Captions(BuildWeekList(days, 1)), std::vector<std::string>{"09.01.06 .. 15.01.06"});
}

TEST(WeekList, DatesAreTruncatedToWholeDays) {
    TDays days;
    // Rounding instead of truncating would make this Monday the 9th and put it into the next week.
    AddDay(days, kSun08 + 0.99, true);
    EXPECT_EQ(Captions(BuildWeekList(days, 1)), std::vector<std::string>{"02.01.06 .. 08.01.06"});
}

TEST(WeekList, DaysBefore1900FallIntoTheirOwnWeek) {
    // Serial -13 is Sunday 17.12.1899; a week from Saturday starts the day before.
    TDays days;
    AddDay(days, -13, true);
    const auto rows = BuildWeekList(days, 6);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Start, -14);
    EXPECT_EQ(rows[0].Caption, "16.12.99 .. 22.12.99");
}

// 1e300 and -1e18 are finite, so a test for NaN and infinity alone would let them through. The
// valid day added afterwards must get its single row, so the bad ones may not stretch the span
// either.
TEST(WeekList, DatesNoCalendarCanShowAreLeftOut) {
    TDays days;
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1e300, -1e18})
        AddDay(days, bad, true);
    EXPECT_TRUE(BuildWeekList(days, 1).empty());
    AddDay(days, kMon09, true);
    EXPECT_EQ(BuildWeekList(days, 1).size(), 1u);
}

// A mistyped year stretches the list beyond its bound: it keeps the newest
// periods, so that this year's are still there, and says that it was cut.
TEST(WeekList, ListKeepsTheNewestRowsAfterTheRowLimit) {
    TDays days;
    AddDay(days, DateToSerial(26, 12, 15), true);
    AddDay(days, DateToSerial(2026, 12, 15), true);
    const auto rows = BuildWeekList(days, 1);
    ASSERT_EQ(static_cast<int64_t>(rows.size()), kMaxWeekRows);
    EXPECT_EQ(rows.back().Caption, "14.12.26 .. 20.12.26");
    EXPECT_EQ(rows.back().Start - rows.front().Start, 7.0 * (kMaxWeekRows - 1));
    ClosedSpan span;
    span.Add(true, DateToSerial(26, 12, 15));
    span.Add(true, DateToSerial(2026, 12, 15));
    EXPECT_TRUE(WeekListSpan(span, 1)->Cut);
    // From Monday 01.01.1990 to the week of 14.12.2026 there are 1929 rows, which must fit the
    // limit. The years 26 to 2026 would need over 100000.
    ClosedSpan near;
    near.Add(true, DateToSerial(1990, 1, 1));
    near.Add(true, DateToSerial(2026, 12, 15));
    EXPECT_FALSE(WeekListSpan(near, 1)->Cut);
}

} // namespace
} // namespace zorvan

// The rules of the running record and of records typed in: where records
// go, the cut at midnight and across clock changes, and today so far.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/diaryedit.h"
#include "data/textforms.h"
#include "support/track_diary.h"
#include "track/track.h"

namespace zorvan {
namespace {

using testsupport::DayPlan;
using testsupport::DaysText;
using testsupport::InZone;
using testsupport::Local;
using testsupport::SmallDiary;

// Day serials are doubles, like DatedRecord::date. The tests built on this helper stay in December
// 2026, so a bare day number is enough.
double Dec(int day) {
    return DateToSerial(2026, 12, day);
}

// ---- where records go ----

struct PlaceCase {
    // Doubles as the id of the test once its spaces are dropped, so names must stay unique and
    // otherwise hold letters and digits only.
    const char* name;
    // Each plan is a date, whether the day is closed, and its records. The test builds two diaries
    // from it, one to change and one to compare with.
    std::vector<DayPlan> days;
    std::string expected; // the day table after a record of 16.12 was placed
};

class PlaceRecord : public testing::TestWithParam<PlaceCase> {};

// Places 09:00-10:00 on 16.12 and compares the whole day table, so a record in the wrong day or a
// day created needlessly shows up too.
TEST_P(PlaceRecord, GoesIntoTheLastOpenDayOfItsDateOrANewOne) {
    const PlaceCase& c = GetParam();
    SmallDiary diary({{"Work", 50}}, c.days);
    DiaryEditor editor(diary);
    PlaceRecords(diary.days, editor, {{Dec(16), 9 * 60, 10 * 60, "Work", "note"}});
    EXPECT_EQ(DaysText(diary), c.expected);
    // Steps that can be undone, as the window's own changes.
    while (editor.CanUndo())
        editor.Undo();
    // A fresh diary from the same plan is the yardstick: undoing must also take away a day that
    // placing the record created.
    EXPECT_EQ(DaysText(diary), DaysText(SmallDiary({{"Work", 50}}, c.days)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceRecord,
    testing::Values(
        PlaceCase{"open day",
                  {{Dec(16), false, {"08:00-09:00 Work"}}},
                  "2026-12-16 open: 08:00-09:00 Work, 09:00-10:00 Work (note)"},
        PlaceCase{"no day",
                  {{Dec(15), false, {}}},
                  "2026-12-15 open:; 2026-12-16 open: 09:00-10:00 Work (note)"},
        PlaceCase{"closed day",
                  {{Dec(16), true, {}}, {Dec(17), false, {}}},
                  "2026-12-16 closed:; 2026-12-17 open:; 2026-12-16 open: 09:00-10:00 Work (note)"},
        PlaceCase{
            "several days of the date",
            {{Dec(16), false, {}}, {Dec(16), false, {}}, {Dec(16), true, {}}},
            "2026-12-16 open:; 2026-12-16 open: 09:00-10:00 Work (note); 2026-12-16 closed:"}),
    [](const testing::TestParamInfo<PlaceCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these ids, so "open day"
        // becomes "openday".
        std::string id;
        for (const char* p = info.param.name; *p; ++p)
            if (*p != ' ') id += *p;
        return id;
    });

TEST(AllDaysClosed, OnlyWhenTheDateHasDaysAndNoneIsOpen) {
    // 15.12 has only a closed day, 16.12 a closed one followed by an open one, 17.12 an open one,
    // and 18.12 none.
    const SmallDiary diary(
        {}, {{Dec(15), true, {}}, {Dec(16), true, {}}, {Dec(16), false, {}}, {Dec(17), false, {}}});
    EXPECT_TRUE(AllDaysClosed(diary.days, Dec(15)));
    EXPECT_FALSE(AllDaysClosed(diary.days, Dec(16)));
    EXPECT_FALSE(AllDaysClosed(diary.days, Dec(17)));
    // A date without any day is not "all closed": a record for it can still get a new day.
    EXPECT_FALSE(AllDaysClosed(diary.days, Dec(18)));
    // The result is an index into the day table: 2 is the open day of 16.12, behind the closed one
    // at index 1.
    EXPECT_EQ(OpenDayOf(diary.days, Dec(16)), 2);
    EXPECT_EQ(OpenDayOf(diary.days, Dec(15)), -1);
}

// Leaves out category and comment, so tests that care about them check them separately. No records
// give an empty text.
std::string Shown(const std::vector<DatedRecord>& records) {
    std::string text;
    for (const DatedRecord& r : records)
        text += (text.empty() ? "" : "; ") + IsoDate(r.date) + " " + ClockText(r.start) + "-" +
                ClockText(r.stop);
    return text;
}

TEST(SplitAtMidnight, AnEndBeforeTheStartGoesOnOnTheNextDate) {
    // Times are minutes of the day. An end equal to the start gives one record of length 0, not a
    // full day, and an end of 0 is midnight and needs no second record. Only an end of 90 after a
    // start of 1320 spills over, as 00:00-01:30.
    struct Case {
        int start, end;
        const char* expected;
    } cases[] = {
        {9 * 60, 10 * 60, "2026-12-16 09:00-10:00"},
        {9 * 60, 9 * 60, "2026-12-16 09:00-09:00"},
        {22 * 60, 0, "2026-12-16 22:00-00:00"},
        {22 * 60, 60 + 30, "2026-12-16 22:00-00:00; 2026-12-17 00:00-01:30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(SplitAtMidnight(Dec(16), c.start, c.end, "Work", "")), c.expected)
            << c.start << " " << c.end;
    // The last day of a year goes on into the next year.
    EXPECT_EQ(Shown(SplitAtMidnight(Dec(31), 23 * 60, 60, "Work", "")),
              "2026-12-31 23:00-00:00; 2027-01-01 00:00-01:00");
}

// ---- stopping ----

struct StopCase {
    const char* name;
    // Real moments, not clock times, so that the hour lost or gained at a clock change counts.
    std::time_t start, stop;
    int64_t minutes;
    const char* records;
};

TEST(StopRecord, EachDateKeepsTheMinutesThatReallyPassedOnIt) {
    // Set before the table is built, because Local turns clock times into moments by the zone in
    // force.
    InZone berlin("Europe/Berlin");
    // The whole middle day of "over two midnights" comes in two halves, since 00:00-00:00 would
    // have equal start and stop. With clocks forward, 01:00 to 04:00 on the wall is 120 real
    // minutes, so the record ends at 03:00. With clocks back, 01:30 to 03:30 is 180, so it ends at
    // 04:30.
    const StopCase cases[] = {
        {"within a day", Local(2026, 12, 16, 9, 12), Local(2026, 12, 16, 10, 35), 83,
         "2026-12-16 09:12-10:35"},
        // A record of length 0 is never written.
        {"no time", Local(2026, 12, 16, 9, 12), Local(2026, 12, 16, 9, 12) + 50, 0, ""},
        {"past midnight", Local(2026, 12, 16, 22, 30), Local(2026, 12, 17, 1, 15), 165,
         "2026-12-16 22:30-00:00; 2026-12-17 00:00-01:15"},
        {"over two midnights", Local(2026, 12, 16, 20, 0), Local(2026, 12, 18, 2, 0), 30 * 60,
         "2026-12-16 20:00-00:00; 2026-12-17 00:00-12:00; 2026-12-17 12:00-00:00; "
         "2026-12-18 00:00-02:00"},
        // The clocks go forward at 02:00: two real hours from 01:00.
        {"clocks forward", Local(2026, 3, 29, 1, 0), Local(2026, 3, 29, 4, 0), 120,
         "2026-03-29 01:00-03:00"},
        // They go back at 03:00: three real hours from 01:30.
        {"clocks back", Local(2026, 10, 25, 1, 30), Local(2026, 10, 25, 3, 30), 180,
         "2026-10-25 01:30-04:30"},
        {"midnight and clocks forward", Local(2026, 3, 28, 23, 0), Local(2026, 3, 29, 4, 0), 240,
         "2026-03-28 23:00-00:00; 2026-03-29 00:00-03:00"},
    };
    for (const StopCase& c : cases) {
        const RunningRecord running = StartRecord(c.start, "Work", "x");
        const Stopped stopped = StopRecord(running, c.stop);
        // ASSERT ends the test at the first refused stop, while the EXPECT checks below let the
        // other cases run on.
        ASSERT_TRUE(stopped.Ok) << c.name << ": " << stopped.Message;
        EXPECT_EQ(stopped.Minutes, c.minutes) << c.name;
        EXPECT_EQ(Shown(stopped.Records), c.records) << c.name;
        // Every piece of a split record must carry the category and comment of the whole.
        for (const DatedRecord& r : stopped.Records) {
            EXPECT_EQ(r.category, "Work");
            EXPECT_EQ(r.comment, "x");
        }
    }
}

TEST(StopRecord, WithoutItsEpochTheStartIsReadOnTheLocalClock) {
    InZone berlin("Europe/Berlin");
    RunningRecord running = StartRecord(Local(2026, 10, 25, 1, 30), "Work", "");
    // The state of a record read from a file without an epoch line: only date and clock time are
    // left to work from.
    running.epoch.reset();
    // 01:30 comes twice that night: the first one is meant.
    const Stopped stopped = StopRecord(running, Local(2026, 10, 25, 3, 30));
    ASSERT_TRUE(stopped.Ok);
    // The same result as with the epoch in the "clocks back" case, though the wall clock moved on
    // by only two hours.
    EXPECT_EQ(stopped.Minutes, 180);
}

TEST(StopRecord, IsRefusedBeforeTheStartAndAfterTooManyDates) {
    InZone berlin("Europe/Berlin");
    const RunningRecord running = StartRecord(Local(2026, 12, 16, 9, 12), "Work", "");
    // A stop 72 minutes before the start is refused with both times named, and nothing is left to
    // book.
    const Stopped before = StopRecord(running, Local(2026, 12, 16, 8, 0));
    EXPECT_FALSE(before.Ok);
    EXPECT_EQ(before.Message, "the stop 08:00 is before the start 09:12");
    EXPECT_TRUE(before.Records.empty());
    // From 16.12.2026 to 1.3.2028 is 441 days, beyond the limit of 400 dates.
    const Stopped late = StopRecord(running, Local(2028, 3, 1, 0, 0));
    EXPECT_FALSE(late.Ok);
    EXPECT_EQ(late.Message, "it ran over more than 400 dates");
}

TEST(RunningLine, ShowsTheStartTheMinutesSoFarAndTheComment) {
    // UTC has no clock changes, so elapsed time equals the difference of the clock times: 09:12 to
    // 10:35 is 1:23.
    InZone utc("UTC0");
    const std::time_t now = Local(2026, 12, 16, 10, 35);
    EXPECT_EQ(RunningLine(StartRecord(Local(2026, 12, 16, 9, 12), "Work", ""), now),
              "Work since 09:12 (1:23)");
    EXPECT_EQ(RunningLine(StartRecord(Local(2026, 12, 16, 9, 12), "Work", "Report"), now),
              "Work since 09:12 (1:23) - Report");
    // A start on another date is shown with that date, as 22:00 alone would read as today.
    EXPECT_EQ(RunningLine(StartRecord(Local(2026, 12, 15, 22, 0), "Work", ""), now),
              "Work since 2026-12-15 22:00 (12:35)");
}

// ---- today so far ----

TEST(TodayOf, CountsTheOpenDaysOfTodayWithTheRunningRecordUntilNow) {
    InZone utc("UTC0");
    // Indexes 1 and 3 are the open days of today. Index 0 is closed and index 2 belongs to
    // yesterday, so neither may appear in the result.
    const SmallDiary diary({{"Work", 50}, {"Play", -20}},
                           {{Dec(16), true, {"08:00-09:00 Work"}},
                            {Dec(16), false, {"09:00-10:00 Work", "11:00-12:00 Play"}},
                            {Dec(15), false, {"09:00-10:00 Work"}},
                            {Dec(16), false, {"07:00-08:00 Play"}}});
    // The saved bytes are compared before and after, which catches any change to the tables, not
    // just to the days.
    const std::string before = SaveTablesToBytes(diary);
    const RunningRecord running = StartRecord(Local(2026, 12, 16, 12, 0), "Work", "");
    const TodaySoFar today = TodayOf(diary, running, Local(2026, 12, 16, 13, 0));
    EXPECT_EQ(SaveTablesToBytes(diary), before) << "nothing is closed or added";
    ASSERT_EQ(today.days.size(), 2u);
    EXPECT_EQ(today.days[0].index, 1);
    // One hour of Work at 50 and one of Play at -20 average to 15 percent; the gap is 10:00 to
    // 11:00.
    EXPECT_EQ(today.days[0].minutes, 120);
    EXPECT_EQ(PercentText(today.days[0].value), "15.00%");
    EXPECT_EQ(today.days[0].gaps.size(), 1u);
    // The running record goes where stopping it would put it: the last one.
    EXPECT_EQ(today.days[1].index, 3);
    // 60 minutes of Play plus the running Work from 12:00 to 13:00.
    EXPECT_EQ(today.days[1].minutes, 120);
    EXPECT_EQ(PercentText(today.days[1].value), "15.00%");
    ASSERT_EQ(today.days[1].gaps.size(), 1u);
    EXPECT_EQ(GapOrOverlapText(today.days[1].gaps[0]), "Gap: 08:00 .. 12:00");
}

TEST(TodayOf, ARecordRunningWithoutADayOfTodayCountsInTheDayItWillMake) {
    InZone utc("UTC0");
    // Today has only a closed day, so the running record has no day to go into.
    const SmallDiary diary({{"Work", 50}}, {{Dec(15), false, {}}, {Dec(16), true, {}}});
    const RunningRecord running = StartRecord(Local(2026, 12, 15, 23, 0), "Work", "");
    const TodaySoFar today = TodayOf(diary, running, Local(2026, 12, 16, 0, 30));
    ASSERT_EQ(today.days.size(), 1u);
    // -1 stands for a day that is not in the table yet.
    EXPECT_EQ(today.days[0].index, -1);
    // The record has run 90 minutes by 00:30, but the 60 before midnight belong to 15.12.
    EXPECT_EQ(today.days[0].minutes, 30) << "only the minutes of today";
    EXPECT_EQ(PercentText(today.days[0].value), "50.00%");
    // With nothing running no new day is due, and the closed day alone gives an empty result.
    EXPECT_TRUE(TodayOf(diary, std::nullopt, Local(2026, 12, 16, 0, 30)).days.empty());
}

} // namespace
} // namespace zorvan

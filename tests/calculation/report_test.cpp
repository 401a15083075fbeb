/*
 * Checks the report table in two ways: small diaries whose cells are worked out by hand, and
 * random diaries whose whole result is compared with a slow, literal computation. In both, the
 * categories are collected first, the rows are built from them, and the table is then computed for
 * the selected weeks; later steps rely on what earlier ones left in the model. One selected week
 * gives a column per day, several give a column per week. A last test follows the same steps on a
 * diary read back from its file.
 */
#include "calculation/report.h"

#include <gtest/gtest.h>

#include "support/report_diary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "calculation/weeks.h"
#include "data/datafile.h"
#include "data/diaryindex.h"
#include "data/textforms.h"
#include "data/timetext.h"

namespace zorvan {
namespace {

using Strings = std::vector<std::string>;

// Comparing bits makes float checks exact: it tells 0 from -0 and accepts equal NaNs, which ==
// does not. The copy through memcpy is the defined way to read a float's bytes as an integer.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

using fixtures::Item;
using Diary = fixtures::ReportDiary;

const double P = DateToSerial(2006, 1, 2); // a Monday

// Runs the three steps in the order they need on a diary that is already complete. Days closed or
// added afterwards are not seen, so the tests that change a diary between the steps use a
// ReportModel directly.
struct Report {
    ReportModel model;

    Report(const Diary& diary, const std::vector<double>& starts,
           ReportMode mode = ReportMode::Time) {
        model.CollectReportCategories(diary.days);
        model.BuildRows(diary.compounds);
        model.ComputeTable(diary.days, diary.compounds, starts, mode, DefaultDayNames());
    }

    // Returns the first row with the caption. A missing one is recorded as a failure and answered
    // with a static empty row, so that the reference stays valid and a comparison of its cells
    // fails rather than crashes.
    const ReportRow& Row(const std::string& caption) const {
        for (const ReportRow& row : model.Rows)
            if (row.Caption == caption) return row;
        ADD_FAILURE() << "no row " << caption;
        static const ReportRow none;
        return none;
    }
    Strings Cells(const std::string& caption) const { return Row(caption).Cells; }
    Strings Captions() const {
        Strings out;
        for (const ReportRow& row : model.Rows)
            out.push_back(row.Caption);
        return out;
    }
};

// ---- rows and columns ----

TEST(ReportRows, CategoriesInDateOrderThenResultThenCompounds) {
    // The days are added with the later one first, but rows follow the dates: day P brings C and
    // B, then P + 1 brings only A, because B already has its row. Compounds keep the order of
    // their own table, and one whose member appears nowhere still gets a row.
    Diary diary;
    diary.Day(P + 1, true, {{"B", 10, 5}, {"A", 20, 0}});
    diary.Day(P, true, {{"C", 30, 1}, {"B", 40, 7}});
    diary.Day(P - 1, false, {{"Open", 30, 1}});  // only on an open day: no row
    diary.Day(P + 0.5, true, {{"Half", 30, 1}}); // no day serial can find it
    diary.Compound("Both", {"A", "B"});
    diary.Compound("None", {"X"});
    Report report(diary, {});
    EXPECT_EQ(report.Captions(), (Strings{"C", "B", "A", "Result", "Both", "None"}));
    for (const ReportRow& row : report.model.Rows)
        EXPECT_EQ(row.RowMarker, row.Caption == "Result") << row.Caption;
    // With nothing selected no columns were laid out, which shows how BuildRows leaves the rows:
    // Result starts with one empty cell and the others with none.
    EXPECT_EQ(report.Cells("Result"), Strings{""});
    EXPECT_TRUE(report.Cells("C").empty());

    // Each category is a copy of its occurrence on the latest date.
    const TReport& categories = report.model.ReportCategories;
    // B stands at index 1. Day P gave it 40 minutes with weight 7, then day P + 1 replaced these
    // by 10 and 5; the minutes are copied here, not added.
    EXPECT_EQ(categories.At<TCategoryData>(1)->Duration, 10);
    EXPECT_EQ(categories.At<TCategoryData>(1)->Weight, 5);

    const TReport& totals = report.model.RowTotals;
    // Three categories and two compounds, with no entry for Result. From there on an index into
    // the totals is one less than the index of the matching row, so "Both" is total 3 but row 4.
    ASSERT_EQ(totals.Count(), 5);
    EXPECT_EQ(totals.Get(3)->Name, "Both");
    EXPECT_EQ(totals.Get(4)->Name, "None");
}

// An open day standing first on a date must not hide the closed one behind it. On the next date
// both days are closed, and First gets 10 + 5 = 15 minutes in one cell, while the caption counts
// that date once.
TEST(ReportRows, EveryClosedDayOfADateGetsItsRows) {
    Diary diary;
    diary.Day(P, false, {{"OnlyOpen", 10, 0}});
    diary.Day(P, true, {{"SecondOfItsDate", 10, 0}});
    diary.Day(P + 1, true, {{"First", 10, 0}});
    diary.Day(P + 1, true, {{"Second", 10, 0}, {"First", 5, 0}});
    Report report(diary, {P});
    EXPECT_EQ(report.Captions(), (Strings{"SecondOfItsDate", "First", "Second", "Result"}));
    EXPECT_EQ(report.Cells("Result")[0], "00:10");
    EXPECT_EQ(report.Cells("First")[1], "00:15");
    EXPECT_EQ(report.model.PeriodCaption, "Day report: 02.01.06 Mon .. 08.01.06 Sun (2 days)");
}

// Dates are handled as 32-bit day numbers, so NaN, infinity, 1e300 and -3e9 have no place among
// them and get no row. 2e9 is below 2147483647 and keeps its row, although it lies so far from the
// real day that visiting each date between them would take very long.
TEST(ReportRows, DamagedDatesNeitherHangNorCount) {
    Diary diary;
    diary.Day(std::nan(""), true, {{"Nan", 1, 0}});
    diary.Day(-std::numeric_limits<double>::infinity(), true, {{"Inf", 1, 0}});
    diary.Day(1e300, true, {{"Huge", 1, 0}});
    diary.Day(-3e9, true, {{"Low", 1, 0}});
    diary.Day(P, true, {{"Real", 1, 0}});
    diary.Day(2e9, true, {{"Far", 1, 0}});
    Report report(diary, {P});
    EXPECT_EQ(report.Captions(), (Strings{"Real", "Far", "Result"}));
}

TEST(ReportRows, SetColumnCountEmptiesEveryCell) {
    Diary diary;
    diary.Day(P, true, {{"A", 10, 0}});
    Report report(diary, {P});
    // The name, seven days and the Sum make nine columns; each row has eight cells, as its caption
    // is kept apart from them.
    ASSERT_EQ(report.model.Columns.size(), 9u);
    report.model.SetColumnCount(3);
    // The argument counts cells without the name, so 3 gives four columns. Cells that remain are
    // blanked as well, so no text of an earlier table can stay behind.
    EXPECT_EQ(report.model.Columns.size(), 4u);
    EXPECT_EQ(report.model.Columns[0], "Name"); // kept
    for (const ReportRow& row : report.model.Rows)
        EXPECT_EQ(row.Cells, Strings(3));
}

TEST(ReportTable, NothingSelectedRemovesTheColumnsOnly) {
    Diary diary;
    diary.Day(P, true, {{"A", 10, 50}});
    Report report(diary, {P});
    ReportModel& model = report.model;
    EXPECT_EQ(model.RowTotals.Duration, 10);
    // Computing again with an empty selection clears the columns and sets the totals to zero, but
    // it leaves the old cell texts in the rows. They do not reach the reader, since VisibleTable
    // follows the columns.
    model.ComputeTable(diary.days, diary.compounds, {}, ReportMode::Time, DefaultDayNames());
    EXPECT_EQ(model.PeriodCaption, "Period: [not selected]");
    EXPECT_TRUE(model.Columns.empty());
    EXPECT_EQ(report.Cells("A")[0], "00:10");
    EXPECT_EQ(model.RowTotals.Duration, 0);
    EXPECT_EQ(model.RowTotals.Value, 0.0f);
    EXPECT_EQ(model.RowTotals.At<TCategoryData>(0)->Duration, 0);
    // The header, A and Result: three lines, each empty because there are no columns.
    EXPECT_EQ(VisibleTable(model), (std::vector<Strings>{{}, {}, {}}));
}

TEST(ReportTable, BeforeAnyComputation) {
    ReportModel model;
    EXPECT_EQ(model.PeriodCaption, "Selected");
    EXPECT_TRUE(model.Columns.empty());
}

TEST(ReportTable, VisibleTableCutsAndPadsToTheColumns) {
    ReportModel model;
    // Three columns with the name among them leave room for two cells per row. The third cell of A
    // is dropped, and Result and C are filled up with empty texts, so the table is always
    // rectangular.
    model.Columns = {"Name", "x", "Sum"};
    model.Rows = {{"A", false, {"1", "2", "3"}}, {"Result", true, {""}}, {"C", false, {}}};
    EXPECT_EQ(VisibleTable(model),
              (std::vector<Strings>{
                  {"Name", "x", "Sum"}, {"A", "1", "2"}, {"Result", "", ""}, {"C", "", ""}}));
}

// ---- day reports ----

TEST(DayReport, WeekWithoutDays) {
    Diary diary;
    // The only day lies ten weeks after the selected one. Its category still has a row, because
    // rows come from the whole diary and not from the selection.
    diary.Day(P + 70, true, {{"A", 60, 10}});
    diary.Compound("Comp", {"A"});
    for (ReportMode mode : {ReportMode::Time, ReportMode::Percentage}) {
        Report report(diary, {P}, mode);
        EXPECT_EQ(report.model.PeriodCaption, "Day report: 02.01.06 Mon .. 08.01.06 Sun (0 days)");
        EXPECT_EQ(report.model.Columns,
                  (Strings{"Name", "02.01 Mon", "03.01 Tue", "04.01 Wed", "05.01 Thu", "06.01 Fri",
                           "07.01 Sat", "08.01 Sun", "Sum"}));
        const std::string zero = mode == ReportMode::Time ? "00:00" : "0.00%";
        // Dates without a day show a dash, but the Sum is always a figure: with no minutes it is
        // zero in the form of the current mode.
        for (const ReportRow& row : report.model.Rows)
            EXPECT_EQ(row.Cells, (Strings{"-", "-", "-", "-", "-", "-", "-", zero})) << row.Caption;
        // Counts the category rows alone, without Result and the compound. This number is also the
        // index of the Result row.
        EXPECT_EQ(report.model.CategoryRowCount, 1);
    }
}

TEST(DayReport, ClosedOpenAndMissingDays) {
    Diary diary;
    diary.Day(P, true, {{"A", 60, 50}, {"B", 30, -20}});
    diary.Day(P + 2, true, {{"A", 120, 50}});
    diary.Day(P + 3, false, {{"A", 99, 50}});
    diary.Compound("AB", {"A", "B"});

    Report time(diary, {P});
    EXPECT_EQ(time.model.PeriodCaption, "Day report: 02.01.06 Mon .. 08.01.06 Sun (2 days)");
    // The four kinds of cell side by side: a figure, "-" where the diary has no day, "n/c" where
    // the day is not closed, and, for B below, an empty text where a closed day lacks the
    // category. The 99 minutes of the open day are not in the Sum.
    EXPECT_EQ(time.Cells("A"), (Strings{"01:00", "-", "02:00", "n/c", "-", "-", "-", "03:00"}));
    EXPECT_EQ(time.Cells("B"), (Strings{"00:30", "-", "", "n/c", "-", "-", "-", "00:30"}));
    EXPECT_EQ(time.Cells("Result"),
              (Strings{"01:30", "-", "02:00", "n/c", "-", "-", "-", "03:30"}));
    EXPECT_EQ(time.Cells("AB"), (Strings{"01:30", "-", "02:00", "n/c", "-", "-", "-", "03:30"}));
    EXPECT_EQ(time.model.RowTotals.Duration, 210);

    Report percent(diary, {P}, ReportMode::Percentage);
    // A day's share is taken of that day and the Sum's share of the whole period: 60 / 90 = 66.67%
    // on Monday, and (60 + 120) / 210 = 85.71% at the end, not the mean of the daily shares.
    EXPECT_EQ(percent.Cells("A"),
              (Strings{"66.67%", "-", "100.00%", "n/c", "-", "-", "-", "85.71%"}));
    EXPECT_EQ(percent.Cells("B")[2], "");
    // The day column shows the stored value, the sum the recomputed one:
    // (180 × 50 − 30 × 20) / 210.
    EXPECT_EQ(percent.Cells("Result"),
              (Strings{"26.67%", "-", "50.00%", "n/c", "-", "-", "-", "40.00%"}));
    EXPECT_EQ(Bits(percent.model.RowTotals.Value), Bits(static_cast<float>(8400.0L / 210.0L)));
}

TEST(DayReport, PercentagesOfTheDayAndItsStoredValue) {
    Diary diary;
    TTimeArray* day = diary.Day(P, true, {{"A", 120, 0}, {"B", 360, -16}});
    // Set by hand to the value the weights also give, 360 * -16 / 480 = -12, so the day cell,
    // which shows the stored value, and the Sum, which is computed anew, agree.
    day->Totals->Value = -12.0f; // whatever the calculation stored
    Report report(diary, {P}, ReportMode::Percentage);
    EXPECT_EQ(report.Cells("A")[0], "25.00%");
    EXPECT_EQ(report.Cells("B")[0], "75.00%");
    EXPECT_EQ(report.Cells("Result")[0], "-12.00%");
    EXPECT_EQ(report.Cells("Result")[7], "-12.00%");
}

TEST(DayReport, DayWithoutMinutesGivesZeroShares) {
    Diary diary;
    // The category exists but has no minutes, so the day's total is zero. The shares must come out
    // as 0.00% without a division by that total.
    diary.Day(P, true, {{"A", 0, 10}});
    diary.Compound("C", {"A"});
    Report report(diary, {P}, ReportMode::Percentage);
    EXPECT_EQ(report.Cells("A")[0], "0.00%");
    EXPECT_EQ(report.Cells("C")[0], "0.00%");
    EXPECT_EQ(report.Cells("Result")[7], "0.00%");
}

TEST(DayReport, Compounds) {
    Diary diary;
    diary.Day(P, true, {{"A", 60, 0}, {"B", 30, 0}, {"C", 30, 0}});
    diary.Compound("A+B", {"A", "B"});
    diary.Compound("A twice", {"A", "A"});
    diary.Compound("Never", {"X", "Y"});
    struct Case {
        std::string compound, time, percent;
    } cases[] = {
        {"A+B", "01:30", "75.00%"}, {"A twice", "02:00", "100.00%"}, {"Never", "00:00", "0.00%"}};
    Report time(diary, {P});
    Report percent(diary, {P}, ReportMode::Percentage);
    for (const Case& c : cases) {
        EXPECT_EQ(time.Cells(c.compound)[0], c.time) << c.compound;
        EXPECT_EQ(time.Cells(c.compound)[7], c.time) << c.compound;
        EXPECT_EQ(percent.Cells(c.compound)[0], c.percent) << c.compound;
        EXPECT_EQ(percent.Cells(c.compound)[7], c.percent) << c.compound;
        EXPECT_EQ(time.Cells(c.compound)[1], "-");
    }
}

TEST(DayReport, DuplicateNamesInADayCountOnceInCellsButInTheDayTotal) {
    Diary diary;
    // A lookup by name finds the first of the two entries, 10 minutes, for the category and the
    // compound alike. The Result of the day comes from the day's own total, 30 minutes.
    diary.Day(P, true, {{"A", 10, 0}, {"A", 20, 0}});
    diary.Compound("C", {"A"});
    Report report(diary, {P});
    EXPECT_EQ(report.Cells("A")[0], "00:10");
    EXPECT_EQ(report.Cells("C")[0], "00:10");
    EXPECT_EQ(report.Cells("Result")[0], "00:30");
    EXPECT_EQ(report.Cells("Result")[7], "00:10"); // the period counts rows only
}

TEST(DayReport, DaysClosedAfterCollectingCountForCompounds) {
    Diary diary;
    diary.Day(P, true, {{"A", 10, 0}});
    // Still open when the categories are collected, so New never gets a row. Once the day is
    // closed, the compound finds the name in the day's own totals and shows 45 minutes, and the
    // day also counts in its Result and in the caption.
    TTimeArray* later = diary.Day(P + 1, false, {{"New", 45, 0}});
    diary.Compound("C", {"New"});
    ReportModel model;
    model.CollectReportCategories(diary.days);
    model.BuildRows(diary.compounds);
    later->Closed = true;
    model.ComputeTable(diary.days, diary.compounds, {P}, ReportMode::Time, DefaultDayNames());
    ASSERT_EQ(model.Rows.size(), 3u);
    EXPECT_EQ(model.Rows[2].Cells[1], "00:45");
    EXPECT_EQ(model.Rows[1].Cells[1], "00:45");
    // Row 0 is A, which this closed day does not have: the cell is empty, and not "n/c", because
    // the state of the day is read when the table is computed.
    EXPECT_EQ(model.Rows[0].Cells[1], "");
    EXPECT_EQ(model.PeriodCaption.substr(model.PeriodCaption.size() - 8), "(2 days)");
}

TEST(DayReport, HoursAreNotLimited) {
    Diary diary;
    // 3000 minutes exceed the 1440 of a day, and the two days together make 6000, which reads
    // 100:00: hours run on beyond 24 and beyond two digits.
    diary.Day(P, true, {{"A", 3000, 0}});
    diary.Day(P + 6, true, {{"A", 3000, 0}});
    Report report(diary, {P});
    EXPECT_EQ(report.Cells("A")[7], "100:00");
    EXPECT_EQ(report.Cells("Result")[7], "100:00");
}

TEST(DayReport, EmptyDayTable) {
    Diary diary;
    diary.Compound("C1", {"A"});
    diary.Compound("C2", {});
    Report report(diary, {P});
    // Without days there are no categories, so Result becomes row 0 with the compounds after it. A
    // compound without members is valid and sums to zero.
    EXPECT_EQ(report.Captions(), (Strings{"Result", "C1", "C2"}));
    EXPECT_EQ(report.model.CategoryRowCount, 0);
    EXPECT_EQ(report.Cells("C2"), (Strings{"-", "-", "-", "-", "-", "-", "-", "00:00"}));
}

// ---- week reports ----

TEST(WeekReport, DayCountCaptions) {
    struct Case {
        int closed;
        std::string ending;
    } cases[] = {{1, "(1 day)"}, {11, "(11 day)"}, {12, "(12 days)"}, {21, "(21 day)"}};
    // The word depends on the last digit of the count: "day" after a 1, "days" otherwise, so 11
    // and 21 take the same form. The open day at P + 30 lies inside the range and must not raise
    // the count.
    for (const Case& c : cases) {
        Diary diary;
        for (int i = 0; i < c.closed; ++i)
            diary.Day(P + i, true, {{"A", 1, 0}});
        diary.Day(P + 30, false);
        Report report(diary, {P, P + 28});
        EXPECT_EQ(report.model.PeriodCaption,
                  "Week report: 02.01.06 Mon .. 05.02.06 Sun " + c.ending);
    }
}

TEST(WeekReport, GapWeeksAreColumnsAndCount) {
    Diary diary;
    diary.Day(P, true, {{"A", 60, 100}});
    diary.Day(P + 9, true, {{"A", 30, 0}, {"B", 90, -100}});
    diary.Day(P + 10, false, {{"A", 500, 0}});
    diary.Day(P + 15, true, {{"A", 120, 100}});
    diary.Compound("A+B", {"A", "B"});
    // The weeks are given in reverse, and the one between them is not selected. The table still
    // runs from the earliest to the latest without a hole, so the week of 9 January has its column
    // and its minutes are in the Sum.
    Report time(diary, {P + 14, P});
    EXPECT_EQ(time.model.PeriodCaption, "Week report: 02.01.06 Mon .. 22.01.06 Sun (3 days)");
    EXPECT_EQ(time.model.Columns, (Strings{"Name", "02.01 Mon", "09.01 Mon", "16.01 Mon", "Sum"}));
    EXPECT_EQ(time.Cells("A"), (Strings{"01:00", "00:30", "02:00", "03:30"}));
    // Absent from the first week: 00:00, never empty.
    EXPECT_EQ(time.Cells("B"), (Strings{"00:00", "01:30", "00:00", "01:30"}));
    EXPECT_EQ(time.Cells("Result"), (Strings{"01:00", "02:00", "02:00", "05:00"}));
    EXPECT_EQ(time.Cells("A+B"), (Strings{"01:00", "02:00", "02:00", "05:00"}));
    EXPECT_EQ(time.model.CategoryRowCount, 2);

    Report percent(diary, {P, P + 14}, ReportMode::Percentage);
    EXPECT_EQ(percent.Cells("A"), (Strings{"100.00%", "25.00%", "100.00%", "70.00%"}));
    EXPECT_EQ(percent.Cells("B"), (Strings{"0.00%", "75.00%", "0.00%", "30.00%"}));
    // Week values and the period's value, recomputed from minutes and weights.
    EXPECT_EQ(percent.Cells("Result"), (Strings{"100.00%", "-75.00%", "100.00%", "30.00%"}));
    EXPECT_EQ(percent.Cells("A+B")[1], "100.00%");
}

TEST(WeekReport, WeekWithoutClosedDaysShowsZeros) {
    Diary diary;
    diary.Day(P, true, {{"A", 60, 10}});
    diary.Day(P + 7, false, {{"A", 60, 10}});
    diary.Compound("C", {"A"});
    Report time(diary, {P, P + 7});
    Report percent(diary, {P, P + 7}, ReportMode::Percentage);
    // A week column has no "n/c" and no "-": a week whose only day is open gives the same zeros as
    // a week without days.
    for (const char* row : {"A", "Result", "C"}) {
        EXPECT_EQ(time.Cells(row)[1], "00:00") << row;
        EXPECT_EQ(percent.Cells(row)[1], "0.00%") << row;
    }
    // The accumulator holds the last week computed.
    EXPECT_EQ(time.model.ReportCategories.Duration, 0);
    EXPECT_EQ(time.model.ReportCategories.At<TCategoryData>(0)->Duration, 0);
}

TEST(WeekReport, ValueSumIsRoundedCategoryByCategory) {
    // Categories are One, then Huge. Category by category the sum is
    // 1 + 1 + 2^24, which a float holds; day by day it would be 1 + 2^24,
    // rounded to 2^24, then + 1 rounded again: 16777216 / 3 instead.
    Diary diary;
    diary.Day(P, true, {{"One", 1, 1}});
    diary.Day(P + 1, true, {{"Huge", 1, 16777216}});
    diary.Day(P + 2, true, {{"One", 1, 1}});
    // The empty week comes first, so the accumulator ends with the full one.
    Report report(diary, {P - 7, P}, ReportMode::Percentage);
    // 16777218 / 3 is exactly 5592406, while the sum rounded day by day would give 16777216 / 3,
    // about 5592405.33. The order of the additions therefore shows in the result, and a faster way
    // of summing has to keep it.
    EXPECT_EQ(report.model.RowTotals.Value, 5592406.0f);
    EXPECT_EQ(report.model.ReportCategories.Value, 5592406.0f);

    // A day report goes day by day.
    Report days(diary, {P}, ReportMode::Percentage);
    EXPECT_EQ(Bits(days.model.RowTotals.Value), Bits(static_cast<float>(16777216.0L / 3.0L)));
}

// ---- sums beyond 32 bits ----

// A crafted diary's minutes fill an int32 in a day or two: every sum of
// minutes is 64-bit and shown as it is, never wrapped around.
TEST(ReportSums, MinutesAreAddedIn64BitsAndShownAsTheyAre) {
    // 35791394 * 60 + 1, only six below the largest int32. Two such days make 4294967282 minutes,
    // 71582788:02, and a member listed twice over both days gives 8589934564, 143165576:04.
    const int32_t nearlyFull = 2147483641; // 35791394:01, a day's int32 nearly full
    struct Case {
        const char* name;
        int32_t minutes;            // on each of the two closed days of week P
        std::vector<double> starts; // the selected weeks
        bool averages;
        const char* row;
        // Counting from the end keeps the cases independent of the number of columns. In a day
        // report 7 is the first day, because seven days and the Sum make eight cells; in the
        // two-week report 2 is the first week.
        size_t fromEnd; // the cell, counted from the last (0)
        ReportMode mode;
        const char* text;
    };
    const Case cases[] = {
        {"a day report's Sum", nearlyFull, {P}, false, "Work", 0, ReportMode::Time, "71582788:02"},
        {"a day report's Result Sum",
         nearlyFull,
         {P},
         false,
         "Result",
         0,
         ReportMode::Time,
         "71582788:02"},
        {"a compound of a member listed twice, one day",
         nearlyFull,
         {P},
         false,
         "Twice",
         7,
         ReportMode::Time,
         "71582788:02"},
        {"a compound's Sum", nearlyFull, {P}, false, "Twice", 0, ReportMode::Time, "143165576:04"},
        {"a week column",
         nearlyFull,
         {P, P + 7},
         false,
         "Work",
         2,
         ReportMode::Time,
         "71582788:02"},
        {"a week report's Sum",
         nearlyFull,
         {P, P + 7},
         false,
         "Result",
         0,
         ReportMode::Time,
         "71582788:02"},
        {"an average over the days",
         nearlyFull,
         {P},
         true,
         "Work",
         0,
         ReportMode::Time,
         "35791394:01"},
        {"a share of a sum beyond 32 bits",
         nearlyFull,
         {P},
         false,
         "Work",
         0,
         ReportMode::Percentage,
         "100.00%"},
        {"a negative sum", -1, {P}, false, "Work", 0, ReportMode::Time, "-00:02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diary diary;
        diary.Day(P, true, {{"Work", c.minutes, 10}});
        diary.Day(P + 1, true, {{"Work", c.minutes, 10}});
        diary.Compound("Twice", {"Work", "Work"});
        ReportModel model;
        model.CollectReportCategories(diary.days);
        model.BuildRows(diary.compounds);
        model.ComputeTable(diary.days, diary.compounds, c.starts, c.mode, DefaultDayNames(),
                           {ReportPeriod::Week, c.averages});
        // Points into model.Rows, which is not changed after this search.
        const ReportRow* row = nullptr;
        for (const ReportRow& r : model.Rows)
            if (r.Caption == c.row) row = &r;
        ASSERT_NE(row, nullptr);
        // The index below is an unsigned subtraction and would wrap around for a row with too few
        // cells, so the size is checked first.
        ASSERT_GT(row->Cells.size(), c.fromEnd);
        EXPECT_EQ(row->Cells[row->Cells.size() - 1 - c.fromEnd], c.text);
    }
}

// ---- the indexed computation against the text, followed literally ----

// The report computed the straightforward way: every lookup a linear
// IndexOf or a scan of the day table, every date visited one by one, of
// each date every closed day in table order.
struct Reference {
    TReport categories{&TCategoryData::Class};
    TReport totals{&TCategoryData::Class};
    // The number of category rows, and so the index of Result in rows. Totals have no entry for
    // Result: compound j is total n + j but row n + 1 + j. Set by Compute, and left alone when
    // nothing is selected.
    int32_t n = 0;
    std::string caption = "Selected";
    Strings columns;
    std::vector<ReportRow> rows;

    // Visits each date from the first to the last, so new names are added in date order. Assign
    // overwrites an earlier copy, which leaves each category with the minutes and weight of its
    // latest day. An empty table returns early, as it has no first date to start from.
    void Collect(const TDays& days) {
        categories.Clear();
        if (days.Count() == 0) return;
        const auto a = static_cast<int64_t>(std::nearbyint(days.FirstDate()));
        const auto b = static_cast<int64_t>(std::nearbyint(days.LastDate()));
        for (int64_t d = a; d <= b; ++d) {
            for (const TReport* t : Closed(days, d)) {
                for (int32_t k = 0; k < t->Count(); ++k) {
                    int32_t r = categories.IndexOf(t->Get(k)->Name);
                    if (r < 0) r = categories.Add();
                    categories.Get(r)->Assign(t->Get(k));
                }
            }
        }
    }

    // Rows and totals are filled in step, except for Result, which gets a row only. A later change
    // to this order would break the index arithmetic in Compute.
    void BuildRows(const TArray& compounds) {
        rows.clear();
        totals.Clear();
        for (int32_t r = 0; r < categories.Count(); ++r) {
            rows.push_back({categories.Get(r)->Name, false, {}});
            totals.Get(totals.Add())->Assign(categories.Get(r));
        }
        rows.push_back({"Result", true, {""}});
        for (int32_t j = 0; j < compounds.Count(); ++j) {
            rows.push_back({compounds.Get(j)->Name, false, {}});
            totals.Get(totals.Add())->Assign(compounds.Get(j));
        }
    }

    void SetColumnCount(size_t a) {
        // The cells number one less than the columns, which include the name. Each cell is
        // blanked, even when the size stays the same, because Compute leaves the cell of a closed
        // day untouched if the category is missing there.
        for (ReportRow& row : rows) {
            while (row.Cells.size() < a)
                row.Cells.push_back("");
            while (row.Cells.size() > a)
                row.Cells.pop_back();
            for (std::string& cell : row.Cells)
                cell = "";
        }
        while (columns.size() < a + 1)
            columns.push_back("");
        while (columns.size() > a + 1)
            columns.pop_back();
    }

    static std::string Share(int32_t minutes, int32_t total) {
        // A total below 1 cannot be divided by and gives a zero share. The product is formed in
        // long double, so minutes times 100 cannot overflow an int32.
        return total < 1 ? "0.00%" : PercentText(static_cast<long double>(minutes) * 100 / total);
    }
    static std::string Text(bool time, int32_t minutes, int32_t total) {
        return time ? MinutesToText(minutes) : Share(minutes, total);
    }
    static float Add(float value, int32_t dur, int32_t w) {
        // The sum is rounded to float after each addition, so the order of the calls is part of
        // the result. The product is a plain int32, which holds for the random diaries: at most
        // 699 minutes times a weight of 2097152 is 1465909248.
        return static_cast<float>(value + static_cast<long double>(dur * w));
    }
    static std::string Days(int32_t count) {
        return " (" + std::to_string(count) + (count % 10 == 1 ? " day)" : " days)");
    }
    // The totals of the closed days dated d, in table order.
    static std::vector<const TReport*> Closed(const TDays& days, int64_t d) {
        // Compares against a whole number, so a day whose date has a fraction is never found. The
        // pointers are borrowed from the days and stay good only while the table is not changed.
        std::vector<const TReport*> closed;
        for (int32_t i = 0; i < days.Count(); ++i) {
            const auto* day = days.At<TTimeArray>(i);
            if (day->Date == static_cast<double>(d) && day->Closed)
                closed.push_back(day->Totals.get());
        }
        return closed;
    }
    TCategoryData* Total(int32_t i) { return totals.At<TCategoryData>(i); }

    void Compute(const TDays& days, const TArray& compounds, std::vector<double> starts,
                 bool time) {
        const DayNames& names = DefaultDayNames();
        // Clears the figures but must keep the entries, since Total finds them by the index that
        // BuildRows gave them.
        totals.Reset();
        // The early return leaves the cell texts and the category sums of the previous computation
        // in place, and the model has to do the same.
        if (starts.empty()) {
            columns.clear();
            caption = "Period: [not selected]";
            return;
        }
        size_t k;
        if (starts.size() == 1) {
            const auto p = static_cast<int64_t>(starts[0]);
            int32_t closed = 0;
            // Adds one for a date with any closed day, however many there are.
            for (int64_t d = p; d <= p + 6; ++d)
                closed += !Closed(days, d).empty();
            caption = "Day report: " + FormatDateDay(p, names) + " .. " +
                      FormatDateDay(p + 6, names) + Days(closed);
            SetColumnCount(8);
            n = categories.Count();
            columns[0] = "Name";
            columns[8] = "Sum";
            for (size_t i = 0; i < 7; ++i) {
                const int64_t d = p + static_cast<int64_t>(i);
                columns[i + 1] = FormatDayMonth(d, names);
                // Closed finds no day in two different situations. A date that is in the table but
                // open reads "n/c", and only a date that is not there at all gets the dash; this
                // index tells them apart.
                const int32_t index = days.IndexOfDate(static_cast<int32_t>(d));
                const std::vector<const TReport*> ts = Closed(days, d);
                if (ts.empty()) {
                    for (ReportRow& row : rows)
                        row.Cells[i] = index < 0 ? "-" : "n/c";
                    continue;
                }
                int32_t dayMinutes = 0;
                long double weighted = 0;
                for (const TReport* t : ts) {
                    dayMinutes += t->Duration;
                    weighted += static_cast<long double>(t->Value) * t->Duration;
                }
                // A single closed day shows its stored value as it is. Several are weighted by
                // their minutes: 50 over 60 minutes and -20 over 30 give (3000 - 600) / 90 =
                // 26.67. Without minutes there is nothing to divide by, and the value is 0.
                const float dayValue = ts.size() == 1    ? ts[0]->Value
                                       : dayMinutes >= 1 ? static_cast<float>(weighted / dayMinutes)
                                                         : 0.0f;
                // Goes category by category within one day column, so the value sum grows day by
                // day over the week. The week branch below nests its loops the other way round,
                // and with large weights the two orders round differently.
                for (int32_t r = 0; r < n; ++r) {
                    bool found = false;
                    int32_t m = 0;
                    for (const TReport* t : ts) {
                        const auto* e = t->At<TCategoryData>(t->IndexOf(categories.Get(r)->Name));
                        if (!e) continue;
                        found = true;
                        m += e->Duration;
                        Total(r)->Duration += e->Duration;
                        // The period total grows only by entries that have a category row. The
                        // day's own minutes come from its stored total instead, so the Result
                        // cells of the days need not add up to the Sum.
                        totals.Duration += e->Duration;
                        totals.Value = Add(totals.Value, e->Duration, e->Weight);
                    }
                    // Without an entry the cell stays empty; an entry of zero minutes still shows
                    // its figure.
                    if (found) rows[r].Cells[i] = Text(time, m, dayMinutes);
                }
                rows[n].Cells[i] = time ? MinutesToText(dayMinutes) : PercentText(dayValue);
                // Members are looked up in the day itself and not among the rows, so a name that
                // was never collected still counts here. The minutes go to the compound's own
                // total only, because adding them to the period's total would count them twice.
                for (int32_t j = 0; j < compounds.Count(); ++j) {
                    int32_t g = 0;
                    for (const TReport* t : ts)
                        for (const std::string& m : compounds.At<TCombined>(j)->Members)
                            if (const auto* e = t->At<TCategoryData>(t->IndexOf(m)))
                                g += e->Duration;
                    Total(n + j)->Duration += g;
                    rows[n + 1 + j].Cells[i] = Text(time, g, dayMinutes);
                }
            }
            // The index of the Sum cell, right after the seven days.
            k = 7;
        } else {
            const auto first =
                static_cast<int64_t>(*std::min_element(starts.begin(), starts.end()));
            const auto last = static_cast<int64_t>(*std::max_element(starts.begin(), starts.end()));
            // The number of weeks with both ends included: starts 14 days apart give 14 / 7 + 1 =
            // 3. Weeks in between count whether selected or not.
            const int64_t w = (last - first) / 7 + 1;
            int32_t closed = 0;
            for (int64_t d = first; d <= first + 7 * w - 1; ++d)
                closed += !Closed(days, d).empty();
            caption = "Week report: " + FormatDateDay(first, names) + " .. " +
                      FormatDateDay(last + 6, names) + Days(closed);
            SetColumnCount(w + 1);
            columns[0] = "Name";
            columns[w + 1] = "Sum";
            n = categories.Count();
            for (int64_t i = 0; i < w; ++i) {
                const int64_t s = first + 7 * i;
                columns[i + 1] = FormatDayMonth(s, names);
                // The collected categories now serve as the sums of one week and start from zero
                // for each. After the loop they hold the last week, no longer the figures that
                // Collect stored.
                categories.Duration = 0;
                categories.Value = 0;
                // Categories on the outside and days on the inside: this order decides how the
                // float sums round, and the model is compared with it bit by bit.
                for (int32_t r = 0; r < n; ++r) {
                    auto* f = categories.At<TCategoryData>(r);
                    f->Duration = 0;
                    for (int64_t d = s; d <= s + 6; ++d) {
                        for (const TReport* t : Closed(days, d)) {
                            const auto* e = t->At<TCategoryData>(t->IndexOf(f->Name));
                            if (!e) continue;
                            Total(r)->Duration += e->Duration;
                            totals.Duration += e->Duration;
                            f->Duration += e->Duration;
                            totals.Value = Add(totals.Value, e->Duration, e->Weight);
                            categories.Value = Add(categories.Value, e->Duration, e->Weight);
                        }
                    }
                    categories.Duration += f->Duration;
                }
                // Up to here Value is the sum of minutes times weight; dividing by the week's
                // minutes turns it into the weighted mean, or 0 for a week without minutes.
                categories.Value =
                    categories.Duration >= 1
                        ? static_cast<float>(static_cast<long double>(categories.Value) /
                                             categories.Duration)
                        : 0.0f;
                // A second pass is needed because a share can be computed only when the total of
                // the whole week is known.
                for (int32_t r = 0; r < n; ++r)
                    rows[r].Cells[i] =
                        Text(time, categories.At<TCategoryData>(r)->Duration, categories.Duration);
                rows[n].Cells[i] =
                    time ? MinutesToText(categories.Duration) : PercentText(categories.Value);
                for (int32_t j = 0; j < compounds.Count(); ++j) {
                    int32_t g = 0;
                    for (int64_t d = s; d <= s + 6; ++d)
                        for (const TReport* t : Closed(days, d))
                            for (const std::string& m : compounds.At<TCombined>(j)->Members)
                                if (const auto* e = t->At<TCategoryData>(t->IndexOf(m)))
                                    g += e->Duration;
                    Total(n + j)->Duration += g;
                    rows[n + 1 + j].Cells[i] = Text(time, g, categories.Duration);
                }
            }
            k = static_cast<size_t>(w);
        }
        // The same step from a weighted sum to a mean, done once for the whole period and only
        // after the last column, since both branches keep adding to it until then.
        totals.Value =
            totals.Duration >= 1
                ? static_cast<float>(static_cast<long double>(totals.Value) / totals.Duration)
                : 0.0f;
        rows[n].Cells[k] = time ? MinutesToText(totals.Duration) : PercentText(totals.Value);
        // Fills the Sum cell of each row from its total. From index n on the row lies one further,
        // which skips Result, filled just above.
        for (int32_t i = 0; i < totals.Count(); ++i)
            rows[i < n ? i : i + 1].Cells[k] = Text(time, Total(i)->Duration, totals.Duration);
    }
};

void ExpectSameReport(const TReport& expected, const TReport& actual, const std::string& what) {
    // The entries are compared by index below, so differing counts end this helper. ASSERT leaves
    // only this function, and the caller goes on with its other checks.
    ASSERT_EQ(expected.Count(), actual.Count()) << what;
    EXPECT_EQ(expected.Duration, actual.Duration) << what;
    EXPECT_EQ(Bits(expected.Value), Bits(actual.Value)) << what;
    for (int32_t i = 0; i < expected.Count(); ++i) {
        const auto* e = expected.At<TCategoryData>(i);
        const auto* a = actual.At<TCategoryData>(i);
        EXPECT_EQ(e->Name, a->Name) << what << " item " << i;
        EXPECT_EQ(e->Comment, a->Comment) << what << " item " << i;
        EXPECT_EQ(e->Weight, a->Weight) << what << " item " << i;
        EXPECT_EQ(e->Duration, a->Duration) << what << " item " << i;
    }
}

// Compares the inner totals as well as the visible texts, because a cell rounded to two decimals
// can hide a small difference in a value.
void ExpectSame(const Reference& ref, const ReportModel& model, const std::string& what) {
    EXPECT_EQ(ref.caption, model.PeriodCaption) << what;
    EXPECT_EQ(ref.columns, model.Columns) << what;
    EXPECT_EQ(ref.n, model.CategoryRowCount) << what;
    ASSERT_EQ(ref.rows.size(), model.Rows.size()) << what;
    for (size_t r = 0; r < ref.rows.size(); ++r) {
        EXPECT_EQ(ref.rows[r].Caption, model.Rows[r].Caption) << what;
        EXPECT_EQ(ref.rows[r].RowMarker, model.Rows[r].RowMarker) << what;
        EXPECT_EQ(ref.rows[r].Cells, model.Rows[r].Cells) << what << " row " << r;
    }
    ExpectSameReport(ref.totals, model.RowTotals, what + " RowTotals");
    ExpectSameReport(ref.categories, model.ReportCategories, what + " ReportCategories");
}

// A diary full of the awkward cases: several days on one date, dates with a
// fraction, open days, one name twice in a day's totals, records of missing
// categories (empty names), compounds that repeat members or name unknown ones.
void RandomDiary(Diary& diary, uint32_t seed) {
    std::mt19937 random(seed);
    // Gives a number from 0 to n - 1. The sequence of mt19937 is fixed by the C++ standard and the
    // remainder is plain arithmetic, so a seed names the same diary on each platform, which the
    // library's own distributions would not promise.
    auto below = [&](uint32_t n) { return static_cast<int32_t>(random() % n); };
    const Strings pool = {"Work", "Sleep", "Games", "Read", "", "Walk", "Cook", "Travel"};
    for (int i = 0; i < 160; ++i) {
        // 160 days fall on only 100 calendar dates, so several days on one date are certain.
        double date = P - 10 + below(100);
        if (below(12) == 0) date += 0.25;
        std::vector<Item> items;
        const int count = below(7);
        for (int k = 0; k < count; ++k)
            items.push_back({pool[below(pool.size())], below(700),
                             // now and then a weight so big that float sums round
                             below(10) == 0 ? below(1 << 22) - (1 << 21) : below(201) - 100});
        TTimeArray* day = diary.Day(date, below(5) != 0, items);
        // Breaks the link between a day's total and its entries in some days. Code that added up
        // the entries where the stored total is meant would pass without this.
        if (below(6) == 0) day->Totals->Duration += below(50); // rows do not add up
        if (below(6) == 0) day->Totals->Value = static_cast<float>(below(20001) - 10000) / 100;
    }
    const std::vector<Strings> members = {
        {"Work", "Read"}, {"Games", "Games", "Walk"}, {"Nowhere"}, {}, {"", "Late", "Cook"}};
    // "Late" and "Nowhere" are in no random day. The test that uses this diary adds "Late" to some
    // days after the categories are collected; "Nowhere" stays unknown.
    for (size_t j = 0; j < members.size(); ++j)
        diary.Compound("Compound " + std::to_string(j), members[j]);
}

TEST(ReportReference, IndexedComputationMatchesTheLiteralOne) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        Diary diary;
        RandomDiary(diary, seed);
        ReportModel model;
        Reference ref;
        model.CollectReportCategories(diary.days);
        ref.Collect(diary.days);
        model.BuildRows(diary.compounds);
        ref.BuildRows(diary.compounds);
        ExpectSameReport(ref.categories, model.ReportCategories, "collected");

        // Days closed after the categories were collected, with a name that
        // only a compound knows.
        for (int32_t i = 0; i < diary.days.Count(); i += 7) {
            // Takes each seventh day and closes it if it was open. The entry and the day's total
            // both grow by 33 minutes, and since the name has no category row, only the compound
            // that lists it and the Result can show them.
            auto* day = diary.days.At<TTimeArray>(i);
            if (day->Closed) continue;
            day->Closed = true;
            auto* row = day->Totals->At<TCategoryData>(day->Totals->Add());
            row->Name = "Late";
            row->Duration = 33;
            row->Weight = 40;
            day->Totals->Duration += 33;
        }

        std::vector<double> all;
        for (const WeekRow& week : BuildWeekList(diary.days, 1))
            all.push_back(week.Start);
        // The selections below index this list up to 7, so it has to be long enough.
        ASSERT_GT(all.size(), 10u);
        // Covers one week, two weeks with others between them, no week, starts given in reverse,
        // the whole list and a week after the last one.
        const std::vector<std::vector<double>> selections = {
            {all[0]}, {all[3]},         {all[2], all[5]}, {},      {all[1], all[1] + 7, all[7]},
            all,      {all.back() + 7}, {all[4], all[0]}, {all[6]}};
        for (bool time : {true, false}) {
            for (size_t s = 0; s < selections.size(); ++s) {
                const std::string what =
                    "seed " + std::to_string(seed) + " selection " + std::to_string(s);
                // The same two objects go through all selections and both modes. A text or sum
                // left over from one table and missed by the next would therefore show up as a
                // difference, also right after the empty selection.
                model.ComputeTable(diary.days, diary.compounds, selections[s],
                                   time ? ReportMode::Time : ReportMode::Percentage,
                                   DefaultDayNames());
                ref.Compute(diary.days, diary.compounds, selections[s], time);
                ExpectSame(ref, model, what + (time ? " time" : " percent"));
            }
        }
    }
}

// zorvan-cli reads the file in one pass, the window indexes the tables in
// memory: both give the same week list and the same tables.
TEST(ReportReading, TheFileReadInOnePassGivesTheTablesOfTheLoadedDiary) {
    Diary diary;
    diary.Day(P, true, {{"A", 120, 50}, {"B", 60, -20}});
    diary.Day(P + 1, true, {{"A", 60, 50}, {"C", 30, 100}});
    diary.Day(P + 1, true, {{"D", 10, 0}}); // a second day of one date counts as well
    diary.Day(P + 2, false, {{"E", 15, 0}});
    diary.Day(P + 15, true, {{"B", 240, -20}, {"A", 30, 50}, {"A", 5, 1}});
    diary.Compound("AB", {"A", "B"});
    diary.Compound("AX", {"A", "X", "A"});
    const std::string path = ::testing::TempDir() + "report-reading.dat";
    // The file must be complete on disk before it is read, so a failed write ends the test.
    ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    DiaryIndex reading;
    ASSERT_EQ(reading.ReadFile(path).Status, LoadStatus::Complete);
    // The index has taken in what it needs by now, and the tables below are computed without the
    // file.
    std::remove(path.c_str());

    // Weeks beginning on different weekdays split the same days differently, so the two lists must
    // agree on each division and not only on the usual Monday.
    for (int firstDay : {0, 1, 3}) {
        const std::vector<WeekRow> weeks = BuildWeekList(diary.days, firstDay);
        const std::vector<WeekRow> read = BuildWeekList(reading, firstDay);
        ASSERT_EQ(read.size(), weeks.size());
        std::vector<double> starts;
        for (size_t i = 0; i < weeks.size(); ++i) {
            EXPECT_EQ(read[i].Caption, weeks[i].Caption);
            starts.push_back(weeks[i].Start);
        }
        // One start gives a day report, all of them a week report, and none the empty table. The
        // days reach from P to P + 15, so there are always several weeks to choose from.
        for (const std::vector<double>& selected :
             {std::vector<double>{starts.front()}, starts, std::vector<double>{}}) {
            for (ReportMode mode : {ReportMode::Time, ReportMode::Percentage}) {
                Report loaded(diary, selected, mode);
                ReportModel model;
                model.CollectReportCategories(reading);
                model.BuildRows(reading.Compounds());
                model.ComputeTable(reading, reading.Compounds(), selected, mode, DefaultDayNames());
                EXPECT_EQ(model.PeriodCaption, loaded.model.PeriodCaption);
                EXPECT_EQ(VisibleTable(model), VisibleTable(loaded.model));
                // The visible table shows at most two decimals. Comparing the bits shows that both
                // sources also add the values in the same order.
                EXPECT_EQ(Bits(model.RowTotals.Value), Bits(loaded.model.RowTotals.Value));
            }
        }
    }
}

} // namespace
} // namespace zorvan

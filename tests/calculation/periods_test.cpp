// The report table by months and years, every closed day of a date counted,
// and the Average column: figures worked out by hand beside each case.
#include "calculation/periods.h"

#include <gtest/gtest.h>

#include "support/report_diary.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "calculation/report.h"
#include "calculation/tableforms.h"
#include "data/datafile.h"
#include "data/diaryindex.h"
#include "data/textforms.h"
#include "data/timetext.h"

namespace zorvan {
namespace {

using Strings = std::vector<std::string>;
using fixtures::Item;
using Diary = fixtures::ReportDiary;

// Day serials count whole days, so the cases below can step through the calendar by plain
// addition, as kMon + 7 does for the following Monday.
double D(int y, int m, int d) {
    return DateToSerial(y, m, d);
}

// The table computed from the tables in memory and from the file read in one
// pass; both must agree, so a test reads the first and checks the second.
struct Table {
    // Public because the tests also read the caption, the columns and the rows straight from it.
    // It holds the result computed from the tables in memory; the one read back from bytes lives
    // only inside the constructor.
    ReportModel model;

    // The three model calls depend on their order: BuildRows makes one row for each category
    // collected before it, and ComputeTable fills the cells of those rows. The second model
    // repeats the same three steps on an index read from the saved bytes, so each Table a test
    // builds also checks that route, whatever the test itself is about.
    Table(const Diary& diary, const std::vector<double>& starts, ReportMode mode,
          ReportOptions options) {
        model.CollectReportCategories(diary.days);
        model.BuildRows(diary.compounds);
        model.ComputeTable(diary.days, diary.compounds, starts, mode, DefaultDayNames(), options);

        const std::string bytes = SaveTablesToBytes(diary);
        DiaryIndex reading;
        // A constructor cannot use the ASSERT macros, because they return a value-less result from
        // the function. A failed read is therefore only recorded here, and the comparisons below
        // still run and report their own differences.
        EXPECT_EQ(reading.ReadBytes(bytes.data(), bytes.size()).Status, LoadStatus::Complete);
        ReportModel read;
        read.CollectReportCategories(reading);
        read.BuildRows(reading.Compounds());
        read.ComputeTable(reading, reading.Compounds(), starts, mode, DefaultDayNames(), options);
        EXPECT_EQ(read.PeriodCaption, model.PeriodCaption);
        // VisibleTable holds the header and the texts of the rows, so this compares what a reader
        // would see. Differences smaller than the two decimals of a percentage do not show up
        // here.
        EXPECT_EQ(VisibleTable(read), VisibleTable(model));
    }

    Strings Captions() const {
        Strings out;
        for (const ReportRow& row : model.Rows)
            out.push_back(row.Caption);
        return out;
    }
    // Looks a row up by its caption, and the first match wins. The cells leave out the name
    // column: cell 0 belongs to Columns[1], and the Sum follows the last period. An unknown
    // caption fails the test but still has to return a reference, hence the static empty list,
    // which outlives the call.
    const Strings& Cells(const std::string& caption) const {
        for (const ReportRow& row : model.Rows)
            if (row.Caption == caption) return row.Cells;
        ADD_FAILURE() << "no row " << caption;
        static const Strings none;
        return none;
    }
};

// ---- the period list ----

TEST(PeriodList, StartsAndEndsFollowTheCalendar) {
    struct Case {
        ReportPeriod period;
        double day, start, next;
    };
    // The cases sit on the edges where month lengths matter: the last day of February in a leap
    // year and in a common one, a December whose next month lies in another year, and a day that
    // is itself a start and must map to itself.
    const Case cases[] = {
        {ReportPeriod::Month, D(2024, 2, 29), D(2024, 2, 1), D(2024, 3, 1)},
        {ReportPeriod::Month, D(2023, 2, 28), D(2023, 2, 1), D(2023, 3, 1)},
        {ReportPeriod::Month, D(2023, 12, 31), D(2023, 12, 1), D(2024, 1, 1)},
        {ReportPeriod::Month, D(2024, 1, 1), D(2024, 1, 1), D(2024, 2, 1)},
        {ReportPeriod::Year, D(2024, 2, 29), D(2024, 1, 1), D(2025, 1, 1)},
        {ReportPeriod::Year, D(1899, 12, 30), D(1899, 1, 1), D(1900, 1, 1)},
        {ReportPeriod::Week, D(2024, 2, 29), D(2024, 2, 26), D(2024, 3, 4)},
    };
    for (const Case& c : cases) {
        // The last argument, 1, makes weeks begin on Monday. Thursday 29.02.24 thus goes back to
        // Monday 26.02.24, and the next start, seven days on, is 04.03.24 because that February
        // has 29 days.
        const int64_t start = PeriodStartOf(c.period, static_cast<int64_t>(c.day), 1);
        EXPECT_EQ(start, c.start) << FormatDate(c.day);
        EXPECT_EQ(NextPeriodStart(c.period, start), c.next) << FormatDate(c.day);
    }
}

TEST(PeriodList, EveryMonthOrYearFromTheFirstClosedDayToTheLast) {
    TDays days;
    // The days are added out of date order, and the latest one is open. The list must still begin
    // with December 2023, and it must end with January 2025, since the open day of March 2025 may
    // not stretch it.
    for (const auto& [date, closed] : std::vector<std::pair<double, bool>>{
             {D(2025, 1, 15), true}, {D(2023, 12, 31), true}, {D(2025, 3, 1), false}}) {
        auto* day = days.At<TTimeArray>(days.Add());
        day->Date = date;
        day->Closed = closed;
    }
    struct Case {
        ReportPeriod period;
        Strings captions;
        double first;
    };
    // From December 2023 to January 2025 makes 1 + 12 + 1 = 14 months. The twelve months of 2024
    // hold no day at all and are listed all the same: the list has no holes between its first and
    // last period.
    const Case cases[] = {
        {ReportPeriod::Month,
         {"12.23", "01.24", "02.24", "03.24", "04.24", "05.24", "06.24", "07.24", "08.24", "09.24",
          "10.24", "11.24", "12.24", "01.25"},
         D(2023, 12, 1)},
        {ReportPeriod::Year, {"2023", "2024", "2025"}, D(2023, 1, 1)},
    };
    for (const Case& c : cases) {
        const std::vector<WeekRow> rows = BuildPeriodList(days, c.period, 1);
        Strings captions;
        for (const WeekRow& row : rows)
            captions.push_back(row.Caption);
        EXPECT_EQ(captions, c.captions);
        // front() on an empty vector is undefined, so an empty list has to stop the test here.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front().Start, c.first);
        // Each row starts where the one before it ends.
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].Start,
                      NextPeriodStart(c.period, static_cast<int64_t>(rows[i - 1].Start)));
    }
    // Weeks are the week list as it always was.
    const std::vector<WeekRow> weeks = BuildPeriodList(days, ReportPeriod::Week, 1);
    const std::vector<WeekRow> old = BuildWeekList(days, 1);
    // The sizes must agree before the ends are compared; after that, the first caption and the
    // last start are enough to show that both lists cover the same weeks.
    ASSERT_EQ(weeks.size(), old.size());
    EXPECT_EQ(weeks.front().Caption, old.front().Caption);
    EXPECT_EQ(weeks.back().Start, old.back().Start);
}

// Months past the bound keep the newest too: a month list from year 1 to a
// year typed as 9999 ends with that year's December.
TEST(PeriodList, ListsPastTheBoundKeepTheNewestPeriods) {
    struct Case {
        ReportPeriod period;
        double earliest, latest;
        bool cut;
        const char* firstCaption;
        const char* lastCaption;
    };
    // Years 1 to 9999 make 9999 * 12 = 119988 months, which are cut, while the same span gives
    // 9999 yearly rows, which still fit. May 1990 to December 2026 is 8 + 36 * 12 = 440 months,
    // far below the bound. Month captions show two digits of the year, and year captions are
    // padded to four.
    const Case cases[] = {
        {ReportPeriod::Month, D(1, 1, 1), D(9999, 12, 15), true, "09.66", "12.99"},
        {ReportPeriod::Month, D(1990, 5, 1), D(2026, 12, 15), false, "05.90", "12.26"},
        {ReportPeriod::Year, D(1, 1, 1), D(9999, 12, 15), false, "0001", "9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastCaption);
        // The span is fed two dates directly, so the bound can be tested without building a diary
        // that reaches from year 1 to 9999.
        ClosedSpan span;
        span.Add(true, c.earliest);
        span.Add(true, c.latest);
        const std::optional<PeriodSpan> periods = PeriodListSpan(span, c.period, 1);
        // The span comes as an optional, and the lines below dereference it, so a missing one must
        // end the test.
        ASSERT_TRUE(periods);
        EXPECT_EQ(periods->Cut, c.cut);
        const std::vector<int64_t> starts = PeriodStarts(*periods, c.period);
        // A cut list is filled right up to the bound. Together with the last caption this shows
        // that the rows dropped are the oldest ones and no more of them than needed.
        if (c.cut) {
            EXPECT_EQ(static_cast<int64_t>(starts.size()), kMaxWeekRows);
        }
        EXPECT_EQ(PeriodRowCaption(c.period, starts.front()), c.firstCaption);
        EXPECT_EQ(PeriodRowCaption(c.period, starts.back()), c.lastCaption);
    }
}

// Each period must survive the way to its word and back. The reading is strict: an unknown word
// gives no period, and neither does a known one with a capital letter.
TEST(PeriodList, WordsOfTheCommandLine) {
    for (ReportPeriod period : {ReportPeriod::Week, ReportPeriod::Month, ReportPeriod::Year})
        EXPECT_EQ(PeriodFromWord(PeriodWord(period)), period);
    EXPECT_FALSE(PeriodFromWord("day"));
    EXPECT_FALSE(PeriodFromWord("Month"));
}

// ---- several days of one date ----

const double kMon = D(2006, 1, 2);
// 2 January 2006 is a Monday, so two days later is Wednesday the 4th, the third day column of the
// week.
const double kWed = kMon + 2;

// One arrangement of several days on the same date, with the texts expected in two different
// reports. The same days appear once per mode, because minutes are simply added while percentages
// need a new total and a new weighted value.
struct SameDateCase {
    const char* what;
    // The days dated Wednesday, in table order; a closed Monday with
    // Sport 60 at 100% comes before them.
    std::vector<std::pair<bool, std::vector<Item>>> days;
    ReportMode mode;
    // Per row: Wednesday's cell in the day report, the week's cell in a
    // report of this week and the next.
    std::map<std::string, std::pair<std::string, std::string>> cells;
    // Counts dates that have a closed day, not the closed days themselves. Two closed days on
    // Wednesday plus the Monday still read "(2 days)", and with Wednesday all open only Monday is
    // left, "(1 day)".
    const char* count; // of the day report's caption
};

// The compound SW adds Sport and Work. In the first case Wednesday has 150 + 60 = 210 minutes of
// Sport and 30 of Work, so SW is 240 minutes, 04:00, and Monday's 60 bring the week to 05:00. As a
// share, Wednesday's SW is 240 / 330 = 72.73%.
const std::vector<SameDateCase>& SameDateCases() {
    static const std::vector<SameDateCase> cases = {
        // 150 + 30 + 60 + 90 = 330 minutes on Wednesday, 390 in the week.
        {"two closed",
         {{true, {{"Sport", 150, 100}, {"Work", 30, 0}}},
          {true, {{"Sport", 60, 100}, {"Read", 90, 50}}}},
         ReportMode::Time,
         {{"Sport", {"03:30", "04:30"}},
          {"Work", {"00:30", "00:30"}},
          {"Read", {"01:30", "01:30"}},
          {"Result", {"05:30", "06:30"}},
          {"SW", {"04:00", "05:00"}}},
         "(2 days)"},
        // Shares of 330 and 390; Wednesday's value (15000 + 6000 + 4500) /
        // 330, the week's (6000 + 15000 + 6000 + 4500) / 390.
        {"two closed",
         {{true, {{"Sport", 150, 100}, {"Work", 30, 0}}},
          {true, {{"Sport", 60, 100}, {"Read", 90, 50}}}},
         ReportMode::Percentage,
         {{"Sport", {"63.64%", "69.23%"}},
          {"Work", {"9.09%", "7.69%"}},
          {"Read", {"27.27%", "23.08%"}},
          {"Result", {"77.27%", "80.77%"}},
          {"SW", {"72.73%", "76.92%"}}},
         "(2 days)"},
        // The open day counts for nothing, not even a row of its own.
        {"open then closed",
         {{false, {{"Sport", 150, 100}, {"Work", 30, 0}}},
          {true, {{"Sport", 60, 100}, {"Read", 90, 50}}}},
         ReportMode::Time,
         {{"Sport", {"01:00", "02:00"}},
          {"Read", {"01:30", "01:30"}},
          {"Result", {"02:30", "03:30"}},
          {"SW", {"01:00", "02:00"}}},
         "(2 days)"},
        {"open then closed",
         {{false, {{"Sport", 150, 100}, {"Work", 30, 0}}},
          {true, {{"Sport", 60, 100}, {"Read", 90, 50}}}},
         ReportMode::Percentage,
         {{"Sport", {"40.00%", "57.14%"}},
          {"Read", {"60.00%", "42.86%"}},
          {"Result", {"70.00%", "78.57%"}},
          {"SW", {"40.00%", "57.14%"}}},
         "(2 days)"},
        // 150 + 15 Sport, 45 Work (the open day's 30 left out): 210 minutes.
        {"closed, open, closed",
         {{true, {{"Sport", 150, 100}}},
          {false, {{"Work", 30, 0}}},
          {true, {{"Work", 45, 0}, {"Sport", 15, 100}}}},
         ReportMode::Time,
         {{"Sport", {"02:45", "03:45"}},
          {"Work", {"00:45", "00:45"}},
          {"Result", {"03:30", "04:30"}},
          {"SW", {"03:30", "04:30"}}},
         "(2 days)"},
        // Values 100 over 150 minutes and 25 over 60: 16500 / 210.
        {"closed, open, closed",
         {{true, {{"Sport", 150, 100}}},
          {false, {{"Work", 30, 0}}},
          {true, {{"Work", 45, 0}, {"Sport", 15, 100}}}},
         ReportMode::Percentage,
         {{"Sport", {"78.57%", "83.33%"}},
          {"Work", {"21.43%", "16.67%"}},
          {"Result", {"78.57%", "83.33%"}},
          {"SW", {"100.00%", "100.00%"}}},
         "(2 days)"},
        {"three closed",
         {{true, {{"Sport", 100, 100}}},
          {true, {{"Sport", 100, 100}}},
          {true, {{"Sport", 10, 100}}}},
         ReportMode::Time,
         {{"Sport", {"03:30", "04:30"}},
          {"Result", {"03:30", "04:30"}},
          {"SW", {"03:30", "04:30"}}},
         "(2 days)"},
        {"all open",
         {{false, {{"Sport", 150, 100}}}, {false, {{"Work", 30, 0}}}},
         ReportMode::Time,
         {{"Sport", {"n/c", "01:00"}}, {"Result", {"n/c", "01:00"}}, {"SW", {"n/c", "01:00"}}},
         "(1 day)"},
        {"all open",
         {{false, {{"Sport", 150, 100}}}, {false, {{"Work", 30, 0}}}},
         ReportMode::Percentage,
         {{"Sport", {"n/c", "100.00%"}},
          {"Result", {"n/c", "100.00%"}},
          {"SW", {"n/c", "100.00%"}}},
         "(1 day)"},
    };
    return cases;
}

TEST(SameDate, EveryClosedDayOfTheDateCounts) {
    for (const SameDateCase& c : SameDateCases()) {
        const std::string what =
            std::string(c.what) + (c.mode == ReportMode::Time ? " time" : " percent");
        Diary diary;
        diary.Day(kMon, true, {{"Sport", 60, 100}});
        for (const auto& [closed, items] : c.days)
            diary.Day(kWed, closed, items);
        diary.Compound("SW", {"Sport", "Work"});

        // A single start gives one column per day of that week, while two starts give one column
        // per week. The same diary thus passes through both ways of computing, which must treat
        // several days of a date alike.
        const Table day(diary, {kMon}, c.mode, {});
        const Table week(diary, {kMon, kMon + 7}, c.mode, {});
        // The expected rows are the keys of the map without the two fixed ones. A map keeps its
        // keys sorted, whereas the report lists categories by date, so the captions are sorted
        // before comparing. This also catches an extra row, such as Work coming from a day that is
        // only open.
        Strings rows;
        for (const auto& [caption, cells] : c.cells)
            if (caption != "Result" && caption != "SW") rows.push_back(caption);
        Strings captions = day.Captions();
        captions.erase(
            std::remove_if(captions.begin(), captions.end(),
                           [](const std::string& s) { return s == "Result" || s == "SW"; }),
            captions.end());
        std::sort(captions.begin(), captions.end());
        EXPECT_EQ(captions, rows) << what;
        for (const auto& [caption, cells] : c.cells) {
            // Cell 2 of the day report is Wednesday, after Monday and Tuesday. In the two-week
            // report cell 0 is this week, cell 1 the next one and cell 2 the Sum.
            EXPECT_EQ(day.Cells(caption).at(2), cells.first) << what << " " << caption;
            EXPECT_EQ(week.Cells(caption).at(0), cells.second) << what << " " << caption;
            // The next week is empty: the Sum is the week's.
            EXPECT_EQ(week.Cells(caption).at(2), cells.second) << what << " " << caption;
        }
        EXPECT_EQ(day.model.PeriodCaption,
                  std::string("Day report: 02.01.06 Mon .. 08.01.06 Sun ") + c.count)
            << what;
    }
}

// Days sharing a date are merged in the report alone. The column adds up to 210 minutes, yet the
// diary must keep its two entries of 150 and 60, or saving it after a report would change the
// data.
TEST(SameDate, TheDaysAndTheirTotalsStayAsStored) {
    Diary diary;
    diary.Day(kWed, true, {{"Sport", 150, 100}});
    diary.Day(kWed, true, {{"Sport", 60, 100}});
    const Table week(diary, {kMon}, ReportMode::Time, {});
    ASSERT_EQ(diary.days.Count(), 2);
    EXPECT_EQ(diary.days.At<TTimeArray>(0)->Totals->Duration, 150);
    EXPECT_EQ(diary.days.At<TTimeArray>(1)->Totals->Duration, 60);
    // The category row shows the figures of its latest day.
    EXPECT_EQ(week.model.ReportCategories.At<TCategoryData>(0)->Duration, 60);
}

// ---- months and years ----

// A diary over a year change and a leap February: 29.02.24 has two days.
struct Dated {
    double date;
    bool closed;
    std::vector<Item> items;
};
// The single source for both the diary and the sums expected from it: FillLeapDiary copies it into
// the tables, and MinutesBetween adds it up without the report code. The open day carries 999
// minutes, so counting it by mistake would show in March 2024.
const std::vector<Dated>& LeapDays() {
    static const std::vector<Dated> days = {
        {D(2023, 12, 31), true, {{"Sport", 60, 100}}},
        {D(2024, 1, 1), true, {{"Sport", 30, 100}, {"Work", 120, 0}}},
        {D(2024, 1, 31), true, {{"Work", 60, 0}}},
        {D(2024, 2, 28), true, {{"Sport", 45, 100}}},
        {D(2024, 2, 29), true, {{"Sport", 15, 100}, {"Read", 30, 50}}},
        {D(2024, 2, 29), true, {{"Work", 10, 0}}},
        {D(2024, 3, 1), true, {{"Read", 20, 50}}},
        {D(2024, 3, 2), false, {{"Sport", 999, 100}}},
        {D(2025, 1, 15), true, {{"Work", 100, 0}}},
    };
    return days;
}

void FillLeapDiary(Diary& diary) {
    for (const Dated& day : LeapDays())
        diary.Day(day.date, day.closed, day.items);
}

// The minutes of a category (or of all, for an empty name) on the closed days
// from first to before end, summed here one day at a time.
int32_t MinutesBetween(const std::string& name, double first, double end) {
    // The end is exclusive, so neighbouring columns can share a bound without counting a day
    // twice. All categories from 01.02.24 up to 01.03.24 give 45 + 15 + 30 + 10 = 100 minutes; the
    // 20 minutes of 1 March belong to the next column.
    int32_t minutes = 0;
    for (const Dated& day : LeapDays())
        if (day.closed && day.date >= first && day.date < end)
            for (const Item& item : day.items)
                if (name.empty() || item.name == name) minutes += item.minutes;
    return minutes;
}

TEST(Periods, MonthAndYearColumnsHoldTheirClosedDays) {
    Diary diary;
    FillLeapDiary(diary);
    struct Case {
        const char* what;
        ReportPeriod period;
        std::vector<double> starts;
        std::string caption;
        std::vector<double> bounds; // column starts, then the end of the last
        Strings columns;
    };
    // Two starts stand for every period from the earlier to the later, in whichever order they
    // come. A single year is split into its months, which is why its caption reads "Month report",
    // and its eight months without closed days still get columns. The day counts are dates:
    // 29.02.24 counts once though it has two days.
    const Case cases[] = {
        {"four months",
         ReportPeriod::Month,
         {D(2023, 12, 1), D(2024, 3, 1)},
         "Month report: 01.12.23 Fri .. 31.03.24 Sun (6 days)",
         {D(2023, 12, 1), D(2024, 1, 1), D(2024, 2, 1), D(2024, 3, 1), D(2024, 4, 1)},
         {"12.23", "01.24", "02.24", "03.24"}},
        {"one year",
         ReportPeriod::Year,
         {D(2024, 1, 1)},
         "Month report: 01.01.24 Mon .. 31.12.24 Tue (5 days)",
         {D(2024, 1, 1), D(2024, 2, 1), D(2024, 3, 1), D(2024, 4, 1), D(2024, 5, 1), D(2024, 6, 1),
          D(2024, 7, 1), D(2024, 8, 1), D(2024, 9, 1), D(2024, 10, 1), D(2024, 11, 1),
          D(2024, 12, 1), D(2025, 1, 1)},
         {"01.24", "02.24", "03.24", "04.24", "05.24", "06.24", "07.24", "08.24", "09.24", "10.24",
          "11.24", "12.24"}},
        {"years",
         ReportPeriod::Year,
         {D(2025, 1, 1), D(2023, 1, 1)},
         "Year report: 01.01.23 Sun .. 31.12.25 Wed (7 days)",
         {D(2023, 1, 1), D(2024, 1, 1), D(2025, 1, 1), D(2026, 1, 1)},
         {"2023", "2024", "2025"}},
    };
    for (const Case& c : cases) {
        const Table table(diary, c.starts, ReportMode::Time, {c.period, false});
        EXPECT_EQ(table.model.PeriodCaption, c.caption) << c.what;
        Strings columns = c.columns;
        // The cases list the period columns only; the name before them and the sum after them are
        // the same in each table.
        columns.insert(columns.begin(), "Name");
        columns.push_back("Sum");
        EXPECT_EQ(table.model.Columns, columns) << c.what;
        for (const std::string row : {"Sport", "Work", "Read", "Result"}) {
            // Result adds up all categories, which MinutesBetween understands as an empty name.
            const std::string name = row == std::string("Result") ? "" : row;
            const Strings& cells = table.Cells(row);
            // One cell per period and one for the Sum, but none for the name. This must hold
            // before the loop below indexes the cells by column.
            ASSERT_EQ(cells.size(), c.columns.size() + 1) << c.what;
            for (size_t i = 0; i < c.columns.size(); ++i)
                EXPECT_EQ(cells[i],
                          MinutesToText(MinutesBetween(name, c.bounds[i], c.bounds[i + 1])))
                    << c.what << " " << row << " " << c.columns[i];
            EXPECT_EQ(cells.back(),
                      MinutesToText(MinutesBetween(name, c.bounds.front(), c.bounds.back())))
                << c.what << " " << row;
        }
    }
    // The hand-made figures behind the sums: February's three closed days.
    const Table months(diary, {D(2023, 12, 1), D(2024, 3, 1)}, ReportMode::Time,
                       {ReportPeriod::Month, false});
    // Sport has 45 + 15 = 60 minutes in February, and 60 + 30 + 60 + 0 = 150 in all, 02:30. These
    // texts are fixed by hand, so a mistake shared by MinutesBetween and the report could not
    // hide.
    EXPECT_EQ(months.Cells("Sport"), (Strings{"01:00", "00:30", "01:00", "00:00", "02:30"}));
    EXPECT_EQ(months.Cells("Work"), (Strings{"00:00", "03:00", "00:10", "00:00", "03:10"}));
    EXPECT_EQ(months.Cells("Result"), (Strings{"01:00", "03:30", "01:40", "00:20", "06:30"}));
}

TEST(Periods, OneMonthHasADayColumnForEachOfItsDays) {
    Diary diary;
    FillLeapDiary(diary);
    // One selected month is shown by its days, as a single week is, so the column count follows
    // the length of the month: 29 here and 31 for March below.
    const Table table(diary, {D(2024, 2, 1)}, ReportMode::Time, {ReportPeriod::Month, false});
    EXPECT_EQ(table.model.PeriodCaption, "Day report: 01.02.24 Thu .. 29.02.24 Thu (2 days)");
    ASSERT_EQ(table.model.Columns.size(), 31u); // Name, 29 days, Sum
    EXPECT_EQ(table.model.Columns[1], "01.02 Thu");
    EXPECT_EQ(table.model.Columns[29], "29.02 Thu");
    // Thirty cells, 29 days and the Sum, where the cell of a day is its date less one. The dash
    // means that the diary has no day on that date.
    Strings sport(30, "-");
    sport[27] = "00:45";
    sport[28] = "00:15";
    sport[29] = "01:00";
    EXPECT_EQ(table.Cells("Sport"), sport);
    Strings work(30, "-");
    work[27] = ""; // a closed day without it
    // Only the second of the two days dated 29.02 has Work, and that is enough to fill the cell
    // with its 10 minutes.
    work[28] = "00:10";
    work[29] = "00:10";
    EXPECT_EQ(table.Cells("Work"), work);
    // Both days of the date go into the result: 15 + 30 from the first and 10 from the second make
    // 55 minutes. With the 45 of the day before, the month has 100 minutes, 01:40.
    EXPECT_EQ(table.Cells("Result")[28], "00:55");
    EXPECT_EQ(table.Cells("Result")[29], "01:40");

    // March: its open second day reads "n/c".
    const Table march(diary, {D(2024, 3, 1)}, ReportMode::Time, {ReportPeriod::Month, false});
    ASSERT_EQ(march.model.Columns.size(), 33u);
    EXPECT_EQ(march.Cells("Read")[0], "00:20");
    EXPECT_EQ(march.Cells("Read")[1], "n/c");
    EXPECT_EQ(march.Cells("Read")[2], "-");
}

// ---- the Average column ----

TEST(Averages, TheSumOverTheColumnsThatHoldAClosedDay) {
    Diary diary;
    FillLeapDiary(diary);
    struct Case {
        const char* what;
        std::vector<double> starts;
        ReportPeriod period;
        ReportMode mode;
        std::map<std::string, std::string> average; // per row
    };
    // In the first case 330 minutes over three columns give 01:50. Read has 50 minutes, and 50 / 3
    // = 16.67 is shown as 00:17, so averages are rounded and not cut off. A range without closed
    // days has nothing to divide by and must give 00:00.
    const Case cases[] = {
        // January to April: April holds no closed day, so three columns count.
        {"months",
         {D(2024, 1, 1), D(2024, 4, 1)},
         ReportPeriod::Month,
         ReportMode::Time,
         {{"Sport", "00:30"}, {"Work", "01:03"}, {"Read", "00:17"}, {"Result", "01:50"}}},
        // February by days: two of its days are closed (one with two days).
        {"one month",
         {D(2024, 2, 1)},
         ReportPeriod::Month,
         ReportMode::Time,
         {{"Sport", "00:30"}, {"Work", "00:05"}, {"Read", "00:15"}, {"Result", "00:50"}}},
        {"no closed day",
         {D(2024, 4, 1), D(2024, 5, 1)},
         ReportPeriod::Month,
         ReportMode::Time,
         {{"Sport", "00:00"}, {"Result", "00:00"}}},
        // Two weeks of which one is empty: the week of 29.02 alone counts.
        {"weeks",
         {D(2024, 2, 26), D(2024, 3, 4)},
         ReportPeriod::Week,
         ReportMode::Time,
         {{"Sport", "01:00"}, {"Read", "00:50"}, {"Result", "02:00"}}},
    };
    for (const Case& c : cases) {
        const Table table(diary, c.starts, c.mode, {c.period, true});
        // The check two lines below reads the last column but one, so the table must have at least
        // the name, the Sum and the Average.
        ASSERT_GE(table.model.Columns.size(), 3u) << c.what;
        EXPECT_EQ(table.model.Columns.back(), "Average") << c.what;
        EXPECT_EQ(table.model.Columns[table.model.Columns.size() - 2], "Sum") << c.what;
        for (const auto& [row, text] : c.average)
            EXPECT_EQ(table.Cells(row).back(), text) << c.what << " " << row;

        // Without averages the table is the same but for that column.
        const Table plain(diary, c.starts, c.mode, {c.period, false});
        // Taking the last column and the last cell of each row away must leave exactly the plain
        // table: asking for averages may add to the table but not change the Sum or a period cell.
        Strings columns = table.model.Columns;
        columns.pop_back();
        EXPECT_EQ(plain.model.Columns, columns) << c.what;
        for (size_t r = 0; r < plain.model.Rows.size(); ++r) {
            Strings cells = table.model.Rows[r].Cells;
            cells.pop_back();
            EXPECT_EQ(plain.model.Rows[r].Cells, cells) << c.what;
        }
        // The chart draws the same with or without it.
        const std::vector<bool> selected(plain.model.Rows.size(), true);
        // An Average drawn as one more period would distort the chart, so the chart input has to
        // leave it out. Both inputs are built with every row selected, which lets the loop compare
        // them row by row.
        const ChartInput with = TableChartInput(table.model, selected, false);
        const ChartInput without = TableChartInput(plain.model, selected, false);
        EXPECT_EQ(with.ColumnCount, without.ColumnCount) << c.what;
        EXPECT_EQ(with.ColumnCaptions, without.ColumnCaptions) << c.what;
        for (size_t r = 0; r < with.Rows.size(); ++r)
            EXPECT_EQ(with.Rows[r].Cells, without.Rows[r].Cells) << c.what;
    }
}

// A share is already relative to the total, and dividing it by the number of columns would give a
// figure without meaning. The last two cells of each row are therefore equal in this mode.
TEST(Averages, InPercentageModeTheyAreTheSums) {
    Diary diary;
    FillLeapDiary(diary);
    const Table table(diary, {D(2024, 1, 1), D(2024, 4, 1)}, ReportMode::Percentage,
                      {ReportPeriod::Month, true});
    for (const ReportRow& row : table.model.Rows) {
        ASSERT_GE(row.Cells.size(), 2u);
        EXPECT_EQ(row.Cells.back(), row.Cells[row.Cells.size() - 2]) << row.Caption;
    }
    EXPECT_EQ(table.Cells("Work").back(), "57.58%"); // 190 of 330 minutes
}

} // namespace
} // namespace zorvan

/*
 * Checks how a day's records are turned into durations, weights and totals, and how the open days
 * before a given date are found and closed. The fixture gives each test its own three categories
 * and an empty day; a test appends records, runs CalculateDay, then reads the figures back from
 * the records and from day.Totals. Totals is both a list of rows, one per used category, and the
 * holder of the day's own Duration and Value. Records must be added before the calculation, as
 * later ones would not be in the figures.
 */
#include "calculation/calculate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zorvan {
namespace {

// Appends without looking for the name first, so a test can put two categories of the same name
// into the table.
void AddCategory(TArray& table, const std::string& name, int32_t weight,
                 const std::string& comment = "") {
    auto* c = table.At<TCategory>(table.Add());
    c->Name = name;
    c->Weight = weight;
    c->Comment = comment;
}

// Start and stop are minutes of the day. Duration and Weight are left alone here, since filling
// them is the work under test.
TRecord* AddRecord(TTimeArray& day, const std::string& category, int32_t start, int32_t stop) {
    auto* r = day.At<TRecord>(day.Add());
    r->Name = category;
    r->Start = start;
    r->Stop = stop;
    return r;
}

// Does not check the index itself, so tests that depend on the number of rows assert Count()
// before calling it.
const TCategoryData* Row(const TTimeArray& day, int32_t i) {
    return day.Totals->At<TCategoryData>(i);
}

// Copies the bytes because reading a float through an integer pointer breaks the aliasing rules.
// Comparing bits demands the identical float and even tells 0.0 from -0.0, which == takes as
// equal.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// googletest builds a new fixture object for each test, so tests may change weights or delete
// categories without disturbing one another.
class CalculateDayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One positive, one negative and one zero weight. The order matters too: tests that change
        // the table reach "Work" as index 0 and "Games" as index 1.
        AddCategory(categories, "Work", 50, "paid");
        AddCategory(categories, "Games", -20, "fun");
        AddCategory(categories, "Sleep", 0);
    }
    TArray categories{&TCategory::Class};
    TTimeArray day;
};

TEST_F(CalculateDayTest, EmptyDayIsClosedWithEmptyTotals) {
    // Stale totals from an earlier calculation must go.
    day.Totals->Add();
    // Duration and Value belong to Totals itself and not to its rows, so removing the rows alone
    // would leave 7 and 3.0 behind.
    day.Totals->Duration = 7;
    day.Totals->Value = 3.0f;
    CalculateDay(day, categories);
    EXPECT_TRUE(day.Closed);
    EXPECT_EQ(day.Totals->Count(), 0);
    EXPECT_EQ(day.Totals->Duration, 0);
    EXPECT_EQ(day.Totals->Value, 0.0f);
}

// A stop before its start means the next day: 23:00 to 01:00 is 60 - 1380 = -1320, plus 1440 gives
// 120. Equal times give 0 and not a whole day.
TEST_F(CalculateDayTest, DurationsRunOverMidnight) {
    struct Case {
        int32_t start, stop, duration;
    } cases[] = {{480, 480, 0}, {23 * 60, 60, 120}, {0, 1439, 1439}, {1439, 0, 1}, {600, 630, 30}};
    for (const auto& c : cases)
        AddRecord(day, "Sleep", c.start, c.stop);
    CalculateDay(day, categories);
    int32_t sum = 0;
    for (int32_t i = 0; i < day.Count(); ++i) {
        EXPECT_EQ(day.At<TRecord>(i)->Duration, cases[i].duration) << "record " << i;
        sum += cases[i].duration;
    }
    // The sum is 0 + 120 + 1439 + 1 + 30 = 1590, more than a day has, so the total must not be
    // wrapped at 1440 as single durations are.
    EXPECT_EQ(day.Totals->Duration, sum);
}

// "Games" comes first because the day uses it first, although "Work" leads the table. Its two
// records give 30 + 10 = 40 minutes in one row.
TEST_F(CalculateDayTest, RowsFollowFirstUseAndSumTheirRecords) {
    AddRecord(day, "Games", 0, 30);
    AddRecord(day, "Work", 30, 90);
    AddRecord(day, "Games", 90, 100);
    AddRecord(day, "Work", 100, 160);
    CalculateDay(day, categories);
    ASSERT_EQ(day.Totals->Count(), 2);
    EXPECT_EQ(Row(day, 0)->Name, "Games");
    EXPECT_EQ(Row(day, 0)->Duration, 40);
    EXPECT_EQ(Row(day, 0)->Weight, -20);
    EXPECT_EQ(Row(day, 0)->Comment, "fun");
    EXPECT_EQ(Row(day, 1)->Name, "Work");
    EXPECT_EQ(Row(day, 1)->Duration, 120);
    EXPECT_EQ(day.At<TRecord>(0)->Weight, -20);
    EXPECT_EQ(day.At<TRecord>(1)->Weight, 50);
    EXPECT_EQ(day.Totals->Duration, 160);
}

TEST_F(CalculateDayTest, NamesAreMatchedExactlyAndFirstCategoryWins) {
    AddCategory(categories, "Work", 90); // a second "Work": never found
    AddRecord(day, "work", 0, 10);       // case differs: missing
    AddRecord(day, "Work", 10, 20);
    CalculateDay(day, categories);
    EXPECT_EQ(day.At<TRecord>(0)->Weight, 0);
    EXPECT_EQ(day.At<TRecord>(1)->Weight, 50);
    ASSERT_EQ(day.Totals->Count(), 2);
    EXPECT_EQ(Row(day, 0)->Name, "");
    // The weight 50 shows that the first "Work" was taken; the second would give 90.
    EXPECT_EQ(Row(day, 1)->Weight, 50);
}

TEST_F(CalculateDayTest, EveryRecordOfAMissingCategoryGetsARowOfItsOwn) {
    AddRecord(day, "Gone", 0, 10);
    AddRecord(day, "Work", 10, 20);
    AddRecord(day, "Gone", 20, 50);
    // A record without a category name must not join the rows of missing
    // categories, whose names are empty as well.
    AddRecord(day, "", 50, 55);
    CalculateDay(day, categories);
    ASSERT_EQ(day.Totals->Count(), 4);
    // Row 1 is "Work"; the rows around it belong to the records whose category was not found.
    const int32_t missing[] = {0, 2, 3};
    const int32_t minutes[] = {10, 30, 5};
    for (int i = 0; i < 3; ++i) {
        const TCategoryData* row = Row(day, missing[i]);
        EXPECT_EQ(row->Name, "");
        EXPECT_EQ(row->Comment, "");
        EXPECT_EQ(row->Weight, 0);
        EXPECT_EQ(row->Duration, minutes[i]);
    }
    EXPECT_EQ(day.At<TRecord>(0)->Weight, 0);
    EXPECT_EQ(day.Totals->Duration, 55);
    // Minutes of missing categories add nothing to the weighted sum but still count in the
    // divisor: 500 / 55 is about 9.09, where the "Work" minutes alone would give 50.
    EXPECT_EQ(day.Totals->Value, 10.0f * 50 / 55);
}

// Row 0, made for "Gone", has an empty name as well. A search for the row by name alone would add
// the "" records to it, giving 40 minutes at weight 0 in place of 10 and 30.
TEST_F(CalculateDayTest, AnEmptyNamedCategoryCollectsItsOwnRecordsOnly) {
    AddCategory(categories, "", 30);
    AddRecord(day, "Gone", 0, 10);
    AddRecord(day, "", 10, 20);
    AddRecord(day, "", 20, 40);
    CalculateDay(day, categories);
    ASSERT_EQ(day.Totals->Count(), 2);
    EXPECT_EQ(Row(day, 0)->Weight, 0);
    EXPECT_EQ(Row(day, 0)->Duration, 10);
    EXPECT_EQ(Row(day, 1)->Weight, 30);
    EXPECT_EQ(Row(day, 1)->Duration, 30);
}

TEST_F(CalculateDayTest, ValueIsTheFloatNearestTheWeightedMean) {
    AddRecord(day, "Work", 0, 60);
    AddRecord(day, "Games", 60, 90);
    CalculateDay(day, categories);
    EXPECT_EQ(day.Totals->Duration, 90);
    // 60 * 50 + 30 * -20 = 2400, divided by 90 minutes. The quotient is taken in long double and
    // rounded to float once.
    EXPECT_EQ(Bits(day.Totals->Value), Bits(static_cast<float>(2400.0L / 90.0L)));
}

TEST_F(CalculateDayTest, ValueIsZeroWithoutWeightOrWithoutMinutes) {
    AddRecord(day, "Sleep", 0, 600);
    CalculateDay(day, categories);
    EXPECT_EQ(day.Totals->Value, 0.0f);

    TTimeArray empty;
    // Both records last 0 minutes, so the mean would be 0 / 0. The value must be 0 then, yet each
    // category still gets its row.
    AddRecord(empty, "Work", 60, 60);
    AddRecord(empty, "Games", 70, 70);
    CalculateDay(empty, categories);
    EXPECT_EQ(empty.Totals->Duration, 0);
    EXPECT_EQ(empty.Totals->Value, 0.0f);
    EXPECT_EQ(empty.Totals->Count(), 2);
}

TEST_F(CalculateDayTest, RunningSumIsRoundedToFloatAtEveryStep) {
    // 2^24 + 1 is the first whole number a float cannot hold, so each of the
    // two later products of 1 is lost in the running sum: 2^24 / 3, not
    // (2^24 + 2) / 3 = 5592406.
    AddCategory(categories, "Huge", 16777216);
    AddCategory(categories, "One", 1);
    AddCategory(categories, "Also", 1);
    AddRecord(day, "Huge", 0, 1);
    AddRecord(day, "One", 1, 2);
    AddRecord(day, "Also", 2, 3);
    CalculateDay(day, categories);
    EXPECT_EQ(day.Totals->Duration, 3);
    EXPECT_EQ(Bits(day.Totals->Value), Bits(static_cast<float>(16777216.0L / 3.0L)));
    // Floats of this size are 0.5 apart: 2^24 / 3 becomes 5592405.5, so a sum kept in higher
    // precision would differ by a single step.
    EXPECT_NE(day.Totals->Value, 5592406.0f);
}

// Weights are copied into records and rows by the calculation, so later edits of the table do not
// reach a closed day.
TEST_F(CalculateDayTest, ClosedDayKeepsItsFiguresWhenCategoriesChange) {
    AddRecord(day, "Work", 0, 60);
    CalculateDay(day, categories);
    categories.At<TCategory>(0)->Weight = -100;
    categories.Delete(1);
    EXPECT_EQ(day.At<TRecord>(0)->Weight, 50);
    EXPECT_EQ(Row(day, 0)->Weight, 50);
    EXPECT_EQ(day.Totals->Value, 50.0f);
}

// CalculateDay works on a closed day too and replaces its rows: one row with 60 minutes, where
// appending would give two rows or 120 minutes.
TEST_F(CalculateDayTest, RecalculatingUsesTheCurrentTable) {
    AddRecord(day, "Work", 0, 60);
    CalculateDay(day, categories);
    categories.At<TCategory>(0)->Weight = 10;
    CalculateDay(day, categories);
    EXPECT_EQ(day.Totals->Count(), 1);
    EXPECT_EQ(day.Totals->Duration, 60);
    EXPECT_EQ(day.Totals->Value, 10.0f);
}

TEST_F(CalculateDayTest, DamagedTimesWrapInsteadOfOverflowing) {
    const int32_t lo = std::numeric_limits<int32_t>::min();
    const int32_t hi = std::numeric_limits<int32_t>::max();
    AddCategory(categories, "Max", 100);
    AddRecord(day, "Max", lo, hi); // -1 after wrapping, then + 1440
    AddRecord(day, "Max", hi, lo); // 1, as on a 32-bit machine
    AddRecord(day, "Max", 0, hi);
    CalculateDay(day, categories);
    EXPECT_EQ(day.At<TRecord>(0)->Duration, 1439);
    EXPECT_EQ(day.At<TRecord>(1)->Duration, 1);
    EXPECT_EQ(day.At<TRecord>(2)->Duration, hi);
    // 1439 + 1 + hi passes the 32-bit limit, so the expected total is wrapped as well and comes
    // out as -2147482209.
    EXPECT_EQ(day.Totals->Duration, WrapAdd(1440, hi));
    EXPECT_TRUE(day.Closed);
}

TEST(CalculateDaysBefore, ClosesTheOpenDaysDatedBeforeTheDayAndNoOthers) {
    TArray categories{&TCategory::Class};
    AddCategory(categories, "Work", 50);
    TDays days;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double date;
        bool closed;
    } table[] = {
        {100, false},    // 0: before
        {99, true},      // 1: closed already
        {101.75, false}, // 2: the day itself, whatever its fraction
        {100.75, false}, // 3: before, with a fraction
        {nan, false},    // 4: no calendar shows it
        {102, false},    // 5: after
        {50, false},     // 6: before, out of date order
    };
    for (const auto& d : table) {
        auto* day = days.At<TTimeArray>(days.Add());
        day->Date = d.date;
        AddRecord(*day, "Work", 60, 120);
        day->Closed = d.closed;
    }
    // Indexes come in list order, not date order, so day 6, dated 50, stands last. The search
    // closes nothing, which is why the calls below still find the same open days.
    EXPECT_EQ(OpenDaysBefore(days, 101), (std::vector<int32_t>{0, 3, 6}));
    EXPECT_EQ(OpenDaysBefore(days, 101, 2), (std::vector<int32_t>{3, 6}));
    EXPECT_EQ(CalculateDaysBefore(days, categories, 101), (std::vector<int32_t>{0, 3, 6}));
    for (int32_t i : {0, 3, 6}) {
        EXPECT_TRUE(days.At<TTimeArray>(i)->Closed);
        EXPECT_EQ(days.At<TTimeArray>(i)->Totals->Value, 50.0f);
    }
    // The day closed before keeps its (empty) totals; the others stay open.
    EXPECT_EQ(days.At<TTimeArray>(1)->Totals->Count(), 0);
    for (int32_t i : {2, 4, 5})
        EXPECT_FALSE(days.At<TTimeArray>(i)->Closed);
    // The days found before are closed by now, so a repeated search has nothing left to return.
    EXPECT_TRUE(OpenDaysBefore(days, 101).empty());
}

} // namespace
} // namespace zorvan

// Diaries that no program of ours writes (absurd counts, dates no calendar
// shows, times and durations at the ends of int32, every byte in texts)
// load, compute and report without a crash, a hang or a wrong byte.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calculation/calculate.h"
#include "calculation/report.h"
#include "calculation/weeks.h"
#include "data/datafile.h"
#include "data/diaryindex.h"
#include "data/textforms.h"

namespace zorvan {
namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened marks the test
// as failed but does not stop it; the caller then gets an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ZORVAN_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The counts are those of the loaded tables. An item that the end of the file cuts through still
// counts, as the day does in crafted_counts_records.dat.
struct Expect {
    const char* file;
    LoadStatus status;
    int32_t categories, days, compounds;
};

const Expect kCrafted[] = {
    {"crafted_counts_categories.dat", LoadStatus::EndedEarly, 1, 0, 0},
    {"crafted_counts_days.dat", LoadStatus::EndedEarly, 2, 1, 0},
    {"crafted_counts_records.dat", LoadStatus::EndedEarly, 2, 1, 0},
    {"crafted_counts_totals.dat", LoadStatus::EndedEarly, 2, 1, 0},
    {"crafted_counts_members.dat", LoadStatus::EndedEarly, 2, 0, 1},
    {"crafted_dates.dat", LoadStatus::Complete, 2, 22, 1},
    {"crafted_times.dat", LoadStatus::Complete, 3, 5, 2},
    {"crafted_texts.dat", LoadStatus::Complete, 9, 2, 2},
    {"crafted_end_of_calendar.dat", LoadStatus::Complete, 2, 3, 1},
};

// "dd.mm.yy" or the placeholder, nothing else.
bool IsDateText(const std::string& text) {
    if (text == kInvalidDateText) return true;
    // The highest digit each place may hold.
    const std::string highest = "39.19.99";
    // The lengths must agree first, or text[i] below could run past the end.
    if (text.size() != highest.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each digit is checked by itself, so "39.19.26" passes and "40.01.26" does not. This
        // tests the form of a date, not whether the calendar has it.
        const bool fits =
            highest[i] == '.' ? text[i] == '.' : text[i] >= '0' && text[i] <= highest[i];
        if (!fits) return false;
    }
    return true;
}

TEST(CraftedDiaryTest, LoadsWhatIsThereAndSavesCompleteFilesByteForByte) {
    for (const Expect& e : kCrafted) {
        SCOPED_TRACE(e.file);
        const std::string bytes = Fixture(e.file);
        Diary d;
        LoadResult r = LoadTablesFromBytes(bytes.data(), bytes.size(), d);
        EXPECT_EQ(r.Status, e.status) << r.Message;
        // Even a load that ends early must have used up the whole input, so BytesRead equals the
        // size in both cases.
        EXPECT_EQ(r.BytesRead, bytes.size());
        EXPECT_EQ(d.categories.Count(), e.categories);
        EXPECT_EQ(d.days.Count(), e.days);
        EXPECT_EQ(d.compounds.Count(), e.compounds);
        // What a shortened load would save need not equal its input, so only complete files are
        // compared byte for byte.
        if (e.status == LoadStatus::Complete) {
            // A set flag is written back as 1, whatever its first byte was.
            std::string expect = bytes;
            // Six characters, five zero bytes and the flag make 12, which puts the flag at offset
            // 11. Files without this sequence are compared unchanged.
            const std::string flagTwo("flag 2\0\0\0\0\0\2", 12);
            const size_t at = expect.find(flagTwo);
            if (at != std::string::npos) expect[at + 11] = 1;
            EXPECT_EQ(SaveTablesToBytes(d), expect);
        }
        // The reports' one-pass reading says the same of the file.
        DiaryIndex index;
        LoadResult scanned = index.ReadBytes(bytes.data(), bytes.size());
        EXPECT_EQ(scanned.Status, e.status) << scanned.Message;
        EXPECT_EQ(scanned.BytesRead, bytes.size());
        EXPECT_EQ(static_cast<int32_t>(index.Days().size()), e.days);
        EXPECT_EQ(index.Compounds().Count(), e.compounds);
    }
}

TEST(CraftedDiaryTest, TheCutThroughItemKeepsWhatWasRead) {
    Diary d;
    std::string bytes = Fixture("crafted_counts_records.dat");
    LoadTablesFromBytes(bytes.data(), bytes.size(), d);
    ASSERT_EQ(d.days.Count(), 1);
    const auto* day = d.days.At<TTimeArray>(0);
    EXPECT_EQ(day->Name, "d");
    ASSERT_EQ(day->Count(), 1); // the one record the bytes hold, not two billion
    EXPECT_EQ(day->At<TRecord>(0)->Duration, 60);

    bytes = Fixture("crafted_counts_members.dat");
    LoadTablesFromBytes(bytes.data(), bytes.size(), d);
    ASSERT_EQ(d.compounds.Count(), 1);
    // The members read before the bytes ran out stay with the compound, in their order.
    EXPECT_EQ(d.compounds.At<TCombined>(0)->Members, (std::vector<std::string>{"Work", "Rest"}));
}

TEST(CraftedDiaryTest, TextsKeepEveryByte) {
    Diary d;
    const std::string bytes = Fixture("crafted_texts.dat");
    LoadTablesFromBytes(bytes.data(), bytes.size(), d);
    std::string every;
    // Zero is left out because it would end the text, which leaves 255 bytes. The counter is an
    // int: an unsigned char would wrap from 255 to 0 and the loop would not end.
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    EXPECT_EQ(d.categories.At<TCategory>(0)->Name, every);
    EXPECT_EQ(d.days.At<TTimeArray>(0)->Name, every);
    EXPECT_EQ(d.compounds.At<TCombined>(0)->Name, every);
    EXPECT_EQ(d.compounds.At<TCombined>(1)->Members, (std::vector<std::string>{every, every}));
}

TEST(CraftedDiaryTest, DatesAreShownAsDatesOrThePlaceholder) {
    Diary d;
    const std::string bytes = Fixture("crafted_dates.dat");
    LoadTablesFromBytes(bytes.data(), bytes.size(), d);
    int invalid = 0;
    for (int32_t i = 0; i < d.days.Count(); ++i) {
        const double date = d.days.At<TTimeArray>(i)->Date;
        const std::string text = FormatDate(date);
        EXPECT_TRUE(IsDateText(text)) << text;
        // SerialToDate decides what can be shown, and the formatting functions and DayOfWeek must
        // agree with it for each date.
        const bool shown = SerialToDate(date).has_value();
        EXPECT_EQ(text == kInvalidDateText, !shown) << date;
        // A negative weekday means that the date cannot be shown.
        EXPECT_EQ(DayOfWeek(date) < 0, !shown) << date;
        const std::string withDay = FormatDateDay(date, DefaultDayNames());
        const std::string dayMonth = FormatDayMonth(date, DefaultDayNames());
        if (!shown) {
            // The count guards against a fixture or a conversion that lets odd dates pass as real
            // ones: of the 22 days 16 are invalid, so six must show a date.
            ++invalid;
            EXPECT_EQ(withDay, kInvalidDateText);
            EXPECT_EQ(dayMonth, kInvalidDateText);
        } else {
            // The date fills the first eight characters, and the name of the day comes after it.
            EXPECT_EQ(withDay.substr(0, 8), text);
        }
    }
    // NaN (three kinds, and the open day's), both infinities, +-1e300, 3e6, -7e5,
    // +-1e15, 2^63, 9.2e18, +-2^31.
    EXPECT_EQ(invalid, 16);
}

// Runs every computation of the program over a diary: the day calculation,
// the week list for every first weekday, and the report tables.
void ComputeEverything(Diary& d) {
    for (int first = 0; first < 7; ++first) {
        SCOPED_TRACE("first weekday " + std::to_string(first));
        std::vector<WeekRow> weeks = BuildWeekList(d.days, first);
        // Dates in these diaries can lie extremely far apart, so the length of the list has to be
        // capped. The assertion stops this function before an oversized list reaches the loops
        // below.
        ASSERT_LE(static_cast<int64_t>(weeks.size()), kMaxWeekRows);
        std::vector<double> starts;
        for (size_t w = 0; w < weeks.size(); ++w) {
            starts.push_back(weeks[w].Start);
            // Weeks follow each other without a gap, so each starts seven days after the one
            // before; the first has none to compare with.
            if (w) {
                EXPECT_EQ(weeks[w].Start, weeks[w - 1].Start + 7);
            }
            const std::string& caption = weeks[w].Caption;
            // The first date takes positions 0 to 7, the separator 8 to 11, and the second date
            // starts at 12.
            ASSERT_EQ(caption.substr(8, 4), " .. ") << caption;
            EXPECT_TRUE(IsDateText(caption.substr(0, 8)) && IsDateText(caption.substr(12)))
                << caption;
        }
        ReportModel model;
        // The categories and rows must be in place before ComputeTable. The same model then serves
        // both modes and each selection in turn.
        model.CollectReportCategories(d.days);
        model.BuildRows(d.compounds);
        for (ReportMode mode : {ReportMode::Time, ReportMode::Percentage}) {
            std::vector<std::vector<double>> selections;
            // front() and back() need a list with entries. A diary without weeks still reaches the
            // table code, because an empty list passes the size test below (0 is less than 1000)
            // and is selected as it is.
            if (!starts.empty()) {
                selections.push_back({starts.front()});
                selections.push_back({starts.back()});
            }
            // Every week at once: with the first weekday Monday only, as the
            // longest list makes a table of a hundred thousand columns.
            if (first == 1 || starts.size() < 1000) selections.push_back(starts);
            for (const auto& selected : selections) {
                model.ComputeTable(d.days, d.compounds, selected, mode, DefaultDayNames());
                std::vector<std::vector<std::string>> table = VisibleTable(model);
                ASSERT_FALSE(table.empty());
                // Each line must have as many cells as the first, whatever the number of weeks
                // selected.
                for (const auto& line : table)
                    EXPECT_EQ(line.size(), table.front().size());
            }
        }
    }
    for (int32_t i = 0; i < d.days.Count(); ++i) {
        TTimeArray& day = *d.days.At<TTimeArray>(i);
        // This changes the day in place and closes it, so it runs after the reports, which have
        // then seen the diary as it was loaded.
        CalculateDay(day, d.categories);
        EXPECT_TRUE(day.Closed);
        // The sum goes through WrapAdd because overflow in plain int32_t addition is undefined in
        // C++, and these diaries hold durations large enough to cause it.
        int32_t total = 0;
        for (int32_t t = 0; t < day.Totals->Count(); ++t)
            total = WrapAdd(total, day.Totals->At<TCategoryData>(t)->Duration);
        EXPECT_EQ(total, day.Totals->Duration);
        const std::string value = PercentText(day.Totals->Value);
        EXPECT_EQ(value.back(), '%');
    }
}

TEST(CraftedDiaryTest, EveryComputationRunsOverEveryCraftedDiary) {
    for (const Expect& e : kCrafted) {
        SCOPED_TRACE(e.file);
        const std::string bytes = Fixture(e.file);
        Diary d;
        LoadTablesFromBytes(bytes.data(), bytes.size(), d);
        ComputeEverything(d);
    }
}

TEST(CraftedDiaryTest, AWeekThatRunsPastTheCalendarShowsThePlaceholder) {
    Diary d;
    const std::string bytes = Fixture("crafted_end_of_calendar.dat");
    LoadTablesFromBytes(bytes.data(), bytes.size(), d);
    // 31.12.9999 is a Friday; from Monday its week ends in the year 10000.
    std::vector<WeekRow> weeks = BuildWeekList(d.days, 1);
    ASSERT_EQ(weeks.size(), 1u);
    // Six days after December 27 is January 2 of the year 10000. The week must still be listed,
    // with the placeholder for its end only.
    EXPECT_EQ(weeks[0].Caption, std::string("27.12.99 .. ") + kInvalidDateText);
    // From Saturday the week runs from December 25 to 31, so both ends are still within the
    // calendar.
    weeks = BuildWeekList(d.days, 6);
    ASSERT_EQ(weeks.size(), 1u);
    EXPECT_EQ(weeks[0].Caption, "25.12.99 .. 31.12.99");
}

TEST(CraftedDiaryTest, ExtremeFiguresWrapInsteadOfOverflowing) {
    Diary d;
    const std::string bytes = Fixture("crafted_times.dat");
    LoadTablesFromBytes(bytes.data(), bytes.size(), d);
    TTimeArray& day = *d.days.At<TTimeArray>(0);
    // Taken before the calculation, to show that the extreme value came from the file.
    const int32_t storedStart = day.At<TRecord>(1)->Start;
    EXPECT_EQ(storedStart, INT32_MIN);
    CalculateDay(day, d.categories);
    // The times are kept as they were; only durations, weights and totals change.
    EXPECT_EQ(day.At<TRecord>(1)->Start, INT32_MIN);
    // From INT32_MIN to INT32_MAX is 4294967295 minutes, more than an int32_t can hold, so this
    // record makes a plain subtraction overflow.
    EXPECT_EQ(day.At<TRecord>(1)->Stop, INT32_MAX);
    EXPECT_EQ(day.At<TRecord>(3)->Weight, 0); // "Missing" is no category
    EXPECT_TRUE(day.Closed);
}

TEST(CraftedDiaryTest, AZeroByteInsideATextEndsItAndCorruptsNothingAfterIt) {
    // Seven bytes are written out and the literal's closing zero is the eighth. The first zero is
    // at index 2, so only "be" may come back.
    const std::string withZero("be\0fore", 8);
    Diary d;
    // Each table gets an item with numbers set beside its texts. If the bytes behind the zero
    // reached the file, the values after them would be read from the wrong place and the checks
    // below would fail.
    auto* cat = d.categories.At<TCategory>(d.categories.Add());
    cat->Name = withZero;
    cat->Comment = withZero;
    cat->Weight = 50;
    auto* day = d.days.At<TTimeArray>(d.days.Add());
    day->Name = withZero;
    day->Date = 45000;
    day->Closed = true;
    auto* rec = day->At<TRecord>(day->Add());
    rec->Name = withZero;
    rec->Start = 60;
    rec->Stop = 120;
    rec->Comment = withZero;
    rec->Duration = 60;
    rec->Weight = -20;
    auto* total = day->Totals->At<TCategoryData>(day->Totals->Add());
    total->Name = withZero;
    total->Duration = 60;
    auto* compound = d.compounds.At<TCombined>(d.compounds.Add());
    compound->Name = withZero;
    // A normal member follows the one with the zero, to show that the next text is still read from
    // its proper start.
    compound->Members = {withZero, "after"};

    const std::string bytes = SaveTablesToBytes(d);
    Diary back;
    LoadResult r = LoadTablesFromBytes(bytes.data(), bytes.size(), back);
    ASSERT_EQ(r.Status, LoadStatus::Complete);
    // No byte may be left over, which would point to a text written longer than it is read.
    ASSERT_EQ(r.BytesRead, bytes.size());
    const auto* c = back.categories.At<TCategory>(0);
    EXPECT_EQ(c->Name, "be");
    EXPECT_EQ(c->Comment, "be");
    EXPECT_EQ(c->Weight, 50);
    const auto* dy = back.days.At<TTimeArray>(0);
    EXPECT_EQ(dy->Name, "be");
    EXPECT_EQ(dy->Date, 45000);
    EXPECT_TRUE(dy->Closed);
    const auto* rc = dy->At<TRecord>(0);
    EXPECT_EQ(rc->Name, "be");
    EXPECT_EQ(rc->Comment, "be");
    EXPECT_EQ(rc->Start, 60);
    EXPECT_EQ(rc->Stop, 120);
    EXPECT_EQ(rc->Weight, -20);
    EXPECT_EQ(dy->Totals->At<TCategoryData>(0)->Name, "be");
    EXPECT_EQ(dy->Totals->At<TCategoryData>(0)->Duration, 60);
    EXPECT_EQ(back.compounds.At<TCombined>(0)->Name, "be");
    EXPECT_EQ(back.compounds.At<TCombined>(0)->Members, (std::vector<std::string>{"be", "after"}));
}

} // namespace
} // namespace zorvan

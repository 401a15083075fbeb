// What a merge does with two versions of one day, record by record: a date
// never comes to hold a record twice, a day whose records neither side held
// alone is open and named, a closed day stays closed only as a closed
// version; and what a diary brought in from outside may hold.
#include "data/merge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "support/record_days.h"

namespace zorvan {
namespace {

using testsupport::AddRecordDays;
using testsupport::NormalRecordDays;
using testsupport::RecordDaysText;

// Cuts the day of the month out of the ISO date and drops its leading zero: 2026-12-01 gives "01"
// and then "1". Several dates are joined in the order given, as in "1, 3", and no dates give an
// empty text.
std::string DaysInText(const std::vector<double>& dates) {
    std::string text;
    for (double date : dates)
        text += (text.empty() ? "" : ", ") + std::to_string(std::stoi(IsoDate(date).substr(8)));
    return text;
}

// Joins the conflicts in the order reported. An empty text means there were none, which lets a
// table row ask for "no conflict" with "".
std::string ConflictsText(const std::vector<MergeConflict>& conflicts) {
    std::string text;
    for (const MergeConflict& conflict : conflicts)
        text += (text.empty() ? "" : ", ") + ConflictText(conflict);
    return text;
}

// Fails the test where a date of diary holds one record (category, start,
// end, comment) more often than any of the sources held it on that date.
void ExpectNoRecordDoubled(const Diary& diary, const std::vector<const Diary*>& sources) {
    using Counts = std::map<std::pair<double, std::string>, int>;
    // Counts by date and not by day object, so two days of one date add up. The key holds the
    // times as numbers, so Work 08:00-09:00 without a comment becomes "Work|480|540|". The day's
    // own comment plays no part.
    const auto count = [](const Diary& d) {
        Counts counts;
        for (int32_t i = 0; i < d.days.Count(); ++i) {
            const auto* day = d.days.At<TTimeArray>(i);
            for (int32_t r = 0; r < day->Count(); ++r) {
                const auto* record = day->At<TRecord>(r);
                ++counts[{day->Date, record->Name + "|" + std::to_string(record->Start) + "|" +
                                         std::to_string(record->Stop) + "|" + record->Comment}];
            }
        }
        return counts;
    };
    std::vector<Counts> had;
    for (const Diary* source : sources)
        had.push_back(count(*source));
    for (const auto& [record, times] : count(diary)) {
        if (times < 2) continue;
        // The limit is the largest count in one source, not the sum. A record that ours and theirs
        // each hold once may appear once, while one that a single source holds twice may stay
        // twice.
        int most = 0;
        for (const Counts& counts : had) {
            const auto found = counts.find(record);
            if (found != counts.end()) most = std::max(most, found->second);
        }
        // EXPECT lets the loop go on, so one run names each doubled record.
        EXPECT_LE(times, most) << IsoDate(record.first) << " holds " << record.second << " "
                               << times << " times";
    }
}

// One row of the three-way table, with diaries written as text. The number is the day in December
// 2026, a star marks the day as closed, quotes hold the day's comment, commas part the records and
// " ; " parts the days. "1:" is a day without records, and "" a diary without days.
struct ThreeWayDays {
    const char* name;
    // The common ancestor. It is what tells a record deleted on one side from a record added on
    // the other.
    const char* base;
    const char* ours;
    const char* theirs;
    const char* result;
    // The dates on which the result differs from ours. Where theirs adds nothing, the text is
    // empty even if theirs had changed too.
    const char* daysIn;
    // Merged records are named here, merged comments are not: "o" and "t" become "o / t" without a
    // conflict.
    const char* conflicts;
};

// In the first row ours dropped Play, so it stays out although theirs still has it on a second day
// of that date; only TV is new. A record that base lacks and that differs only in its end is taken
// as one record with the later end: 09:45 wins over 09:30, and 06:00 over 23:30, because an end
// before the start lies on the next day. When base already had the record, as with the two edits
// of Work, both versions stay and the day is named.
const ThreeWayDays kThreeWayDays[] = {
    // Both made the day alike in the end, one of them beside a second day of
    // that date: the day comes in once, and what the second day adds.
    {"a day both made alike, one beside a fuller one", //
     "11: Work 08:00-09:00, Play 09:00-10:00", "11: Work 08:00-09:00",
     "11: Work 08:00-09:00 ; 11: Work 08:00-09:00, Play 09:00-10:00, TV 20:00-21:00",
     "11: Work 08:00-09:00, TV 20:00-21:00", "11", "day 2026-12-11"},
    {"a record removed there goes", "1: Work 08:00-09:00, Play 09:00-10:00",
     "1: Work 08:00-09:00, Play 09:00-10:00, TV 20:00-21:00", "1: Work 08:00-09:00",
     "1: Work 08:00-09:00, TV 20:00-21:00", "1", "day 2026-12-01"},
    {"records added on both sides", "1: Work 08:00-09:00", "1: Work 08:00-09:00, TV 20:00-21:00",
     "1: Work 08:00-09:00, Play 12:00-13:00",
     "1: Work 08:00-09:00, Play 12:00-13:00, TV 20:00-21:00", "1", "day 2026-12-01"},
    {"one record added on both sides", "1: Work 08:00-09:00", "1: Work 08:00-09:00, TV 20:00-21:00",
     "1 \"x\": Work 08:00-09:00, TV 20:00-21:00", "1 \"x\": Work 08:00-09:00, TV 20:00-21:00", "1",
     ""},
    // Two machines stopped one running record.
    {"a running record stopped on both sides", "1: Work 08:00-09:00",
     "1: Work 08:00-09:00, TV 09:00-09:30 #news", "1: Work 08:00-09:00, TV 09:00-09:45 #news",
     "1: Work 08:00-09:00, TV 09:00-09:45 #news", "1", ""},
    {"a running record stopped past midnight", "1:", "1: Sleep 23:00-06:00", "1: Sleep 23:00-23:30",
     "1: Sleep 23:00-06:00", "", ""},
    {"two edits of one record keep both", "1: Work 08:00-09:00", "1: Work 08:00-10:00",
     "1: Work 08:00-11:00", "1: Work 08:00-10:00, Work 08:00-11:00", "1", "day 2026-12-01"},
    // A closed day stays closed only when it equals a closed version.
    {"closed here, a record added there", "1: Work 08:00-09:00", "1*: Work 08:00-09:00",
     "1: Work 08:00-09:00, TV 20:00-21:00", "1: Work 08:00-09:00, TV 20:00-21:00", "1", ""},
    {"closed there, a record added here", "1: Work 08:00-09:00",
     "1: Work 08:00-09:00, TV 20:00-21:00", "1*: Work 08:00-09:00",
     "1: Work 08:00-09:00, TV 20:00-21:00", "", ""},
    {"closed there, its comment changed here", "1: Work 08:00-09:00", "1 \"x\": Work 08:00-09:00",
     "1*: Work 08:00-09:00", "1* \"x\": Work 08:00-09:00", "1", ""},
    {"closed on both sides, records added on both", "1: Work 08:00-09:00",
     "1*: Work 08:00-09:00, TV 20:00-21:00", "1*: Work 08:00-09:00, Play 12:00-13:00",
     "1: Work 08:00-09:00, Play 12:00-13:00, TV 20:00-21:00", "1", "day 2026-12-01"},
    {"comments changed on both sides", "1 \"a\": Work 08:00-09:00", "1 \"o\": Work 08:00-09:00",
     "1 \"t\": Work 08:00-09:00", "1 \"o / t\": Work 08:00-09:00", "1", ""},
    {"a day added on both sides differently", "", "3: Work 08:00-09:00", "3: Play 08:30-09:30",
     "3: Work 08:00-09:00, Play 08:30-09:30", "3", "day 2026-12-03"},
    {"a date deleted here, a record added there", "1: Work 08:00-09:00", "",
     "1: Work 08:00-09:00, TV 20:00-21:00", "1: Work 08:00-09:00, TV 20:00-21:00", "1",
     "day 2026-12-01"},
};

// GoogleTest finds this overload by the argument's type and shows the row's name in a failure,
// where it would otherwise print the bytes of the struct.
void PrintTo(const ThreeWayDays& c, std::ostream* os) {
    *os << c.name;
}

class MergeDaysThreeWays : public testing::TestWithParam<ThreeWayDays> {};

// Builds the three diaries from a row's text, merges them into an empty fourth and compares
// records, changed dates and conflicts.
TEST_P(MergeDaysThreeWays, MergesTheRecordsOfADate) {
    const ThreeWayDays& c = GetParam();
    Diary base, ours, theirs, result;
    AddRecordDays(base, c.base);
    AddRecordDays(ours, c.ours);
    AddRecordDays(theirs, c.theirs);

    const MergeReport report = MergeDiaries(base, ours, theirs, result);
    // The expected text goes through NormalRecordDays so that it is compared in the same form as
    // the text made from the result.
    EXPECT_EQ(RecordDaysText(result), NormalRecordDays(c.result));
    EXPECT_EQ(DaysInText(report.daysIn), c.daysIn);
    EXPECT_EQ(ConflictsText(report.conflicts), c.conflicts);
    // Base is left out on purpose: a doubling that only the ancestor had does not excuse one in
    // the result.
    ExpectNoRecordDoubled(result, {&ours, &theirs});
}

// A GoogleTest name allows only letters, digits and underscores, so the row's name goes through
// CaseName first. Two rows must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(MergeRules, MergeDaysThreeWays, testing::ValuesIn(kThreeWayDays),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

// One row of the merge without an ancestor. With no base, a record missing on one side cannot be
// read as deleted, so the result keeps the records of both.
struct TwoWayDays {
    const char* name;
    // Both the starting state and the target: the merge changes this diary in place.
    const char* diary;
    const char* other;
    const char* result;
    const char* daysIn;
    const char* conflicts;
};

// Doubles in the other diary shrink to one, but doubles already here are left alone. A day ends up
// closed only if its records match a closed version: closed TV and closed Work join to an open
// day, as neither side had closed the two together. Two ends of one record stay as two records,
// since no base shows that it was still running. A comment already contained is not added again,
// so "a / x" with "x" remains "a / x".
const TwoWayDays kTwoWayDays[] = {
    {"a day the other holds twice", "1: Work 08:00-09:00",
     "1: Work 08:00-09:00 ; 1: Work 08:00-09:00", "1: Work 08:00-09:00", "", ""},
    {"a day the other holds twice, not here", "2: Play 10:00-11:00",
     "1: Work 08:00-09:00 ; 1: Work 08:00-09:00", "1: Work 08:00-09:00 ; 2: Play 10:00-11:00", "1",
     ""},
    // An older copy: the day still open there beside the closed day here.
    {"an older copy's open day beside the closed one", "1*: Work 08:00-09:00, Play 09:00-10:00",
     "1: Work 08:00-09:00, Play 09:00-10:00", "1*: Work 08:00-09:00, Play 09:00-10:00", "", ""},
    {"an older copy's day with fewer records", "1*: Work 08:00-09:00, Play 09:00-10:00",
     "1: Work 08:00-09:00", "1*: Work 08:00-09:00, Play 09:00-10:00", "", ""},
    {"the closed day there, the open one here", "1: Work 08:00-09:00", "1*: Work 08:00-09:00",
     "1*: Work 08:00-09:00", "1", ""},
    {"a fuller day there", "1*: Work 08:00-09:00", "1: Work 08:00-09:00, TV 20:00-21:00",
     "1: Work 08:00-09:00, TV 20:00-21:00", "1", ""},
    {"records of both, in time order", "1*: TV 20:00-21:00", "1*: Work 08:00-09:00",
     "1: Work 08:00-09:00, TV 20:00-21:00", "1", "day 2026-12-01"},
    {"two versions of one record", "1: Work 08:00-09:00", "1: Work 08:00-10:00",
     "1: Work 08:00-09:00, Work 08:00-10:00", "1", "day 2026-12-01"},
    {"two days of a date there", "", "1: Work 08:00-09:00 ; 1: TV 20:00-21:00",
     "1: Work 08:00-09:00, TV 20:00-21:00", "1", "day 2026-12-01"},
    {"the comments of both", "1 \"a\": Work 08:00-09:00", "1 \"x\": Work 08:00-09:00",
     "1 \"a / x\": Work 08:00-09:00", "1", ""},
    {"a comment kept already", "1 \"a / x\": Work 08:00-09:00", "1 \"x\": Work 08:00-09:00",
     "1 \"a / x\": Work 08:00-09:00", "", ""},
    {"a day ours holds twice stays", "1: Work 08:00-09:00 ; 1: Work 08:00-09:00",
     "1: Work 08:00-09:00", "1: Work 08:00-09:00 ; 1: Work 08:00-09:00", "", ""},
};

void PrintTo(const TwoWayDays& c, std::ostream* os) {
    *os << c.name;
}

class MergeDaysInto : public testing::TestWithParam<TwoWayDays> {};

// Merges the other diary in twice: the first pass must give the row's result, the second must
// change nothing.
TEST_P(MergeDaysInto, TakesEachRecordOnce) {
    const TwoWayDays& c = GetParam();
    Diary diary, other, before;
    AddRecordDays(diary, c.diary);
    // Built from the same text a second time, because MergeDiaryInto overwrites diary and the
    // checks below need the state before it.
    AddRecordDays(before, c.diary);
    AddRecordDays(other, c.other);

    const MergeReport report = MergeDiaryInto(diary, other);
    EXPECT_EQ(RecordDaysText(diary), NormalRecordDays(c.result));
    EXPECT_EQ(DaysInText(report.daysIn), c.daysIn);
    EXPECT_EQ(ConflictsText(report.conflicts), c.conflicts);
    // Tests the flag both ways: an older copy that adds nothing must leave it false, and a change
    // in the closed mark alone must set it.
    EXPECT_EQ(report.changed, RecordDaysText(diary) != RecordDaysText(before));
    // Uses before and not diary as a source, since the merged diary would excuse its own doubles.
    ExpectNoRecordDoubled(diary, {&before, &other});

    // Brought in again, the other diary brings nothing.
    const MergeReport again = MergeDiaryInto(diary, other);
    // Guards against growth on repeated merges, such as a comment "a / x" turning into "a / x /
    // x", or a conflict being named again after it was settled.
    EXPECT_FALSE(again.changed);
    EXPECT_TRUE(again.daysIn.empty());
    EXPECT_TRUE(again.conflicts.empty());
}

INSTANTIATE_TEST_SUITE_P(MergeRules, MergeDaysInto, testing::ValuesIn(kTwoWayDays),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

// A diary whose days hold what no writer of the program makes.
struct Unwritable {
    const char* name;
    // A serial day number held as a double, so it can also be NaN, infinite or far outside the
    // calendar.
    double date;
    // Minutes since midnight, from 0 to 1439. An end below the start is allowed and means the next
    // day: 1380 to 60 is 23:00 to 01:00.
    int32_t start, stop;
    const char* category;
    // The full expected text, not a fragment of it.
    const char* reason; // empty: the diary may be taken
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// The rows sit on both sides of the limits: 1439 is the last minute accepted and 1440, which would
// be 24:00, is refused. A category missing from the table is accepted, an empty one is not. A day
// with a bad date is named by its position, since it has no date to print; a bad record is named
// by the day's date and its own position.
const Unwritable kUnwritable[] = {
    {"a whole diary", testsupport::December(2), 0, 1439, "Work", ""},
    {"a record over midnight", testsupport::December(2), 1380, 60, "Sleep", ""},
    {"a category the table lacks", testsupport::December(2), 60, 120, "Gone", ""},
    {"a date before 1900", DateToSerial(1850, 3, 1), 60, 120, "Work", ""},
    {"dated NaN", kNaN, 60, 120, "Work",
     "day 2 of the diary has no calendar date (it is dated NaN)"},
    {"dated infinity", kInfinity, 60, 120, "Work",
     "day 2 of the diary has no calendar date (it is dated infinity)"},
    {"dated 1e300", 1e300, 60, 120, "Work",
     "day 2 of the diary has no calendar date (it is dated 1e+300)"},
    {"dated before the year 1", -700000, 60, 120, "Work",
     "day 2 of the diary has no calendar date (it is dated -7e+05)"},
    {"a start before midnight", testsupport::December(2), -500, 120, "Work",
     "day 2026-12-02, record 1: its start -500 lies outside 00:00-23:59"},
    {"an end past the day", testsupport::December(2), 60, 99999, "Sleep",
     "day 2026-12-02, record 1: its end 99999 lies outside 00:00-23:59"},
    {"an end of 24:00", testsupport::December(2), 60, 1440, "Sleep",
     "day 2026-12-02, record 1: its end 1440 lies outside 00:00-23:59"},
    {"no category", testsupport::December(2), 60, 120, "",
     "day 2026-12-02, record 1: it has no category"},
};

void PrintTo(const Unwritable& c, std::ostream* os) {
    *os << c.name;
}

class UnwritableDays : public testing::TestWithParam<Unwritable> {};

// Puts the row's day between a good first day and a bad third one, so both the finding and the
// order of the search are tested.
TEST_P(UnwritableDays, NamesTheFirstDayNoWriterMakes) {
    const Unwritable& c = GetParam();
    Diary diary;
    // Takes the first place, which is why the messages, counting from 1, call the row's day "day
    // 2".
    AddRecordDays(diary, "1: Work 08:00-09:00");
    auto* day = diary.days.At<TTimeArray>(diary.days.Add());
    day->Date = c.date;
    auto* record = day->At<TRecord>(day->Add());
    record->Name = c.category;
    record->Start = c.start;
    record->Stop = c.stop;
    // A later day of the same kind is not the one named.
    auto* later = diary.days.At<TTimeArray>(diary.days.Add());
    // This day has a fault in each row, so a search that ran backwards or reported the last
    // finding would be noticed.
    later->Date = kNaN;

    const std::optional<std::string> found = UnwritableDay(diary);
    // For a row that may be taken, the search has to pass over the second day and stop at the
    // third. That alone shows that the second day was accepted.
    if (*c.reason == '\0') {
        EXPECT_EQ(found.value_or(""), "day 3 of the diary has no calendar date (it is dated NaN)");
        // The index counts from 0, so 2 is the third day. With it gone there is nothing left to
        // report.
        diary.days.Delete(2);
        EXPECT_EQ(UnwritableDay(diary), std::nullopt);
    } else {
        // If nothing was found, value_or gives an empty text, which fails the comparison because
        // the reason is not empty in this branch.
        EXPECT_EQ(found.value_or(""), c.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(MergeRules, UnwritableDays, testing::ValuesIn(kUnwritable),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

} // namespace
} // namespace zorvan

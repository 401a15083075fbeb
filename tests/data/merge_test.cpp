// Merging two writers' versions of a diary: every rule of the three-way merge
// for each table, and the two-way merge of another diary, as whole diaries
// written in one line (support/diary_text.h) and the report the merge gives.
#include "data/merge.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/diary_text.h"

namespace zorvan {
namespace {

using testsupport::DiaryText;
using testsupport::FillDiary;
using testsupport::NormalText;

// The days that came in, as days of December 2026 ("2, 4").
std::string DaysText(const std::vector<double>& dates) {
    // The dates keep the order in which the report lists them, so a case fails when the right days
    // are reported in the wrong order.
    std::string text;
    for (double date : dates) {
        // The separator goes before every entry but the first, so an empty list gives the empty
        // text that the tables write for "no day came in".
        if (!text.empty()) text += ", ";
        const std::string iso = IsoDate(date);
        // The first eight characters decide: "2026-12-02" matches, its rest "02" goes through stoi
        // and comes out as "2", without the leading zero. A date of another month or year stays in
        // full ISO form, so it can't pass for a day of December.
        text += iso.compare(0, 8, "2026-12-") == 0 ? std::to_string(std::stoi(iso.substr(8))) : iso;
    }
    return text;
}

// Joins the wording of each conflict in the report's order, so the expected text in a table pins
// down which conflicts there are, how they are worded and in what order they come.
std::string ConflictsText(const std::vector<MergeConflict>& conflicts) {
    std::string text;
    for (const MergeConflict& conflict : conflicts) {
        if (!text.empty()) text += ", ";
        text += ConflictText(conflict);
    }
    return text;
}

// One case of the three-way merge. A diary is written as categories, days and compounds with a bar
// between them, and a blank part is an empty table: "| 1:a |" has one day and nothing else.
struct ThreeWay {
    // Names the case in failure output and, by way of CaseName, in the test's own name, so it must
    // differ from the other names in the table.
    const char* name;
    // The state both sides started from. It is what tells a deletion from an addition: day 2
    // present only in theirs was deleted here if base has it, and added there if base lacks it.
    const char* base;
    const char* ours;
    const char* theirs;
    // Order counts as well as content. New categories go behind ours, and a conflicting version
    // goes directly behind the entry it conflicts with.
    const char* result;
    // Dates whose days were taken or joined from theirs. A deletion that came from there is not
    // listed: "day deleted there" expects no date here although the diary changed.
    const char* daysIn;
    // Joined comments are not conflicts, so "day changed differently" expects none. A day deleted
    // on one side and changed on the other is one, even though the changed day is simply kept.
    const char* conflicts;
    // Whether the result differs from ours, not whether the two sides differ. "day changed here"
    // expects false because ours already is the result, and "day deleted there, changed here"
    // expects false beside a conflict.
    bool changed;
};

// Categories "Work=50, Play=-20", days 1 and 2, compound "Body=Work+Play"
// are where most cases start from.
const ThreeWay kThreeWay[] = {
    // Days.
    {"day changed there", "| 1:a, 2:b |", "| 1:a, 2:b |", "| 1:a, 2:x |", "| 1:a, 2:x |", "2", "",
     true},
    {"day changed here", "| 1:a, 2:b |", "| 1:a, 2:x |", "| 1:a, 2:b |", "| 1:a, 2:x |", "", "",
     false},
    {"day changed alike", "| 1:a, 2:b |", "| 1:a, 2:x |", "| 1:a, 2:x |", "| 1:a, 2:x |", "", "",
     false},
    // A day's comment changed on both sides keeps both versions, joined.
    {"day changed differently", "| 1:a, 2:b |", "| 1:a, 2:o |", "| 1:a, 2:t |", "| 1:a, 2:o / t |",
     "2", "", true},
    // Work 9-10 removed on both sides; Play 10-11 added here, Play 9-10 there.
    {"day's records changed differently", "| 2:b[Work] |", "| 2:b[Work+Play] |", "| 2:b[Play] |",
     "| 2:b[Play+Play] |", "2", "day 2026-12-02", true},
    {"first of two days of a date changed differently", "| 2:a, 2:b |", "| 2:o, 2:b |",
     "| 2:t, 2:b |", "| 2:o / b / t |", "2", "", true},
    {"day added there", "| 1:a, 3:c |", "| 1:a, 3:c |", "| 1:a, 2:b, 3:c |", "| 1:a, 2:b, 3:c |",
     "2", "", true},
    {"day added there after the last", "| 1:a |", "| 1:a |", "| 1:a, 4:d |", "| 1:a, 4:d |", "4",
     "", true},
    {"second day of a date added there", "| 1:a, 3:c |", "| 1:a, 3:c |", "| 1:a, 1:z, 3:c |",
     "| 1:a, 1:z, 3:c |", "1", "", true},
    {"day added here", "| 1:a, 3:c |", "| 1:a, 2:b, 3:c |", "| 1:a, 3:c |", "| 1:a, 2:b, 3:c |", "",
     "", false},
    {"day added alike", "| 1:a |", "| 1:a, 2:b |", "| 1:a, 2:b |", "| 1:a, 2:b |", "", "", false},
    {"day added differently", "| 1:a, 3:c |", "| 1:a, 2:o, 3:c |", "| 1:a, 2:t, 3:c |",
     "| 1:a, 2:o / t, 3:c |", "2", "", true},
    {"day deleted there", "| 1:a, 2:b |", "| 1:a, 2:b |", "| 1:a |", "| 1:a |", "", "", true},
    {"day deleted here", "| 1:a, 2:b |", "| 1:a |", "| 1:a, 2:b |", "| 1:a |", "", "", false},
    {"day deleted there, changed here", "| 1:a, 2:b |", "| 1:a, 2:x |", "| 1:a |", "| 1:a, 2:x |",
     "", "day 2026-12-02", false},
    {"day deleted here, changed there", "| 1:a, 2:b |", "| 1:a |", "| 1:a, 2:x |", "| 1:a, 2:x |",
     "2", "day 2026-12-02", true},
    {"first of two days of a date deleted there", "| 2:a, 2:b |", "| 2:a, 2:b |", "| 2:b |",
     "| 2:b |", "", "", true},
    {"first of two days of a date deleted here", "| 2:a, 2:b |", "| 2:b |", "| 2:a, 2:b |",
     "| 2:b |", "", "", false},
    // A date changed on one side only takes that side's days as they are.
    {"day put before another of its date there", "| 2:a |", "| 2:a |", "| 2:z, 2:a |",
     "| 2:z, 2:a |", "2", "", true},
    {"first of two days deleted here, second changed there", "| 2:a, 2:b |", "| 2:b |",
     "| 2:a, 2:x |", "| 2:x |", "2", "", true},
    {"different days of one date deleted on either side", "| 2:a, 2:b |", "| 2:b |", "| 2:a |",
     "| |", "", "", true},
    {"day changed here while a day was put before it there", "| 2:a |", "| 2:o |", "| 2:z, 2:a |",
     "| 2:o / z |", "2", "", true},
    {"a day both added alike, beside one added differently", "| 1:a |", "| 1:a, 2:x |",
     "| 1:a, 2:y, 2:x |", "| 1:a, 2:x / y |", "2", "", true},
    {"day moved to another date here", "| 2:a, 3:c |", "| 3:c, 3:a |", "| 2:a, 3:c |",
     "| 3:c, 3:a |", "", "", false},
    {"days keep our order", "| 1:a, 2:b, 3:c |", "| 3:c, 1:a, 2:b |", "| 1:x, 2:b, 3:c |",
     "| 3:c, 1:x, 2:b |", "1", "", true},
    {"day that came in goes before the first later date", "| 3:c, 1:a |", "| 3:c, 1:a |",
     "| 3:c, 1:a, 2:b |", "| 2:b, 3:c, 1:a |", "2", "", true},

    // Categories.
    {"category changed there", "Work=50, Play=-20 | |", "Work=50, Play=-20 | |",
     "Work=50, Play=-30 | |", "Work=50, Play=-30 | |", "", "", true},
    {"category changed here", "Work=50, Play=-20 | |", "Work=50, Play=-30 | |",
     "Work=50, Play=-20 | |", "Work=50, Play=-30 | |", "", "", false},
    {"category changed alike", "Work=50, Play=-20 | |", "Work=60, Play=-20 | |",
     "Work=60, Play=-20 | |", "Work=60, Play=-20 | |", "", "", false},
    {"category changed differently", "Work=50, Play=-20 | |", "Work=60, Play=-20 | |",
     "Work=70, Play=-20 | |", "Work=60, Work (conflict)=70, Play=-20 | |", "", "category Work",
     true},
    {"category's conflict name taken", "Work=50, Work (conflict)=1 | |",
     "Work=60, Work (conflict)=1 | |", "Work=70, Work (conflict)=1 | |",
     "Work=60, Work (conflict 2)=70, Work (conflict)=1 | |", "", "category Work", true},
    {"category added there", "Work=50 | |", "Work=50 | |", "Rest=0, Work=50 | |",
     "Work=50, Rest=0 | |", "", "", true},
    {"category added here", "Work=50 | |", "Work=50, Rest=0 | |", "Work=50 | |",
     "Work=50, Rest=0 | |", "", "", false},
    {"category added alike", "Work=50 | |", "Work=50, Rest=0 | |", "Work=50, Rest=0 | |",
     "Work=50, Rest=0 | |", "", "", false},
    {"category added differently", "Work=50 | |", "Work=50, Rest=1 | |", "Work=50, Rest=2 | |",
     "Work=50, Rest=1, Rest (conflict)=2 | |", "", "category Rest", true},
    {"category deleted there", "Work=50, Play=-20 | |", "Work=50, Play=-20 | |", "Work=50 | |",
     "Work=50 | |", "", "", true},
    {"category deleted here", "Work=50, Play=-20 | |", "Work=50 | |", "Work=50, Play=-20 | |",
     "Work=50 | |", "", "", false},
    {"category deleted there, changed here", "Work=50, Play=-20 | |", "Work=50, Play=-30 | |",
     "Work=50 | |", "Work=50, Play=-30 | |", "", "category Play", false},
    {"category deleted here, changed there", "Work=50, Play=-20 | |", "Work=50 | |",
     "Work=50, Play=-30 | |", "Work=50, Play=-30 | |", "", "category Play", true},

    // Compounds.
    {"compound changed there", "| | Body=Work+Play", "| | Body=Work+Play", "| | Body=Work",
     "| | Body=Work", "", "", true},
    {"compound changed here", "| | Body=Work+Play", "| | Body=Work", "| | Body=Work+Play",
     "| | Body=Work", "", "", false},
    {"compound changed alike", "| | Body=Work+Play", "| | Body=Work", "| | Body=Work",
     "| | Body=Work", "", "", false},
    {"compound changed differently", "| | Body=Work+Play, Mind=Play", "| | Body=Work, Mind=Play",
     "| | Body=Play, Mind=Play", "| | Body=Work, Body (conflict)=Play, Mind=Play", "",
     "compound Body", true},
    {"compound added there", "| | Body=Work", "| | Body=Work", "| | Body=Work, Mind=Play",
     "| | Body=Work, Mind=Play", "", "", true},
    {"compound added here", "| | Body=Work", "| | Body=Work, Mind=Play", "| | Body=Work",
     "| | Body=Work, Mind=Play", "", "", false},
    {"compound added alike", "| |", "| | Mind=Play", "| | Mind=Play", "| | Mind=Play", "", "",
     false},
    {"compound added differently", "| |", "| | Mind=Play", "| | Mind=Work",
     "| | Mind=Play, Mind (conflict)=Work", "", "compound Mind", true},
    {"compound deleted there", "| | Body=Work, Mind=Play", "| | Body=Work, Mind=Play",
     "| | Mind=Play", "| | Mind=Play", "", "", true},
    {"compound deleted here", "| | Body=Work, Mind=Play", "| | Mind=Play",
     "| | Body=Work, Mind=Play", "| | Mind=Play", "", "", false},
    {"compound deleted there, changed here", "| | Body=Work", "| | Body=Work+Play", "| |",
     "| | Body=Work+Play", "", "compound Body", false},
    {"compound deleted here, changed there", "| | Body=Work", "| |", "| | Body=Work+Play",
     "| | Body=Work+Play", "", "compound Body", true},

    // All tables at once: each table's changes, conflicts in file order.
    {"every table", "Work=50 | 1:a, 2:b | Body=Work", "Work=60 | 1:a, 2:o | Body=Work, Mind=Work",
     "Work=70, Play=-20 | 1:x, 2:t | Body=Work+Play",
     "Work=60, Work (conflict)=70, Play=-20 | 1:x, 2:o / t | Body=Work+Play, Mind=Work", "1, 2",
     "category Work", true},
    {"nothing changed", "Work=50 | 1:a | Body=Work", "Work=50 | 1:a | Body=Work",
     "Work=50 | 1:a | Body=Work", "Work=50 | 1:a | Body=Work", "", "", false},
};

// googletest finds this through the namespace of the argument, so it has to stay in the same
// namespace as ThreeWay. Without it a failing case would be shown as the raw bytes of the struct
// instead of its name.
void PrintTo(const ThreeWay& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state of its own; it only ties the tests below to the row type they take as parameter.
class MergeThreeWays : public testing::TestWithParam<ThreeWay> {};

// Runs each row twice, first into a separate diary and then into ours, with the same expectations.
// In "every table", Work went from 50 to 60 here and to 70 there, so 60 stays and "Work
// (conflict)=70" is added. Day 1 changed only there and is taken, day 2 is joined as "o / t", and
// the days reported are "1, 2".
TEST_P(MergeThreeWays, KeepsBothWritersChanges) {
    const ThreeWay& c = GetParam();
    Diary base, ours, theirs, result;
    FillDiary(base, c.base);
    FillDiary(ours, c.ours);
    FillDiary(theirs, c.theirs);
    // A result that is not empty shows that the merge replaces it.
    FillDiary(result, "Old=1 | 9:old | Old=Old");

    const MergeReport report = MergeDiaries(base, ours, theirs, result);
    // The expected text goes through NormalText first, so a row is compared in the form DiaryText
    // writes and not by its spelling in the table.
    EXPECT_EQ(DiaryText(result), NormalText(c.result));
    EXPECT_EQ(DaysText(report.daysIn), c.daysIn);
    EXPECT_EQ(ConflictsText(report.conflicts), c.conflicts);
    EXPECT_EQ(report.changed, c.changed);
    // Its sources are left as they were.
    EXPECT_EQ(DiaryText(ours), NormalText(c.ours));
    // The sources have to be checked before the next merge, which writes its result over ours.
    EXPECT_EQ(DiaryText(theirs), NormalText(c.theirs));

    // Merged into ours itself, the same.
    const MergeReport inPlace = MergeDiaries(base, ours, theirs, ours);
    // The output is one of the inputs here. A merge that emptied its output before reading ours
    // would lose our own changes, such as day 2 in "day added here".
    EXPECT_EQ(DiaryText(ours), NormalText(c.result));
    EXPECT_EQ(DaysText(inPlace.daysIn), c.daysIn);
    EXPECT_EQ(ConflictsText(inPlace.conflicts), c.conflicts);
    // The flag is measured against ours as it was before the call. "day changed there" must still
    // report true, although ours and the result are by now the same object.
    EXPECT_EQ(inPlace.changed, c.changed);
}

// Makes every row a test of its own. googletest accepts only letters, digits and underscores in
// these names, while the rows use spaces, commas and apostrophes, hence the name function.
INSTANTIATE_TEST_SUITE_P(MergeRules, MergeThreeWays, testing::ValuesIn(kThreeWay),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

// One case of the merge without a common base. Nothing can be recognised as deleted, so what only
// one of the diaries holds ends up in the result.
struct TwoWay {
    const char* name;
    // Both the first input and the place of the result; where the versions differ, its own comes
    // first.
    const char* diary;
    const char* other;
    const char* result;
    // In the order of the other diary, not of the result: "2:b, 1:a" merged into an empty diary
    // reports "2, 1", though the days are then stored as 1, 2.
    const char* daysIn;
    // Only conflicts this merge adds. A version already kept under a conflict name gives none, so
    // merging the same diary again reports nothing.
    const char* conflicts;
    bool changed;
};

// Identical days are paired off first, whatever their order within the date. With "1:a, 1:b" here
// and "1:b, 1:x" there, b is common to both and x is new, so the date becomes the single day "a /
// b / x" with b in it once. Differing comments join silently, while differing records are put
// together and also reported as a conflict.
const TwoWay kTwoWay[] = {
    {"days only there come in", "| 1:a, 3:c |", "| 2:b, 4:d |", "| 1:a, 2:b, 3:c, 4:d |", "2, 4",
     "", true},
    {"days only here stay", "| 1:a, 2:b |", "| 1:a |", "| 1:a, 2:b |", "", "", false},
    {"identical days kept once", "| 1:a, 2:b[Work] |", "| 1:a, 2:b[Work] |", "| 1:a, 2:b[Work] |",
     "", "", false},
    {"identical days in another order kept once", "| 1:a, 1:b |", "| 1:b, 1:a |", "| 1:a, 1:b |",
     "", "", false},
    // Two versions of a date's day become one.
    {"different comments of a date joined", "| 1:a, 2:b |", "| 1:x, 2:b |", "| 1:a / x, 2:b |", "1",
     "", true},
    {"different records of a day both kept", "| 1:a[Work] |", "| 1:a[Play] |", "| 1:a[Work+Play] |",
     "1", "day 2026-12-01", true},
    {"a different day beside its date's twin", "| 1:a, 1:b |", "| 1:b, 1:x |", "| 1:a / b / x |",
     "1", "", true},
    {"more days of a date there", "| 1:a, 2:b |", "| 1:x, 1:y |", "| 1:a / x / y, 2:b |", "1", "",
     true},
    {"into an empty diary, each day in its place", "| |", "Work=50 | 2:b, 1:a | Body=Work",
     "Work=50 | 1:a, 2:b | Body=Work", "2, 1", "", true},
    {"from an empty diary", "Work=50 | 1:a | Body=Work", "| |", "Work=50 | 1:a | Body=Work", "", "",
     false},
    {"categories only there come in", "Work=50 | |", "Play=-20, Work=50 | |",
     "Work=50, Play=-20 | |", "", "", true},
    {"a different weight is a conflict", "Work=50, Play=-20 | |", "Work=60, Play=-20 | |",
     "Work=50, Work (conflict)=60, Play=-20 | |", "", "category Work", true},
    {"compounds only there come in", "| | Body=Work", "| | Mind=Play, Body=Work",
     "| | Body=Work, Mind=Play", "", "", true},
    {"different members are a conflict", "| | Body=Work+Play", "| | Body=Work",
     "| | Body=Work+Play, Body (conflict)=Work", "", "compound Body", true},
    // Merged again, the other diary's conflicting versions are there
    // already and are not kept once more.
    {"a category kept by an earlier merge", "Work=50, Work (conflict)=60, Play=-20 | |",
     "Work=60, Play=-20 | |", "Work=50, Work (conflict)=60, Play=-20 | |", "", "", false},
    {"a compound kept by an earlier merge", "| | Body=Work+Play, Body (conflict)=Work",
     "| | Body=Work", "| | Body=Work+Play, Body (conflict)=Work", "", "", false},
    {"another version than the one kept", "Work=50, Work (conflict)=60 | |", "Work=70 | |",
     "Work=50, Work (conflict 2)=70, Work (conflict)=60 | |", "", "category Work", true},
    {"the same diary", "Work=50 | 1:a, 1:b | Body=Work", "Work=50 | 1:a, 1:b | Body=Work",
     "Work=50 | 1:a, 1:b | Body=Work", "", "", false},
};

// The same for the rows of the two-way table; the overload is chosen by the row type.
void PrintTo(const TwoWay& c, std::ostream* os) {
    *os << c.name;
}

// A fixture takes one parameter type, so the two-way rows need one of their own.
class MergeInto : public testing::TestWithParam<TwoWay> {};

// The diary is changed in place, so the row's text is the only record of how it looked before the
// merge.
TEST_P(MergeInto, BringsInWhatTheOtherDiaryHolds) {
    const TwoWay& c = GetParam();
    Diary diary, other;
    FillDiary(diary, c.diary);
    FillDiary(other, c.other);

    const MergeReport report = MergeDiaryInto(diary, other);
    EXPECT_EQ(DiaryText(diary), NormalText(c.result));
    EXPECT_EQ(DaysText(report.daysIn), c.daysIn);
    EXPECT_EQ(ConflictsText(report.conflicts), c.conflicts);
    EXPECT_EQ(report.changed, c.changed);
    // The other diary must come out untouched: a merge that moved entries out of it instead of
    // copying them would fail here.
    EXPECT_EQ(DiaryText(other), NormalText(c.other));
}

// The prefix may be the same as for the three-way cases, because the fixture's name is also part
// of the full test name.
INSTANTIATE_TEST_SUITE_P(MergeRules, MergeInto, testing::ValuesIn(kTwoWay),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

// The text is a word for the part, followed by the date for a day or by the name for a category or
// compound, and it comes out as UTF-8 whatever encoding the name was stored in.
TEST(MergeConflictText, NamesThePartAsTheWindowsShowIt) {
    struct Case {
        MergeConflict::Part part;
        // Used by the day's row alone; the other rows pass 0, and no date may show up in their
        // text.
        double date;
        // The bytes as the diary stores them, which may be UTF-8 or an 8-bit encoding.
        std::string name;
        std::string text;
    };
    // A lone f6 is not valid UTF-8, so it is read as Windows-1252 and becomes c3 b6. The bytes c3
    // a4 are valid UTF-8 already and must stay; converting them again would give c3 83 c2 a4. A
    // hex escape runs on over any following hex digits, so a new name with a letter from a to f
    // right after one needs its literal split.
    const Case cases[] = {
        {MergeConflict::Part::Day, testsupport::December(1), "", "day 2026-12-01"},
        {MergeConflict::Part::Category, 0, "Work", "category Work"},
        // A name written by an 8-bit Windows program, in Windows-1252.
        {MergeConflict::Part::Compound, 0, "K\xf6rper", "compound K\xc3\xb6rper"},
        {MergeConflict::Part::Category, 0, "Sp\xc3\xa4t", "category Sp\xc3\xa4t"},
    };
    for (const Case& c : cases) {
        MergeConflict conflict;
        conflict.part = c.part;
        conflict.date = c.date;
        conflict.name = c.name;
        EXPECT_EQ(ConflictText(conflict), c.text);
    }
}

// The first choice has no number, and numbering then starts at 2, so there is no "Work (conflict
// 1)".
TEST(MergeConflictName, TakesTheFirstFreeNumber) {
    struct Case {
        // The names already in use, in no required order and not necessarily including the plain
        // name.
        std::vector<std::string> taken;
        std::string name;
    };
    // The third row leaves a gap: the plain conflict name, 2 and 4 are taken, so 3 is expected,
    // where one past the highest would give 5. In the last row 2 is taken but the form without a
    // number is free, and that one wins.
    const Case cases[] = {
        {{"Work"}, "Work (conflict)"},
        {{"Work", "Work (conflict)"}, "Work (conflict 2)"},
        {{"Work", "Work (conflict)", "Work (conflict 2)", "Work (conflict 4)"},
         "Work (conflict 3)"},
        {{"Work (conflict 2)"}, "Work (conflict)"},
    };
    // Each row asks for a name for "Work". The last list does not contain "Work" itself, yet the
    // suffix is still expected, so the plain name is not handed back even when it is free.
    for (const Case& c : cases)
        EXPECT_EQ(ConflictName("Work", c.taken), c.name);
}

} // namespace
} // namespace zorvan

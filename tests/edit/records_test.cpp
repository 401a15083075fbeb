// The rules of putting records right: which record is @N, each change on a
// date's records, what is refused, reopening and what Continue starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/diaryedit.h"
#include "data/textforms.h"
#include "edit/records.h"
#include "support/param_name.h"
#include "support/track_diary.h"

namespace zorvan {
namespace {

using testsupport::DayPlan;
using testsupport::DaysText;

double Dec(int day) {
    return DateToSerial(2026, 12, day);
}

// A diary of Work, Sport and Lunch; a record "09:00-10:00 Work (gym)"
// takes the comment in brackets.
struct Diary3 : testsupport::SmallDiary {
    // The base class leaves everything after the times in the record's name; the loop moves a
    // bracketed comment out of it. A name without " (" stays as it is.
    explicit Diary3(const std::vector<DayPlan>& plan)
        : SmallDiary({{"Work", 50}, {"Sport", 10}, {"Lunch", 0}}, plan) {
        for (auto& item : days.Items) {
            auto* day = static_cast<TTimeArray*>(item.get());
            for (int32_t k = 0; k < day->Count(); ++k) {
                auto* r = day->At<TRecord>(k);
                const size_t open = r->Name.find(" (");
                if (open == std::string::npos) continue;
                // For "Work (gym)" open is 4 and the size 10, so 3 characters from position 6 give
                // "gym". The last character is taken to be the closing bracket without a look, so
                // nothing may follow it in a plan. The comment has to be read before erase cuts
                // the name to "Work".
                r->Comment = r->Name.substr(open + 2, r->Name.size() - open - 3);
                r->Name.erase(open);
            }
        }
    }
};

// Numbers go by start over all days of the date, closed or open, whatever their order in the
// table: Sport at 16:00 is @1 and Work at 08:00 is @5. The expected rows hold the number, the
// day's index in the table and the record's index in that day. The 16th takes up day index 1 but
// adds no record.
TEST(NumberRecords, CountFromTheLatestStartOverEveryDayOfTheDate) {
    Diary3 diary(
        {{Dec(17), true, {"13:00-14:00 Work", "08:00-09:00 Work"}},
         {Dec(16), false, {"20:00-21:00 Work"}},
         {Dec(17), false, {"10:00-11:00 Lunch", "16:00-17:00 Sport", "10:00-10:30 Work"}}});
    const std::vector<NumberedRecord> n = NumberRecords(diary.days, Dec(17));
    ASSERT_EQ(n.size(), 5u);
    // Earliest first; of two that start at 10:00 the later in the table is
    // the more recent.
    const std::vector<std::vector<int32_t>> expected = {
        {5, 0, 1}, {4, 2, 0}, {3, 2, 2}, {2, 0, 0}, {1, 2, 1}};
    for (size_t i = 0; i < n.size(); ++i)
        EXPECT_EQ((std::vector<int32_t>{n[i].number, n[i].day, n[i].record}), expected[i]) << i;
    EXPECT_TRUE(NumberRecords(diary.days, Dec(18)).empty());
}

// Numbers start at 1, so @0 is refused. @123456789 would fit into an int32_t and is refused all
// the same, so the limit lies below the type's range. A trailing letter, a sign or a space spoils
// the whole text.
TEST(ReadRecordNumber, TakesAtAndDigitsOnly) {
    EXPECT_EQ(ReadRecordNumber("@1"), 1);
    EXPECT_EQ(ReadRecordNumber("@12"), 12);
    for (const char* bad : {"@", "@0", "1", "@1a", "@-1", "@ 1", "@123456789"})
        EXPECT_FALSE(ReadRecordNumber(bad)) << bad;
}

// One edit and what is expected of it. In changed the touched records stand as they are after the
// edit, but a deleted one as it was before. Warnings do not stop an edit. In a plan, true marks a
// closed day.
struct EditCase {
    const char* name;
    std::vector<DayPlan> before;
    RecordEdit edit;
    // Empty when the edit is taken; the diary is then unchanged.
    std::string refused;
    std::vector<std::string> changed;
    std::vector<std::string> warnings;
    std::string after; // DaysText of the diary afterwards ("" when refused)
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class ApplyEdit : public testing::TestWithParam<EditCase> {};

// Runs one edit through a DiaryEditor and checks the outcome and the diary together. A refusal
// must leave three things alone: the records, as DaysText shows them, the list of changes and the
// undo history.
TEST_P(ApplyEdit, ChangesTheDateOrRefusesWithoutAChange) {
    const EditCase& c = GetParam();
    Diary3 diary(c.before);
    const std::string before = DaysText(diary);
    DiaryEditor editor(diary);
    const EditOutcome out = ApplyRecordEdit(diary, editor, c.edit);
    EXPECT_EQ(out.Message, c.refused);
    EXPECT_EQ(out.Ok, c.refused.empty());
    EXPECT_EQ(out.Changed, c.changed);
    EXPECT_EQ(out.Warnings, c.warnings);
    EXPECT_EQ(DaysText(diary), c.refused.empty() ? c.after : before);
    EXPECT_EQ(editor.CanUndo(), c.refused.empty());
}

using K = RecordEdit::Kind;

// Builds an edit of the 17th. from and to are minutes after midnight, text is a comment or a
// category name, and other is the second record of a join. A kind that does not use a value leaves
// it at 0 or empty.
RecordEdit E(K kind, int32_t number, int32_t from = 0, int32_t to = 0, std::string text = "",
             int32_t other = 0) {
    RecordEdit e;
    e.kind = kind;
    e.date = Dec(17);
    e.number = number;
    e.from = from;
    e.to = to;
    e.text = std::move(text);
    e.other = other;
    return e;
}

int32_t T(int h, int m) {
    return h * 60 + m;
}

// An open day whose later record, Sport, is @1 and whose earlier one, Work, is @2, as numbers
// count back from the latest start. The cases that use it depend on this order.
const std::vector<DayPlan> kDay = {
    {Dec(17), false, {"09:00-12:00 Work (report)", "18:00-20:00 Sport (gym)"}}};

// Splitting Work, 180 minutes, at 10:15 gives 75 and 105; the second half starts later and is @2,
// which pushes the first to @3. Moving Sport to 11:00 keeps its 120 minutes, so it ends at 13:00
// and only warns of the hour shared with Work. A split at 20:00 fails because the record's own end
// is not inside it. Start 21:00 with end 20:00 is refused, while Range accepts 22:00 to 01:00 as
// 180 minutes over midnight.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyEdit,
    testing::Values(
        EditCase{"modify_end",
                 kDay,
                 E(K::End, 1, T(19, 0)),
                 "",
                 {"2026-12-17 @1 Sport 18:00 .. 19:00 (1:00) - gym"},
                 {},
                 "2026-12-17 open: 09:00-12:00 Work (report), 18:00-19:00 Sport (gym)"},
        EditCase{"modify_start_of_2",
                 kDay,
                 E(K::Start, 2, T(8, 30)),
                 "",
                 {"2026-12-17 @2 Work 08:30 .. 12:00 (3:30) - report"},
                 {},
                 "2026-12-17 open: 08:30-12:00 Work (report), 18:00-20:00 Sport (gym)"},
        EditCase{"start_after_end_is_no_midnight_run",
                 kDay,
                 E(K::Start, 1, T(21, 0)),
                 "the start 21:00 is after the end 20:00; \"range 21:00 20:00\" makes it run "
                 "over midnight",
                 {},
                 {},
                 ""},
        EditCase{"range_over_midnight",
                 kDay,
                 E(K::Range, 1, T(22, 0), T(1, 0)),
                 "",
                 {"2026-12-17 @1 Sport 22:00 .. 01:00 (3:00) - gym"},
                 {},
                 "2026-12-17 open: 09:00-12:00 Work (report), 22:00-01:00 Sport (gym)"},
        EditCase{"range_of_length_0",
                 kDay,
                 E(K::Range, 1, T(19, 0), T(19, 0)),
                 "a record of length 0 (19:00 .. 19:00) is never written",
                 {},
                 {},
                 ""},
        EditCase{"move_keeps_the_length_and_warns_of_the_overlap",
                 kDay,
                 E(K::Move, 1, T(11, 0)),
                 "",
                 {"2026-12-17 @1 Sport 11:00 .. 13:00 (2:00) - gym"},
                 {"@1 11:00 .. 13:00 Sport overlaps @2 Work 09:00 .. 12:00 (3:00) - report"},
                 "2026-12-17 open: 09:00-12:00 Work (report), 11:00-13:00 Sport (gym)"},
        EditCase{"split_keeps_category_and_comment",
                 kDay,
                 E(K::Split, 2, T(10, 15)),
                 "",
                 {"2026-12-17 @3 Work 09:00 .. 10:15 (1:15) - report",
                  "2026-12-17 @2 Work 10:15 .. 12:00 (1:45) - report"},
                 {},
                 "2026-12-17 open: 09:00-10:15 Work (report), 10:15-12:00 Work (report), "
                 "18:00-20:00 Sport (gym)"},
        EditCase{"split_outside",
                 kDay,
                 E(K::Split, 1, T(20, 0)),
                 "20:00 is not within 2026-12-17 @1 Sport 18:00 .. 20:00 (2:00) - gym",
                 {},
                 {},
                 ""},
        EditCase{"join_adjacent",
                 {{Dec(17),
                   false,
                   {"09:00-10:00 Work (a)", "10:00-11:00 Work (b)", "12:00-13:00 Lunch"}}},
                 E(K::Join, 2, 0, 0, "", 3),
                 "",
                 {"2026-12-17 @2 Work 09:00 .. 11:00 (2:00) - a; b"},
                 {},
                 "2026-12-17 open: 09:00-11:00 Work (a; b), 12:00-13:00 Lunch"},
        EditCase{"join_two_categories",
                 {{Dec(17), false, {"09:00-10:00 Work", "10:00-11:00 Lunch"}}},
                 E(K::Join, 1, 0, 0, "", 2),
                 "@1 is Lunch, @2 is Work; only records of one category are joined",
                 {},
                 {},
                 ""},
        EditCase{"join_apart",
                 {{Dec(17), false, {"09:00-10:00 Work", "10:30-11:00 Work"}}},
                 E(K::Join, 1, 0, 0, "", 2),
                 "2026-12-17 @2 Work 09:00 .. 10:00 (1:00) and 2026-12-17 @1 Work 10:30 .. 11:00 "
                 "(0:30) do not meet; only adjacent records are joined",
                 {},
                 {},
                 ""},
        EditCase{"delete",
                 kDay,
                 E(K::Delete, 2),
                 "",
                 {"2026-12-17 @2 Work 09:00 .. 12:00 (3:00) - report"},
                 {},
                 "2026-12-17 open: 18:00-20:00 Sport (gym)"},
        EditCase{"comment",
                 kDay,
                 E(K::Comment, 1, 0, 0, "swim"),
                 "",
                 {"2026-12-17 @1 Sport 18:00 .. 20:00 (2:00) - swim"},
                 {},
                 "2026-12-17 open: 09:00-12:00 Work (report), 18:00-20:00 Sport (swim)"},
        EditCase{"category_in_other_letter_case",
                 kDay,
                 E(K::Category, 1, 0, 0, "lunch"),
                 "",
                 {"2026-12-17 @1 Lunch 18:00 .. 20:00 (2:00) - gym"},
                 {},
                 "2026-12-17 open: 09:00-12:00 Work (report), 18:00-20:00 Lunch (gym)"},
        EditCase{"category_missing",
                 kDay,
                 E(K::Category, 1, 0, 0, "Sprot"),
                 "no category \"Sprot\"; did you mean \"Sport\"?",
                 {},
                 {},
                 ""},
        EditCase{"duplicate_made",
                 {{Dec(17), false, {"09:00-10:00 Work", "11:00-12:00 Work"}}},
                 E(K::Move, 1, T(9, 0)),
                 "the record is there already: 2026-12-17 @2 Work 09:00 .. 10:00 (1:00)",
                 {},
                 {},
                 ""},
        EditCase{"closed_day",
                 {{Dec(17), true, {"09:00-10:00 Work"}}},
                 E(K::Delete, 1),
                 "@1 is in a closed day of 2026-12-17; reopen it first: Undo of Calculate! in "
                 "the window, or zorvan-cli reopen 2026-12-17 --yes",
                 {},
                 {},
                 ""},
        EditCase{"no_such_number",
                 kDay,
                 E(K::Delete, 3),
                 "there is no record @3 on 2026-12-17 (@1 .. @2)",
                 {},
                 {},
                 ""},
        EditCase{"no_records",
                 {},
                 E(K::Comment, 1, 0, 0, "x"),
                 "there are no records on 2026-12-17",
                 {},
                 {},
                 ""}),
    [](const auto& info) { return ::testsupport::Words(info.param.name); });

TEST(CheckRecord, RefusesLengthZeroAndDuplicatesAndNamesOverlaps) {
    // By start over both days of the date, Sport is @1, Lunch @2 and Work @3; the expected texts
    // rely on these numbers.
    Diary3 diary({{Dec(17), false, {"09:00-10:00 Work (a)", "22:00-02:00 Sport"}},
                  {Dec(17), false, {"12:00-13:00 Lunch"}}});
    TRecord r;
    r.Name = "Work";
    r.Start = T(9, 0);
    r.Stop = T(10, 0);
    r.Comment = "a";
    EXPECT_EQ(CheckRecord(diary.days, Dec(17), r).Refused,
              "the record is there already: 2026-12-17 @3 Work 09:00 .. 10:00 (1:00) - a");
    // A duplicate agrees in the comment as well. With another comment the same times and category
    // are allowed and reported as an overlap, which refuses nothing.
    r.Comment = "b";
    const RecordCheck other = CheckRecord(diary.days, Dec(17), r);
    EXPECT_EQ(other.Refused, "");
    EXPECT_EQ(other.Overlaps, (std::vector<std::string>{"@3 Work 09:00 .. 10:00 (1:00) - a"}));
    r.Start = r.Stop = T(11, 0);
    EXPECT_EQ(CheckRecord(diary.days, Dec(17), r).Refused,
              "a record of length 0 (11:00 .. 11:00) is never written");
    // The record over midnight is met by one that starts before it ends.
    r.Start = T(23, 0);
    // Sport's stop, 120, is less than its start, 1320. Compared as they stand, 1380 would lie
    // beyond 120 and the overlap would be missed; the stop has to count as 120 + 1440 = 1560.
    r.Stop = T(23, 30);
    EXPECT_EQ(CheckRecord(diary.days, Dec(17), r).Overlaps,
              (std::vector<std::string>{"@1 Sport 22:00 .. 02:00 (4:00)"}));
    // Another date's records are not met.
    EXPECT_TRUE(CheckRecord(diary.days, Dec(18), r).Overlaps.empty());
}

TEST(ReopenDate, OpensEveryClosedDayOfTheDateAndDropsItsTotals) {
    // Three days that separate the rules: index 0 is the closed day to open, index 1 is closed but
    // on another date, and index 2 has the date but is open already, so only 0 is returned.
    Diary3 diary({{Dec(17), true, {"09:00-10:00 Work"}},
                  {Dec(16), true, {"09:00-10:00 Work"}},
                  {Dec(17), false, {}}});
    // The pointer is used again after the reopen and after the undo, so the test counts on both
    // changing this day in place.
    auto* day = diary.days.At<TTimeArray>(0);
    day->Totals->Add();
    day->At<TRecord>(0)->Duration = 60;
    DiaryEditor editor(diary);
    EXPECT_EQ(ReopenDate(diary, editor, Dec(17)), std::vector<int32_t>{0});
    EXPECT_EQ(DaysText(diary), "2026-12-17 open: 09:00-10:00 Work; 2026-12-16 closed: "
                               "09:00-10:00 Work; 2026-12-17 open:");
    EXPECT_EQ(day->Totals->Count(), 0);
    EXPECT_EQ(day->At<TRecord>(0)->Duration, 0);
    // A second reopen finds nothing closed. It must not add an undo step either, or the single
    // Undo below would take back that one and leave the day open.
    EXPECT_TRUE(ReopenDate(diary, editor, Dec(17)).empty());
    editor.Undo();
    EXPECT_TRUE(day->Closed);
}

// One choice of what to continue. When neither number nor category is set, the record that ended
// last decides. An empty category_chosen stands for a refusal, so a case cannot expect success
// with an empty category.
struct ContinueCase {
    const char* name;
    std::vector<DayPlan> days;
    std::optional<int32_t> number;
    std::optional<std::string> category;
    std::string category_chosen; // empty: refused
    std::string comment;
};

void PrintTo(const ContinueCase& c, std::ostream* os) {
    *os << c.name;
}

class Continue : public testing::TestWithParam<ContinueCase> {};

TEST_P(Continue, ChoosesCategoryAndComment) {
    const ContinueCase& c = GetParam();
    Diary3 diary(c.days);
    const ContinueChoice choice =
        ChooseContinue(diary, Dec(17), c.number, std::nullopt, c.category);
    EXPECT_EQ(choice.Ok, !c.category_chosen.empty()) << choice.Message;
    EXPECT_EQ(choice.category, c.category_chosen);
    EXPECT_EQ(choice.comment, c.comment);
}

// Sport of the 16th runs to 01:30 on the 17th, later than Work's 01:00, so it wins. In the next
// case Work ends at 12:00, after Lunch at 11:00, though Lunch started later; a closed day counts.
// With nothing named the 15th is too old, but a named category is looked for as far back as the
// 1st and brings the comment of its 18:00 record. Lunch without a record gives an empty comment;
// Golf, which is no category, is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Continue,
    testing::Values(
        // Yesterday's record over midnight ended after today's first one.
        ContinueCase{"ended_last_over_midnight",
                     {{Dec(16), false, {"22:00-01:30 Sport (late)"}},
                      {Dec(17), false, {"00:00-01:00 Work (early)"}}},
                     {},
                     {},
                     "Sport",
                     "late"},
        ContinueCase{"ended_last_not_started_last",
                     {{Dec(17), true, {"09:00-12:00 Work (report)", "10:00-11:00 Lunch"}}},
                     {},
                     {},
                     "Work",
                     "report"},
        ContinueCase{
            "older_dates_do_not_count", {{Dec(15), false, {"09:00-10:00 Work"}}}, {}, {}, "", ""},
        ContinueCase{"record_number",
                     {{Dec(17), false, {"09:00-10:00 Work (a)", "10:00-11:00 Lunch (b)"}}},
                     2,
                     {},
                     "Work",
                     "a"},
        ContinueCase{"category_latest_anywhere",
                     {{Dec(1), false, {"09:00-10:00 Sport (old)", "18:00-19:00 Sport (new)"}},
                      {Dec(17), false, {"10:00-11:00 Lunch"}}},
                     {},
                     std::string("sport"),
                     "Sport",
                     "new"},
        ContinueCase{"category_never_recorded", {}, {}, std::string("Lunch"), "Lunch", ""},
        ContinueCase{"category_missing", {}, {}, std::string("Golf"), "", ""}),
    [](const auto& info) { return ::testsupport::Words(info.param.name); });

} // namespace
} // namespace zorvan

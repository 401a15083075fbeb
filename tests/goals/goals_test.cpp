// Goals: the file beside the diary (its text, its merge of two writers), the
// amount of a goal for a period, met and missed, the report's Goal column and
// this week so far.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calculation/report.h"
#include "calculation/tableforms.h"
#include "data/textforms.h"
#include "goals/goals.h"
#include "goals/progress.h"
#include "support/folder_test.h"
#include "support/param_name.h"
#include "support/report_diary.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

using fixtures::ReportDiary;

// ---- the amount of a goal for a period ----

struct AmountCase {
    // One period to add up: weekly is minutes a week, starts holds the serial date of each
    // selected week, month or year, and amount is the goal expected for all of them together, in
    // whole minutes.
    const char* name;
    ReportPeriod period;
    std::vector<double> starts;
    int32_t weekly;
    int64_t days;
    int32_t amount;
};

class GoalAmount : public testing::TestWithParam<AmountCase> {};

// Days are counted first and the weekly amount is spread over them, so two selected months of 30
// and 31 days count as 61, and 7 minutes a week becomes 7 * 61 / 7 = 61.
TEST_P(GoalAmount, IsTheWeeklyAmountTimesTheDaysOverSeven) {
    const AmountCase& c = GetParam();
    // The day count is checked on its own as well, so a failure shows whether the calendar or the
    // rounding went wrong.
    EXPECT_EQ(PeriodDays(c.period, c.starts), c.days);
    // The result is rounded to the nearest minute, not cut off: 745.71 has to give 746, while
    // 797.14 gives 797. With no start selected there are 0 days and the goal is 0.
    EXPECT_EQ(GoalForDays(c.weekly, PeriodDays(c.period, c.starts)), c.amount);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoalAmount,
    testing::Values(
        AmountCase{"Week", ReportPeriod::Week, {DateToSerial(2026, 12, 14)}, 180, 7, 180},
        AmountCase{"TwoWeeks",
                   ReportPeriod::Week,
                   {DateToSerial(2026, 12, 7), DateToSerial(2026, 12, 14)},
                   300,
                   14,
                   600},
        // 180 * 31 / 7 = 797.14
        AmountCase{"MonthOf31", ReportPeriod::Month, {DateToSerial(2026, 12, 1)}, 180, 31, 797},
        // 180 * 29 / 7 = 745.71
        AmountCase{"LeapFebruary", ReportPeriod::Month, {DateToSerial(2024, 2, 1)}, 180, 29, 746},
        AmountCase{"February", ReportPeriod::Month, {DateToSerial(2026, 2, 1)}, 70, 28, 280},
        // 180 * 365 / 7 = 9385.71; 180 * 366 / 7 = 9411.43
        AmountCase{"Year", ReportPeriod::Year, {DateToSerial(2026, 1, 1)}, 180, 365, 9386},
        AmountCase{"LeapYear", ReportPeriod::Year, {DateToSerial(2024, 1, 1)}, 180, 366, 9411},
        AmountCase{"TwoMonths",
                   ReportPeriod::Month,
                   {DateToSerial(2026, 11, 1), DateToSerial(2026, 12, 1)},
                   7,
                   61,
                   61},
        AmountCase{"NothingSelected", ReportPeriod::Week, {}, 180, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- met and missed ----

struct MetCase {
    // Both minutes and goal are in minutes. The cases sit on the limit and on both sides of it,
    // because equality counts as met for an aim and for a budget alike.
    const char* name;
    GoalKind kind;
    int32_t minutes;
    int32_t goal;
    bool met;
};

class GoalMetCase : public testing::TestWithParam<MetCase> {};

TEST_P(GoalMetCase, AimsAreMetAtOrAboveBudgetsAtOrBelow) {
    const MetCase& c = GetParam();
    EXPECT_EQ(GoalMet(c.kind, c.minutes, c.goal), c.met);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoalMetCase,
                         testing::Values(MetCase{"AimUnder", GoalKind::AtLeast, 179, 180, false},
                                         MetCase{"AimExactly", GoalKind::AtLeast, 180, 180, true},
                                         MetCase{"AimOver", GoalKind::AtLeast, 181, 180, true},
                                         MetCase{"BudgetUnder", GoalKind::AtMost, 299, 300, true},
                                         MetCase{"BudgetExactly", GoalKind::AtMost, 300, 300, true},
                                         MetCase{"BudgetOver", GoalKind::AtMost, 340, 300, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two numbers use different scales: value is a percentage as a float, aim is in hundredths of
// a percent. A value of 31.25 stands for 3125 and so reaches an aim of 3000.
struct ValueCase {
    const char* name;
    float value;
    int32_t aim;
    bool met;
};

class ValueAim : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueAim, IsMetWhenTheShownValueReachesIt) {
    const ValueCase& c = GetParam();
    // The comparison keeps the sign. With an aim of -500, a value of -4.0 (-400) lies above it and
    // is met, while -6.0 (-600) lies below it and is missed.
    EXPECT_EQ(ValueAimMet(c.value, c.aim), c.met);
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueAim,
                         testing::Values(ValueCase{"Under", 27.4f, 3000, false},
                                         ValueCase{"Exactly", 30.0f, 3000, true},
                                         ValueCase{"Over", 31.25f, 3000, true},
                                         ValueCase{"NegativeAimMet", -4.0f, -500, true},
                                         ValueCase{"NegativeAimMissed", -6.0f, -500, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- typed amounts ----

struct TypedCase {
    // Shared by the weekly time and the percentage tests. An empty read means that the text must
    // be refused, which differs from a valid zero such as "0:00".
    const char* text;
    std::optional<int32_t> read;
};

class WeeklyTime : public testing::TestWithParam<TypedCase> {};

TEST_P(WeeklyTime, IsReadAsHoursAndMinutes) {
    // The result is in minutes: "12:30" is 12 * 60 + 30 = 750. The upper limit is a whole week,
    // 168 * 60 = 10080, so "168:01" is refused. Minutes need two digits and must stay below 60,
    // whereas the hours may have a leading zero.
    EXPECT_EQ(ReadWeeklyTime(GetParam().text), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeeklyTime,
    testing::Values(TypedCase{"3:00", 180}, TypedCase{"03:00", 180}, TypedCase{"12:30", 750},
                    TypedCase{"168:00", 10080}, TypedCase{"0:00", 0},
                    TypedCase{"168:01", std::nullopt}, TypedCase{"3:60", std::nullopt},
                    TypedCase{"3", std::nullopt}, TypedCase{"3:0", std::nullopt},
                    TypedCase{"-1:00", std::nullopt}, TypedCase{"a:00", std::nullopt},
                    TypedCase{"", std::nullopt}),
    [](const auto& info) {
        // GoogleTest needs a distinct name for each case. The index provides that even where the
        // words made from two texts come out the same.
        return ::testsupport::Words(info.param.text) + "_" + std::to_string(info.index);
    });

class AimPercent : public testing::TestWithParam<TypedCase> {};

TEST_P(AimPercent, IsReadInHundredths) {
    // "30.5" means 30.50 and reads as 3050, not 3005. A percent sign at the end is accepted; a
    // third decimal, a decimal comma and anything above 100 are refused instead of being rounded
    // or clamped.
    EXPECT_EQ(ReadAimPercent(GetParam().text), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AimPercent,
    testing::Values(TypedCase{"30", 3000}, TypedCase{"30.5", 3050}, TypedCase{"30.00", 3000},
                    TypedCase{"30%", 3000}, TypedCase{"-5", -500}, TypedCase{"100", 10000},
                    TypedCase{"100.01", std::nullopt}, TypedCase{"30.001", std::nullopt},
                    TypedCase{"thirty", std::nullopt}, TypedCase{"", std::nullopt},
                    TypedCase{"30,5", std::nullopt}),
    [](const auto& info) {
        return ::testsupport::Words(info.param.text) + "_" + std::to_string(info.index);
    });

// The decimals are padded to two digits and the sign appears once: -505 splits into -5 and 05,
// giving "-5.05%" and neither "-5.5%" nor "-5.-5%".
TEST(AimText, HasTwoDecimals) {
    EXPECT_EQ(AimText(3000), "30.00%");
    EXPECT_EQ(AimText(2740), "27.40%");
    EXPECT_EQ(AimText(-505), "-5.05%");
}

// ---- the file ----

Goals Sample() {
    Goals goals;
    goals.Set({"Sport", GoalKind::AtLeast, 180});
    goals.Set({"TV", GoalKind::AtMost, 300});
    // This name holds a real backslash and a real line break. The file keeps one goal per line, so
    // without escaping the name would split its own entry in two.
    goals.Set({"Line\\break\nhere", GoalKind::AtLeast, 60});
    goals.ValueAim = 3000;
    return goals;
}

TEST(GoalsFile, TextReadsBackAsTheSameGoals) {
    const std::string text = GoalsText(Sample());
    // The exact text is pinned because it is the file format. Goals stand in the order they were
    // set, with the value aim last. In the file a backslash becomes two, and a line break becomes
    // a backslash followed by n.
    EXPECT_EQ(text, "zorvan-goals 1\n"
                    "goal=at-least 180 Sport\n"
                    "goal=at-most 300 TV\n"
                    "goal=at-least 60 Line\\\\break\\nhere\n"
                    "value=at-least 3000\n");
    // The reason is optional, so a caller that doesn't need it passes nullptr.
    const std::optional<Goals> read = ParseGoals(text, nullptr);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == Sample());
}

// Each text has a single fault, and except in the case about the first line itself, that first
// line is right, so the refusal comes from the fault named.
struct BadFileCase {
    const char* name;
    const char* text;
};

class BadGoalsFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(BadGoalsFile, IsRefusedWithAReason) {
    // A refusal has two parts: no goals are returned, and the caller gets a text it can show. The
    // wording is left open here.
    std::string why;
    EXPECT_FALSE(ParseGoals(GetParam().text, &why));
    EXPECT_FALSE(why.empty());
}

// The edges are deliberate: 10081 is one minute more than a week holds, "180 " is followed by an
// empty name, the backslash before b starts no known escape, and the value accepts at-least but
// not at-most.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadGoalsFile,
    testing::Values(BadFileCase{"NoFirstLine", "goal=at-least 180 Sport\n"},
                    BadFileCase{"BadKind", "zorvan-goals 1\ngoal=about 180 Sport\n"},
                    BadFileCase{"BadMinutes", "zorvan-goals 1\ngoal=at-least 1x0 Sport\n"},
                    BadFileCase{"TooManyMinutes", "zorvan-goals 1\ngoal=at-least 10081 Sport\n"},
                    BadFileCase{"NoName", "zorvan-goals 1\ngoal=at-least 180 \n"},
                    BadFileCase{"BadEscape", "zorvan-goals 1\ngoal=at-least 180 a\\b\n"},
                    BadFileCase{"BadValue", "zorvan-goals 1\nvalue=at-most 3000\n"},
                    BadFileCase{"NotKeyValue", "zorvan-goals 1\nSport\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GoalsFile, UnknownKeysArePassedOver) {
    // The unknown key stands before the goal, which shows that reading goes on after it. A line
    // with no key at all is treated differently and refuses the whole file, as the NotKeyValue
    // case above shows.
    const std::optional<Goals> read =
        ParseGoals("zorvan-goals 1\nlater=something\ngoal=at-most 60 TV\n", nullptr);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Categories.size(), 1u);
    EXPECT_EQ(read->Categories[0].Category, "TV");
}

// ---- two writers ----

struct MergeCase {
    // A three-way merge: base is what this writer read, mine is what it wants to save, now is what
    // the file holds at that moment, and merged is the expected outcome.
    const char* name;
    Goals base, mine, now, merged;
};

// Sets the goals in list order. The order matters to the tests that compare through GoalsText,
// since the text lists goals as they were set.
Goals Of(std::vector<CategoryGoal> list, std::optional<int32_t> value = std::nullopt) {
    Goals goals;
    for (const CategoryGoal& g : list)
        goals.Set(g);
    goals.ValueAim = value;
    return goals;
}

const CategoryGoal kSport{"Sport", GoalKind::AtLeast, 180};
// Has the same category name as kSport with another amount, so the merge sees a changed goal and
// not an added one.
const CategoryGoal kSport4{"Sport", GoalKind::AtLeast, 240};
const CategoryGoal kTV{"TV", GoalKind::AtMost, 300};
const CategoryGoal kRead{"Read", GoalKind::AtLeast, 120};

class GoalsMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(GoalsMerge, AppliesOnlyThisWritersChanges) {
    const MergeCase& c = GetParam();
    // The difference between base and mine is applied to now. Comparing the texts checks the order
    // too: goals already in the file keep their places and newly added ones follow them.
    const Goals merged = MergeGoals(c.base, c.mine, c.now);
    EXPECT_EQ(GoalsText(merged), GoalsText(c.merged));
}

// In TheirsRemovedMineUntouched, Sport is still in mine but equals base, so it is no change of
// this writer and stays removed. In SameGoalMineWins both sides changed Sport, and mine (240)
// replaces theirs. In ValueRemovedTheirsKept the value is in base but not in mine, which counts as
// a removal even though the file still has it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoalsMerge,
    testing::Values(MergeCase{"BothAdd", Of({kSport}), Of({kSport, kTV}), Of({kSport, kRead}),
                              Of({kSport, kRead, kTV})},
                    MergeCase{"MineChangesTheirsAdds", Of({kSport}), Of({kSport4}),
                              Of({kSport, kTV}), Of({kSport4, kTV})},
                    MergeCase{"MineRemovesTheirsAdds", Of({kSport, kTV}), Of({kTV}),
                              Of({kSport, kTV, kRead}), Of({kTV, kRead})},
                    MergeCase{"TheirsRemovedMineUntouched", Of({kSport, kTV}),
                              Of({kSport, kTV}, 3000), Of({kTV}), Of({kTV}, 3000)},
                    MergeCase{"SameGoalMineWins", Of({kSport}), Of({kSport4}),
                              Of({{"Sport", GoalKind::AtMost, 60}}), Of({kSport4})},
                    MergeCase{"ValueRemovedTheirsKept", Of({}, 3000), Of({}), Of({kTV}, 3000),
                              Of({kTV})},
                    MergeCase{"NoChangesKeepsTheirs", Of({kSport}), Of({kSport}), Of({kTV}, 2500),
                              Of({kTV}, 2500)}),
    [](const auto& info) { return std::string(info.param.name); });

class GoalsStoreTest : public testsupport::FolderTest {};

TEST_F(GoalsStoreTest, TwoWritersChangingDifferentGoalsKeepBoth) {
    testsupport::WriteFile(path, "");
    Goals first;
    ASSERT_TRUE(WriteGoals(path, Goals(), Of({kSport}), 0, &first, nullptr));
    // Two programs read the same file.
    const Goals baseA = ReadGoals(path).Found;
    // Both copies are read before either side writes, so each writer starts from the same state,
    // with Sport as the only goal.
    const Goals baseB = ReadGoals(path).Found;
    Goals mineA = baseA;
    mineA.Set(kTV);
    Goals mineB = baseB;
    mineB.Remove("Sport");
    mineB.ValueAim = 3000;
    std::string error;
    // B saves first, which leaves A's base out of date: it still lists Sport, and it knows nothing
    // of the value aim.
    ASSERT_TRUE(WriteGoals(path, baseB, mineB, 0, nullptr, &error)) << error;
    Goals written;
    ASSERT_TRUE(WriteGoals(path, baseA, mineA, 0, &written, &error)) << error;
    // The written goals are the merged ones, not mineA. A never touched Sport, so its old copy
    // doesn't bring Sport back, and B's value of 3000 stays next to A's new TV goal.
    EXPECT_EQ(GoalsText(written), GoalsText(Of({kTV}, 3000)));
    const GoalsState read = ReadGoals(path);
    ASSERT_EQ(read.Status, GoalsState::Status::Read);
    EXPECT_EQ(GoalsText(read.Found), GoalsText(Of({kTV}, 3000)));
}

TEST_F(GoalsStoreTest, NoGoalsLeftMeansNoFile) {
    testsupport::WriteFile(path, "");
    ASSERT_TRUE(WriteGoals(path, Goals(), Of({kSport}), 0, nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::exists(GoalsPath(path)));
    EXPECT_EQ(GoalsPath(path), (dir / "base.goals").string());
    // Sport has to be in the base here, because only then does its absence from the new goals
    // count as a removal. With an empty base there would be no change to apply, and the goal would
    // stay.
    ASSERT_TRUE(WriteGoals(path, Of({kSport}), Goals(), 0, nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists(GoalsPath(path)));
    // A file that isn't there is a normal state with its own status, None, distinct from
    // Unreadable, which blocks writing.
    EXPECT_EQ(ReadGoals(path).Status, GoalsState::Status::None);
}

TEST_F(GoalsStoreTest, AnUnreadableFileIsNeverWrittenOver) {
    testsupport::WriteFile(path, "");
    testsupport::WriteFile(GoalsPath(path), "not goals\n");
    std::string error;
    // Saving means merging with what the file holds. When that can't be parsed, the write has to
    // fail with a reason and leave the bytes as they were, or the user's content would be lost.
    EXPECT_FALSE(WriteGoals(path, Goals(), Of({kSport}), 0, nullptr, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(testsupport::ReadFile(GoalsPath(path)), "not goals\n");
    EXPECT_EQ(ReadGoals(path).Status, GoalsState::Status::Unreadable);
}

TEST_F(GoalsStoreTest, ALinkIsNotFollowed) {
    testsupport::WriteFile(path, "");
    // The target holds valid goals, so the Unreadable status below can only come from the link and
    // not from the content.
    testsupport::WriteFile((dir / "elsewhere").string(), GoalsText(Of({kSport})));
    std::filesystem::create_symlink(dir / "elsewhere", GoalsPath(path));
    EXPECT_EQ(ReadGoals(path).Status, GoalsState::Status::Unreadable);
}

TEST_F(GoalsStoreTest, ANewFileIsNoMoreOpenThanTheDiary) {
    testsupport::WriteFile(path, "");
    // The diary's permissions are narrowed before the first write, because the new goals file is
    // expected to take them over when it is created. Default permissions would often let other
    // users read it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    ASSERT_TRUE(WriteGoals(path, Goals(), Of({kSport}), 0, nullptr, nullptr));
    EXPECT_EQ(std::filesystem::status(GoalsPath(path)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// ---- the report's Goal column ----

class GoalColumnTest : public testing::Test {
  protected:
    // The minutes behind the expected cells: TV is 200 + 160 = 360 over two days, and the week's
    // total is 60 + 360 + 120 = 540, shown as 09:00. The compound Screens adds TV and Work to 480,
    // shown as 08:00.
    void SetUp() override {
        // Week of Mon 14.12.26: Sport 1:00 (weight 100), TV 6:00 (weight -50), Work 2:00.
        diary.Day(DateToSerial(2026, 12, 14), true, {{"Sport", 60, 100}, {"TV", 200, -50}});
        diary.Day(DateToSerial(2026, 12, 15), true, {{"TV", 160, -50}, {"Work", 120, 0}});
        diary.Compound("Screens", {"TV", "Work"});
        // The table is built from the days and compounds alone. This list is what GoalLines
        // consults to tell an existing category from one that is gone.
        for (const char* name : {"Sport", "TV", "Work"})
            diary.categories.At<TCategory>(diary.categories.Add())->Name = name;
    }

    // Builds the week's report in the order the model needs: categories from the days, then rows,
    // then the computed cells, and the Goal column last, since it is added to a finished table and
    // marks sums already in it.
    TextTable Table(const Goals& goals, ReportMode mode, bool averages = false) {
        // Works on the fixture's own model through a reference, so a test can still use it after
        // the call, for example to make a chart from it.
        ReportModel& model = last;
        model.CollectReportCategories(diary.days);
        model.BuildRows(diary.compounds);
        const std::vector<double> starts{DateToSerial(2026, 12, 14)};
        model.ComputeTable(diary.days, diary.compounds, starts, mode, DefaultDayNames(),
                           {ReportPeriod::Week, averages});
        AddGoalColumn(model, goals, starts, ReportPeriod::Week, mode);
        return VisibleTable(model);
    }

    // The cells of a row under the named columns.
    std::vector<std::string> Cells(const TextTable& table, const std::string& row,
                                   const std::vector<std::string>& columns) {
        // Rows are found by their first cell and columns by their caption in the first line. Cells
        // come back in the order the columns were asked for. A row or column that isn't there adds
        // nothing, so the comparison fails on the length instead of reading a wrong cell.
        std::vector<std::string> cells;
        for (const auto& line : table) {
            if (line.empty() || line[0] != row) continue;
            for (const std::string& column : columns)
                for (size_t c = 0; c < table[0].size(); ++c)
                    if (table[0][c] == column) cells.push_back(line[c]);
        }
        return cells;
    }

    ReportDiary diary;
    ReportModel last;
};

struct ColumnCase {
    const char* name;
    Goals goals;
    ReportMode mode;
    const char* row;
    // The Sum cell together with any mark, then the Goal cell.
    std::vector<std::string> sumAndGoal;
};

class GoalColumn : public GoalColumnTest, public testing::WithParamInterface<ColumnCase> {};

TEST_P(GoalColumn, ShowsTheGoalAndMarksAMissedSum) {
    const ColumnCase& c = GetParam();
    const TextTable table = Table(c.goals, c.mode);
    EXPECT_EQ(table[0].back(), "Goal");
    EXPECT_EQ(Cells(table, c.row, {"Sum", "Goal"}), c.sumAndGoal);
}

// The mark ending in \xBC follows a sum short of its aim, the one ending in \xB2 a sum over its
// budget. The Result value is the weighted mean (60 * 100 - 360 * 50) / 540 = -22.22, and a value
// aim shows only in percentage mode. Sport's share is 60 / 540 = 11.11%, yet its goal is still
// judged in time: 60 minutes against 180.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoalColumn,
    testing::Values(
        ColumnCase{"AimMissed",
                   Of({{"Sport", GoalKind::AtLeast, 180}}),
                   ReportMode::Time,
                   "Sport",
                   {"01:00 \xE2\x96\xBC", "03:00"}},
        ColumnCase{"AimMet",
                   Of({{"Sport", GoalKind::AtLeast, 60}}),
                   ReportMode::Time,
                   "Sport",
                   {"01:00", "01:00"}},
        ColumnCase{"BudgetOver",
                   Of({{"TV", GoalKind::AtMost, 300}}),
                   ReportMode::Time,
                   "TV",
                   {"06:00 \xE2\x96\xB2", "05:00"}},
        ColumnCase{"BudgetKept",
                   Of({{"TV", GoalKind::AtMost, 360}}),
                   ReportMode::Time,
                   "TV",
                   {"06:00", "06:00"}},
        ColumnCase{"CompoundOver",
                   Of({{"Screens", GoalKind::AtMost, 420}}),
                   ReportMode::Time,
                   "Screens",
                   {"08:00 \xE2\x96\xB2", "07:00"}},
        ColumnCase{"NoGoalNoCell",
                   Of({{"TV", GoalKind::AtMost, 360}}),
                   ReportMode::Time,
                   "Work",
                   {"02:00", ""}},
        ColumnCase{"ValueAimMissed",
                   Of({}, 3000),
                   ReportMode::Percentage,
                   "Result",
                   {"-22.22% \xE2\x96\xBC", "30.00%"}},
        ColumnCase{
            "ValueAimMet", Of({}, -3000), ReportMode::Percentage, "Result", {"-22.22%", "-30.00%"}},
        ColumnCase{
            "ValueAimNotInTimeMode", Of({}, 3000), ReportMode::Time, "Result", {"09:00", ""}},
        ColumnCase{"PercentageKeepsTheGoalTime",
                   Of({{"Sport", GoalKind::AtLeast, 180}}),
                   ReportMode::Percentage,
                   "Sport",
                   {"11.11% \xE2\x96\xBC", "03:00"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GoalColumnTest, ComesAfterAverageAndTheChartLeavesItOut) {
    const TextTable table = Table(Of({kSport}), ReportMode::Time, true);
    ASSERT_GE(table[0].size(), 3u);
    EXPECT_EQ(table[0][table[0].size() - 3], "Sum");
    EXPECT_EQ(table[0][table[0].size() - 2], "Average");
    EXPECT_EQ(table[0].back(), "Goal");
    // Uses the model that Table has just filled, so Table must run first. Every row is selected.
    const ChartInput chart =
        TableChartInput(last, std::vector<bool>(last.Rows.size(), true), false);
    // Sum being the last caption shows that both Average and Goal are left out of the chart,
    // although the table has them after Sum.
    EXPECT_EQ(chart.ColumnCaptions.back(), "Sum");
}

TEST_F(GoalColumnTest, AGoneCategoryHasNoRowAndIsNamedSo) {
    const Goals goals = Of({kSport, {"Chess", GoalKind::AtLeast, 60}});
    const TextTable table = Table(goals, ReportMode::Time);
    for (const auto& line : table)
        EXPECT_NE(line[0], "Chess");
    // A goal outlives its category: the table silently has no row for Chess, so this list is where
    // the user learns of it. Hours are not padded here, unlike in the table, where the same goal
    // reads "03:00".
    EXPECT_EQ(GoalLines(goals, diary.categories, diary.compounds),
              (std::vector<std::string>{"Sport: at least 3:00 a week",
                                        "Chess: at least 1:00 a week (no such category)"}));
}

TEST_F(GoalColumnTest, WithoutGoalsTheColumnIsEmpty) {
    // A second model computed in the same way but without AddGoalColumn, as the reference for the
    // comparison below.
    ReportModel plain;
    plain.CollectReportCategories(diary.days);
    plain.BuildRows(diary.compounds);
    const std::vector<double> starts{DateToSerial(2026, 12, 14)};
    plain.ComputeTable(diary.days, diary.compounds, starts, ReportMode::Time, DefaultDayNames());
    const TextTable before = VisibleTable(plain);
    const TextTable with = Table(Goals(), ReportMode::Time);
    ASSERT_EQ(with.size(), before.size());
    for (size_t r = 0; r < with.size(); ++r) {
        std::vector<std::string> line = with[r];
        EXPECT_EQ(line.back(), r == 0 ? "Goal" : "");
        // With the last cell taken off, each line must equal the reference, header included. This
        // also proves that no mark is put on a sum when there are no goals.
        line.pop_back();
        EXPECT_EQ(line, before[r]);
    }
}

// ---- this week so far ----

TEST(WeekSoFarText, NamesEachGoalAndTheValue) {
    ReportDiary diary;
    for (const char* name : {"Sport", "TV"})
        diary.categories.At<TCategory>(diary.categories.Add())->Name = name;
    diary.Compound("Fun", {"Sport", "TV"});
    WeekSoFar week;
    // The minutes hold only plain categories. Fun has no entry of its own and must be added up
    // from its parts: 90 + 340 = 430, written 7:10, which reaches its aim of 400, written 6:40.
    week.minutes = {{"Sport", 90}, {"TV", 340}};
    week.value = 27.4f;
    const Goals goals = Of({{"Sport", GoalKind::AtLeast, 180},
                            {"TV", GoalKind::AtMost, 300},
                            {"Fun", GoalKind::AtLeast, 400},
                            {"Chess", GoalKind::AtLeast, 60}},
                           3000);
    // Each kind of goal has its own verdict: an aim is behind or reached, a budget that is
    // exceeded is over. Chess has no minutes and no category, so it shows 0:00 and says why. The
    // value comes last and carries no verdict.
    EXPECT_EQ(WeekSoFarText(goals, week, diary.categories, diary.compounds),
              "Sport 1:30 of at least 3:00 (behind); TV 5:40 of at most 5:00 (over); Fun 7:10 of at least "
              "6:40 (reached); Chess 0:00 of at least 1:00 (no such category); value 27.40% of "
              "at least 30.00%");
    // Without goals the text is empty even though the week has minutes and a value, so there is
    // nothing to show.
    EXPECT_EQ(WeekSoFarText(Goals(), week, diary.categories, diary.compounds), "");
}

// A diary not named .dat keeps its whole name, as its copies, locks and
// running record do: work.old and work.dat never share one goals file.
TEST(GoalsPathTest, ADiaryNotNamedDatKeepsItsWholeName) {
    // The path is worked out from the diary's name alone; the test creates none of these files.
    // Only a .dat ending is replaced, any other is kept and .goals is added after it.
    const struct {
        const char* diary;
        const char* goals;
    } cases[] = {{"/d/base.dat", "/d/base.goals"},
                 {"/d/work.old", "/d/work.old.goals"},
                 {"/d/x.txt", "/d/x.txt.goals"}};
    for (const auto& c : cases)
        EXPECT_EQ(GoalsPath(c.diary), c.goals) << c.diary;
}

} // namespace
} // namespace zorvan

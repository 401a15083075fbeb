// zorvan-cli goals, report --goals and status against the goals: the forms
// of the command, its refusals (which write nothing), and that without goals
// every output is as it was.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli_with.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "goals/goals.h"
#include "support/cli_run.h"
#include "support/folder_test.h"
#include "support/param_name.h"
#include "support/report_diary.h"
#include "support/tempdir.h"
#include "support/track_diary.h"

namespace zorvan {
namespace {

using testsupport::Cli;
using testsupport::CliRun;
using testsupport::ReadFile;
using testsupport::WriteFile;

// A diary for the week of Monday 14.12.2026 with one closed day and one open day, Wednesday the
// 16th. Reports count only the closed day, while status counts both, so the two give different
// sums for the same week.
class GoalsCliTest : public testsupport::FolderTest {
  protected:
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        if (HasFatalFailure()) return;
        fixtures::ReportDiary diary;
        for (auto [name, weight] : std::vector<std::pair<const char*, int>>{
                 {"Sport", 100}, {"TV", -50}, {"Work", 50}, {"Play", -20}}) {
            auto* category = diary.categories.At<TCategory>(diary.categories.Add());
            category->Name = name;
            category->Weight = weight;
        }
        // A compound can have a goal like a category. Its Work part lies only on the open day, so
        // a report sees just the TV time in it.
        diary.Compound("Screens", {"TV", "Work"});
        // The closed day carries totals in minutes with their weights. Its value is (60 * 100 -
        // 200 * 50) / 260, or -15.38%.
        diary.Day(DateToSerial(2026, 12, 14), true, {{"Sport", 60, 100}, {"TV", 200, -50}});
        auto* today = diary.Day(DateToSerial(2026, 12, 16), false);
        // The texts are cut at fixed places: start at 0, stop at 6, name from 12. Hours therefore
        // need two digits, as in 09:00.
        for (const char* text : {"09:00-10:00 Work", "11:00-12:00 Play"}) {
            auto* record = today->At<TRecord>(today->Add());
            record->Start = *ReadTime(std::string(text).substr(0, 5));
            record->Stop = *ReadTime(std::string(text).substr(6, 5));
            record->Name = std::string(text).substr(12);
        }
        WriteFile(path, SaveTablesToBytes(diary));
        // No goals file is written here, so each test starts without goals and makes its own.
        goals = GoalsPath(path);
    }

    // Runs the goals command on this diary. The words are what follows the options, so an empty
    // list asks for the listing.
    CliRun Goals(std::vector<std::string> words) {
        words.insert(words.begin(), {"goals", "--data", path});
        return Cli(words);
    }

    // Status as of Wednesday at 14:00, two hours after the last record ends. The clock is fixed,
    // since 'today' and 'this week' in the answer depend on it.
    CliRun Status() {
        return testsupport::CliWith(testsupport::At(testsupport::Local(2026, 12, 16, 14, 0)),
                                    {"status", "--data", path});
    }

    // Built with the fixture, before SetUp and any use of local time: which instant 14:00 is
    // depends on the zone.
    testsupport::InZone berlin_{"Europe/Berlin"};
    std::string goals;
};

TEST_F(GoalsCliTest, SetListAndUnset) {
    EXPECT_EQ(Goals({}).out, "no goals\n");
    // The name is matched without regard to case, and the answer spells it as the diary does.
    CliRun r = Goals({"set", "sport", "at-least", "3:00"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Sport: at least 3:00 a week\n");
    r = Goals({"set", "TV", "at-most", "05:00"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = Goals({"set", "Screens", "at-most", "10:30"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The value aim has no category, so --value stands where the name would.
    r = Goals({"set", "--value", "at-least", "30"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "value: at least 30.00% a week\n");
    // Times are kept in minutes, so 10:30 becomes 630, and the percent in hundredths, so 30
    // becomes 3000. Names come last on their line.
    EXPECT_EQ(ReadFile(goals), "zorvan-goals 1\n"
                               "goal=at-least 180 Sport\n"
                               "goal=at-most 300 TV\n"
                               "goal=at-most 630 Screens\n"
                               "value=at-least 3000\n");
    r = Goals({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Sport: at least 3:00 a week\n"
                     "TV: at most 5:00 a week\n"
                     "Screens: at most 10:30 a week\n"
                     "value: at least 30.00% a week\n");
    r = Goals({"unset", "tv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "goal of TV removed\n");
    r = Goals({"unset", "--value"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Removing a goal leaves the others in the order they had.
    EXPECT_EQ(ReadFile(goals), "zorvan-goals 1\n"
                               "goal=at-least 180 Sport\n"
                               "goal=at-most 630 Screens\n");
    ASSERT_EQ(Goals({"unset", "Sport"}).status, 0);
    ASSERT_EQ(Goals({"unset", "Screens"}).status, 0);
    // With the last goal the file itself goes, rather than staying behind with its heading alone.
    EXPECT_FALSE(std::filesystem::exists(goals));
}

TEST_F(GoalsCliTest, AGoalOfAGoneCategoryIsListedAsSuch) {
    // Written directly, because goals set refuses a name the diary does not have.
    WriteFile(goals, "zorvan-goals 1\ngoal=at-least 60 Chess\n");
    EXPECT_EQ(Goals({}).out, "Chess: at least 1:00 a week (no such category)\n");
    // It can still be removed by its name.
    EXPECT_EQ(Goals({"unset", "Chess"}).status, 0);
}

// Status 2 is for words that do not form a goals command, status 3 for a well-formed one whose
// name or amount cannot be used, or whose goal is not there.
struct RefusalCase {
    const char* name;
    std::vector<std::string> words;
    int status;
    const char* message; // part of what stderr says
};

// The fixture is already a googletest test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GoalsRefusal : public GoalsCliTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(GoalsRefusal, ExitsWithItsStatusAndWritesNothing) {
    const RefusalCase& c = GetParam();
    // A goal is there beforehand, so the comparison at the end notices a file that was rewritten
    // or removed as well as one that was added to.
    const std::string before = "zorvan-goals 1\ngoal=at-least 180 Sport\n";
    WriteFile(goals, before);
    const CliRun r = Goals(c.words);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(goals), before);
}

// A week has 7 * 24 = 168 hours, so 169:00 is just over the limit, as 101 is for a percent.
// UnsetTwo names Sport, which does have a goal, and that goal must survive the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoalsRefusal,
    testing::Values(
        RefusalCase{"UnknownCategory", {"set", "Sprot", "at-least", "3:00"}, 3, "no category"},
        RefusalCase{"BadTime", {"set", "TV", "at-most", "5h"}, 3, "is not a time a week"},
        RefusalCase{"TooMuchTime", {"set", "TV", "at-most", "169:00"}, 3, "at most 168:00"},
        RefusalCase{"BadPercent", {"set", "--value", "at-least", "thirty"}, 3, "is not a percent"},
        RefusalCase{
            "PercentOverAHundred", {"set", "--value", "at-least", "101"}, 3, "is not a percent"},
        RefusalCase{"UnsetWhatIsNotSet", {"unset", "TV"}, 3, "there is no goal"},
        RefusalCase{"UnsetNoValueAim", {"unset", "--value"}, 3, "there is no value aim"},
        RefusalCase{"UnknownAction", {"change", "TV"}, 2, "unknown goals action"},
        RefusalCase{"SetTooShort", {"set", "TV", "at-most"}, 2, "goals set needs"},
        RefusalCase{"BadKind", {"set", "TV", "about", "5:00"}, 2, "bad kind"},
        RefusalCase{"ValueAtMost", {"set", "--value", "at-most", "30"}, 2, "at-least only"},
        RefusalCase{"ValueWithoutAction", {"--value"}, 2, "--value goes with"},
        RefusalCase{"UnsetTwo", {"unset", "TV", "Sport"}, 2, "goals unset needs"},
        RefusalCase{"UnknownOption", {"--goals"}, 2, "unknown option"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GoalsCliTest, ReportGoalsAddsTheGoalColumn) {
    WriteFile(goals, "zorvan-goals 1\ngoal=at-least 180 Sport\ngoal=at-most 180 TV\n"
                     "goal=at-most 600 Screens\nvalue=at-least 3000\n");
    // One date asks for its whole week. The open Wednesday shows n/c and adds nothing to the sums.
    // Sport is under its least and TV over its most, each with its own mark after the sum; Screens
    // at 3:20 keeps within 10:00 and has none. The Goal cell of Result stays empty, as these are
    // times and the aim is a percent.
    CliRun r = Cli({"report", "--data", path, "--format", "tsv", "--goals", "2026-12-14"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Day report: 14.12.26 Mon .. 20.12.26 Sun (1 day)\n"
                     "Name\t14.12 Mon\t15.12 Tue\t16.12 Wed\t17.12 Thu\t18.12 Fri\t19.12 "
                     "Sat\t20.12 Sun\tSum\tGoal\n"
                     "Sport\t01:00\t-\tn/c\t-\t-\t-\t-\t01:00 \xE2\x96\xBC\t03:00\n"
                     "TV\t03:20\t-\tn/c\t-\t-\t-\t-\t03:20 \xE2\x96\xB2\t03:00\n"
                     "Result\t04:20\t-\tn/c\t-\t-\t-\t-\t04:20\t\n"
                     "Screens\t03:20\t-\tn/c\t-\t-\t-\t-\t03:20\t10:00\n");
    r = Cli({"report", "--data", path, "--format", "tsv", "--goals", "--mode", "percent",
             "2026-12-14"});
    EXPECT_EQ(r.status, 0) << r.err;
    // In percent mode the value aim has its place: Result is -15.38%, below 30.00%, and is marked.
    EXPECT_NE(r.out.find("Result\t-15.38%\t-\tn/c\t-\t-\t-\t-\t-15.38% \xE2\x96\xBC\t30.00%\n"),
              std::string::npos)
        << r.out;
}

TEST_F(GoalsCliTest, WithoutGoalsEveryOutputIsAsBefore) {
    const std::vector<std::string> report{"report", "--data", path, "--all"};
    const CliRun reportBefore = Cli(report);
    const CliRun statusBefore = Status();
    // Today is one hour each of Work and Play: (60 * 50 - 60 * 20) / 120 gives 15.00%.
    EXPECT_EQ(statusBefore.out, "nothing is running\ntoday: 2:00, value 15.00%\nGap: 10:00 .. "
                                "11:00\n");
    WriteFile(goals, "zorvan-goals 1\ngoal=at-least 180 Sport\n");
    // Goals set, but not asked for: the report stays as it was.
    EXPECT_EQ(Cli(report).out, reportBefore.out);
    // No goals left: status as it was.
    ASSERT_EQ(Goals({"unset", "Sport"}).status, 0);
    EXPECT_EQ(Status().out, statusBefore.out);
    // Both marks begin with these two bytes, so one search rules out either.
    EXPECT_EQ(Cli({"report", "--data", path, "--all", "--goals"}).out.find("\xE2\x96"),
              std::string::npos);
}

TEST_F(GoalsCliTest, StatusTellsThisWeekSoFar) {
    WriteFile(goals, "zorvan-goals 1\ngoal=at-least 180 Sport\ngoal=at-most 180 TV\n"
                     "goal=at-least 60 Chess\nvalue=at-least 3000\n");
    const CliRun r = Status();
    EXPECT_EQ(r.status, 0) << r.err;
    // The week joins Monday's totals with today's records: (6000 - 10000 + 3000 - 1200) / 380
    // minutes gives -5.79%. TV has 200 minutes against 180 and is over. Chess is not in the diary,
    // but its goal is still told, with no time.
    EXPECT_EQ(r.out, "nothing is running\n"
                     "today: 2:00, value 15.00%\n"
                     "Gap: 10:00 .. 11:00\n"
                     "this week: Sport 1:00 of at least 3:00 (behind); TV 3:20 of at most 3:00 (over); "
                     "Chess 0:00 of at least 1:00 (no such category); value -5.79% of at least "
                     "30.00%\n");
}

} // namespace
} // namespace zorvan

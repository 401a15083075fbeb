// Period words on the command line and the JSON of report, weeks and status,
// on a diary of closed days around a fixed today (Friday 18.12.2026).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_with.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "support/cli_run.h"
#include "support/folder_test.h"
#include "support/tempdir.h"
#include "support/track_diary.h"

namespace zorvan {
namespace {

using testsupport::CliRun;
using testsupport::Local;

// The days before today, 30 November and 8, 9 and 15 December, get closed, while the 18th stays
// open. The week list thus runs from 30 November to 20 December, and the year list holds 2026
// alone.
class WordsJsonTest : public testsupport::FolderTest {
  protected:
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        if (HasFatalFailure()) return;
        auto day = [](int month, int d, const char* record) {
            return testsupport::DayPlan{DateToSerial(2026, month, d), false, {record}};
        };
        testsupport::WriteFile(
            path, SaveTablesToBytes(testsupport::SmallDiary(
                      {{"Work", 50}, {"Sport", 0}},
                      {day(11, 30, "09:00-10:00 Work"), day(12, 8, "09:00-11:00 Work"),
                       day(12, 9, "18:00-19:30 Sport"), day(12, 15, "09:00-12:00 Work"),
                       day(12, 18, "08:00-09:00 Work")})));
        // The command closes the days, so their totals are what the program itself makes of the
        // records. --before leaves out the day it names, so today stays open.
        const CliRun closed = Run({"calculate", "--before", "2026-12-18"});
        ASSERT_EQ(closed.status, 0) << closed.err;
    }

    // A command with the clock at 10:00 on Friday 18.12.2026.
    CliRun Run(std::vector<std::string> args) {
        // Added at the end because some cases put an option in front of the command word; inserted
        // behind the first word, as in {"--format", "json", "status"}, --data would be taken for
        // the format.
        args.insert(args.end(), {"--data", path});
        return testsupport::CliWith(testsupport::At(Local(2026, 12, 18, 10, 0)), args);
    }

    testsupport::InZone berlin_{"Europe/Berlin"};
};

// Two argument lists that have to print the same; name becomes the last part of the test's name.
struct SameCase {
    const char* name;
    std::vector<std::string> words, dates; // the same periods, by words and by dates
};

class PeriodWordTest : public WordsJsonTest, public testing::WithParamInterface<SameCase> {};

TEST_P(PeriodWordTest, SelectsThePeriodsOfItsDates) {
    const CliRun byWord = Run(GetParam().words);
    const CliRun byDate = Run(GetParam().dates);
    EXPECT_EQ(byWord.status, 0) << byWord.err;
    EXPECT_EQ(byDate.status, 0) << byDate.err;
    EXPECT_EQ(byWord.out, byDate.out);
    // Two empty outputs would be equal as well, which this rules out.
    EXPECT_NE(byWord.out, "");
}

// Today lies in the week from 14 to 20 December, so lastweek is 7 to 13 December. A word covering
// several weeks selects those of the list that share a day with it: November meets just the week
// of 30 November, where the list begins, and December meets that one and the two after it. In
// records, --since takes the first day of the word and --until the last.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodWordTest,
    testing::Values(SameCase{"LastWeek", {"report", "lastweek"}, {"report", "2026-12-07"}},
                    SameCase{"ColonWeek", {"report", ":week"}, {"report", "18.12.26"}},
                    SameCase{"LastMonthByWeeks",
                             {"report", "--format", "tsv", "lastmonth"},
                             {"report", "--format", "tsv", "2026-11-30"}},
                    SameCase{
                        "MonthByWeeks",
                        {"report", "--format", "tsv", ":month"},
                        {"report", "--format", "tsv", "2026-11-30", "2026-12-07", "2026-12-14"}},
                    SameCase{"MonthByMonths",
                             {"report", "--by", "month", "month"},
                             {"report", "--by", "month", "2026-12-01"}},
                    SameCase{"WeeksOfLastWeek", {"weeks", "lastweek"}, {"weeks", "2026-12-10"}},
                    SameCase{"Yesterday", {"report", "yesterday"}, {"report", "17.12.26"}},
                    SameCase{"RecordsOfLastWeek",
                             {"records", "--since", "lastweek", "--until", "lastweek"},
                             {"records", "--since", "2026-12-07", "--until", "2026-12-13"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The week of 30 November counts for December because its other six days lie there. The list ends
// with the week of the 15th, the last closed day, and not with the month.
TEST_F(WordsJsonTest, WeeksOfAWordAreThoseThatHoldItsDates) {
    const CliRun r = Run({"weeks", "month"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "30.11.26 .. 06.12.26\n07.12.26 .. 13.12.26\n14.12.26 .. 20.12.26\n");
}

// Both ends are included: the 9th stays and the 8th drops out, while yesterday, the 17th, shuts
// out the record of today.
TEST_F(WordsJsonTest, RecordsKeepTheDaysFromAndUpTo) {
    const CliRun r = Run({"records", "--since", "2026-12-09", "--until", "yesterday"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "date,start,end,category,comment\n"
                     "2026-12-09,18:00,19:30,Sport,\n"
                     "2026-12-15,09:00,12:00,Work,\n");
}

// The earliest day is 30 November 2026, so the year list has no 2025. The message gives the dates
// the word stood for, and nothing reaches standard output.
TEST_F(WordsJsonTest, AWordTheListDoesNotHoldIsRefused) {
    const CliRun r = Run({"report", "--by", "year", "lastyear"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zorvan-cli: no year of the year list holds 'lastyear' (2025-01-01 .. "
                     "2025-12-31)\n");
    EXPECT_EQ(r.out, "");
}

// out is the whole expected output, so the order of the keys and the newline at the end count too.
struct JsonCase {
    const char* name;
    std::vector<std::string> args;
    const char* out;
};

class JsonOutputTest : public WordsJsonTest, public testing::WithParamInterface<JsonCase> {};

TEST_P(JsonOutputTest, IsOneObjectWithItsVersion) {
    const CliRun r = Run(GetParam().args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, "");
}

// Periods come out by date, not in the order given: lastweek is named first but listed second. In
// ReportOfWeeks the cells are minutes: Work has 60 on 30 November and 120 on the 8th, Sport 90 on
// the 9th, which makes 60 + 210 = 270. In percent, the 15th holds Work alone, so its share is 100
// and the result is its weight, 50; the other days give null, today's open one among them.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonOutputTest,
    testing::Values(
        JsonCase{"Weeks",
                 {"weeks", "--format", "json", "lastweek", "2026-11-30"},
                 "{\"version\":1,\"by\":\"week\",\"periods\":[{\"caption\":\"30.11.26 .. "
                 "06.12.26\",\"first\":\"2026-11-30\",\"last\":\"2026-12-06\"},{\"caption\":"
                 "\"07.12.26 .. 13.12.26\",\"first\":\"2026-12-07\",\"last\":\"2026-12-13\"}]}\n"},
        JsonCase{"WeeksByMonth",
                 {"--format=json", "weeks", "--by", "month"},
                 "{\"version\":1,\"by\":\"month\",\"periods\":[{\"caption\":\"11.26\",\"first\":"
                 "\"2026-11-01\",\"last\":\"2026-11-30\"},{\"caption\":\"12.26\",\"first\":"
                 "\"2026-12-01\",\"last\":\"2026-12-31\"}]}\n"},
        JsonCase{"ReportOfWeeks",
                 {"report", "--format", "json", "lastmonth", "lastweek"},
                 "{\"version\":1,\"caption\":\"Week report: 30.11.26 Mon .. 13.12.26 Sun (3 "
                 "days)\",\"by\":\"week\",\"mode\":\"time\",\"columns\":[\"30.11 Mon\","
                 "\"07.12 Mon\",\"Sum\"],\"rows\":[{\"name\":\"Work\",\"cells\":[60,120,180]},"
                 "{\"name\":\"Sport\",\"cells\":[0,90,90]},{\"name\":\"Result\",\"cells\":[60,"
                 "210,270]}]}\n"},
        JsonCase{"ReportInPercent",
                 {"report", "--format", "json", "--mode", "percent", "2026-12-15"},
                 "{\"version\":1,\"caption\":\"Day report: 14.12.26 Mon .. 20.12.26 Sun (1 "
                 "day)\",\"by\":\"week\",\"mode\":\"percent\",\"columns\":[\"14.12 Mon\",\"15.12 "
                 "Tue\",\"16.12 Wed\",\"17.12 Thu\",\"18.12 Fri\",\"19.12 Sat\",\"20.12 Sun\","
                 "\"Sum\"],\"rows\":[{\"name\":\"Work\",\"cells\":[null,100,null,null,null,null,"
                 "null,100]},{\"name\":\"Sport\",\"cells\":[null,null,null,null,null,null,null,0]},"
                 "{\"name\":\"Result\",\"cells\":[null,50,null,null,null,null,null,50]}]}\n"},
        JsonCase{"StatusWithNothingRunning",
                 {"status", "--format", "json"},
                 "{\"version\":1,\"date\":\"2026-12-18\",\"time\":\"10:00\",\"running\":null,"
                 "\"today\":[{\"comment\":\"\",\"minutes\":60,\"value\":50,\"gaps\":[]}],"
                 "\"goals\":[],\"value_aim\":null}\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sport runs from 09:30 to the clock's 10:00, so today has 60 + 30 = 90 minutes, worth 60 * 50 /
// 90 = 33.33, as Sport weighs 0. The gap is the half hour between the end of Work and that start.
TEST_F(WordsJsonTest, StatusJsonHoldsTheRunningRecordGapsAndGoals) {
    // The goals lie beside the diary and are measured over this week. Work has 180 minutes on the
    // 15th and 60 today, 240 of 300, so it is behind; Sport is within its 60 with 30. The value
    // aim of 3000 comes out as 30, and the week reaches 240 * 50 / 270 = 44.44.
    testsupport::WriteFile(dir / "base.goals",
                           "zorvan-goals 1\ngoal=at-least 300 Work\ngoal=at-most 60 Sport\n"
                           "value=at-least 3000\n");
    // --at sets the start half an hour before the present, which gives the running record its 30
    // minutes.
    const CliRun started = Run({"start", "--at", "09:30", "Sport", "gym"});
    ASSERT_EQ(started.status, 0) << started.err;
    const CliRun r = Run({"--format", "json", "status"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"version\":1,\"date\":\"2026-12-18\",\"time\":\"10:00\",\"running\":{"
              "\"category\":\"Sport\",\"comment\":\"gym\",\"date\":\"2026-12-18\",\"start\":"
              "\"09:30\",\"minutes\":30},\"today\":[{\"comment\":\"\",\"minutes\":90,\"value\":"
              "33.33,\"gaps\":[{\"kind\":\"gap\",\"from\":\"09:00\",\"to\":\"09:30\","
              "\"categories\":[]}]}],\"goals\":[{\"category\":\"Work\",\"kind\":\"at-least\","
              "\"goal\":300,\"minutes\":240,\"state\":\"behind\"},{\"category\":\"Sport\","
              "\"kind\":\"at-most\",\"goal\":60,\"minutes\":30,\"state\":\"within\"}],"
              "\"value_aim\":{\"aim\":30,\"value\":44.44,\"state\":\"reached\"}}\n");
}

} // namespace
} // namespace zorvan

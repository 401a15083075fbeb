// zorvan-cli start, stop, status and add: what they print, what they write,
// and that a refused command writes nothing.
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "cli_with.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "support/cli_run.h"
#include "support/folder_test.h"
#include "support/tempdir.h"
#include "support/track_diary.h"
#include "track/running.h"

namespace zorvan {
namespace {

using testsupport::CliRun;
using testsupport::DayPlan;
using testsupport::DaysText;
using testsupport::FileExists;
using testsupport::InZone;
using testsupport::Local;
using testsupport::ReadFile;
using testsupport::SmallDiary;
using testsupport::WriteFile;

// Drives the start, stop, status and add commands against a diary file on disk and compares exit
// status, printed text and the files left behind. Save writes the diary, Run hands a command line
// and a fixed moment to the command code, and Days loads the file again and turns it into one line
// of text. The diary at path and the running record at running carry the state from one command to
// the next, so a start has to come before the stop that books it. The last test goes through the
// built program instead, on the real clock.
double Dec(int day) {
    return DateToSerial(2026, 12, day);
}

// Shared ground for the tests: a diary path from the base fixture, the path of its running record,
// and the Berlin zone. A test writes its own diary, since set-up creates none.
class TrackCliTest : public testsupport::FolderTest {
  protected:
    // The base set-up comes first because the running path is derived from path. A fatal failure
    // in the base returns only from the base function, so it has to be asked for here before path
    // is used.
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        if (HasFatalFailure()) return;
        running = RunningPath(path);
    }

    // Replaces the whole diary but leaves the running file alone. The three weights are what the
    // status percentages are worked out from. In a DayPlan the flag is true for a closed day and
    // false for an open one.
    void Save(const std::vector<DayPlan>& days) {
        WriteFile(path,
                  SaveTablesToBytes(SmallDiary({{"Work", 50}, {"Lunch", 0}, {"Play", -20}}, days)));
    }

    // Loads from disk each time, so a comparison sees what the command wrote and not what it held
    // in memory. Days come out separated by "; ", each with its date, open or closed, and its
    // records.
    std::string Days() {
        Diary diary;
        LoadTables(path, diary);
        return DaysText(diary);
    }

    // A command at a moment of the Berlin clock, waiting for no other writer.
    CliRun Run(const std::string& command, const std::vector<std::string>& words, std::time_t now,
               std::optional<std::string> at = std::nullopt,
               std::optional<std::string> date = std::nullopt) {
        // Options go in before the words. One that is nullopt is left out altogether, which makes
        // the command fall back on the moment given as now.
        std::vector<std::string> args = {command, "--data", path};
        if (at) args.insert(args.end(), {"--at", *at});
        if (date) args.insert(args.end(), {"--date", *date});
        args.insert(args.end(), words.begin(), words.end());
        return testsupport::CliWith(testsupport::At(now), args);
    }

    // As a member it is in force before SetUp runs and until the test is over, so moments built in
    // a test and times printed by the commands belong to the same zone.
    InZone berlin_{"Europe/Berlin"};
    std::string running;
};

TEST_F(TrackCliTest, StartAndStopWriteTheRecordIntoItsDay) {
    Save({{Dec(16), false, {"08:00-09:00 Play"}}});
    // Thirty seconds past 09:12 print as 09:12: the record starts on the whole minute. The
    // lower-case "work" finds the category Work, and the output shows the spelling of the table.
    CliRun r = Run("start", {"work", "Report"}, Local(2026, 12, 16, 9, 12, 0) + 30);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "started: Work at 09:12\n");
    EXPECT_TRUE(FileExists(running));

    // The running record counts up to now: 60 minutes of Play at -20 and 48 of Work at 50 give
    // (2400 - 1200) / 108 = 11.11%. The twelve minutes between them are the gap.
    r = Run("status", {}, Local(2026, 12, 16, 10, 0));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Work since 09:12 (0:48) - Report\n"
                     "today: 1:48, value 11.11%\n"
                     "Gap: 09:00 .. 09:12\n");

    // --at wins over the clock, which already shows 12:00: 09:12 to 10:35 is 83 minutes.
    r = Run("stop", {}, Local(2026, 12, 16, 12, 0), "10:35");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "stopped: Work 09:12 .. 10:35 (1:23) into 2026-12-16\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Days(), "2026-12-16 open: 08:00-09:00 Play, 09:12-10:35 Work (Report)");
    EXPECT_FALSE(FileExists(running));

    // With the record booked the value no longer depends on the clock: (83 * 50 - 60 * 20) / 143 =
    // 20.63%.
    r = Run("status", {}, Local(2026, 12, 16, 12, 0));
    EXPECT_EQ(r.out, "nothing is running\n"
                     "today: 2:23, value 20.63%\n"
                     "Gap: 09:00 .. 09:12\n");
}

// A stop cuts the record at midnight, 90 minutes for the 16th and 75 for the 17th, which makes
// 2:45.
TEST_F(TrackCliTest, StopPastMidnightFillsEachDateAndMakesTheMissingDay) {
    Save({{Dec(16), false, {}}, {Dec(17), true, {}}});
    ASSERT_EQ(Run("start", {"Work"}, Local(2026, 12, 16, 22, 30)).status, 0);
    const CliRun r = Run("stop", {}, Local(2026, 12, 17, 1, 15));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "stopped: Work 22:30 .. 01:15 (2:45) into 2026-12-16, 2026-12-17\n");
    // The closed day is left alone: the time goes into a new open day.
    EXPECT_EQ(Days(), "2026-12-16 open: 22:30-00:00 Work; 2026-12-17 closed:; "
                      "2026-12-17 open: 00:00-01:15 Work");
}

// One --at serves both halves, the end of Work and the start of Lunch, so no gap opens between
// them. The diary begins without days, and the stop makes the one it needs.
TEST_F(TrackCliTest, StartWhileOneRunsStopsItAtTheSameMinute) {
    Save({});
    ASSERT_EQ(Run("start", {"Work"}, Local(2026, 12, 16, 9, 0)).status, 0);
    const CliRun r = Run("start", {"lunch"}, Local(2026, 12, 16, 13, 0), "12:00");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "stopped: Work 09:00 .. 12:00 (3:00) into 2026-12-16\n"
                     "started: Lunch at 12:00\n");
    EXPECT_EQ(Days(), "2026-12-16 open: 09:00-12:00 Work");
    EXPECT_EQ(ReadRunning(path).Record.category, "Lunch");
    EXPECT_EQ(ReadRunning(path).Record.start, 12 * 60);
}

// Overlapping time counts for both records: 60 + 120 + 30 minutes are 3:30, and 180 * 50 / 210 is
// 42.86%. The Play of the 15th is left out. On a date without a day no value and no gaps are
// printed.
TEST_F(TrackCliTest, StatusNamesGapsAndOverlapsOfToday) {
    Save({{Dec(16), false, {"09:00-10:00 Work", "11:00-13:00 Work", "12:00-12:30 Lunch"}},
          {Dec(15), false, {"09:00-10:00 Play"}}});
    const CliRun r = Run("status", {}, Local(2026, 12, 16, 14, 0));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "nothing is running\n"
                     "today: 3:30, value 42.86%\n"
                     "Gap: 10:00 .. 11:00\n"
                     "Overlap: 12:00 .. 12:30 Work, Lunch\n");
    EXPECT_EQ(Run("status", {}, Local(2026, 12, 20, 14, 0)).out,
              "nothing is running\ntoday: no open day\n");
}

// Two open days share the 16th, and the record lands in the second, which already holds one. The
// 18th is later than now and still accepted: unlike --at, --date may name a date to come.
TEST_F(TrackCliTest, AddPutsRecordsIntoTheOpenDayOfTheirDate) {
    Save({{Dec(16), false, {}}, {Dec(16), false, {"08:00-09:00 Play"}}});
    struct Case {
        std::vector<std::string> words;
        std::optional<std::string> date;
        const char* out;
    } cases[] = {
        {{"09:00", "10:00", "Work"}, std::nullopt, "added: 2026-12-16 09:00 .. 10:00 Work\n"},
        {{"9:00", "9:30", "WORK", "typed"},
         "2026-12-18",
         "added: 2026-12-18 09:00 .. 09:30 Work\n"},
        // Over midnight: one record in the day of its date, as the edit-record
        // dialog keeps it.
        {{"23:00", "01:00", "Play"}, "18.12.26", "added: 2026-12-18 23:00 .. 01:00 Play\n"},
    };
    // The cases build on one diary: the second makes the day of the 18th and the third joins it.
    // Days is therefore compared once, after the last.
    for (const Case& c : cases) {
        const CliRun r = Run("add", c.words, Local(2026, 12, 16, 20, 0), std::nullopt, c.date);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(Days(), "2026-12-16 open:; 2026-12-16 open: 08:00-09:00 Play, 09:00-10:00 Work; "
                      "2026-12-18 open: 09:00-09:30 Work (typed), 23:00-01:00 Play");
}

// A record is left running throughout, so the refusals are checked with both files present and
// something to lose.
TEST_F(TrackCliTest, RefusedCommandsWriteNothing) {
    Save({{Dec(15), true, {}}, {Dec(16), false, {}}});
    ASSERT_EQ(Run("start", {"Work"}, Local(2026, 12, 16, 9, 0)).status, 0);
    // Whole files are kept as bytes, so even a rewrite that changed no record but altered the text
    // would show.
    const std::string diaryBefore = ReadFile(path);
    const std::string runningBefore = ReadFile(running);
    // Status 2 stands for words that cannot be accepted as typed, a malformed time or date or an
    // --at later than now. Status 3 stands for a well-formed command that the diary or the running
    // record does not allow.
    struct Case {
        const char* name;
        std::string command;
        std::vector<std::string> words;
        std::optional<std::string> at, date;
        int status;
        const char* err;
    } cases[] = {
        {"unknown category",
         "start",
         {"Wrok"},
         {},
         {},
         3,
         "zorvan-cli: no category \"Wrok\"; did you mean \"Work\"?; nothing was started\n"},
        {"unknown category added",
         "add",
         {"09:00", "10:00", "Golf"},
         {},
         {},
         3,
         "zorvan-cli: no category \"Golf\"; nothing was added\n"},
        {"start on a closed date",
         "start",
         {"Work"},
         {},
         {},
         3,
         "zorvan-cli: every day of 2026-12-15 is closed; nothing was started\n"},
        {"add on a closed date",
         "add",
         {"09:00", "10:00", "Work"},
         {},
         "2026-12-15",
         3,
         "zorvan-cli: every day of 2026-12-15 is closed; nothing was added\n"},
        {"add of length 0",
         "add",
         {"09:00", "9:00", "Work"},
         {},
         {},
         3,
         "zorvan-cli: a record of length 0 (09:00 .. 09:00) is never written; nothing was "
         "added\n"},
        {"stop before the start",
         "stop",
         {},
         "08:00",
         {},
         3,
         "zorvan-cli: cannot stop Work: the stop 08:00 is before the start 09:00; nothing was "
         "stopped\n"},
        {"bad --at",
         "stop",
         {},
         "8.00",
         {},
         2,
         "zorvan-cli: '8.00' is not a time (HH:MM, yesterday HH:MM or YYYY-MM-DD HH:MM) for "
         "--at\n"},
        {"stop at a time to come",
         "stop",
         {},
         "23:00",
         {},
         2,
         "zorvan-cli: --at 23:00 is later than now (2026-12-16 10:00); a time that has not come "
         "cannot be booked (\"yesterday 23:00\"?)\n"},
        {"start on a date to come",
         "start",
         {"Play"},
         "2026-12-17T09:00",
         {},
         2,
         "zorvan-cli: --at 2026-12-17T09:00 is later than now (2026-12-16 10:00); a time that has "
         "not come cannot be booked\n"},
        {"--at of a word without a time",
         "stop",
         {},
         "yesterday",
         {},
         2,
         "zorvan-cli: 'yesterday' is not a time (HH:MM, yesterday HH:MM or YYYY-MM-DD HH:MM) for "
         "--at\n"},
        {"bad START",
         "add",
         {"25:00", "10:00", "Work"},
         {},
         {},
         2,
         "zorvan-cli: '25:00' is not a time (HH:MM) for START\n"},
        {"bad END",
         "add",
         {"09:00", "x", "Work"},
         {},
         {},
         2,
         "zorvan-cli: 'x' is not a time (HH:MM) for END\n"},
        {"bad DATE",
         "add",
         {"09:00", "10:00", "Work"},
         {},
         "2026-13-01",
         2,
         "zorvan-cli: '2026-13-01' is not a date (dd.mm.yy or YYYY-MM-DD) for --date\n"},
    };
    // Each case must leave both files as they were, so the cases can share them and their order
    // does not matter.
    for (const Case& c : cases) {
        // Start refused on the closed date means a start the day before.
        const std::time_t now = c.name == std::string("start on a closed date")
                                    ? Local(2026, 12, 15, 10, 0)
                                    : Local(2026, 12, 16, 10, 0);
        const CliRun r = Run(c.command, c.words, now, c.at, c.date);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(ReadFile(path), diaryBefore) << c.name;
        EXPECT_EQ(ReadFile(running), runningBefore) << c.name;
    }
}

// --at as Timewarrior users write it: a time of today, of yesterday, or of
// a date, with a blank or a "T".
TEST_F(TrackCliTest, AtTakesTheDateOfItsMoment) {
    // All times are read from 08:00 on the 17th, so "yesterday" is the 16th and a bare "6:05" is
    // the 17th. In the second case 22:00 to 01:30 splits into 120 and 90 minutes, together 3:30.
    struct Case {
        const char* start;
        const char* stop;
        const char* out;
        const char* days;
    } cases[] = {
        {"yesterday 21:00", "yesterday 23:00",
         "stopped: Work 21:00 .. 23:00 (2:00) into 2026-12-16\n",
         "2026-12-16 open: 21:00-23:00 Work"},
        {"2026-12-16 22:00", "2026-12-17T01:30",
         "stopped: Work 22:00 .. 01:30 (3:30) into 2026-12-16, 2026-12-17\n",
         "2026-12-16 open: 22:00-00:00 Work; 2026-12-17 open: 00:00-01:30 Work"},
        {"6:05", "today 07:15", "stopped: Work 06:05 .. 07:15 (1:10) into 2026-12-17\n",
         "2026-12-17 open: 06:05-07:15 Work"},
    };
    for (const Case& c : cases) {
        // A fresh diary for each case keeps earlier records out of Days. The running file needs no
        // reset, because the stop of the case before removed it.
        Save({});
        const std::time_t morning = Local(2026, 12, 17, 8, 0);
        const CliRun started = Run("start", {"Work"}, morning, c.start);
        ASSERT_EQ(started.status, 0) << c.start << ": " << started.err;
        const CliRun r = Run("stop", {}, morning, c.stop);
        EXPECT_EQ(r.status, 0) << c.stop << ": " << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(Days(), c.days);
    }
}

// The refusal must neither touch the diary nor leave a running file behind.
TEST_F(TrackCliTest, StopWithNothingRunningIsRefused) {
    Save({{Dec(16), false, {}}});
    const std::string before = ReadFile(path);
    const CliRun r = Run("stop", {}, Local(2026, 12, 16, 10, 0));
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "zorvan-cli: nothing is running\n");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(FileExists(running));
}

// Status 1 sets a record that cannot be read apart from a refusal with 3. Even start must not
// overwrite the file, as that would lose whatever it held.
TEST_F(TrackCliTest, AnUnreadableRunningRecordStopsTheCommands) {
    Save({{Dec(16), false, {}}});
    WriteFile(running, "not a record\n");
    const std::string before = ReadFile(path);
    for (const char* command : {"start", "stop", "status"}) {
        // Without a category start would fail with status 2 on its command line and never get as
        // far as the record.
        const std::vector<std::string> words = command == std::string("start")
                                                   ? std::vector<std::string>{"Work"}
                                                   : std::vector<std::string>{};
        const CliRun r = Run(command, words, Local(2026, 12, 16, 10, 0));
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_NE(r.err.find("cannot read the running record"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(ReadFile(running), "not a record\n");
    }
}

// No diary is saved here, so a command that opened the file first would complain about that
// instead of its arguments.
TEST_F(TrackCliTest, CommandLinesAreCheckedBeforeAnythingIsRead) {
    struct Case {
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        {{"start"}, "zorvan-cli: start needs CATEGORY [COMMENT]. See zorvan-cli --help.\n"},
        {{"start", "a", "b", "c"}, "zorvan-cli: start needs CATEGORY [COMMENT]. See zorvan-cli --help.\n"},
        {{"add", "09:00", "10:00"}, "zorvan-cli: add needs START END CATEGORY [COMMENT]. See zorvan-cli --help.\n"},
        {{"stop", "now"}, "zorvan-cli: unexpected argument 'now'. See zorvan-cli --help.\n"},
        {{"status", "--at", "09:00"}, "zorvan-cli: unknown option '--at' for status. See zorvan-cli --help.\n"},
        {{"add", "--date", "x", "09:00", "10:00", "Work"},
         "zorvan-cli: 'x' is not a date (dd.mm.yy or YYYY-MM-DD) for --date\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The command name has to stay first, so --data goes in right behind it.
        args.insert(args.begin() + 1, {"--data", path});
        const CliRun r = testsupport::Cli(args);
        EXPECT_EQ(r.status, 2) << args[0];
        // Only the first line is compared, with its newline. If there is no newline, npos + 1
        // wraps to 0 and the empty string fails the comparison.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.problem);
    }
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(FileExists(running));
}

// The built program has no set clock, so the date is given with --date and the outcome does not
// depend on the day of the run.
TEST_F(TrackCliTest, TheProgramAddsAndReportsThroughItsCommandLine) {
    Save({{Dec(16), false, {}}});
    const std::string input = (dir / "in").string();
    WriteFile(input, "");
    CliRun r = testsupport::Process(
        "TZ=Europe/Berlin",
        {"add", "--data", path, "--date", "2026-12-16", "09:00", "10:00", "Work"}, input, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "added: 2026-12-16 09:00 .. 10:00 Work\n");
    EXPECT_EQ(Days(), "2026-12-16 open: 09:00-10:00 Work");
    // add books straight into the diary and starts nothing, so a stop after it is refused.
    r = testsupport::Process("TZ=Europe/Berlin", {"stop", "--data", path}, input, dir);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "zorvan-cli: nothing is running\n");
    // Help is given without --data.
    r = testsupport::Process("", {"status", "--help"}, input, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: zorvan-cli status  [--data FILE] [--format text|json]\n"), std::string::npos)
        << r.out;
}

} // namespace
} // namespace zorvan

// zorvan-cli's record commands (list, modify, move, split, join, delete,
// comment, category, reopen), add's refusals and warnings, continue and a
// stop of 0 minutes: the command, the diary before, what is printed, the
// diary after and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "cli_with.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "support/cli_run.h"
#include "support/folder_test.h"
#include "support/param_name.h"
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
using testsupport::WriteFile;

// The diaries here all lie in December 2026, so a plan gives the day of the month alone; Dec(17)
// is the date of Run's default clock.
double Dec(int day) {
    return DateToSerial(2026, 12, day);
}

// A diary of Work, Sport and Lunch; "18:00-20:00 Sport (gym)" takes the
// comment in brackets.
struct DiaryOf : testsupport::SmallDiary {
    // The base class reads "18:00-20:00 Sport (gym)" with everything after the times as the
    // record's name, so the comment is cut out of the name afterwards, in place. Category names in
    // a plan must therefore not contain " (".
    explicit DiaryOf(const std::vector<DayPlan>& plan)
        : SmallDiary({{"Work", 50}, {"Sport", 10}, {"Lunch", 0}}, plan) {
        for (auto& item : days.Items) {
            auto* day = static_cast<TTimeArray*>(item.get());
            for (int32_t k = 0; k < day->Count(); ++k) {
                auto* r = day->At<TRecord>(k);
                // For "Sport (gym)" open is 5 and the size 11: the comment starts at 7, past the
                // space and bracket, and is 11 - 5 - 3 = 3 characters long, "gym". The 3 covers
                // the space and both brackets, so the closing bracket has to be the last
                // character.
                const size_t open = r->Name.find(" (");
                if (open == std::string::npos) continue;
                r->Comment = r->Name.substr(open + 2, r->Name.size() - open - 3);
                // Erasing comes after the comment is copied, as it drops everything from the space
                // on; "Sport" is left, which matches the category table again.
                r->Name.erase(open);
            }
        }
    }
};

// Tells whether a file was replaced, which equal contents can't show: a new file put in the old
// one's place has another inode. Returns 0 if the file can't be examined, so two failed calls
// would compare as equal; use it along with a check of the contents.
ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Each test saves a diary, runs commands on it at a chosen time and reads the result back from
// disk, so what is checked is the stored file and not some state left in memory.
class RecordsCli : public testsupport::FolderTest {
  protected:
    // Writes the diary's bytes directly, without a command, so the starting state doesn't depend
    // on the code under test for changing records.
    void Save(const std::vector<DayPlan>& days) {
        WriteFile(path, SaveTablesToBytes(DiaryOf(days)));
    }

    // Gives the file's days in nearly the notation of a DayPlan, with "open" or "closed" after
    // each date. The days come in stored order, not sorted: the "reopen" case expects 2026-12-17
    // ahead of 2026-12-16. A day without records ends at its colon.
    std::string Days() {
        Diary diary;
        LoadTables(path, diary);
        return DaysText(diary);
    }

    // The command with --data after its name, at 2026-12-17 20:00 (unless
    // told) of the Berlin clock.
    CliRun Run(std::vector<std::string> args, std::time_t now = 0) {
        // The command has to be args[0], so args must not be empty: {"modify", "end", "19:00"}
        // becomes modify --data PATH end 19:00.
        args.insert(args.begin() + 1, {"--data", path});
        // 0 stands for "not told", so the epoch itself can't be asked for. The 20 seconds put the
        // clock inside a minute; the expected texts still say 20:00, which holds only while
        // seconds are dropped and not shown.
        if (now == 0) now = Local(2026, 12, 17, 20, 0) + 20;
        return testsupport::CliWith(testsupport::At(now), args);
    }

    // A member and not a local of Run, because the tests also call Local themselves to choose a
    // time, and those calls need the same zone as the command.
    InZone berlin_{"Europe/Berlin"};
};

// One row of the table below: RecordCommand saves before, runs args at the default time and
// compares the other fields with the result.
struct Case {
    // Words turns it into the test's name, and gtest refuses two equal names in one suite, so it
    // must differ from the other rows even after that conversion.
    const char* name;
    std::vector<DayPlan> before;
    std::vector<std::string> args;
    // In the table 0 goes with a command carried out, even if it warned, 2 with arguments that
    // can't be understood or are incomplete, and 3 with a well-formed command that was refused.
    int status;
    // Compared whole, column spacing and last line break included, unlike err.
    std::string out;
    // The start of what goes to standard error (a usage error goes on
    // with the usage); empty: nothing.
    std::string err;
    // The diary's days afterwards; empty: as before (nothing written).
    std::string after;
};

// gtest finds this by argument-dependent lookup when it prints a parameter, so it has to stay in
// the namespace of Case; without it a failure would show the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface is added on its own, as TestWithParam would bring in a second testing::Test
// beside the one the fixture already has.
class RecordCommand : public RecordsCli, public testing::WithParamInterface<Case> {};

TEST_P(RecordCommand, PrintsAndWritesWhatItChangedOrNothing) {
    const Case& c = GetParam();
    Save(c.before);
    // Taken before the command runs, for rows that expect the file to stay as it was.
    const std::string before = ReadFile(path);
    const CliRun r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    // An empty err demands silence, so an unexpected warning fails the row. Otherwise the start is
    // compared; substr also copes with an output shorter than c.err, which then fails as unequal.
    if (c.err.empty())
        EXPECT_EQ(r.err, "");
    else
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    // Without an after the bytes are compared, which is stricter than the text of the days. An
    // empty after can't be used for a command that changes the diary.
    if (c.after.empty())
        EXPECT_EQ(ReadFile(path), before) << Days();
    else
        EXPECT_EQ(Days(), c.after);
    // No row starts a record, so none may leave a running record's file behind.
    EXPECT_FALSE(FileExists(RunningPath(path)));
}

// Record numbers count back from the latest start within a date: on the 17th Sport is @1 and Work
// @2, while the 16th has its own @1. Commands without --date work on the 17th, the day of Run's
// clock; the 16th gives --date a target and shows that the other day stays untouched.
const std::vector<DayPlan> kEvening = {
    {Dec(16), false, {"09:00-10:00 Work"}},
    {Dec(17), false, {"09:00-12:00 Work (report)", "18:00-20:00 Sport (gym)"}}};

// Numbers run over all days of a date by start time, whatever the stored order: on the 15th Lunch
// at 13:00 is @1, Work at 10:00 in the second day @2, Work at 08:00 @3. Messages use the numbers
// after the change, so splitting @2 at 10:30 reports @3 and @2, and an added 19:00 record makes
// Sport @2 in the overlap warning. An end before the start is refused from "modify end", but
// "range 22:00 01:00" runs over midnight and lasts 3:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordCommand,
    testing::Values(
        Case{"list today",
             kEvening,
             {"list"},
             0,
             "@2  09:00 .. 12:00  3:00  Work   report\n"
             "@1  18:00 .. 20:00  2:00  Sport  gym\n",
             "",
             ""},
        Case{"list a date of several days",
             {{Dec(15), true, {"13:00-14:00 Lunch", "08:00-09:30 Work"}},
              {Dec(15), false, {"10:00-11:00 Work"}}},
             {"list", "15.12.26"},
             0,
             "@3  day 1 closed  08:00 .. 09:30  1:30  Work\n"
             "@2  day 2         10:00 .. 11:00  1:00  Work\n"
             "@1  day 1 closed  13:00 .. 14:00  1:00  Lunch\n",
             "",
             ""},
        Case{"list a closed date",
             {{Dec(15), true, {"08:00-09:30 Work"}}},
             {"list", "2026-12-15"},
             0,
             "@1  08:00 .. 09:30  1:30  Work\n2026-12-15 is closed\n",
             "",
             ""},
        Case{"list nothing",
             kEvening,
             {"list", "2026-12-18"},
             0,
             "no records on 2026-12-18\n",
             "",
             ""},
        Case{"list bad date", kEvening, {"list", "18.13.26"}, 2, "", "zorvan-cli: '18.13.26'", ""},
        Case{"modify end",
             kEvening,
             {"modify", "end", "19:00"},
             0,
             "modified: 2026-12-17 @1 Sport 18:00 .. 19:00 (1:00) - gym\n",
             "",
             "2026-12-16 open: 09:00-10:00 Work; "
             "2026-12-17 open: 09:00-12:00 Work (report), 18:00-19:00 Sport (gym)"},
        Case{"modify start of another date",
             kEvening,
             {"modify", "--date", "16.12.26", "@1", "start", "8:30"},
             0,
             "modified: 2026-12-16 @1 Work 08:30 .. 10:00 (1:30)\n",
             "",
             "2026-12-16 open: 08:30-10:00 Work; "
             "2026-12-17 open: 09:00-12:00 Work (report), 18:00-20:00 Sport (gym)"},
        Case{"modify range over midnight",
             kEvening,
             {"modify", "@1", "range", "22:00", "01:00"},
             0,
             "modified: 2026-12-17 @1 Sport 22:00 .. 01:00 (3:00) - gym\n",
             "",
             "2026-12-16 open: 09:00-10:00 Work; "
             "2026-12-17 open: 09:00-12:00 Work (report), 22:00-01:00 Sport (gym)"},
        Case{"modify end before the start",
             kEvening,
             {"modify", "end", "17:00"},
             3,
             "",
             "zorvan-cli: the end 17:00 is before the start 18:00; \"range 18:00 17:00\" makes "
             "it run over midnight; nothing was changed\n",
             ""},
        Case{"modify without what",
             kEvening,
             {"modify", "@1", "19:00"},
             2,
             "",
             "zorvan-cli: modify needs",
             ""},
        Case{"move with an overlap",
             kEvening,
             {"move", "@1", "11:00"},
             0,
             "moved: 2026-12-17 @1 Sport 11:00 .. 13:00 (2:00) - gym\n",
             "zorvan-cli: warning: @1 11:00 .. 13:00 Sport overlaps @2 Work 09:00 .. 12:00 "
             "(3:00) - report\n",
             "2026-12-16 open: 09:00-10:00 Work; "
             "2026-12-17 open: 09:00-12:00 Work (report), 11:00-13:00 Sport (gym)"},
        Case{"split",
             kEvening,
             {"split", "@2", "10:30"},
             0,
             "split: 2026-12-17 @3 Work 09:00 .. 10:30 (1:30) - report\n"
             "split: 2026-12-17 @2 Work 10:30 .. 12:00 (1:30) - report\n",
             "",
             "2026-12-16 open: 09:00-10:00 Work; 2026-12-17 open: 09:00-10:30 Work (report), "
             "10:30-12:00 Work (report), 18:00-20:00 Sport (gym)"},
        Case{"join",
             {{Dec(17), false, {"09:00-10:00 Work", "10:00-12:00 Work (report)"}}},
             {"join", "@1", "@2"},
             0,
             "joined: 2026-12-17 @1 Work 09:00 .. 12:00 (3:00) - report\n",
             "",
             "2026-12-17 open: 09:00-12:00 Work (report)"},
        Case{"join one record",
             kEvening,
             {"join", "@1"},
             2,
             "",
             "zorvan-cli: join needs two records",
             ""},
        Case{"delete",
             kEvening,
             {"delete", "@2"},
             0,
             "deleted: 2026-12-17 @2 Work 09:00 .. 12:00 (3:00) - report\n",
             "",
             "2026-12-16 open: 09:00-10:00 Work; 2026-12-17 open: 18:00-20:00 Sport (gym)"},
        Case{"delete names its record",
             kEvening,
             {"delete"},
             2,
             "",
             "zorvan-cli: delete needs one record",
             ""},
        Case{"delete a record not there",
             kEvening,
             {"delete", "@3"},
             3,
             "",
             "zorvan-cli: there is no record @3 on 2026-12-17 (@1 .. @2); nothing was changed\n",
             ""},
        Case{"bad record number",
             kEvening,
             {"move", "@x", "10:00"},
             2,
             "",
             "zorvan-cli: bad record number '@x'",
             ""},
        Case{"comment",
             kEvening,
             {"comment", "legs and arms"},
             0,
             "modified: 2026-12-17 @1 Sport 18:00 .. 20:00 (2:00) - legs and arms\n",
             "",
             "2026-12-16 open: 09:00-10:00 Work; "
             "2026-12-17 open: 09:00-12:00 Work (report), 18:00-20:00 Sport (legs and arms)"},
        Case{"category",
             kEvening,
             {"category", "@2", "lunch"},
             0,
             "modified: 2026-12-17 @2 Lunch 09:00 .. 12:00 (3:00) - report\n",
             "",
             "2026-12-16 open: 09:00-10:00 Work; "
             "2026-12-17 open: 09:00-12:00 Lunch (report), 18:00-20:00 Sport (gym)"},
        Case{"category not in the table",
             kEvening,
             {"category", "Sprot"},
             3,
             "",
             "zorvan-cli: no category \"Sprot\"; did you mean \"Sport\"?; nothing was changed\n",
             ""},
        Case{"closed day",
             {{Dec(17), true, {"09:00-10:00 Work"}}},
             {"comment", "x"},
             3,
             "",
             "zorvan-cli: @1 is in a closed day of 2026-12-17; reopen it first: Undo of "
             "Calculate! in the window, or zorvan-cli reopen 2026-12-17 --yes; nothing was "
             "changed\n",
             ""},
        Case{"reopen without yes",
             {{Dec(17), true, {"09:00-10:00 Work", "11:00-12:00 Work"}}},
             {"reopen", "17.12.26"},
             3,
             "",
             "zorvan-cli: would reopen 2026-12-17 (1 closed day, 2 records); its totals go "
             "until the next Calculate!; run it with --yes to reopen it; nothing was reopened\n",
             ""},
        Case{"reopen",
             {{Dec(17), true, {"09:00-10:00 Work"}}, {Dec(16), true, {}}},
             {"reopen", "2026-12-17", "--yes"},
             0,
             "reopened: 2026-12-17 (1 closed day, 1 record)\n",
             "",
             "2026-12-17 open: 09:00-10:00 Work; 2026-12-16 closed:"},
        Case{"reopen an open date",
             kEvening,
             {"reopen", "2026-12-17", "--yes"},
             3,
             "",
             "zorvan-cli: no day of 2026-12-17 is closed; nothing was reopened\n",
             ""},
        Case{"add a copy",
             kEvening,
             {"add", "18:00", "20:00", "Sport", "gym"},
             3,
             "",
             "zorvan-cli: the record is there already: 2026-12-17 @1 Sport 18:00 .. 20:00 (2:00) "
             "- gym; nothing was added\n",
             ""},
        Case{"add an overlap",
             kEvening,
             {"add", "19:00", "21:00", "Work"},
             0,
             "added: 2026-12-17 19:00 .. 21:00 Work\n",
             "zorvan-cli: warning: the record overlaps @2 Sport 18:00 .. 20:00 (2:00) - gym\n",
             "2026-12-16 open: 09:00-10:00 Work; 2026-12-17 open: 09:00-12:00 Work (report), "
             "18:00-20:00 Sport (gym), 19:00-21:00 Work"},
        Case{"add over midnight",
             kEvening,
             {"add", "--date", "16.12.26", "22:00", "01:30", "Work"},
             0,
             "added: 2026-12-16 22:00 .. 01:30 Work\n",
             "",
             "2026-12-16 open: 09:00-10:00 Work, 22:00-01:30 Work; "
             "2026-12-17 open: 09:00-12:00 Work (report), 18:00-20:00 Sport (gym)"}),
    [](const testing::TestParamInfo<Case>& info) { return ::testsupport::Words(info.param.name); });

// Follows one running record through several commands, each building on the file and running state
// the previous one left, so the order of the steps matters.
TEST_F(RecordsCli, ContinueStartsTheRecordThatEndedLastWithItsComment) {
    Save(kEvening);
    CliRun r = Run({"continue"}, Local(2026, 12, 17, 20, 30));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "continued: Sport at 20:30 - gym\n");
    // The running record is kept in a place of its own, not among the diary's days, so it is read
    // separately.
    RunningState running = ReadRunning(path);
    EXPECT_EQ(running.Record.category, "Sport");
    EXPECT_EQ(running.Record.comment, "gym");
    // The list shows it without a number.
    r = Run({"list"}, Local(2026, 12, 17, 21, 15));
    // At 21:15 the record begun at 20:30 has lasted 0:45. As it takes no number, Sport and Work
    // keep @1 and @2.
    EXPECT_EQ(r.out, "@2  09:00 .. 12:00  3:00  Work   report\n"
                     "@1  18:00 .. 20:00  2:00  Sport  gym\n"
                     "    20:30 .. now    0:45  Sport  gym\n");

    // With a record running, continue @2 stops it first, as start does.
    r = Run({"continue", "@2", "--at", "21:00"}, Local(2026, 12, 17, 21, 15));
    EXPECT_EQ(r.status, 0) << r.err;
    // --at 21:00 applies to both halves: the old record ends and the new one starts then, not at
    // the clock's 21:15, so there is no gap.
    EXPECT_EQ(r.out, "stopped: Sport 20:30 .. 21:00 (0:30) into 2026-12-17\n"
                     "continued: Work at 21:00 - report\n");
    // The stopped Sport is now the latest record of the day, which makes Work @3. That Work was
    // continued shows that @2 was looked up with the numbers from before the stop, the ones the
    // list had shown.
    EXPECT_EQ(Days(), "2026-12-16 open: 09:00-10:00 Work; 2026-12-17 open: 09:00-12:00 Work "
                      "(report), 18:00-20:00 Sport (gym), 20:30-21:00 Sport (gym)");
    // Read again, since running still holds what was read before the second continue.
    running = ReadRunning(path);
    EXPECT_EQ(running.Record.category, "Work");
    EXPECT_EQ(running.Record.comment, "report");
    // The start is counted in minutes from midnight: 21 * 60 = 1260 for 21:00.
    EXPECT_EQ(running.Record.start, 21 * 60);

    // A category can be named in place of a record, in any case of letters; the diary has no Lunch
    // record, so there is no comment to take over. Without --at the clock's 21:15 is used.
    r = Run({"continue", "lunch"}, Local(2026, 12, 17, 21, 15));
    EXPECT_EQ(r.out, "stopped: Work 21:00 .. 21:15 (0:15) into 2026-12-17\n"
                     "continued: Lunch at 21:15\n");
}

TEST_F(RecordsCli, ContinueTakesARecordOfAnotherDate) {
    // Work starts later and is @1, so @2 is Lunch; taking the latest record by mistake would show
    // up as "old report".
    Save({{Dec(10), false, {"07:00-08:00 Lunch (early)", "08:00-09:00 Work (old report)"}}});
    const CliRun r = Run({"continue", "--date", "10.12.26", "@2"});
    EXPECT_EQ(r.status, 0) << r.err;
    // --date only chooses the record to copy; the new one starts by the clock, at 20:00 and not at
    // 07:00.
    EXPECT_EQ(r.out, "continued: Lunch at 20:00 - early\n");
    EXPECT_EQ(ReadRunning(path).Record.comment, "early");
    // The option may stand before or after the record number. Lunch is still running here, so this
    // also covers a refusal during a running record.
    const CliRun missing = Run({"continue", "@3", "--date", "10.12.26"});
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.err, "zorvan-cli: there is no record @3 on 2026-12-10 (@1 .. @2); nothing "
                           "was started\n");
    // The refused command must neither stop nor replace the running Lunch.
    EXPECT_EQ(ReadRunning(path).Record.category, "Lunch");
}

TEST_F(RecordsCli, ContinueWithNothingToContinueWritesNothing) {
    // The 14th is three days before the clock's date, outside the today and yesterday that a bare
    // continue searches.
    Save({{Dec(14), false, {"09:00-10:00 Work"}}});
    const std::string before = ReadFile(path);
    const CliRun r = Run({"continue"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "zorvan-cli: no record ended today or yesterday; name one: continue @N "
                     "--date DATE, or continue CATEGORY; nothing was started\n");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(FileExists(RunningPath(path)));
}

TEST_F(RecordsCli, AStopInTheMinuteOfTheStartWritesNoRecord) {
    Save(kEvening);
    const std::string before = ReadFile(path);
    // Start at 20:00:05 and stop at 20:00:50 fall in the same minute, so the length is 0 although
    // 45 seconds passed. ASSERT, because the stop below means nothing without a running record.
    ASSERT_EQ(Run({"start", "Work"}, Local(2026, 12, 17, 20, 0) + 5).status, 0);
    // Taken after the start, so the comparison below judges the stop alone.
    const ino_t inode = Inode(path);
    const CliRun r = Run({"stop"}, Local(2026, 12, 17, 20, 0) + 50);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "nothing to stop: Work since 20:00 lasted 0 minutes; no record was written\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(path), before) << Days();
    // The running record has to go even though nothing was stored; otherwise the next start would
    // find it again.
    EXPECT_FALSE(FileExists(RunningPath(path)));
    // Not even written again: a save would put a new file in its place.
    EXPECT_EQ(Inode(path), inode);

    // A start in that minute stops it the same way.
    ASSERT_EQ(Run({"start", "Work"}, Local(2026, 12, 17, 20, 1)).status, 0);
    // The old record is dropped with the same message, and the new one still starts, in the same
    // minute 20:01.
    const CliRun again = Run({"start", "Lunch"}, Local(2026, 12, 17, 20, 1) + 30);
    EXPECT_EQ(again.out, "nothing to stop: Work since 20:01 lasted 0 minutes; no record was "
                         "written\nstarted: Lunch at 20:01\n");
    // The expected text comes from the plan and not from the file, so it also holds for both
    // starts and the earlier stop.
    EXPECT_EQ(Days(), DaysText(DiaryOf(kEvening)));
}

} // namespace
} // namespace zorvan

// What zorvan-cli says is what happened: a diary saved before its output
// failed, who holds a lock, days left out for want of a date, the period a
// report shows, and a CSV report that CSV readers take as it is meant.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_with.h"
#include "data/datafile.h"
#include "data/lock.h"
#include "data/textforms.h"
#include "support/cli_run.h"
#include "support/folder_test.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

using testsupport::Cli;
using testsupport::CliRun;
using testsupport::Process;
using testsupport::Program;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::Shell;
using testsupport::Words;
using testsupport::WriteFile;

// An empty part counts as found whatever the text is, since find then returns 0; a check for no
// output therefore compares with "" instead.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Without a newline in the text, find gives npos and substr hands back the whole text. A carriage
// return in front of the newline stays in the result, which the CSV case further down relies on.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The crafted diaries live with the data tests, which share them.
std::string Crafted(const std::string& name) {
    // Two steps up from the CLI fixtures, then down into those of the data tests: /t/cli/fixtures
    // would give /t/data/fixtures. A slash at the end of ZORVAN_FIXTURES would use up the first
    // step, because parent_path then strips just the slash.
    return (fs::path(ZORVAN_FIXTURES).parent_path().parent_path() / "data" / "fixtures" / name)
        .string();
}

// Gives each test a diary at path with closed days on 9 and 17 January 2006 and an open one on the
// 20th, and a CSV file at source whose one record falls on the 18th, a day the diary does not
// have. The periods and counts that the tests expect follow from these days.
class TruthfulOutputTest : public testsupport::FolderTest {
  protected:
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this check the
        // steps below would run on a folder that may not be ready.
        if (HasFatalFailure()) return;
        source = (dir / "source.csv").string();
        WriteFile(source, "date,start,end,category,comment\n2006-01-18,08:00,09:00,Work,\n");
        Diary diary;
        for (const char* name : {"Work", "Rest"}) {
            // Add returns the index that At needs to reach the new entry.
            auto* c = diary.categories.At<TCategory>(diary.categories.Add());
            c->Name = name;
            c->Weight = 50;
        }
        // Closed days in two weeks, and an open day after them.
        for (double date : {DateToSerial(2006, 1, 9), DateToSerial(2006, 1, 17)}) {
            auto* day = diary.days.At<TTimeArray>(diary.days.Add());
            day->Date = date;
            day->Closed = true;
            // A closed day gets totals per category and no records here. The sum in Totals is kept
            // by hand: 60 + 30 makes 90 minutes for each of the two days.
            for (auto [name, minutes] : {std::pair<const char*, int>{"Work", 60}, {"Rest", 30}}) {
                auto* total = day->Totals->At<TCategoryData>(day->Totals->Add());
                total->Name = name;
                total->Duration = minutes;
                day->Totals->Duration += minutes;
            }
        }
        auto* open = diary.days.At<TTimeArray>(diary.days.Add());
        open->Date = DateToSerial(2006, 1, 20);
        auto* record = open->At<TRecord>(open->Add());
        record->Name = "Work";
        // Minutes from midnight: 480 is 08:00 and 540 is 09:00.
        record->Start = 480;
        record->Stop = 540;
        ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    }

    // Path of the CSV file to import; a test may write over it, since SetUp makes it anew.
    std::string source;
};

// Writes to /dev/full fail for want of space, so a command loses its output although its diary may
// be saved by then. The line about the saved diary has to appear in the cases that save and be
// absent from the dry run.
TEST_F(TruthfulOutputTest, ADiarySavedBeforeItsOutputFailedIsNamedAsSaved) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool saves;
    };
    // Both saving cases have something to change: the import brings a record for 18 January, and
    // calculate closes the open day of the 20th, which lies before the 21st.
    const Case cases[] = {
        {"import", {"import", "--data", path, "--from", "csv", source}, true},
        {"calculate", {"calculate", "--data", path, "--before", "21.1.06"}, true},
        {"a dry run saves nothing",
         {"import", "--data", path, "--from", "csv", "--dry-run", source},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have changed the diary, so it is written afresh. The arguments in
        // cases were built from path and source before this call, so both have to stay the same
        // across it.
        SetUp();
        const std::string before = ReadFile(path);
        CliRun r = Shell(Program() + Words(c.args) + " </dev/null >/dev/full", dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Has(r.err, "zorvan-cli: cannot write standard output: No space left on "
                               "device\n"))
            << r.err;
        EXPECT_EQ(Has(r.err, "zorvan-cli: the diary " + path +
                                 " was saved all the same; only what the command printed is "
                                 "lost\n"),
                  c.saves)
            << r.err;
        // Whole files are compared, so a dry run has to leave the diary byte for byte as it was.
        EXPECT_EQ(ReadFile(path) != before, c.saves);
    }
}

TEST_F(TruthfulOutputTest, ALockHeldByACommandNamesTheCommandAndItsProcess) {
    struct Case {
        const char* command;
        std::vector<std::string> takesTheName; // a run of it in this process
    };
    const Case cases[] = {
        {"import", {"import", "--data", path, "--from", "csv", (dir / "missing.csv").string()}},
        {"add", {"add", "--data", path, "25:00", "26:00", "Work"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Run for its side effect: it leaves its name behind as the holder name in this process,
        // which the next line checks. Its result is dropped.
        Cli(c.takesTheName);
        EXPECT_EQ(DiaryLock::HolderName(), std::string("zorvan-cli ") + c.command);
        // Declared inside the loop, so it is destroyed before the next case locks the same diary.
        DiaryLock held; // as that command holds it while it writes
        ASSERT_TRUE(held.TryLock(path));
        CliRun r = testsupport::CliWith(testsupport::ShortWait(),
                                        {"import", "--data", path, "--from", "csv", source});
        EXPECT_EQ(r.status, 1);
        // The process named is this one, because the test itself holds the lock that the import
        // waits for.
        EXPECT_TRUE(Has(r.err, std::string("is being written by zorvan-cli ") + c.command +
                                   " (process " + std::to_string(::getpid()) +
                                   "), and it has not finished"))
            << r.err;
    }
}

// Each command still goes through the crafted diary, but ends with kExitDamagedDiary and warns of
// days 1, 2 and 4 by number and by the value found in place of a date. What becomes of such a day
// depends on the command: records writes it out, the others leave it out.
TEST_F(TruthfulOutputTest, DaysWithoutACalendarDateAreNamedAndMakeTheDiaryDamaged) {
    const std::string crafted = Crafted("crafted_dates.dat");
    const std::string png = (dir / "chart.png").string();
    struct Case {
        std::vector<std::string> args;
        const char* fate;
    };
    const Case cases[] = {
        {{"weeks"}, "it is left out"},
        {{"report", "--all"}, "it is left out"},
        {{"report"}, "it is left out"},
        {{"chart", "--all", "--rows", "Work", "--png", png}, "it is left out"},
        {{"records"}, "its records are written with no date, and import refuses them"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        SCOPED_TRACE(args[0]);
        args.insert(args.end(), {"--data", crafted});
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, kExitDamagedDiary) << r.err;
        for (const char* day :
             {"day 1 has no calendar date (NaN)", "day 2 has no calendar date (infinity)",
              "day 4 has no calendar date (1e+300)"})
            EXPECT_TRUE(
                Has(r.err, std::string("zorvan-cli: warning: ") + day + "; " + c.fate + "\n"))
                << r.err;
    }
    // What records wrote of such a day, import refuses with its reason.
    CliRun records = Cli({"records", "--data", crafted});
    // The newline in front pins the match to the start of a line, so "no date (NaN)" is the whole
    // date field.
    EXPECT_TRUE(Has(records.out, "\nno date (NaN),00:00,01:00,Work,\n")) << records.out;
    WriteFile(source, records.out);
    CliRun import = Cli({"import", "--data", path, "--from", "csv", "--any-date", source});
    EXPECT_EQ(import.status, 3);
    EXPECT_TRUE(Has(import.err, "line 2: \"no date (NaN)\": the day of this record had no "
                                "calendar date in the diary that records wrote it from"))
        << import.err;
}

TEST_F(TruthfulOutputTest, AReportWithoutAPeriodShowsTheLatest) {
    struct Case {
        std::vector<std::string> options;
        const char* latest; // the period given by a date
    };
    // A date selects the period it lies in: 17 January belongs to the last week with a closed day,
    // 16 to 22 January, and 30 June stands for the year 2006 although the diary has no day there.
    const Case cases[] = {
        {{}, "2006-01-17"},
        {{"--format", "tsv"}, "17.01.06"},
        {{"--by", "month"}, "2006-01-01"},
        {{"--by", "year", "--format", "csv"}, "2006-06-30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latest);
        std::vector<std::string> args = {"report", "--data", path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The two runs differ in the date at the end alone, so equal output means that the default
        // is the period of that date.
        CliRun latest = Cli(args);
        args.push_back(c.latest);
        CliRun given = Cli(args);
        EXPECT_EQ(latest.status, 0) << latest.err;
        EXPECT_EQ(latest.out, given.out);
        EXPECT_FALSE(Has(latest.out, "not selected"));
    }
    // A diary without a closed day has no period at all.
    const std::string empty = (dir / "empty.dat").string();
    ASSERT_TRUE(WriteFileAtomically(empty, SaveTablesToBytes(Diary())).Ok);
    CliRun none = Cli({"report", "--data", empty});
    // Having nothing to report is no failure: the status is 0, standard output stays empty, and
    // the reason goes to standard error.
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "zorvan-cli: there is no period to report: the diary has no closed day\n");
}

TEST_F(TruthfulOutputTest, CsvIsTheWindowsExportAndTheOtherFormsKeepTheCaption) {
    struct Case {
        const char* format;
        const char* firstLine;
        const char* lineEnd;
    };
    // CSV opens with the column heads; its carriage return shows in firstLine because FirstLine
    // cuts at the newline. The other two open with the caption, where "1 day" is 9 January, the
    // one closed day of that week.
    const Case cases[] = {
        {"csv", "Name,09.01 Mon,10.01 Tue,11.01 Wed,12.01 Thu,13.01 Fri,14.01 Sat,15.01 Sun,Sum\r",
         "\r\n"},
        {"tsv", "Day report: 09.01.06 Mon .. 15.01.06 Sun (1 day)", "\n"},
        {"text", "Day report: 09.01.06 Mon .. 15.01.06 Sun (1 day)", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        CliRun r = Cli({"report", "--data", path, "--format", c.format, "9.1.06"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(FirstLine(r.out), c.firstLine);
        EXPECT_EQ(r.out.substr(r.out.size() - std::string(c.lineEnd).size()), c.lineEnd);
    }
}

TEST_F(TruthfulOutputTest, RowsAreMatchedAsImportMatchesCategories) {
    const std::string exact = (dir / "exact.png").string();
    // The chart made with the exact names is the measure: other spellings have to give the same
    // bytes.
    ASSERT_EQ(
        Cli({"chart", "--data", path, "9.1.06", "--rows", "Work,Result", "--png", exact}).status,
        0);
    struct Case {
        const char* rows;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"work,result", 0, ""},
        {"WORK,Result", 0, ""},
        {"Wrk,Result", 2, "zorvan-cli: the table has no row 'Wrk'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const std::string png = (dir / "chart.png").string();
        // A chart left by the case before could otherwise pass for the one of this case.
        fs::remove(png);
        CliRun r = Cli({"chart", "--data", path, "9.1.06", "--rows", c.rows, "--png", png});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        if (c.status == 0) {
            EXPECT_EQ(ReadFile(png), ReadFile(exact));
        }
    }
    // Two rows that differ in letter case only: neither is guessed.
    Diary diary;
    // Both totals fall on 9 January 2006, so the table of that week gets the rows Work and WORK,
    // and "work" fits both but equals neither.
    for (const char* name : {"Work", "WORK"}) {
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = DateToSerial(2006, 1, 9);
        day->Closed = true;
        auto* total = day->Totals->At<TCategoryData>(day->Totals->Add());
        total->Name = name;
        total->Duration = 60;
        day->Totals->Duration = 60;
    }
    const std::string two = (dir / "two.dat").string();
    ASSERT_TRUE(WriteFileAtomically(two, SaveTablesToBytes(diary)).Ok);
    CliRun r = Cli(
        {"chart", "--data", two, "9.1.06", "--rows", "work", "--png", (dir / "two.png").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zorvan-cli: the table has no row 'work', and 2 rows differ from it in "
                     "letter case only: 'Work', 'WORK'; give one of them exactly\n");
}

TEST_F(TruthfulOutputTest, EveryDateOptionReadsBothDateForms) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    // Dry runs leave the diary alone, so the second calculate still finds the open 20 January as
    // its one day. 10 January is a Tuesday, and its week starts on Monday the 9th.
    const Case cases[] = {
        {{"calculate", "--dry-run", "--before", "2006-01-21"}, "calculated days: 1\n"},
        {{"calculate", "--dry-run", "--before", "21.01.06"}, "calculated days: 1\n"},
        {{"add", "--date", "2006-01-20", "10:00", "11:00", "Work"}, "added: 2006-01-20"},
        {{"report", "--format", "tsv", "2006-01-10"}, "Day report: 09.01.06 Mon"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        SCOPED_TRACE(args.back());
        args.insert(args.begin() + 1, {"--data", path});
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Has(r.out, c.out)) << r.out;
    }
}

// A year typed as 0026 stretches the list past its bound: the newest
// periods stay, so this year's week and month are still there, and the
// command says what was left out.
TEST_F(TruthfulOutputTest, AListPastItsBoundKeepsTheNewestAndSaysSo) {
    // Takes the place of the diary from SetUp. December 26 to December 2026 spans 2001 years and
    // 24001 months, which draw no warning, but over 104000 weeks. The newest 100000 of them,
    // counted back from the week of 14.12.2026, begin on 0110-06-09, so the older day drops out of
    // that list.
    Diary diary;
    for (double date : {DateToSerial(26, 12, 15), DateToSerial(2026, 12, 15)}) {
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = date;
        day->Closed = true;
    }
    ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    struct Case {
        const char* by;
        const char* last;
        const char* warning;
    };
    const Case cases[] = {
        {"week", "14.12.26 .. 20.12.26\n",
         "zorvan-cli: warning: the list holds only the newest 100000 weeks; the closed days "
         "before 0110-06-09 (from 0026-12-15) are left out\n"},
        {"month", "12.26\n", ""},
        {"year", "2026\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        const CliRun weeks = Cli({"weeks", "--data", path, "--by", c.by});
        EXPECT_EQ(weeks.status, 0);
        // Without this, the subtraction below would wrap round for an output shorter than the
        // expected end, and substr would throw.
        ASSERT_GE(weeks.out.size(), std::string(c.last).size());
        EXPECT_EQ(weeks.out.substr(weeks.out.size() - std::string(c.last).size()), c.last);
        EXPECT_EQ(weeks.err, c.warning);
    }
}

TEST(TruthfulOutputManual, TheNumbersOfDumpAreExplained) {
    for (const char* file : {"resources/zorvan-cli.1", "README.md"}) {
        SCOPED_TRACE(file);
        // A file that cannot be opened leaves text empty, so both checks fail instead of passing
        // unnoticed.
        std::ifstream in(std::string(ZORVAN_SOURCE_DIR) + "/" + file);
        std::stringstream text;
        text << in.rdbuf();
        // The phrase has to stand on one line of the file, since a line break inside it would
        // defeat the search.
        EXPECT_TRUE(Has(text.str(), "day serials: whole days from 30.12.1899"));
        EXPECT_TRUE(Has(text.str(), "minutes from midnight"));
    }
}

} // namespace
} // namespace zorvan

// zorvan-cli import and records, through the command line as a user gives it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>

#include "bench/generator.h"
#include "calculation/calculate.h"
#include "cli/cli.h"
#include "cli/commands/import.h"
#include "cli_with.h"
#include "data/clock.h"
#include "data/datafile.h"
#include "data/lock.h"
#include "data/store.h"
#include "data/stream.h"
#include "data/textforms.h"
#include "import/source.h"
#include "support/cli_run.h"

#include "support/folder_test.h"
#include "support/tempdir.h"
#include "support/test_environment.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

using testsupport::Cli;
using testsupport::CliRun;
using testsupport::Process;
using testsupport::Program;
using testsupport::Quote;
using testsupport::Shell;

using testsupport::ReadFile;
using testsupport::WriteFile;

// The header row in both directions: sources for --from csv begin with it, and the csv output of
// records is expected to begin with it, which lets one command's output be the other's input.
const char* const kHeader = "date,start,end,category,comment\n";

// A day as the data file holds it.
std::string DayBytes(const TTimeArray& day) {
    // Two days are compared through the bytes they would have in the file, so a difference in a
    // field the test does not name, or in the last bit of a float, is seen as well.
    std::string bytes;
    Writer writer(&bytes);
    day.Save(&writer);
    return bytes;
}

// Counts the direct entries, folders included, so a lock, a copy or a backups folder that was left
// behind raises the number.
size_t FilesIn(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// Each test has a fresh folder with path, the diary base.dat, and source, the file to import;
// neither exists until a test writes it. The commands inherit the time zone set here unless a test
// gives them another.
class ImportCliTest : public testsupport::FolderTest {
  protected:
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        // A fatal failure in the base's SetUp returns from that function alone, so it is asked for
        // here before dir is used.
        if (HasFatalFailure()) return;
        source = (dir / "source").string();
        // Timewarrior's times are read in UTC here, whatever the machine's zone.
        zone_.emplace("TZ", "UTC0");
        ::tzset();
    }
    // The order matters: the old TZ is put back first, and then tzset makes the C library read it.
    // The other way round this process would go on in UTC.
    void TearDown() override {
        zone_.reset();
        ::tzset();
    }

    // A diary with two categories and one day, saved to path.
    void SaveDiary() {
        // The day is left open and without totals, unlike the closed day a user would have
        // calculated; tests can see from it that an import does not touch days it did not bring.
        // Its one record runs from 480 to 540, which is 08:00 to 09:00.
        Diary diary;
        auto* work = diary.categories.At<TCategory>(diary.categories.Add());
        work->Name = "Work";
        work->Weight = 50;
        auto* read = diary.categories.At<TCategory>(diary.categories.Add());
        read->Name = "Read";
        read->Weight = -20;
        read->Comment = "books";
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = DateToSerial(2001, 1, 1);
        auto* r = day->At<TRecord>(day->Add());
        r->Name = "Work";
        r->Start = 480;
        r->Stop = 540;
        // The ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    }

    // A path without an ending: the format of a source is given by --from and not by its name.
    std::string source;
    // Optional, so that TearDown can end it before its tzset instead of leaving that to the
    // fixture's destruction.
    std::optional<testsupport::ScopedEnvironment> zone_;
};

TEST_F(ImportCliTest, HelpAndVersionGoToStandardOutput) {
    // Long and short forms, alone and after a command, and once behind another option, since help
    // has to win wherever it stands.
    const std::vector<std::vector<std::string>> helps = {{"--help"},
                                                         {"-h"},
                                                         {"import", "--help"},
                                                         {"records", "-h"},
                                                         {"report", "--all", "--help"},
                                                         {"calculate", "-h"}};
    for (const auto& args : helps) {
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 0) << ::testing::PrintToString(args);
        // The usage has to be the first thing printed; rfind from position 0 matches at the start
        // alone.
        EXPECT_EQ(r.out.rfind("usage: zorvan-cli ", 0), 0u) << r.out.substr(0, 60);
        EXPECT_NE(r.out.find("Exit status"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
    // The general help has to name the commands listed here; a command missing from it could
    // hardly be found.
    CliRun general = Cli({"--help"});
    for (const char* command :
         {"dump", "weeks", "report", "chart", "records", "import", "calculate", "paths"})
        EXPECT_NE(general.out.find(std::string("zorvan-cli ") + command), std::string::npos);
    // A command's help is that command's.
    CliRun import = Cli({"import", "--help"});
    // Its own option is there and another command's usage is not, so it is not the general help
    // printed again.
    EXPECT_NE(import.out.find("--from timew|csv"), std::string::npos);
    EXPECT_EQ(import.out.find("zorvan-cli chart"), std::string::npos);

    CliRun version = Cli({"--version"});
    EXPECT_EQ(version.status, 0);
    // "zorvan-cli MAJOR.MINOR" and a line end, each number of one digit or more.
    std::string shape = version.out;
    // Each run of digits shrinks to one 9, so the test does not have to follow the version: "2.13"
    // becomes "9.9". The replaced run is one character long afterwards, so the next step of i goes
    // on behind it. The line end stops the last search for a non-digit.
    for (size_t i = 0; i < shape.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(shape[i])))
            shape.replace(i, shape.find_first_not_of("0123456789", i) - i, "9");
    }
    // Compared whole, so a third number or an added word would fail; the true output is printed
    // beside it.
    EXPECT_EQ(shape, "zorvan-cli 9.9\n") << version.out;
}

TEST_F(ImportCliTest, UsageErrorsExitWithTwo) {
    // The files named here are not made by the test. Status 2, and not the 3 of a source that
    // cannot be read, shows that the arguments are judged before a source is opened. The rows
    // cover missing, unknown and doubled values, options of other commands and flags given a
    // value.
    const std::vector<std::vector<std::string>> cases = {
        {"import", "x.json"},
        {"import", "--from", "toggl", "x.json"},
        {"import", "--from", "csv"},
        {"import", "--from", "csv", "a.csv", "b.csv"},
        {"import", "--from", "csv", "--calculate=yes", "a.csv"},
        {"import", "--from", "csv", "--format", "csv", "a.csv"},
        {"import", "--from", "csv", "--any-date=yes", "a.csv"},
        {"import", "--from", "csv", "--map", "a.csv"},
        {"import", "--from", "csv", "--map", "bus", "a.csv"},
        {"import", "--from", "csv", "--map", "=Travel", "a.csv"},
        {"import", "--from", "csv", "--map", "bus=", "a.csv"},
        {"import", "--from", "csv", "--map=bus=Travel", "--map", "bus=Work", "a.csv"},
        {"records", "--map", "bus=Travel"},
        {"calculate", "--any-date"},
        {"records", "--format", "text"},
        {"records", "extra"},
        {"records", "--from", "csv"},
        {"calculate", "--from", "csv"},
        {"calculate", "--calculate"},
        {"calculate", "extra"},
        {"calculate", "--before"},
        {"calculate", "--dry-run=yes"},
    };
    for (const auto& args : cases) {
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        // One line, no usage: the usage would push it off the screen.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_NE(r.err.find(" See zorvan-cli --help.\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ImportCliTest, TimewarriorHistoryBecomesDaysOfANewDiary) {
    // Two ended intervals on one day and a running one on the next. The running one has no end and
    // is skipped, so 2 January does not become a day: 2 records, 1 day, 1 skipped.
    WriteFile(source,
              R"([{"id":3,"start":"20260101T023000Z","end":"20260101T033000Z","tags":["Work"]},)"
              R"({"id":2,"start":"20260101T183000Z","end":"20260101T190000Z","annotation":"late"},)"
              R"({"id":1,"start":"20260102T080000Z","tags":["Work"]}])");
    CliRun r = Cli({"import", "--data", path, "--from", "timew", source});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole output is compared, since the user is meant to copy its last lines. The interval
    // without tags gets the category "(no tags)", which is put in single quotes in the command
    // because a shell would trip over its space and brackets.
    EXPECT_EQ(r.out, "new category: \"Work\"\n"
                     "new category: \"(no tags)\"\n"
                     "records: 2\n"
                     "days: 1\n"
                     "new categories: 2\n"
                     "skipped intervals (still running): 1\n"
                     "saved: " +
                         path +
                         "\n"
                         "next: give the new categories their weights (-100 to 100; in "
                         "Categories... or with these lines), then close the days:\n"
                         "  zorvan-cli categories set Work weight WEIGHT --data " +
                         path +
                         "\n"
                         "  zorvan-cli categories set '(no tags)' weight WEIGHT --data " +
                         path + "\n  zorvan-cli calculate --data " + path + "\n");
    CliRun records = Cli({"records", "--data", path});
    ASSERT_EQ(records.status, 0) << records.err;
    // The annotation has become the record's comment. The times are those of the source, because
    // the zone is UTC here.
    EXPECT_EQ(records.out, std::string(kHeader) + "2026-01-01,02:30,03:30,Work,\n"
                                                  "2026-01-01,18:30,19:00,(no tags),late\n");
    // The tsv form has the same columns in the same order, with tabs between them.
    CliRun tsv = Cli({"records", "--data", path, "--format", "tsv"});
    EXPECT_EQ(tsv.out.substr(0, tsv.out.find('\n')), "date\tstart\tend\tcategory\tcomment");
}

TEST_F(ImportCliTest, StandardInputAndTheProcesssTimeZone) {
    // 18:30 to 19:00 UTC, chosen so that five and a half hours more lead exactly to midnight and
    // into the next day.
    WriteFile(source,
              R"([{"start":"20260101T183000Z","end":"20260101T190000Z","tags":["Sleep"]}])");
    // In a POSIX zone the sign is turned round: IST-5:30 lies 5:30 ahead of UTC. The source is
    // handed over as standard input, which "-" names.
    CliRun r =
        Process("TZ=IST-5:30", {"import", "--data", path, "--from", "timew", "-"}, source, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // Read back under the test's own UTC, and still 00:00 to 00:30 on 2 January: the diary keeps
    // clock times as they were at the import, not instants that move with the zone.
    CliRun records = Cli({"records", "--data", path});
    EXPECT_EQ(records.out, std::string(kHeader) + "2026-01-02,00:00,00:30,Sleep,\n");
}

TEST_F(ImportCliTest, DryRunWritesNothing) {
    WriteFile(source, std::string(kHeader) + "2026-12-14,08:00,09:00,Work,x\n");
    // First with no diary there. The run counts what a new diary would get and must not create it.
    CliRun fresh = Cli({"import", "--data", path, "--from", "csv", "--dry-run", source});
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_NE(fresh.out.find("records: 1\n"), std::string::npos);
    EXPECT_NE(fresh.out.find("dry run: nothing was written"), std::string::npos);
    EXPECT_FALSE(fs::exists(path));

    SaveDiary();
    const std::string before = ReadFile(path);
    CliRun existing = Cli({"import", "--data", path, "--from", "csv", "--dry-run", source});
    EXPECT_EQ(existing.status, 0) << existing.err;
    EXPECT_EQ(ReadFile(path), before);
    // Two entries mean that no lock, no copy and no backups folder was made on the way to a dry
    // run's answer.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
        << "only the diary and the source";
}

TEST_F(ImportCliTest, RefusalsExitWithThreeAndWriteNothing) {
    SaveDiary();
    const std::string before = ReadFile(path);
    const struct {
        const char* from;
        std::string text;
        const char* message;
        std::vector<std::string> options;
    } cases[] = {
        {"csv",
         std::string(kHeader) + "2026-12-14,08:00,09:00,Work,x\n2026-02-30,08:00,09:00,W,x\n",
         "line 3",
         {}},
        {"csv",
         std::string(kHeader) + "2001-01-01,10:00,11:00,Work,again\n",
         "already has a day on 2001-01-01 (01.01.01) with other records; nothing was imported",
         {"--strict"}},
        {"csv",
         std::string(kHeader) + "2026-12-14,08:00,09:00,,x\n",
         ": line 2: the category is empty; every record needs one; nothing was imported",
         {}},
        {"timew", R"([{"start":"20260101T080000Z"},{"end":"20260101T090000Z"}])", "interval 2", {}},
        {"timew", "not json", "not a Timewarrior export", {}},
    };
    for (const auto& c : cases) {
        WriteFile(source, c.text);
        std::vector<std::string> args = {"import", "--data", path, "--from", c.from, source};
        // The options go in before the last argument, the source, so that args keeps the order of
        // a usual command line.
        args.insert(args.end() - 1, c.options.begin(), c.options.end());
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 3) << c.text;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(path), before);
        // No copy either: the source is judged before saving begins, and base.bak would be the
        // first trace of a save.
        EXPECT_FALSE(fs::exists(dir / "base.bak"));
    }
    // A source that is not there is a fault of the source, so it is 3 as well, and the message
    // names the file.
    CliRun missing = Cli({"import", "--data", path, "--from", "csv", (dir / "nope.csv").string()});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("nope.csv"), std::string::npos);
}

TEST_F(ImportCliTest, SourcesThatAreNotTextFilesOrNeverEndAreRefusedQuickly) {
    SaveDiary();
    const std::string before = ReadFile(path);
    const std::string fifo = (dir / "fifo").string();
    // Nobody writes to this FIFO, so a program that opened it in the plain way would wait without
    // end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string line = (dir / "line.csv").string();
    // 20,000,000 commas make 20,000,001 empty columns on one line, the number the message gives.
    // The fault has to be reported without taking long over such a line.
    WriteFile(line, std::string(kHeader) + std::string(20'000'000, ',') + "\n");
    const std::string ages = (dir / "ages.json").string();
    WriteFile(ages,
              "[\n{\"id\":1,\"start\":\"00010101T000000Z\",\"end\":\"99991231T235959Z\"}\n]\n");
    const std::string unreadable = (dir / "unreadable.csv").string();
    // A good header, so that the permissions taken away below are the one thing wrong with the
    // file. The folder gets 0711 so that nobody can pass through it to the file.
    WriteFile(unreadable, kHeader);
    ::chmod(unreadable.c_str(), 0);
    ::chmod(dir.c_str(), 0711);
    // Root reads any file: the program runs as nobody for that case.
    const std::string nobody =
        ::getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // Starts with a space because it is put right behind the program's path. The paths are quoted,
    // since these lines go through a shell.
    const std::string import = " import --data " + Quote(path) + " --from ";
    // Whole shell lines and not argument lists, because some rows need a pipe or a redirection.
    // /dev/zero is refused by its type when it is named, but as standard input it is read, and
    // there the limit on the size ends it; the same holds for the endless output of yes.
    const struct {
        std::string line;
        std::string message;
    } cases[] = {
        {Program() + import + "csv " + Quote(dir.string()),
         dir.string() + " is a folder, not a file"},
        {Program() + import + "csv " + Quote(fifo), fifo + " is a FIFO, not a file"},
        {Program() + import + "timew /dev/zero", "/dev/zero is a device, not a file"},
        {Program() + import + "timew - </dev/zero",
         "standard input holds more than the 256 MiB an import takes in"},
        {"yes 2026-12-14,08:00,09:00,Work, | " + Program() + import + "csv -",
         "standard input holds more than the 256 MiB an import takes in"},
        {Program() + import + "csv " + Quote(line),
         line + ": line 2: 20000001 columns, 5 expected"},
        {Program() + import + "timew " + Quote(ages),
         ages + ": interval 1 (id 1, line 2): it runs from 00010101T000000Z to "
                "99991231T235959Z"},
        {nobody + Program() + import + "csv " + Quote(unreadable),
         "cannot open " + unreadable + ": Permission denied"},
    };
    for (const auto& c : cases) {
        // The status of a pipe is that of its last command, which is the import in the row with
        // yes.
        CliRun r = Shell(c.line, dir);
        EXPECT_EQ(r.status, 3) << c.line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // This ending is common to the rows, whatever the reason, and tells the user that the
        // diary is as it was; the checks below hold the program to it.
        EXPECT_NE(r.err.find("; nothing was imported\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_FALSE(fs::exists(dir / "base.bak"));
    }
}

TEST_F(ImportCliTest, AReadErrorInTheMiddleImportsNothing) {
    SaveDiary();
    const std::string before = ReadFile(path);
    // The header has 32 bytes and a row 37, so the loop stops at 5405 rows and 200,017 bytes.
    std::string rows = kHeader;
    while (rows.size() < 200'000)
        rows += "2026-12-14,08:00,09:00,Work,a record\n";
    // The command is called as a function here, because a read error in the middle cannot be had
    // from an ordinary file. request.read takes the place of the real input and still goes through
    // ReadSourceText, the code whose handling of errors is meant.
    ImportRequest request;
    request.dataPath = path;
    request.from = "csv";
    request.source = "-";
    // Half of the rows come, then the device fails.
    request.read = [&rows](std::string& text) {
        // Counts the bytes handed out so far and lives as long as this one call of read, in which
        // the inner function is called again and again.
        size_t given = 0;
        return ReadSourceText(
            "standard input",
            [&](char* buffer, size_t size) -> ssize_t {
                // rows.size() / 2 is 100,008. Up to there the input flows; the call after that
                // fails the way read(2) does, with -1 and the reason in errno.
                if (given >= rows.size() / 2) {
                    errno = EIO;
                    return -1;
                }
                // No more than the buffer holds and no more than is left of the first half, so
                // given stops exactly at the half and the failure comes at a known byte.
                const size_t n = std::min(size, rows.size() / 2 - given);
                rows.copy(buffer, n, given);
                given += n;
                return static_cast<ssize_t>(n);
            },
            0, kMaxSourceBytes, text);
    };
    std::ostringstream out, err;
    // The half that did come consists of good rows, apart from the one it breaks off in. Status 3
    // and an unchanged diary show that it is not taken for the whole source.
    EXPECT_EQ(RunImport(request, out, err), 3);
    // The number of bytes tells the user how far the input went, here 100008.
    EXPECT_EQ(err.str(), "zorvan-cli: cannot read standard input after " +
                             std::to_string(rows.size() / 2) +
                             " bytes: Input/output error; nothing was imported\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(fs::exists(dir / "base.bak"));
}

TEST_F(ImportCliTest, ADiaryNotReadWholeIsNotImportedInto) {
    SaveDiary();
    std::string bytes = ReadFile(path);
    // Five bytes less and the tables no longer load as complete. An import that went on would save
    // the part it could read over the rest.
    bytes.resize(bytes.size() - 5);
    WriteFile(path, bytes);
    WriteFile(source, std::string(kHeader) + "2026-12-14,08:00,09:00,Work,x\n");
    // The dry run first, then the real import, with the same result: status 1, since it is the
    // diary and not the source that is at fault, and the file as it was to the last byte.
    for (bool dryRun : {false, true}) {
        std::vector<std::string> args = {"import", "--data", path, "--from", "csv", source};
        if (dryRun) args.push_back("--dry-run");
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(path), bytes);
    }
}

TEST_F(ImportCliTest, ADiaryInUseOrInAMissingFolderIsNotWritten) {
    SaveDiary();
    const std::string before = ReadFile(path);
    WriteFile(source, std::string(kHeader) + "2026-12-14,08:00,09:00,Work,x\n");
    {
        // The inner braces bound the lock's life, so the second half of the test runs without it.
        DiaryLock lock; // as another writer holds it while it writes
        ASSERT_TRUE(lock.TryLock(path));
        // Run with the short wait, since a writer that meets a lock waits for it before it gives
        // up, and this lock is not released while the command runs.
        CliRun r = testsupport::CliWith(testsupport::ShortWait(),
                                        {"import", "--data", path, "--from", "csv", source});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err, "");
        EXPECT_EQ(ReadFile(path), before);
    }
    // The folder "no" does not exist. The import must fail and not create it, as a mistyped path
    // would otherwise start a new diary in a new place.
    CliRun r =
        Cli({"import", "--data", (dir / "no" / "base.dat").string(), "--from", "csv", source});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST_F(ImportCliTest, TwoImportsOnOneDayKeepTheDiaryAsTheDayBeganInTheDaysCopy) {
    SaveDiary();
    // Two states are followed: morning stays what the diary was before the first import, before
    // moves on with each run.
    const std::string morning = ReadFile(path);
    std::string before = morning;
    // Two different days, so both runs have something to save and each goes through making its
    // copies.
    for (const char* line :
         {"2026-12-14,08:00,09:00,Work,x\n", "2026-12-15,08:00,09:00,Work,y\n"}) {
        WriteFile(source, std::string(kHeader) + line);
        CliRun r = Cli({"import", "--data", path, "--from", "csv", source});
        ASSERT_EQ(r.status, 0) << r.err;
        // base.bak is written anew by each saving run: after the second import it holds the diary
        // with the first one's record and not the morning's.
        EXPECT_EQ(ReadFile((dir / "base.bak").string()), before); // as this run found it
        before = ReadFile(path);
    }
    // The name of the day's copy is built from the local date. tm_year counts from 1900 and tm_mon
    // from 0, hence the two additions.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::snprintf(name, sizeof name, "base-%04d%02d%02d.dat", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday);
    // The second run found this copy there and left it alone. Had it been replaced, it would hold
    // the diary after the first import.
    EXPECT_EQ(ReadFile((dir / "backups" / name).string()), morning);
}

TEST_F(ImportCliTest, SavingKeepsTheDiaryAsFoundAndCalculatesThePastDays) {
    SaveDiary();
    const std::string before = ReadFile(path);
    // A day long past and one no today can reach, which only --any-date
    // takes. Every category known, one of them written in other letters.
    WriteFile(source, std::string(kHeader) + "2002-03-04,22:00,01:30,Work,night\n"
                                             "2002-03-04,09:00,10:15,READ,\n"
                                             "9999-12-31,08:00,09:00,Work,\n");
    // --calculate is allowed because no category is new: READ is found as Read by its letters, so
    // the weights of both are known.
    CliRun r =
        Cli({"import", "--data", path, "--from", "csv", "--calculate", "--any-date", source});
    ASSERT_EQ(r.status, 0) << r.err;
    // One day: that of 2002. The day in 9999 is not past, and the diary's own open day of 2001 did
    // not come in with this import.
    EXPECT_NE(r.out.find("calculated days: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("matched by letter case: \"READ\" as \"Read\"\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(ReadFile(dir / "base.bak"), before);
    ASSERT_TRUE(fs::exists(dir / "backups"));

    Diary diary;
    ASSERT_EQ(LoadTables(path, diary).Status, LoadStatus::Complete);
    // The diary's own day, the past one and the far one, in that order, so index 1 is the day of
    // 2002.
    ASSERT_EQ(diary.days.Count(), 3);
    const auto* past = diary.days.At<TTimeArray>(1);
    // A copy of the day is calculated again here with the program's own CalculateDay. The import
    // must have done just that, so the calculation may change nothing in the bytes.
    TTimeArray expected;
    expected.Assign(past);
    expected.Date = past->Date;
    CalculateDay(expected, diary.categories);
    EXPECT_TRUE(past->Closed);
    // 22:00 to 01:30 runs over midnight and is 210 minutes, 09:00 to 10:15 is 75, together 285.
    EXPECT_EQ(past->Totals->Duration, 285);
    EXPECT_EQ(past->Totals->Count(), 2);
    // The source has Work first, but Read starts at 09:00 and Work at 22:00: the records were put
    // in the order of their starts.
    EXPECT_EQ(past->Get(0)->Name, "Read");
    // The day as Calculate! closes it, bit for bit: (210 * 50 - 75 * 20) / 285.
    EXPECT_EQ(DayBytes(*past), DayBytes(expected));
    // 210 * 50 - 75 * 20 = 9000, divided by 285 is about 31.58. The division is done in long
    // double and rounded to float once, so that the expected value can be compared for equality.
    EXPECT_EQ(past->Totals->Value, static_cast<float>(9000.0L / 285));
    // The far day was imported but has not passed, so --calculate leaves it open.
    EXPECT_FALSE(diary.days.At<TTimeArray>(2)->Closed);
}

TEST_F(ImportCliTest, RecordsOfOneDiaryImportedIntoAnEmptyOneComeBackTheSame) {
    Diary diary;
    // An accented letter, a comma, quotes and a line break in the texts: they test the quoting
    // that records does and import has to undo.
    const char* names[] = {"Work", "Caf\xC3\xA9, \"late\"", "Sleep"};
    const char* comments[] = {"", "two\nlines", "a,b"};
    for (int d = 0; d < 5; ++d) {
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        // Every second day from 1 to 9 November, so the days do not touch each other.
        day->Date = DateToSerial(2026, 11, 1 + 2 * d);
        for (int i = 0; i < 3; ++i) {
            auto* r = day->At<TRecord>(day->Add());
            // The sums and products modulo 3 shift names and comments against each other from day
            // to day, so that different pairs of them stand in the rows.
            r->Name = names[(d + i) % 3];
            r->Comment = comments[(d * i) % 3];
            // Records of one day overlap on purpose: for d = 0 they run 0 to 400, 300 to 700 and
            // 600 to 1000 minutes. They have to come back as they are, neither cut nor joined.
            r->Start = 300 * i + d;
            r->Stop = (300 * i + 400 + 97 * d) % 1440;
        }
    }
    ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    CliRun first = Cli({"records", "--data", path});
    ASSERT_EQ(first.status, 0) << first.err;
    WriteFile(source, first.out);
    // A second data file that does not exist yet, so the import has to make the diary and its
    // three categories from the rows alone.
    const std::string copy = (dir / "copy.dat").string();
    CliRun imported = Cli({"import", "--data", copy, "--from", "csv", source});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // Five days of three records each are 15.
    EXPECT_NE(imported.out.find("records: 15\ndays: 5\nnew categories: 3\n"), std::string::npos);
    // Both diaries are compared by what records prints, so the round trip covers dates, times,
    // names and comments. Weights are not part of a CSV file and cannot come back.
    EXPECT_EQ(Cli({"records", "--data", copy}).out, first.out);
}

TEST_F(ImportCliTest, CalculateIsRefusedWhenTheImportWouldAddCategories) {
    SaveDiary();
    const std::string before = ReadFile(path);
    // The first interval has a known category. The second has two tags, which are joined to
    // "social media", a category the diary lacks; a day closed with it would have no proper weight
    // for it.
    WriteFile(
        source,
        R"([{"start":"20020304T080000Z","end":"20020304T090000Z","tags":["Work"]},)"
        R"({"start":"20020304T090000Z","end":"20020304T100000Z","tags":["social","media"]}])");
    // The dry run must refuse in the same way, since it would otherwise promise an import that
    // then fails.
    for (bool dryRun : {false, true}) {
        std::vector<std::string> args = {"import", "--data",      path,  "--from",
                                         "timew",  "--calculate", source};
        if (dryRun) args.push_back("--dry-run");
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 3) << r.out;
        EXPECT_NE(r.err.find("\"social media\""), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
        // The way forward.
        EXPECT_NE(r.err.find("import without --calculate"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Categories..."), std::string::npos) << r.err;
        // The name has a space, so the line the user is to copy has it in quotes.
        EXPECT_NE(r.err.find("  zorvan-cli categories set 'social media' weight WEIGHT --data "),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("zorvan-cli calculate"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(path), before);
        // The refusal comes before a lock or copy is left, for the dry run and for the real one.
        EXPECT_EQ(FilesIn(dir), 2u) << "only the diary and the source";
    }
}

// A dry run fails where the real import would, with the same status and
// the same reason, instead of listing days that could not be written.
TEST_F(ImportCliTest, ADryRunRefusesWhatTheRealImportRefuses) {
    SaveDiary();
    // Read-only for its owner too. The source is good and its category known, so the diary is the
    // one reason to refuse.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    WriteFile(source, R"([{"start":"20260102T080000Z","end":"20260102T093000Z","tags":["Work"]}])");
    const std::string missing = (dir / "missing" / "base.dat").string();
    // The message is kept whole, because the test is that both runs say the same thing, not merely
    // that both fail.
    struct Refusal {
        const char* name;
        std::string diary;
        std::string message; // stderr
    };
    const Refusal refusals[] = {
        {"a diary you may not write", path,
         "zorvan-cli: cannot import into " + path +
             ": you may not write it (its permissions are 0444); nothing was imported\n"},
        {"a folder that is not there", missing,
         "zorvan-cli: cannot write " + missing + ": the folder " + (dir / "missing").string() +
             " does not exist; nothing was imported\n"},
    };
    const std::string before = ReadFile(path);
    // The dry run goes first. If it changed something, for example made the missing folder, the
    // real run after it would answer differently.
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const CliRun dry =
            Cli({"import", "--data", refusal.diary, "--from", "timew", "--dry-run", source});
        const CliRun real = Cli({"import", "--data", refusal.diary, "--from", "timew", source});
        // Status 1 and not 3: the place to write to is at fault, not the source.
        EXPECT_EQ(dry.status, 1) << dry.out;
        EXPECT_EQ(real.status, 1) << real.out;
        EXPECT_EQ(dry.out, "");
        EXPECT_EQ(real.out, "");
        // Both are held against one text, so a reason worded differently in the dry run fails
        // here.
        EXPECT_EQ(dry.err, refusal.message);
        EXPECT_EQ(real.err, refusal.message);
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(testsupport::FileExists((dir / "missing").string()));
}

TEST_F(ImportCliTest, DryRunOfImportListsWhatWouldComeIn) {
    SaveDiary();
    const std::string before = ReadFile(path);
    // The second interval runs over midnight and is cut there, so four records come from three
    // ended intervals. "work" is to match Work, the escape in the third tag is to be decoded, and
    // the fourth interval is still running.
    WriteFile(source,
              R"([{"start":"20260102T080000Z","end":"20260102T093000Z","tags":["work"]},)"
              R"({"start":"20260101T230000Z","end":"20260102T003000Z","tags":["Sleep"]},)"
              R"({"start":"20260102T100000Z","end":"20260102T100100Z","tags":["Caf\u00e9"]},)"
              R"({"start":"20260103T080000Z","tags":["work"]}])");
    CliRun r = Cli({"import", "--data", path, "--from", "timew", "--dry-run", source});
    ASSERT_EQ(r.status, 0) << r.err;
    // 1 January gets the hour from 23:00 to midnight. 2 January gets the 0:30 after it, 1:30 of
    // work and one minute, together 2:01. The é written as an escape in the source comes out as
    // its two UTF-8 bytes.
    EXPECT_EQ(r.out, "day: 2026-01-01, 1 record, 1:00\n"
                     "day: 2026-01-02, 3 records, 2:01\n"
                     "new category: \"Sleep\"\n"
                     "new category: \"Caf\xC3\xA9\"\n"
                     "matched by letter case: \"work\" as \"Work\"\n"
                     "skipped: @1, started 2026-01-03 08:00\n"
                     "records: 4\n"
                     "days: 2\n"
                     "new categories: 2\n"
                     "skipped intervals (still running): 1\n"
                     "dry run: nothing was written to " +
                         path + "\n");
    // A matched spelling and a skipped interval are part of the report on standard output and not
    // warnings.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FilesIn(dir), 2u);
}

// What a new user and a careful tester met: each row one import of a diary
// with the categories Work and Read and one day, 2001-01-01 08:00-09:00 Work.
TEST_F(ImportCliTest, TheSummarySaysWhatFitsTheSource) {
    // Each row is compared as a whole, so a line that does not fit the source, such as one on
    // intervals for a CSV file, fails as much as a missing one. 08:00 to 00:40 runs over midnight
    // and is 16:40. The running interval's 23:13:58 UTC is 00:13:58 of the next day in the row's
    // zone and is shown to the nearest minute, 00:14.
    const struct {
        const char* what;
        const char* from;
        std::string text;
        std::vector<std::string> options;
        std::string out; // PATH stands for the diary's path
    } cases[] = {
        {"a CSV file: no intervals, time as hh:mm",
         "csv",
         std::string(kHeader) + "2026-12-14,08:00,00:40,Work,\n",
         {"--dry-run"},
         "day: 2026-12-14, 1 record, 16:40\n"
         "records: 1\n"
         "days: 1\n"
         "new categories: 0\n"
         "dry run: nothing was written to PATH\n"},
        {"a CSV file saved",
         "csv",
         std::string(kHeader) + "2026-12-14,08:00,09:00,Sport,\n",
         {},
         "new category: \"Sport\"\n"
         "records: 1\n"
         "days: 1\n"
         "new categories: 1\n"
         "saved: PATH\n"
         "next: give the new categories their weights (-100 to 100; in Categories... or with "
         "these lines), then close the days:\n"
         "  zorvan-cli categories set Sport weight WEIGHT --data PATH\n"
         "  zorvan-cli calculate --data PATH\n"},
        {"Timewarrior: a running interval by its local start",
         "timew",
         R"([{"start":"20261215T231358Z","tags":["Work"]}])",
         {"--dry-run"},
         "skipped: @1, started 2026-12-16 00:14\n"
         "records: 0\n"
         "days: 0\n"
         "new categories: 0\n"
         "skipped intervals (still running): 1\n"
         "dry run: nothing was written to PATH\n"},
        {"a day the diary has, alone: nothing to write",
         "csv",
         std::string(kHeader) + "2001-01-01,08:00,09:00,Work,\n",
         {},
         "records: 0\n"
         "days: 0\n"
         "already in the diary: 1 days\n"
         "new categories: 0\n"
         "unchanged: PATH\n"},
    };
    SaveDiary();
    const std::string before = ReadFile(path);
    for (const auto& c : cases) {
        // Rows that save change the diary, so it is put back for the next one.
        WriteFile(path, before);
        WriteFile(source, c.text);
        std::vector<std::string> args = {"import", "--data", path, "--from", c.from, source};
        // Before the last argument, so the source stays at the end.
        args.insert(args.end() - 1, c.options.begin(), c.options.end());
        // Timewarrior's stamp is read in a zone one hour ahead of UTC.
        testsupport::ScopedEnvironment zone("TZ", "CET-1");
        ::tzset();
        // The zone set above lasts for this round of the loop and is inherited by the command; the
        // fixture's UTC comes back when the round ends.
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        std::string out = c.out;
        // PATH can stand in a text several times, as in the lines that name next steps, so the
        // search begins again after each replacement. It ends because the diary's path does not
        // itself contain the word.
        for (size_t at; (at = out.find("PATH")) != std::string::npos;)
            out.replace(at, 4, path);
        EXPECT_EQ(r.out, out) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
}

TEST_F(ImportCliTest, CategoriesOfOneDiaryInOtherLettersStayApartInTheCopy) {
    // Two categories that differ in the case of their letters alone, which a diary may hold.
    // Elsewhere an import matches a name to a category in other letters; here that must not melt
    // the two into one.
    Diary diary;
    for (const char* name : {"Lunch", "lUNCH"})
        diary.categories.Get(diary.categories.Add())->Name = name;
    auto* day = diary.days.At<TTimeArray>(diary.days.Add());
    day->Date = DateToSerial(2026, 11, 2);
    // A record for each, at 12:00 and at 13:00, half an hour long, so the order in the file is
    // settled.
    for (auto [name, start] : {std::pair{"Lunch", 720}, std::pair{"lUNCH", 780}}) {
        auto* r = day->At<TRecord>(day->Add());
        r->Name = name;
        r->Start = start;
        r->Stop = start + 30;
    }
    ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    CliRun records = Cli({"records", "--data", path});
    ASSERT_EQ(records.status, 0) << records.err;
    WriteFile(source, records.out);
    // The copy is a new diary with no categories of its own, so both names have to come in as new,
    // the second although the first looks like it by then.
    const std::string copy = (dir / "copy.dat").string();
    CliRun imported = Cli({"import", "--data", copy, "--from", "csv", source});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("new category: \"Lunch\"\nnew category: \"lUNCH\"\n"),
              std::string::npos)
        << imported.out;
    EXPECT_EQ(Cli({"records", "--data", copy}).out, records.out);
    Diary back;
    ASSERT_EQ(LoadTables(copy, back).Status, LoadStatus::Complete);
    // Looked up in the copy's tables too, since the output of records would show the names even if
    // their categories were missing.
    ASSERT_EQ(back.categories.Count(), 2);
    EXPECT_EQ(back.categories.Get(0)->Name, "Lunch");
    EXPECT_EQ(back.categories.Get(1)->Name, "lUNCH");
}

// A Timewarrior user who keeps tracking imports the whole export again.
TEST_F(ImportCliTest, TheSameHistoryImportedAgainBringsInOnlyWhatIsNew) {
    SaveDiary();
    // Two intervals kept for all four sources below. The second crosses midnight, so they make
    // three records on two days, 1 and 2 January.
    const std::string days12 =
        R"({"start":"20260101T080000Z","end":"20260101T090000Z","tags":["work"]},)"
        R"({"start":"20260101T230000Z","end":"20260102T010000Z","tags":["Sleep"]})";
    WriteFile(source, "[" + days12 + "]");
    CliRun first = Cli({"import", "--data", path, "--from", "timew", source});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("records: 3\ndays: 2\nnew categories: 1\n"), std::string::npos)
        << first.out;

    WriteFile(source,
              "[" + days12 +
                  R"(,{"start":"20260103T080000Z","end":"20260103T090000Z","tags":["work"]}])");
    CliRun again = Cli({"import", "--data", path, "--from", "timew", source});
    ASSERT_EQ(again.status, 0) << again.err;
    // The interval of 3 January is the one thing new. The two days already there are recognised
    // although the source says work and the diary Work, and although one interval was cut in two.
    EXPECT_NE(again.out.find("records: 1\n"
                             "days: 1\n"
                             "already in the diary: 2 days\n"
                             "new categories: 0\n"),
              std::string::npos)
        << again.out;
    // Each record stands there once, so the second import doubled nothing. The cut interval shows
    // as 23:00 to 00:00 and 00:00 to 01:00.
    EXPECT_EQ(Cli({"records", "--data", path}).out, std::string(kHeader) +
                                                        "2001-01-01,08:00,09:00,Work,\n"
                                                        "2026-01-01,08:00,09:00,Work,\n"
                                                        "2026-01-01,23:00,00:00,Sleep,\n"
                                                        "2026-01-02,00:00,01:00,Sleep,\n"
                                                        "2026-01-03,08:00,09:00,Work,\n");

    // Nothing new: the diary stays as it is.
    const std::string kept = ReadFile(path);
    CliRun third = Cli({"import", "--data", path, "--from", "timew", source});
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_NE(third.out.find("already in the diary: 3 days\n"), std::string::npos) << third.out;
    // The output says unchanged in place of saved, so the user can tell that the file was not
    // written.
    EXPECT_NE(third.out.find("unchanged: " + path + "\n"), std::string::npos) << third.out;
    EXPECT_EQ(ReadFile(path), kept);

    // A record whose end was changed after the last import: the diary's day
    // is skipped and kept; --strict refuses the whole import as before.
    WriteFile(source,
              "[" + days12 +
                  R"(,{"start":"20260103T080000Z","end":"20260103T100000Z","tags":["work"]}])");
    // The end moved from 09:00 to 10:00, so the diary's record is not in the source any more.
    // Whether the diary or the source is right cannot be known, so the day is left alone and the
    // command still succeeds.
    CliRun changed = Cli({"import", "--data", path, "--from", "timew", source});
    EXPECT_EQ(changed.status, 0) << changed.err;
    EXPECT_NE(changed.out.find("skipped: 2026-01-03: the diary's day differs from the source (the "
                               "source lacks 08:00 .. 09:00 Work)\n"),
              std::string::npos)
        << changed.out;
    EXPECT_NE(changed.out.find("unchanged: " + path + "\n"), std::string::npos) << changed.out;
    EXPECT_EQ(ReadFile(path), kept);
    // With --strict the same difference is an error of the source, with status 3 and no output.
    CliRun strict = Cli({"import", "--data", path, "--from", "timew", "--strict", source});
    EXPECT_EQ(strict.status, 3);
    EXPECT_NE(strict.err.find("already has a day on 2026-01-03 (03.01.26) with other records"),
              std::string::npos)
        << strict.err;
    EXPECT_EQ(strict.out, "");
    EXPECT_EQ(ReadFile(path), kept);
}

// The data file of a diary of day texts such as "2026-12-17 open: 08:00-09:00
// Work, 09:00-11:40 Read a comment" (a closed day is closed by the day
// calculation); DaysOf reads a file back into such texts.
std::string DiaryOfDays(const std::vector<std::string>& days) {
    // The texts are read by fixed positions and not checked, so a row has to keep to the form
    // exactly: date in the first ten characters, then open or closed, then the records. Weights
    // stay at their default, which is enough for days compared as text.
    Diary diary;
    for (const char* name : {"Work", "Read"})
        diary.categories.Get(diary.categories.Add())->Name = name;
    for (const std::string& text : days) {
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        const int year = std::stoi(text.substr(0, 4));
        day->Date = DateToSerial(year, std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)));
        // A colon followed by a space ends the head of the text. The colons inside times have a
        // digit behind them and are not found.
        const size_t colon = text.find(": ");
        std::istringstream records(text.substr(colon + 2));
        std::string record;
        // Records are split at commas, so a comment in these texts cannot contain one. The space
        // after the comma is left at the front of the next record and taken off below.
        while (std::getline(records, record, ',')) {
            if (record.front() == ' ') record.erase(0, 1);
            auto* r = day->At<TRecord>(day->Add());
            // In "09:00-11:40 Read a comment" the start's hour and minute are at 0 and 3, the
            // end's at 6 and 9, and the name begins at 12. 09:00 gives 540 and 11:40 gives 700.
            r->Start = std::stoi(record.substr(0, 2)) * 60 + std::stoi(record.substr(3, 2));
            r->Stop = std::stoi(record.substr(6, 2)) * 60 + std::stoi(record.substr(9, 2));
            // The first space after position 12 ends the name, so names are one word here and the
            // rest is the comment: "Read by hand" is Read with "by hand". With no space found,
            // substr takes npos as its length and the name goes to the end.
            const size_t space = record.find(' ', 12);
            r->Name = record.substr(12, space == std::string::npos ? space : space - 12);
            if (space != std::string::npos) r->Comment = record.substr(space + 1);
        }
        // Done after the records are in, because the calculation makes the day's totals from them.
        if (text.find(" closed:") != std::string::npos) CalculateDay(*day, diary.categories);
    }
    return SaveTablesToBytes(diary);
}

// The reverse of DiaryOfDays: it writes the same form, so expected and found days can be compared
// as lists of texts, and a failure shows the day in readable words.
std::vector<std::string> DaysOf(const std::string& path) {
    Diary diary;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. A file that
    // does not load is reported, and the comparison then goes on with what was read.
    EXPECT_EQ(LoadTables(path, diary).Status, LoadStatus::Complete);
    std::vector<std::string> days;
    for (int32_t i = 0; i < diary.days.Count(); ++i) {
        const auto* day = diary.days.At<TTimeArray>(i);
        std::string text = IsoDate(day->Date) + (day->Closed ? " closed:" : " open:");
        for (int32_t j = 0; j < day->Count(); ++j) {
            const auto* r = day->At<TRecord>(j);
            // A space before the first record and a comma with a space before the others, as the
            // reading side expects. An empty comment adds nothing, not even its space.
            text += std::string(j == 0 ? " " : ", ") + ClockText(r->Start) + "-" +
                    ClockText(r->Stop) + " " + r->Name +
                    (r->Comment.empty() ? "" : " " + r->Comment);
        }
        days.push_back(text);
    }
    return days;
}

// A Timewarrior user keeps tracking and imports the export again: the last
// import at 10:00 on the 17th skipped the interval that ran since 09:00.
TEST_F(ImportCliTest, ImportAgainBringsOnTheDaysThatWentOnAndSkipsTheOnesThatDiffer) {
    // The source is put together from single intervals, so the rows can leave one out or change
    // one. This is the day that was closed since the last import.
    const std::string day16 =
        R"({"start":"20261216T080000Z","end":"20261216T090000Z","tags":["Work"]})";
    const std::string day17 =
        R"({"start":"20261217T080000Z","end":"20261217T090000Z","tags":["Work"]})";
    // From 09:00 to 11:40 are 160 minutes, the 2:40 that the output names.
    const std::string endedSince =
        R"({"start":"20261217T090000Z","end":"20261217T114000Z","tags":["Read"]})";
    const std::string runningNow = R"({"start":"20261217T120000Z","tags":["Work"]})";
    // The diary as the earlier import left it: the 17th has just its first record, because the
    // second interval was still running then.
    const std::vector<std::string> lastImport = {"2026-12-16 closed: 08:00-09:00 Work",
                                                 "2026-12-17 open: 08:00-09:00 Work"};
    // The state wanted after a good import: the 17th has gained a record and is still open, and
    // the 16th has not been touched.
    const std::vector<std::string> broughtOn = {"2026-12-16 closed: 08:00-09:00 Work",
                                                "2026-12-17 open: 08:00-09:00 Work, "
                                                "09:00-11:40 Read"};
    const std::string export17 =
        "[" + day16 + "," + day17 + "," + endedSince + "," + runningNow + "]";
    // The rule the rows work out: a day is brought on when it is open and its records are all in
    // the source, which has more. A day that is closed, or has a record the source lacks, is
    // skipped with the reason, and the other days still come in. --strict turns a difference into
    // a refusal of the whole import.
    const struct {
        const char* what;
        std::vector<std::string> options; // besides --data, --from timew and SOURCE
        std::vector<std::string> before;  // the diary's days
        std::string source;
        std::string out; // PATH and SOURCE stand for the paths
        std::string err;
        std::vector<std::string> after;
        int status;
    } cases[] = {
        {"an interval running at the last import and ended since is brought up to date",
         {},
         lastImport,
         export17,
         "brought up to date: 2026-12-17, 1 record, 2:40\n"
         "records: 1\n"
         "days: 0\n"
         "days brought up to date: 1\n"
         "already in the diary: 1 days\n"
         "new categories: 0\n"
         "skipped intervals (still running): 1\n"
         "saved: PATH\n",
         "",
         broughtOn,
         0},
        {"the same, a dry run: the running interval by timew's @1",
         {"--dry-run"},
         lastImport,
         export17,
         "brought up to date: 2026-12-17, 1 record, 2:40\n"
         "skipped: @1, started 2026-12-17 12:00\n"
         "records: 1\n"
         "days: 0\n"
         "days brought up to date: 1\n"
         "already in the diary: 1 days\n"
         "new categories: 0\n"
         "skipped intervals (still running): 1\n"
         "dry run: nothing was written to PATH\n",
         "",
         lastImport,
         0},
        {"--strict refuses as before",
         {"--strict"},
         lastImport,
         export17,
         "",
         "zorvan-cli: SOURCE: the diary already has a day on 2026-12-17 (17.12.26) with other "
         "records; nothing was imported\n",
         lastImport,
         3},
        {"the source holds every day as the diary does: nothing changes",
         {"--strict"},
         broughtOn,
         export17,
         "records: 0\n"
         "days: 0\n"
         "already in the diary: 2 days\n"
         "new categories: 0\n"
         "skipped intervals (still running): 1\n"
         "unchanged: PATH\n",
         "",
         broughtOn,
         0},
        {"a changed closed day is skipped, and the day that went on still comes on",
         {},
         lastImport,
         R"([{"start":"20261216T080000Z","end":"20261216T093000Z","tags":["Work"]},)" + day17 +
             "," + endedSince + "]",
         "brought up to date: 2026-12-17, 1 record, 2:40\n"
         "skipped: 2026-12-16: the diary's day differs from the source (it is closed; zorvan-cli "
         "reopen 2026-12-16 --yes opens it again)\n"
         "records: 1\n"
         "days: 0\n"
         "days brought up to date: 1\n"
         "days skipped: 1\n"
         "new categories: 0\n"
         "skipped intervals (still running): 0\n"
         "saved: PATH\n",
         "",
         broughtOn,
         0},
        {"an open day with a record added by hand is skipped; a new day comes in",
         {},
         {"2026-12-16 closed: 08:00-09:00 Work",
          "2026-12-17 open: 08:00-09:00 Work, 09:00-10:00 Read by hand"},
         "[" + day16 + "," + day17 + "," + endedSince +
             R"(,{"start":"20261218T070000Z","end":"20261218T073000Z","tags":["Read"]}])",
         "skipped: 2026-12-17: the diary's day differs from the source (the source lacks "
         "09:00 .. 10:00 Read)\n"
         "records: 1\n"
         "days: 1\n"
         "days skipped: 1\n"
         "already in the diary: 1 days\n"
         "new categories: 0\n"
         "skipped intervals (still running): 0\n"
         "saved: PATH\n",
         "",
         {"2026-12-16 closed: 08:00-09:00 Work",
          "2026-12-17 open: 08:00-09:00 Work, 09:00-10:00 Read by hand",
          "2026-12-18 open: 07:00-07:30 Read"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken away so that a copy made by an earlier row does not stay for the next one.
        fs::remove(dir / "base.bak");
        ASSERT_TRUE(WriteFileAtomically(path, DiaryOfDays(c.before)).Ok);
        // Guards the table itself: if a row's text did not survive being written and read back, a
        // later difference would be blamed on the import.
        ASSERT_EQ(DaysOf(path), c.before) << "the diary is written as the row says";
        WriteFile(source, c.source);
        std::vector<std::string> args = {"import", "--data", path, "--from", "timew", source};
        args.insert(args.end() - 1, c.options.begin(), c.options.end());
        CliRun r = Cli(args);
        // Puts the real paths into an expected text. One replacement per word is enough, since no
        // row names a path twice.
        auto paths = [&](std::string text) {
            for (const auto& [word, value] : {std::pair{"PATH", path}, std::pair{"SOURCE", source}})
                if (size_t at = text.find(word); at != std::string::npos)
                    text.replace(at, std::string(word).size(), value);
            return text;
        };
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, paths(c.out));
        EXPECT_EQ(r.err, paths(c.err));
        // The days are compared in each row, the refused and dry runs included, where after equals
        // before.
        EXPECT_EQ(DaysOf(path), c.after);
    }
}

TEST_F(ImportCliTest, AMistypedYearIsRefusedUnlessAnyDateIsGiven) {
    SaveDiary();
    const std::string before = ReadFile(path);
    // A year with its digits swapped, 2206, or begun with zeros, 0026, is a proper date and would
    // be taken silently if only the form were checked. The rows give both sources and both limits:
    // before 1900-01-01 and more than a year after today.
    const struct {
        const char* from;
        std::string text;
        bool anyDate;
        const char* message; // empty when imported
    } cases[] = {
        {"csv",
         std::string(kHeader) + "2026-01-02,08:00,09:00,Work,\n0026-12-15,08:00,09:00,Work,\n",
         false,
         ": line 3: the date 0026-12-15 lies before 1900-01-01; is its year mistyped? "
         "(--any-date takes it); nothing was imported\n"},
        {"csv", std::string(kHeader) + "2206-12-15,08:00,09:00,Work,\n", false,
         ": line 2: the date 2206-12-15 lies more than a year after today"},
        {"timew", R"([{"start":"00261215T080000Z","end":"00261215T090000Z","tags":["Work"]}])",
         false, ": interval 1 (line 1): the date 0026-12-15 lies before 1900-01-01"},
        {"csv", std::string(kHeader) + "0026-12-15,08:00,09:00,Work,\n", true, ""},
        {"timew", R"([{"start":"00261215T080000Z","end":"00261215T090000Z","tags":["Work"]}])",
         true, ""},
    };
    for (const auto& c : cases) {
        // The last two rows do import, so each row starts again from the saved diary.
        WriteFile(path, before);
        WriteFile(source, c.text);
        std::vector<std::string> args = {"import", "--data", path, "--from", c.from, source};
        // Put right behind the command's name, in front of the other options.
        if (c.anyDate) args.insert(args.begin() + 1, "--any-date");
        CliRun r = Cli(args);
        if (*c.message) {
            EXPECT_EQ(r.status, 3) << c.text;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_EQ(ReadFile(path), before);
        } else {
            EXPECT_EQ(r.status, 0) << c.text << r.err;
            // With --any-date the year 26 is taken as it stands, neither moved to 2026 nor
            // shortened: records prints it with four digits.
            EXPECT_NE(Cli({"records", "--data", path}).out.find("0026-12-15,08:00,09:00,Work,"),
                      std::string::npos);
        }
    }
}

TEST_F(ImportCliTest, ATimeZoneTheCLibraryWouldTakeForUtcIsRefused) {
    SaveDiary();
    const std::string before = ReadFile(path);
    WriteFile(source, R"([{"start":"20260101T080000Z","end":"20260101T090000Z","tags":["Work"]}])");
    // A C library quietly uses UTC for a zone name it does not know, which would put every
    // interval at the wrong hour. The two Bogus rows must be refused, with and without the leading
    // colon. For the others, 08:00 UTC in January is 08:00 in UTC and 09:00 in Berlin, and also in
    // the rule that is written out, since summer time begins in March there.
    const struct {
        const char* env;
        int status;
        const char* start; // the record's start, when imported
    } cases[] = {
        {"TZ=Bogus/Zone", 2, ""},
        {"TZ=:Bogus/Zone", 2, ""},
        {"TZ=UTC0", 0, "08:00"},
        {"TZ=Europe/Berlin", 0, "09:00"},
        {"TZ=:/etc/localtime", 0, ""},
        {"TZ=", 0, "08:00"},
        {"TZ=CET-1CEST,M3.5.0,M10.5.0/3", 0, "09:00"},
    };
    for (const auto& c : cases) {
        WriteFile(path, before);
        // The setting is put before the program on the command line, so it replaces the fixture's
        // UTC for that one run and leaves this process alone.
        CliRun r =
            Process(c.env, {"import", "--data", path, "--from", "timew", source}, "/dev/null", dir);
        EXPECT_EQ(r.status, c.status) << c.env << ": " << r.err;
        if (c.status == 2) {
            // The message repeats the whole setting as the user gave it, so that it can be found.
            // The status is 2, as for a wrong argument, because neither the source nor the diary
            // is at fault.
            EXPECT_NE(r.err.find("zorvan-cli: " + std::string(c.env) + " names no time zone"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(ReadFile(path), before);
        } else if (*c.start) {
            // Read back with the test's own zone, which makes no difference, as the diary holds
            // clock times.
            EXPECT_NE(
                Cli({"records", "--data", path}).out.find(std::string("2026-01-01,") + c.start),
                std::string::npos)
                << c.env;
        }
    }
}

TEST_F(ImportCliTest, MapSendsATagOrACsvCategoryToACategoryOfTheDiary) {
    SaveDiary(); // Work and Read
    const std::string before = ReadFile(path);
    // A map's left side may be one of the tags or the whole joined name, "bus commute"; its right
    // side finds a category in other letters too, so read gives Read. Without a map the joined
    // tags become a new category. A map that meets nothing, like Job=Work, is no error. An unknown
    // target is a wrong argument with 2, while two tags sent to different places are a fault met
    // in the source, with 3.
    const struct {
        const char* from;
        std::string text;
        std::vector<std::string> maps;
        int status;
        std::string result; // the records' categories, or the message
    } cases[] = {
        {"timew",
         R"([{"start":"20260101T080000Z","end":"20260101T090000Z","tags":["bus","commute"]}])",
         {"--map", "commute=Work"},
         0,
         "Work"},
        {"timew",
         R"([{"start":"20260101T080000Z","end":"20260101T090000Z","tags":["bus","commute"]}])",
         {"--map=bus commute=read"},
         0,
         "Read"},
        {"timew",
         R"([{"start":"20260101T080000Z","end":"20260101T090000Z","tags":["bus","commute"]}])",
         {},
         0,
         "bus commute"},
        {"csv",
         std::string(kHeader) + "2026-01-01,08:00,09:00,Reading,\n",
         {"--map", "Reading=Read", "--map", "Job=Work"},
         0,
         "Read"},
        {"timew",
         R"([{"start":"20260101T080000Z","end":"20260101T090000Z","tags":["bus"]}])",
         {"--map", "bus=Travel"},
         2,
         "zorvan-cli: --map bus=Travel: the diary has no category \"Travel\"; nothing was "
         "imported\n"},
        {"timew",
         R"([{"start":"20260101T080000Z","end":"20260101T090000Z","tags":["bus","run"]}])",
         {"--map", "bus=Work", "--map", "run=Read"},
         3,
         "its tags \"bus\" and \"run\" are sent to different categories"},
    };
    for (const auto& c : cases) {
        // Rows that import add a day, so the diary is set back first.
        WriteFile(path, before);
        WriteFile(source, c.text);
        std::vector<std::string> args = {"import", "--data", path, "--from", c.from};
        // The maps have to be in before the source is added, so that it stays the last argument.
        args.insert(args.end(), c.maps.begin(), c.maps.end());
        args.push_back(source);
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, c.status) << c.text << ": " << r.err;
        if (c.status != 0) {
            EXPECT_NE(r.err.find(c.result), std::string::npos) << r.err;
            EXPECT_EQ(ReadFile(path), before);
            continue;
        }
        // The diary's own record first and the imported one after it: a map changes the category
        // and leaves date, times and the other day alone.
        EXPECT_EQ(Cli({"records", "--data", path}).out,
                  std::string(kHeader) + "2001-01-01,08:00,09:00,Work,\n2026-01-01,08:00,09:00," +
                      c.result + ",\n");
    }
}

// A diary of open and closed days, not in date order, whose categories'
// weights changed after its closed day was closed.
class CalculateCliTest : public ImportCliTest {
  protected:
    void SetUp() override {
        // First, because path and the folder come from there. SaveDiary is not called: these tests
        // have a diary of their own.
        ImportCliTest::SetUp();
        for (auto [name, weight] : {std::pair{"Work", 50}, std::pair{"Read", -20}}) {
            auto* c = diary.categories.At<TCategory>(diary.categories.Add());
            c->Name = name;
            c->Weight = weight;
            c->Comment = std::string("about ") + name;
        }
        // The last day is 1 - 30 = -29, thirty days before 1 March 2026 and so 30 January. It
        // stands at the end of the list, which puts the diary out of date order.
        const struct {
            int day;
            bool closed;
        } days[] = {{1, true}, {2, false}, {3, false}, {4, false}, {1 - 30, false}};
        for (const auto& d : days) {
            auto* day = diary.days.At<TTimeArray>(diary.days.Add());
            day->Date = DateToSerial(2026, 3, 1) + (d.day - 1);
            day->Name = "day " + std::to_string(d.day);
            // Work is a plain record, Read runs over midnight (1380 is 23:00), and Gone has no
            // category in the diary, so its minutes count in the duration but with weight 0.
            for (auto [name, start, stop] :
                 {std::tuple{"Work", 480, 600}, std::tuple{"Read", 1380, 45},
                  std::tuple{"Gone", 600, 610}}) {
                auto* r = day->At<TRecord>(day->Add());
                r->Name = name;
                r->Start = start;
                // Adds a few minutes that differ from day to day: 2 for the second, 9 for the day
                // numbered -29. So the days get different totals and cannot be mistaken for one
                // another. Day 2 has 122, 107 and 12 minutes, together 241.
                r->Stop = stop + std::abs(d.day) % 10;
            }
            if (d.closed) CalculateDay(*day, diary.categories);
        }
        // The first day was closed with 50 and keeps what came of that: (121 * 50 - 106 * 20) /
        // 238, about 16.51. Calculated again with 30 it would be about 6.34, so a run that touched
        // it would change the file.
        diary.categories.At<TCategory>(0)->Weight = 30; // after the first day was closed
        ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    }
    // Kept equal to the saved file, so a test can do the expected change to it and compare its
    // bytes with what the program wrote.
    Diary diary;
};

TEST_F(CalculateCliTest, ClosesTheOpenDaysBeforeTheDateAsCalculateDoes) {
    const std::string before = ReadFile(path);
    // The limit itself is not included. Of the open days, 2 March and 30 January lie before 3
    // March; the 3rd and the 4th do not, and the 1st is closed already.
    CliRun dry = Cli({"calculate", "--data", path, "--before", "3.3.26", "--dry-run"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    // (122 * 30 - 107 * 20 + 12 * 0) / 241 and (129 * 30 - 114 * 20 + 19 * 0) / 262, with
    // the weights as they are now.
    EXPECT_EQ(dry.out, "day: 2026-03-02, 3 records, 4:01, value 6.31%\n"
                       "day: 2026-01-30, 3 records, 4:22, value 6.07%\n"
                       "calculated days: 2\n"
                       "dry run: nothing was written to " +
                           path + "\n");
    EXPECT_EQ(ReadFile(path), before);
    // The dry run shows the figures and leaves no copy or lock.
    EXPECT_EQ(FilesIn(dir), 1u) << "only the diary";

    // The same date written with a four-figure year, which has to mean the same as 3.3.26 above.
    CliRun r = Cli({"calculate", "--data", path, "--before", "03.03.2026"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "calculated days: 2\nsaved: " + path + "\n");
    // The file is the diary with just those two days closed by the day
    // calculation, byte for byte; the closed day keeps its old figures.
    for (int i : {1, 4})
        CalculateDay(*diary.days.At<TTimeArray>(i), diary.categories);
    // Compared as a whole file, so a change to the closed day, to the two later days, to the order
    // of the days or to a category's comment would be seen.
    EXPECT_EQ(ReadFile(path), SaveTablesToBytes(diary));
    EXPECT_EQ(ReadFile(dir / "base.bak"), before);

    // Nothing left to close: the file stays as it is.
    const std::string closed = ReadFile(path);
    // No open day is left before the date, so the command succeeds with 0 days and does not write,
    // which also leaves base.bak alone.
    CliRun again = Cli({"calculate", "--data", path, "--before", "3.3.26"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "calculated days: 0\nunchanged: " + path + "\n");
    EXPECT_EQ(ReadFile(path), closed);
}

TEST_F(CalculateCliTest, WithoutADateTheDaysBeforeTodayAreClosed) {
    // Taken once before the command runs and asked again after it: the command reads the clock for
    // itself, and a midnight between the two would make them mean different days.
    const double today = LocalDateSerial(std::time(nullptr));
    // The four open days are laid around today, with today itself and yesterday as the two sides
    // of the limit. The closed day at index 0 keeps its date.
    diary.days.At<TTimeArray>(1)->Date = today - 10;
    diary.days.At<TTimeArray>(2)->Date = today;
    diary.days.At<TTimeArray>(3)->Date = today - 1;
    diary.days.At<TTimeArray>(4)->Date = today - 40;
    ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    CliRun r = Cli({"calculate", "--data", path});
    ASSERT_EQ(r.status, 0) << r.err;
    // Comes before the checks that depend on the date, so a run over midnight is skipped and not
    // failed.
    if (LocalDateSerial(std::time(nullptr)) != today) GTEST_SKIP() << "the date changed meanwhile";
    // The days 1, 10 and 40 days ago make three. Today is not among them, since more may still be
    // entered for it.
    EXPECT_EQ(r.out, "calculated days: 3\nsaved: " + path + "\n");
    Diary after;
    ASSERT_EQ(LoadTables(path, after).Status, LoadStatus::Complete);
    EXPECT_FALSE(after.days.At<TTimeArray>(2)->Closed);
    EXPECT_TRUE(after.days.At<TTimeArray>(3)->Closed);
}

TEST_F(CalculateCliTest, RefusesABadDateADiaryInUseAndAMissingDiary) {
    const std::string before = ReadFile(path);
    // A day and a month out of range, a word and an empty text. The last must not be taken as if
    // --before had not been given, which would close the days before today.
    for (const char* date : {"32.1.26", "1.13.26", "tomorrow", ""}) {
        CliRun r = Cli({"calculate", "--data", path, "--before", date});
        EXPECT_EQ(r.status, 2) << date;
        EXPECT_EQ(r.err, std::string("zorvan-cli: '") + date +
                             "' is not a date (dd.mm.yy or YYYY-MM-DD) for --before\n");
        EXPECT_EQ(r.out, "");
    }
    {
        DiaryLock lock; // as another writer holds it while it writes
        // The lock ends with the inner braces, so the later parts of the test meet a free diary.
        ASSERT_TRUE(lock.TryLock(path));
        CliRun r = testsupport::CliWith(testsupport::ShortWait(), {"calculate", "--data", path});
        EXPECT_EQ(r.status, 1) << r.out;
        // The message says what did not happen, so the user knows that no day was closed halfway.
        EXPECT_NE(r.err.find("nothing was calculated"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // One check for both the wrong dates and the held lock: the diary is unchanged and no copy was
    // made.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(fs::exists(dir / "base.bak"));

    const std::string missing = (dir / "other.dat").string();
    // An import may start a new diary, but there is nothing to calculate in one that does not
    // exist. Both forms have to say so and not leave an empty diary behind.
    for (bool dryRun : {false, true}) {
        std::vector<std::string> args = {"calculate", "--data", missing};
        if (dryRun) args.push_back("--dry-run");
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("there is no diary"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(missing));
    }
}

// Thirty years kept in Timewarrior come in as the same diary entered by hand
// and closed day by day with Calculate!, when every tag is a category
// (some written in other letters).
TEST_F(ImportCliTest, ThirtyYearsOfTimewarriorEqualTheDiaryEnteredByHand) {
    Diary generated;
    // Fills the tables with the generator's default settings. Its days are the common source of
    // the two ways compared here: byHand enters them directly and json sends them through the
    // import.
    GenerateDiary({}, generated.categories, generated.days, generated.compounds);
    const double today = LocalDateSerial(std::time(nullptr));

    // Starts with the generated categories and compounds, weights included, and gets its days one
    // by one in the loop below.
    Diary byHand;
    byHand.categories.Assign(&generated.categories);
    byHand.compounds.Assign(&generated.compounds);
    // Saved while byHand has no days yet. The import thus finds the categories with their weights,
    // without which --calculate would be refused, and has to bring in all the days itself.
    ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(byHand))
                    .Ok); // the tables, weighed, before the import
    std::string json = "[";
    // Counts the intervals written over all days. It decides where a comma is needed and which
    // tags are written in small letters.
    size_t interval = 0;
    for (const auto& item : generated.days.Items) {
        const auto* from = static_cast<const TTimeArray*>(item.get());
        auto* day = byHand.days.At<TTimeArray>(byHand.days.Add());
        day->Date = from->Date;
        const CivilDate date = *SerialToDate(day->Date);
        for (const auto& r : from->Items) {
            const auto* record = static_cast<const TRecord*>(r.get());
            // The day's records follow one another; one that reaches into the
            // next day ends the day, as Timewarrior would cut it at midnight.
            if (record->Stop <= record->Start) break;
            // Entered by hand at the same time as it is written to the export, so both sides hold
            // the same records up to the one where the day breaks off.
            auto* kept = day->At<TRecord>(day->Add());
            kept->Name = record->Name;
            kept->Comment = record->Comment;
            kept->Start = record->Start;
            kept->Stop = record->Stop;
            // The text starts with the quote before the start's stamp and ends with the one after
            // the end's stamp, so it fits directly behind "start":. Minutes of the day become
            // hours and minutes, 495 giving 0815. The Z holds because the fixture's zone is UTC.
            char stamps[64];
            std::snprintf(stamps, sizeof stamps,
                          R"("%04d%02d%02dT%02d%02d00Z","end":"%04d%02d%02dT%02d%02d00Z")",
                          date.year, date.month, date.day, record->Start / 60, record->Start % 60,
                          date.year, date.month, date.day, record->Stop / 60, record->Stop % 60);
            std::string tag = record->Name;
            // Each seventh tag goes out in small letters and has to be matched to its category, so
            // that the imported record carries the category's spelling as byHand does.
            if (++interval % 7 == 0)
                std::transform(tag.begin(), tag.end(), tag.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // Tag and annotation are put in as they are, without escaping, so this relies on
            // generated texts that hold no quote, backslash or control character.
            json += std::string(interval > 1 ? ",\n" : "") + R"({"start":)" + stamps +
                    R"(,"tags":[")" + tag + R"("],"annotation":")" + record->Comment + "\"}";
        }
        // The same limit as --calculate has: days before today are closed and later ones stay
        // open. It is done after the day's last record, as the totals are made from them.
        if (day->Date < today) CalculateDay(*day, byHand.categories);
    }
    json += "]\n";
    WriteFile(source, json);

    CliRun r = Cli({"import", "--data", path, "--from", "timew", "--calculate", source});
    ASSERT_EQ(r.status, 0) << r.err;
    // Between the first look at the clock and here the command closed the days before its own
    // today. If the date has moved on, the two diaries may rightly differ by a day.
    if (LocalDateSerial(std::time(nullptr)) != today) GTEST_SKIP() << "the date changed meanwhile";
    // Each tag found its category. A new one would also have made the import with --calculate fail
    // before this.
    EXPECT_NE(r.out.find("new categories: 0\n"), std::string::npos) << r.out.substr(0, 200);
    EXPECT_NE(r.out.find("matched by letter case: \"work 0\" as \"Work 0\"\n"), std::string::npos);
    // EXPECT_TRUE with == and not EXPECT_EQ, which would print both files, thirty years of binary
    // data, when they differ.
    EXPECT_TRUE(ReadFile(path) == SaveTablesToBytes(byHand)) << "the imported diary differs";
}

} // namespace
} // namespace zorvan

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
#include "cli/cli.h"
#include "cli/import.h"
#include "data/datafile.h"
#include "data/lock.h"
#include "data/store.h"
#include "data/stream.h"
#include "data/textforms.h"
#include "import/clock.h"
#include "import/source.h"
#include "mainwindow/core_calculate.h"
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

const char* const kHeader = "date,start,end,category,comment\n";

// A day as the data file holds it.
std::string DayBytes(const TTimeArray& day) {
    std::string bytes;
    Writer writer(&bytes);
    day.Save(&writer);
    return bytes;
}

size_t FilesIn(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
}

class ImportCliTest : public testsupport::FolderTest {
  protected:
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        if (HasFatalFailure()) return;
        source = (dir / "source").string();
        // Timewarrior's times are read in UTC here, whatever the machine's zone.
        zone_.emplace("TZ", "UTC0");
        ::tzset();
    }
    void TearDown() override {
        zone_.reset();
        ::tzset();
    }

    // A diary with two categories and one day, saved to path.
    void SaveDiary() {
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
        ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    }

    std::string source;
    std::optional<testsupport::ScopedEnvironment> zone_;
};

TEST_F(ImportCliTest, HelpAndVersionGoToStandardOutput) {
    const std::vector<std::vector<std::string>> helps = {{"--help"},
                                                         {"-h"},
                                                         {"import", "--help"},
                                                         {"records", "-h"},
                                                         {"report", "--all", "--help"},
                                                         {"calculate", "-h"}};
    for (const auto& args : helps) {
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 0) << ::testing::PrintToString(args);
        EXPECT_EQ(r.out.rfind("usage: zorvan-cli ", 0), 0u) << r.out.substr(0, 60);
        EXPECT_NE(r.out.find("Exit status"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
    CliRun general = Cli({"--help"});
    for (const char* command :
         {"dump", "weeks", "report", "chart", "records", "import", "calculate", "paths"})
        EXPECT_NE(general.out.find(std::string("zorvan-cli ") + command), std::string::npos);
    // A command's help is that command's.
    CliRun import = Cli({"import", "--help"});
    EXPECT_NE(import.out.find("--from timew|csv"), std::string::npos);
    EXPECT_EQ(import.out.find("zorvan-cli chart"), std::string::npos);

    CliRun version = Cli({"--version"});
    EXPECT_EQ(version.status, 0);
    // "zorvan-cli MAJOR.MINOR" and a line end, each number of one digit or more.
    std::string shape = version.out;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(shape[i])))
            shape.replace(i, shape.find_first_not_of("0123456789", i) - i, "9");
    }
    EXPECT_EQ(shape, "zorvan-cli 9.9\n") << version.out;
}

TEST_F(ImportCliTest, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"import", "x.json"},
        {"import", "--from", "toggl", "x.json"},
        {"import", "--from", "csv"},
        {"import", "--from", "csv", "a.csv", "b.csv"},
        {"import", "--from", "csv", "--calculate=yes", "a.csv"},
        {"import", "--from", "csv", "--format", "csv", "a.csv"},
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
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ImportCliTest, TimewarriorHistoryBecomesDaysOfANewDiary) {
    WriteFile(source,
              R"([{"id":3,"start":"20260101T023000Z","end":"20260101T033000Z","tags":["Work"]},)"
              R"({"id":2,"start":"20260101T183000Z","end":"20260101T190000Z","annotation":"late"},)"
              R"({"id":1,"start":"20260102T080000Z","tags":["Work"]}])");
    CliRun r = Cli({"import", "--data", path, "--from", "timew", source});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "new category: \"Work\"\n"
                     "new category: \"(no tags)\"\n"
                     "records: 2\n"
                     "days: 1\n"
                     "new categories: 2\n"
                     "skipped intervals (still running): 1\n"
                     "saved: " +
                         path +
                         "\n"
                         "next: give the new categories their weights in Categories..., then "
                         "close the days with zorvan-cli calculate\n");
    CliRun records = Cli({"records", "--data", path});
    ASSERT_EQ(records.status, 0) << records.err;
    EXPECT_EQ(records.out, std::string(kHeader) + "2026-01-01,02:30,03:30,Work,\n"
                                                  "2026-01-01,18:30,19:00,(no tags),late\n");
    CliRun tsv = Cli({"records", "--data", path, "--format", "tsv"});
    EXPECT_EQ(tsv.out.substr(0, tsv.out.find('\n')), "date\tstart\tend\tcategory\tcomment");
}

TEST_F(ImportCliTest, StandardInputAndTheProcesssTimeZone) {
    WriteFile(source,
              R"([{"start":"20260101T183000Z","end":"20260101T190000Z","tags":["Sleep"]}])");
    CliRun r =
        Process("TZ=IST-5:30", {"import", "--data", path, "--from", "timew", "-"}, source, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    CliRun records = Cli({"records", "--data", path});
    EXPECT_EQ(records.out, std::string(kHeader) + "2026-01-02,00:00,00:30,Sleep,\n");
}

TEST_F(ImportCliTest, DryRunWritesNothing) {
    WriteFile(source, std::string(kHeader) + "2026-12-14,08:00,09:00,Work,x\n");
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
    } cases[] = {
        {"csv",
         std::string(kHeader) + "2026-12-14,08:00,09:00,Work,x\n2026-02-30,08:00,09:00,W,x\n",
         "line 3"},
        {"csv", std::string(kHeader) + "2001-01-01,10:00,11:00,Work,again\n",
         "already has a day on 2001-01-01"},
        {"timew", R"([{"start":"20260101T080000Z"},{"end":"20260101T090000Z"}])", "interval 2"},
        {"timew", "not json", "not a Timewarrior export"},
    };
    for (const auto& c : cases) {
        WriteFile(source, c.text);
        CliRun r = Cli({"import", "--data", path, "--from", c.from, source});
        EXPECT_EQ(r.status, 3) << c.text;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_FALSE(fs::exists(dir / "base.bak"));
    }
    CliRun missing = Cli({"import", "--data", path, "--from", "csv", (dir / "nope.csv").string()});
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("nope.csv"), std::string::npos);
}

TEST_F(ImportCliTest, SourcesThatAreNotTextFilesOrNeverEndAreRefusedQuickly) {
    SaveDiary();
    const std::string before = ReadFile(path);
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string line = (dir / "line.csv").string();
    WriteFile(line, std::string(kHeader) + std::string(20'000'000, ',') + "\n");
    const std::string ages = (dir / "ages.json").string();
    WriteFile(ages,
              "[\n{\"id\":1,\"start\":\"00010101T000000Z\",\"end\":\"99991231T235959Z\"}\n]\n");
    const std::string unreadable = (dir / "unreadable.csv").string();
    WriteFile(unreadable, kHeader);
    ::chmod(unreadable.c_str(), 0);
    ::chmod(dir.c_str(), 0711);
    // Root reads any file: the program runs as nobody for that case.
    const std::string nobody =
        ::getuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string import = " import --data " + Quote(path) + " --from ";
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
        CliRun r = Shell(c.line, dir);
        EXPECT_EQ(r.status, 3) << c.line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("; nothing was imported\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_FALSE(fs::exists(dir / "base.bak"));
    }
}

TEST_F(ImportCliTest, AReadErrorInTheMiddleImportsNothing) {
    SaveDiary();
    const std::string before = ReadFile(path);
    std::string rows = kHeader;
    while (rows.size() < 200'000)
        rows += "2026-12-14,08:00,09:00,Work,a record\n";
    ImportRequest request;
    request.dataPath = path;
    request.from = "csv";
    request.source = "-";
    // Half of the rows come, then the device fails.
    request.read = [&rows](std::string& text) {
        size_t given = 0;
        return ReadSourceText(
            "standard input",
            [&](char* buffer, size_t size) -> ssize_t {
                if (given >= rows.size() / 2) {
                    errno = EIO;
                    return -1;
                }
                const size_t n = std::min(size, rows.size() / 2 - given);
                rows.copy(buffer, n, given);
                given += n;
                return static_cast<ssize_t>(n);
            },
            0, kMaxSourceBytes, text);
    };
    std::ostringstream out, err;
    EXPECT_EQ(RunImport(request, out, err), 3);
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
    bytes.resize(bytes.size() - 5);
    WriteFile(path, bytes);
    WriteFile(source, std::string(kHeader) + "2026-12-14,08:00,09:00,Work,x\n");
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
        DiaryLock lock; // as another writer holds it while it writes
        ASSERT_TRUE(lock.TryLock(path));
        CliRun r =
            Process("", {"import", "--data", path, "--from", "csv", source}, "/dev/null", dir);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err, "");
        EXPECT_EQ(ReadFile(path), before);
    }
    CliRun r =
        Cli({"import", "--data", (dir / "no" / "base.dat").string(), "--from", "csv", source});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST_F(ImportCliTest, TwoImportsOnOneDayKeepTheDiaryAsTheDayBeganInTheDaysCopy) {
    SaveDiary();
    const std::string morning = ReadFile(path);
    std::string before = morning;
    for (const char* line :
         {"2026-12-14,08:00,09:00,Work,x\n", "2026-12-15,08:00,09:00,Work,y\n"}) {
        WriteFile(source, std::string(kHeader) + line);
        CliRun r = Cli({"import", "--data", path, "--from", "csv", source});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile((dir / "base.bak").string()), before); // as this run found it
        before = ReadFile(path);
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::snprintf(name, sizeof name, "base-%04d%02d%02d.dat", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday);
    EXPECT_EQ(ReadFile((dir / "backups" / name).string()), morning);
}

TEST_F(ImportCliTest, SavingKeepsTheDiaryAsFoundAndCalculatesThePastDays) {
    SaveDiary();
    const std::string before = ReadFile(path);
    // A day long past and one no today can reach.
    // Every category known, one of them written in other letters.
    WriteFile(source, std::string(kHeader) + "2002-03-04,22:00,01:30,Work,night\n"
                                             "2002-03-04,09:00,10:15,READ,\n"
                                             "9999-12-31,08:00,09:00,Work,\n");
    CliRun r = Cli({"import", "--data", path, "--from", "csv", "--calculate", source});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("calculated days: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("matched by letter case: \"READ\" as \"Read\"\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(ReadFile(dir / "base.bak"), before);
    ASSERT_TRUE(fs::exists(dir / "backups"));

    Diary diary;
    ASSERT_EQ(LoadTables(path, diary).Status, LoadStatus::Complete);
    ASSERT_EQ(diary.days.Count(), 3);
    const auto* past = diary.days.At<TTimeArray>(1);
    TTimeArray expected;
    expected.Assign(past);
    expected.Date = past->Date;
    CalculateDay(expected, diary.categories);
    EXPECT_TRUE(past->Closed);
    EXPECT_EQ(past->Totals->Duration, 285);
    EXPECT_EQ(past->Totals->Count(), 2);
    EXPECT_EQ(past->Get(0)->Name, "Read");
    // The day as Calculate! closes it, bit for bit: (210 * 50 - 75 * 20) / 285.
    EXPECT_EQ(DayBytes(*past), DayBytes(expected));
    EXPECT_EQ(past->Totals->Value, static_cast<float>(9000.0L / 285));
    EXPECT_FALSE(diary.days.At<TTimeArray>(2)->Closed);
}

TEST_F(ImportCliTest, RecordsOfOneDiaryImportedIntoAnEmptyOneComeBackTheSame) {
    Diary diary;
    const char* names[] = {"Work", "Caf\xC3\xA9, \"late\"", "Sleep"};
    const char* comments[] = {"", "two\nlines", "a,b"};
    for (int d = 0; d < 5; ++d) {
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = DateToSerial(2026, 11, 1 + 2 * d);
        for (int i = 0; i < 3; ++i) {
            auto* r = day->At<TRecord>(day->Add());
            r->Name = names[(d + i) % 3];
            r->Comment = comments[(d * i) % 3];
            r->Start = 300 * i + d;
            r->Stop = (300 * i + 400 + 97 * d) % 1440;
        }
    }
    ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    CliRun first = Cli({"records", "--data", path});
    ASSERT_EQ(first.status, 0) << first.err;
    WriteFile(source, first.out);
    const std::string copy = (dir / "copy.dat").string();
    CliRun imported = Cli({"import", "--data", copy, "--from", "csv", source});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("records: 15\ndays: 5\nnew categories: 3\n"), std::string::npos);
    EXPECT_EQ(Cli({"records", "--data", copy}).out, first.out);
}

TEST_F(ImportCliTest, CalculateIsRefusedWhenTheImportWouldAddCategories) {
    SaveDiary();
    const std::string before = ReadFile(path);
    WriteFile(
        source,
        R"([{"start":"20020304T080000Z","end":"20020304T090000Z","tags":["Work"]},)"
        R"({"start":"20020304T090000Z","end":"20020304T100000Z","tags":["social","media"]}])");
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
        EXPECT_NE(r.err.find("zorvan-cli calculate"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(FilesIn(dir), 2u) << "only the diary and the source";
    }
}

TEST_F(ImportCliTest, DryRunOfImportListsWhatWouldComeIn) {
    SaveDiary();
    const std::string before = ReadFile(path);
    WriteFile(source,
              R"([{"start":"20260102T080000Z","end":"20260102T093000Z","tags":["work"]},)"
              R"({"start":"20260101T230000Z","end":"20260102T003000Z","tags":["Sleep"]},)"
              R"({"start":"20260102T100000Z","end":"20260102T100100Z","tags":["Caf\u00e9"]},)"
              R"({"start":"20260103T080000Z","tags":["work"]}])");
    CliRun r = Cli({"import", "--data", path, "--from", "timew", "--dry-run", source});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "day: 2026-01-01, 1 record, 60 minutes\n"
                     "day: 2026-01-02, 3 records, 121 minutes\n"
                     "new category: \"Sleep\"\n"
                     "new category: \"Caf\xC3\xA9\"\n"
                     "matched by letter case: \"work\" as \"Work\"\n"
                     "skipped: interval 4, started 20260103T080000Z\n"
                     "records: 4\n"
                     "days: 2\n"
                     "new categories: 2\n"
                     "skipped intervals (still running): 1\n"
                     "dry run: nothing was written to " +
                         path + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FilesIn(dir), 2u);
}

// A diary of open and closed days, not in date order, whose categories'
// weights changed after its closed day was closed.
class CalculateCliTest : public ImportCliTest {
  protected:
    void SetUp() override {
        ImportCliTest::SetUp();
        for (auto [name, weight] : {std::pair{"Work", 50}, std::pair{"Read", -20}}) {
            auto* c = diary.categories.At<TCategory>(diary.categories.Add());
            c->Name = name;
            c->Weight = weight;
            c->Comment = std::string("about ") + name;
        }
        const struct {
            int day;
            bool closed;
        } days[] = {{1, true}, {2, false}, {3, false}, {4, false}, {1 - 30, false}};
        for (const auto& d : days) {
            auto* day = diary.days.At<TTimeArray>(diary.days.Add());
            day->Date = DateToSerial(2026, 3, 1) + (d.day - 1);
            day->Name = "day " + std::to_string(d.day);
            for (auto [name, start, stop] :
                 {std::tuple{"Work", 480, 600}, std::tuple{"Read", 1380, 45},
                  std::tuple{"Gone", 600, 610}}) {
                auto* r = day->At<TRecord>(day->Add());
                r->Name = name;
                r->Start = start;
                r->Stop = stop + std::abs(d.day) % 10;
            }
            if (d.closed) CalculateDay(*day, diary.categories);
        }
        diary.categories.At<TCategory>(0)->Weight = 30; // after the first day was closed
        ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    }
    Diary diary;
};

TEST_F(CalculateCliTest, ClosesTheOpenDaysBeforeTheDateAsCalculateDoes) {
    const std::string before = ReadFile(path);
    CliRun dry = Cli({"calculate", "--data", path, "--before", "3.3.26", "--dry-run"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    // (122 * 30 - 107 * 20 + 12 * 0) / 241 and (129 * 30 - 114 * 20 + 19 * 0) / 262, with
    // the weights as they are now.
    EXPECT_EQ(dry.out, "day: 2026-03-02, 3 records, 241 minutes, value 6.31%\n"
                       "day: 2026-01-30, 3 records, 262 minutes, value 6.07%\n"
                       "calculated days: 2\n"
                       "dry run: nothing was written to " +
                           path + "\n");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FilesIn(dir), 1u) << "only the diary";

    CliRun r = Cli({"calculate", "--data", path, "--before", "03.03.2026"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "calculated days: 2\nsaved: " + path + "\n");
    // The file is the diary with just those two days closed by the day
    // calculation, byte for byte; the closed day keeps its old figures.
    for (int i : {1, 4})
        CalculateDay(*diary.days.At<TTimeArray>(i), diary.categories);
    EXPECT_EQ(ReadFile(path), SaveTablesToBytes(diary));
    EXPECT_EQ(ReadFile(dir / "base.bak"), before);

    // Nothing left to close: the file stays as it is.
    const std::string closed = ReadFile(path);
    CliRun again = Cli({"calculate", "--data", path, "--before", "3.3.26"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "calculated days: 0\nunchanged: " + path + "\n");
    EXPECT_EQ(ReadFile(path), closed);
}

TEST_F(CalculateCliTest, WithoutADateTheDaysBeforeTodayAreClosed) {
    const double today = LocalDateSerial(std::time(nullptr));
    diary.days.At<TTimeArray>(1)->Date = today - 10;
    diary.days.At<TTimeArray>(2)->Date = today;
    diary.days.At<TTimeArray>(3)->Date = today - 1;
    diary.days.At<TTimeArray>(4)->Date = today - 40;
    ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    CliRun r = Cli({"calculate", "--data", path});
    ASSERT_EQ(r.status, 0) << r.err;
    if (LocalDateSerial(std::time(nullptr)) != today) GTEST_SKIP() << "the date changed meanwhile";
    EXPECT_EQ(r.out, "calculated days: 3\nsaved: " + path + "\n");
    Diary after;
    ASSERT_EQ(LoadTables(path, after).Status, LoadStatus::Complete);
    EXPECT_FALSE(after.days.At<TTimeArray>(2)->Closed);
    EXPECT_TRUE(after.days.At<TTimeArray>(3)->Closed);
}

TEST_F(CalculateCliTest, RefusesABadDateADiaryInUseAndAMissingDiary) {
    const std::string before = ReadFile(path);
    for (const char* date : {"32.1.26", "1.13.26", "yesterday", ""}) {
        CliRun r = Cli({"calculate", "--data", path, "--before", date});
        EXPECT_EQ(r.status, 2) << date;
        EXPECT_EQ(r.err, std::string("zorvan-cli: '") + date +
                             "' is not a date (dd.mm.yy) for --before\n");
        EXPECT_EQ(r.out, "");
    }
    {
        DiaryLock lock; // as another writer holds it while it writes
        ASSERT_TRUE(lock.TryLock(path));
        CliRun r = Process("", {"calculate", "--data", path}, "/dev/null", dir);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("nothing was calculated"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(fs::exists(dir / "base.bak"));

    const std::string missing = (dir / "other.dat").string();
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
    GenerateDiary({}, generated.categories, generated.days, generated.compounds);
    const double today = LocalDateSerial(std::time(nullptr));

    Diary byHand;
    byHand.categories.Assign(&generated.categories);
    byHand.compounds.Assign(&generated.compounds);
    ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(byHand))
                    .Ok); // the tables, weighed, before the import
    std::string json = "[";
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
            auto* kept = day->At<TRecord>(day->Add());
            kept->Name = record->Name;
            kept->Comment = record->Comment;
            kept->Start = record->Start;
            kept->Stop = record->Stop;
            char stamps[64];
            std::snprintf(stamps, sizeof stamps,
                          R"("%04d%02d%02dT%02d%02d00Z","end":"%04d%02d%02dT%02d%02d00Z")",
                          date.year, date.month, date.day, record->Start / 60, record->Start % 60,
                          date.year, date.month, date.day, record->Stop / 60, record->Stop % 60);
            std::string tag = record->Name;
            if (++interval % 7 == 0)
                std::transform(tag.begin(), tag.end(), tag.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            json += std::string(interval > 1 ? ",\n" : "") + R"({"start":)" + stamps +
                    R"(,"tags":[")" + tag + R"("],"annotation":")" + record->Comment + "\"}";
        }
        if (day->Date < today) CalculateDay(*day, byHand.categories);
    }
    json += "]\n";
    WriteFile(source, json);

    CliRun r = Cli({"import", "--data", path, "--from", "timew", "--calculate", source});
    ASSERT_EQ(r.status, 0) << r.err;
    if (LocalDateSerial(std::time(nullptr)) != today) GTEST_SKIP() << "the date changed meanwhile";
    EXPECT_NE(r.out.find("new categories: 0\n"), std::string::npos) << r.out.substr(0, 200);
    EXPECT_NE(r.out.find("matched by letter case: \"work 0\" as \"Work 0\"\n"), std::string::npos);
    EXPECT_TRUE(ReadFile(path) == SaveTablesToBytes(byHand)) << "the imported diary differs";
}

} // namespace
} // namespace zorvan

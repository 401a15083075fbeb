// zorvan-cli import and records, through the command line as a user gives it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "cli/cli.h"
#include "data/datafile.h"
#include "data/lock.h"
#include "data/textforms.h"
#include "mainwindow/core_calculate.h"
#include "support/cli_run.h"

#include "support/tempdir.h"
#include "support/test_environment.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

using testsupport::Cli;
using testsupport::CliRun;
using testsupport::Process;

using testsupport::ReadFile;
using testsupport::WriteFile;

const char* const kHeader = "date,start,end,category,comment\n";

class ImportCliTest : public ::testing::Test {
  protected:
    testsupport::TempDir temp_;
    void SetUp() override {
        ASSERT_TRUE(temp_.Valid());
        dir = temp_.Path();
        path = (dir / "base.dat").string();
        source = (dir / "source").string();
        // Timewarrior's times are read in UTC here, whatever the machine's zone.
        zone_.emplace("TZ", "UTC0");
        ::tzset();
    }
    void TearDown() override {
        zone_.reset();
        ::tzset();
    }

    // A diary with one category and one day, saved to path.
    void SaveDiary() {
        Diary diary;
        auto* work = diary.categories.At<TCategory>(diary.categories.Add());
        work->Name = "Work";
        work->Weight = 50;
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = DateToSerial(2001, 1, 1);
        auto* r = day->At<TRecord>(day->Add());
        r->Name = "Work";
        r->Start = 480;
        r->Stop = 540;
        ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    }

    fs::path dir;
    std::string path, source;
    std::optional<testsupport::ScopedEnvironment> zone_;
};

TEST_F(ImportCliTest, HelpAndVersionGoToStandardOutput) {
    const std::vector<std::vector<std::string>> helps = {
        {"--help"}, {"-h"}, {"import", "--help"}, {"records", "-h"}, {"report", "--all", "--help"}};
    for (const auto& args : helps) {
        CliRun r = Cli(args);
        EXPECT_EQ(r.status, 0) << ::testing::PrintToString(args);
        EXPECT_EQ(r.out.rfind("usage: zorvan-cli ", 0), 0u) << r.out.substr(0, 60);
        EXPECT_NE(r.out.find("Exit status"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
    CliRun general = Cli({"--help"});
    for (const char* command : {"dump", "weeks", "report", "chart", "records", "import", "paths"})
        EXPECT_NE(general.out.find(std::string("zorvan-cli ") + command), std::string::npos);
    // A command's help is that command's.
    CliRun import = Cli({"import", "--help"});
    EXPECT_NE(import.out.find("--from timew|csv"), std::string::npos);
    EXPECT_EQ(import.out.find("zorvan-cli chart"), std::string::npos);

    CliRun version = Cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("zorvan-cli [0-9]+\\.[0-9]+\n")))
        << version.out;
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
    EXPECT_EQ(r.out, "records: 2\n"
                     "days: 1\n"
                     "new categories: 2\n"
                     "skipped intervals (still running): 1\n"
                     "saved: " +
                         path + "\n");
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
        DiaryLock lock; // as the program holds it while it runs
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

TEST_F(ImportCliTest, SavingKeepsTheDiaryAsFoundAndCalculatesThePastDays) {
    SaveDiary();
    const std::string before = ReadFile(path);
    // A day long past and one no today can reach.
    WriteFile(source, std::string(kHeader) + "2002-03-04,22:00,01:30,Work,night\n"
                                             "2002-03-04,09:00,10:15,Read,\n"
                                             "9999-12-31,08:00,09:00,Work,\n");
    CliRun r = Cli({"import", "--data", path, "--from", "csv", "--calculate", source});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("calculated days: 1\n"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir / "base.bak"), before);
    ASSERT_TRUE(fs::exists(dir / "backups"));

    Diary diary;
    ASSERT_EQ(LoadTables(path, diary).Status, LoadStatus::Complete);
    ASSERT_EQ(diary.days.Count(), 3);
    const auto* past = diary.days.At<TTimeArray>(1);
    TTimeArray expected;
    expected.Assign(past);
    CalculateDay(expected, diary.categories);
    EXPECT_TRUE(past->Closed);
    EXPECT_EQ(past->Totals->Duration, 285);
    EXPECT_EQ(past->Totals->Duration, expected.Totals->Duration);
    EXPECT_EQ(past->Totals->Value, expected.Totals->Value);
    EXPECT_EQ(past->Totals->Count(), expected.Totals->Count());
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

} // namespace
} // namespace zorvan

// zorvan-cli tells of every failure in its exit status: output that was not
// written, a file cut short on a full disk, a diary read only in part.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "support/cli_run.h"
#include "support/folder_test.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

using testsupport::Cli;
using testsupport::CliRun;
using testsupport::Program;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::Shell;
using testsupport::Words;
using testsupport::WriteFile;

// A file may grow to 1 KB at most, as on a disk that is full; writing past
// it fails with EFBIG instead of ending the program with SIGXFSZ.
const char* const kFullDisk = "trap '' XFSZ; ulimit -f 2;";

class CliFailureTest : public testsupport::FolderTest {
  protected:
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        if (HasFatalFailure()) return;
        Diary diary;
        auto* work = diary.categories.At<TCategory>(diary.categories.Add());
        work->Name = "Work";
        work->Weight = 50;
        // Two closed days with records, enough of them for more than 1 KB of
        // records and a picture larger than that.
        for (int d = 0; d < 2; ++d) {
            auto* day = diary.days.At<TTimeArray>(diary.days.Add());
            day->Date = DateToSerial(2006, 1, 9 + d);
            day->Closed = true;
            for (int i = 0; i < 40; ++i) {
                auto* r = day->At<TRecord>(day->Add());
                r->Name = "Work";
                r->Start = 20 * i;
                r->Stop = 20 * i + 10;
                r->Comment = "a record of the diary";
            }
            auto* total = day->Totals->At<TCategoryData>(day->Totals->Add());
            total->Name = "Work";
            total->Duration = 400 + 100 * d;
            day->Totals->Duration = total->Duration;
        }
        ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    }
};

TEST_F(CliFailureTest, OutputThatCannotBeWrittenEndsWithOne) {
    const std::string source = (dir / "source.csv").string();
    WriteFile(source, "date,start,end,category,comment\n2026-12-14,08:00,09:00,Work,\n");
    const std::vector<std::vector<std::string>> commands = {
        {"dump", "--data", path},
        {"weeks", "--data", path},
        {"report", "--data", path, "--all"},
        {"report", "--data", path, "9.1.06", "--format", "csv"},
        {"records", "--data", path},
        {"records", "--data", path, "--format", "tsv"},
        {"import", "--data", path, "--from", "csv", "--dry-run", source},
        {"paths"},
        {"--help"},
        {"--version"},
    };
    for (const auto& args : commands) {
        CliRun r = Shell(Program() + Words(args) + " </dev/null >/dev/full", dir);
        EXPECT_EQ(r.status, 1) << ::testing::PrintToString(args);
        EXPECT_EQ(r.err, "zorvan-cli: cannot write standard output: No space left on device\n")
            << ::testing::PrintToString(args);
    }
    // The picture, drawn by zorvan-chart.
    CliRun chart = Shell(Program() + Words({"chart", "--data", path, "9.1.06", "--rows", "Work",
                                            "--png", "/dev/full"}),
                         dir);
    EXPECT_EQ(chart.status, 1);
    EXPECT_EQ(chart.err, "zorvan-cli: cannot write /dev/full: No space left on device\n");
}

TEST_F(CliFailureTest, OnAFullDiskNothingCutShortIsLeftAsIfWhole) {
    // The records as a backup.
    const std::string csv = (dir / "history.csv").string();
    CliRun records = Shell(std::string(kFullDisk) + Program() + Words({"records", "--data", path}) +
                               " >" + Quote(csv),
                           dir);
    EXPECT_EQ(records.status, 1);
    EXPECT_EQ(records.err, "zorvan-cli: cannot write standard output: File too large\n");

    // A picture that was not written whole is removed, one that was there
    // before included.
    const std::string png = (dir / "week.png").string();
    for (bool before : {false, true}) {
        if (before) WriteFile(png, "an older picture");
        CliRun chart =
            Shell(std::string(kFullDisk) + Program() +
                      Words({"chart", "--data", path, "9.1.06", "--rows", "Work", "--png", png}),
                  dir);
        EXPECT_EQ(chart.status, 1);
        EXPECT_EQ(chart.err, "zorvan-cli: cannot write " + png + ": File too large\n");
        EXPECT_FALSE(fs::exists(png));
    }

    // The diary an import writes stays as it was.
    const std::string small = (dir / "small.dat").string();
    const Diary empty;
    ASSERT_TRUE(WriteFileAtomically(small, SaveTablesToBytes(empty)).Ok);
    const std::string was = ReadFile(small);
    std::string rows = "date,start,end,category,comment\n";
    for (int d = 1; d <= 28; ++d)
        rows += "2026-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d) +
                ",08:00,09:00,Work,a day of the month\n";
    const std::string source = (dir / "source.csv").string();
    WriteFile(source, rows);
    CliRun import = Shell(std::string(kFullDisk) + Program() +
                              Words({"import", "--data", small, "--from", "csv", source}),
                          dir);
    EXPECT_EQ(import.status, 1) << import.out;
    EXPECT_NE(import.err.find("cannot write " + small), std::string::npos) << import.err;
    EXPECT_NE(import.err.find("File too large; nothing was imported"), std::string::npos)
        << import.err;
    EXPECT_EQ(ReadFile(small), was);
}

TEST_F(CliFailureTest, ADamagedDiaryIsShownAsFarAsItGoesAndEndsWithItsOwnStatus) {
    // The diary cut short in its last table.
    std::string bytes = ReadFile(path);
    bytes.resize(bytes.size() - 3);
    const std::string cut = (dir / "cut.dat").string();
    WriteFile(cut, bytes);
    const std::string png = (dir / "chart.png").string();
    const struct {
        std::vector<std::string> args;
        const char* shows; // in what the command prints
    } cases[] = {
        {{"dump", "--data", cut}, "\"comment\":\"a record of the diary\""},
        {{"weeks", "--data", cut}, "09.01.06"},
        {{"report", "--data", cut, "--all", "--format", "tsv"}, "Work\t"},
        {{"records", "--data", cut}, "2006-01-10,13:00,13:10,Work,a record of the diary"},
        {{"chart", "--data", cut, "9.1.06", "--rows", "Work", "--png", png}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, kExitDamagedDiary) << r.err;
        EXPECT_NE(r.err.find("zorvan-cli: warning: " + cut + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("showing what could be read"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    }
    EXPECT_TRUE(fs::exists(png));
    // The program itself, and a failure to write wins over the damage.
    CliRun whole = Shell(Program() + Words({"records", "--data", cut}), dir);
    EXPECT_EQ(whole.status, kExitDamagedDiary);
    EXPECT_EQ(whole.out, Cli({"records", "--data", cut}).out);
    CliRun full = Shell(Program() + Words({"records", "--data", cut}) + " >/dev/full", dir);
    EXPECT_EQ(full.status, 1);
}

} // namespace
} // namespace zorvan

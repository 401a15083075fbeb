// zorvan-cli merge: another copy of the diary brought in through the command
// line, what it prints, and what it leaves alone when it cannot merge.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "support/cli_run.h"
#include "support/diary_text.h"
#include "support/folder_test.h"
#include "support/record_days.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

using testsupport::Cli;
using testsupport::CliRun;
using testsupport::DiaryText;
using testsupport::FillDiary;
using testsupport::NormalText;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Runs zorvan-cli merge on small diaries in a temporary folder and checks the exit status, the
// printed lines and the files left behind. Diaries are written as one-line texts, saved to path
// (ours) and other (the copy brought in), merged, then loaded again and compared as text. The
// tables of cases cover whole days, single records and damaged copies, and the single tests cover
// missing files, refusals and usage errors. Many checks compare raw bytes taken before the
// command, so those reads must stay ahead of the run.
class MergeCliTest : public testsupport::FolderTest {
  protected:
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before dir is used.
        if (HasFatalFailure()) return;
        other = (dir / "other.dat").string();
    }

    // Saves the diary of a line (support/diary_text.h) at file.
    static void Save(const std::string& file, const std::string& text) {
        // The text has three parts divided by bars: categories with their values, days of December
        // 2026 with a comment and records in brackets, and compounds with their members.
        Diary diary;
        FillDiary(diary, text);
        // ASSERT_TRUE leaves only this helper when it fails; the calling test goes on.
        ASSERT_TRUE(WriteFileAtomically(file, SaveTablesToBytes(diary)).Ok);
    }

    // The diary at file as a line.
    static std::string Text(const std::string& file) {
        Diary diary;
        // Anything short of Complete fails the test, so a partly read diary cannot pass for a
        // merged one.
        EXPECT_EQ(LoadTables(file, diary).Status, LoadStatus::Complete) << file;
        return DiaryText(diary);
    }

    std::string other;
};

struct Case {
    const char* name;
    const char* diary;
    const char* other;
    // The diary expected at path afterwards. Both sides pass through the support code's text form
    // before they are compared.
    const char* result;
    // What it prints before its last line (saved, unchanged or dry run).
    const char* lines;
    // Cannot be read off the "merged:" line, which counts days and conflicts only: new categories
    // alone give "0 days" and still change the file.
    bool changed;
};

// Ours wins and the other's version is kept beside it. Work=50 against Work=60 leaves Work at 50
// and adds "Work (conflict)=60". Differing comments are joined, a and x becoming "a / x", which
// counts as a day but not as a conflict; differing records are joined too, but do count as one.
const Case kCases[] = {
    {"days come in", "Work=50 | 1:a[Work], 3:c |", "Work=50 | 2:b, 4:d[Work] |",
     "Work=50 | 1:a[Work], 2:b, 3:c, 4:d[Work] |",
     "day: 2026-12-02\nday: 2026-12-04\nmerged: 2 days, 0 conflicts\n", true},
    {"the same days in another order", "| 1:a, 1:b, 2:c |", "| 1:b, 1:a |", "| 1:a, 1:b, 2:c |",
     "merged: 0 days, 0 conflicts\n", false},
    {"a differing day's comment is joined to ours", "| 1:a, 2:b |", "| 1:x, 2:b, 3:c |",
     "| 1:a / x, 2:b, 3:c |", "day: 2026-12-01\nday: 2026-12-03\nmerged: 2 days, 0 conflicts\n",
     true},
    {"a differing day's records are joined to ours", "Work=50 | 1:a[Work] |",
     "Work=50 | 1:a[Play], 2:b |", "Work=50 | 1:a[Work+Play], 2:b |",
     "day: 2026-12-01\nday: 2026-12-02\nconflict: day 2026-12-01\nmerged: 2 days, 1 conflicts\n",
     true},
    {"categories and compounds", "Work=50, Play=-20 | | Body=Work",
     "Work=60, Rest=0 | | Body=Work, Mind=Rest",
     "Work=50, Work (conflict)=60, Play=-20, Rest=0 | | Body=Work, Mind=Rest",
     "conflict: category Work\nmerged: 0 days, 1 conflicts\n", true},
    {"a compound's members differ", "| | Body=Work+Play", "| | Body=Work",
     "| | Body=Work+Play, Body (conflict)=Work",
     "conflict: compound Body\nmerged: 0 days, 1 conflicts\n", true},
    {"an empty other diary", "Work=50 | 1:a | Body=Work", "| |", "Work=50 | 1:a | Body=Work",
     "merged: 0 days, 0 conflicts\n", false},
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class MergeCliRules : public MergeCliTest, public testing::WithParamInterface<Case> {};

TEST_P(MergeCliRules, PrintsWhatCameInAndSavesTheMerge) {
    const Case& c = GetParam();
    Save(path, c.diary);
    Save(other, c.other);
    // Both files are read before the first run, so that the dry run and the real one are measured
    // against the same bytes.
    const std::string before = ReadFile(path), otherBefore = ReadFile(other);

    // A dry run prints the same and writes nothing.
    const CliRun dry = Cli({"merge", "--data", path, "--dry-run", other});
    EXPECT_EQ(dry.status, 0) << dry.err;
    // The parentheses matter: path makes the right side a std::string, to which the plain C string
    // c.lines can be added. Two C strings could not be.
    EXPECT_EQ(dry.out, c.lines + ("dry run: nothing was written to " + path + "\n"));
    EXPECT_EQ(dry.err, "");
    EXPECT_EQ(ReadFile(path), before);

    const CliRun r = Cli({"merge", "--data", path, other});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.lines + ((c.changed ? "saved: " : "unchanged: ") + path + "\n"));
    EXPECT_EQ(r.err, "");
    // Compared as diary text, not as bytes, because the expected result exists only as a line.
    EXPECT_EQ(Text(path), NormalText(c.result));
    // An unchanged diary must not even be rewritten: its bytes stay the same and no base.bak
    // appears.
    if (!c.changed) {
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_FALSE(testsupport::FileExists((dir / "base.bak").string()));
    }
    // The merge goes one way, so the other diary keeps its bytes whether or not ours changed.
    EXPECT_EQ(ReadFile(other), otherBefore);

    // Merged again, the other diary brings nothing new.
    const std::string merged = ReadFile(path);
    // What came in the first time must be recognised now. After Work=50 met Work=60, the diary
    // holds "Work (conflict)=60", so the same difference is not reported as a conflict again.
    const CliRun again = Cli({"merge", "--data", path, other});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "merged: 0 days, 0 conflicts\nunchanged: " + path + "\n");
    EXPECT_EQ(ReadFile(path), merged);
}

// The cases' names hold spaces and apostrophes, which gtest does not accept in a test name, so
// CaseName turns them into one.
INSTANTIATE_TEST_SUITE_P(MergeRules, MergeCliRules, testing::ValuesIn(kCases),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

TEST_F(MergeCliTest, AMissingDiaryBecomesTheOther) {
    Save(other, "Work=50, Play=-20 | 1:a[Work+Play], 2:b, 5:c[Play] | Body=Work+Play");

    // The dry run goes first, while there is still no diary at path, and must not create one.
    const CliRun dry = Cli({"merge", "--data", path, "--dry-run", other});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_FALSE(testsupport::FileExists(path));

    const CliRun r = Cli({"merge", "--data", path, other});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string lines = "day: 2026-12-01\nday: 2026-12-02\nday: 2026-12-05\n"
                              "merged: 3 days, 0 conflicts\n";
    EXPECT_EQ(dry.out, lines + "dry run: nothing was written to " + path + "\n");
    EXPECT_EQ(r.out, lines + "saved: " + path + "\n");
    // With nothing of ours to keep, the new file equals the other byte for byte, categories and
    // compounds included.
    EXPECT_EQ(ReadFile(path), ReadFile(other));
}

TEST_F(MergeCliTest, TheDiaryItselfBringsNothing) {
    // The first of December appears twice on purpose: two days with one date in the same diary
    // must not be taken for a difference or folded together.
    Save(path, "Work=50 | 1:a, 1:b | Body=Work");
    const std::string before = ReadFile(path);
    const CliRun r = Cli({"merge", "--data", path, path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "merged: 0 days, 0 conflicts\nunchanged: " + path + "\n");
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(MergeCliTest, AnOtherDiaryNotReadWholeIsNotMerged) {
    Save(path, "Work=50 | 1:a |");
    Save(other, "Work=50 | 2:b, 3:c |");
    // The whole contents are kept in memory because the later refusals overwrite the other file
    // with damaged forms of them.
    const std::string before = ReadFile(path), whole = ReadFile(other);
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    const fs::path fifo = dir / "fifo";
    // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Refusal {
        const char* name;
        std::string file;     // the other diary
        std::string contents; // written to file when not empty
        int status;
        std::string message; // how stderr starts
    };
    // What cannot be read as a file exits with 1, and a file that is read but is not a whole diary
    // exits with kExitDamagedDiary. Both three bytes too few and four too many count as damage.
    const Refusal refusals[] = {
        {"missing", (dir / "missing.dat").string(), "", 1, "zorvan-cli: cannot read "},
        {"a folder", folder.string(), "", 1, "zorvan-cli: cannot read "},
        {"a FIFO", fifo.string(), "", 1, "zorvan-cli: cannot read "},
        {"cut short", other, whole.substr(0, whole.size() - 3), kExitDamagedDiary,
         "zorvan-cli: " + other + " is damaged: "},
        {"with bytes after it", other, whole + "junk", kExitDamagedDiary,
         "zorvan-cli: " + other + " is damaged: "},
    };
    for (const Refusal& refusal : refusals) {
        // Empty contents mean the file is left as it is. Writing would create the missing file,
        // and would block on the FIFO.
        if (!refusal.contents.empty()) WriteFile(refusal.file, refusal.contents);
        for (bool dryRun : {false, true}) {
            std::vector<std::string> args = {"merge", "--data", path, refusal.file};
            // Position 1 is just after the command word, so the option stands before --data here.
            if (dryRun) args.insert(args.begin() + 1, "--dry-run");
            const CliRun r = Cli(args);
            SCOPED_TRACE(std::string(refusal.name) + (dryRun ? ", dry run" : ""));
            EXPECT_EQ(r.status, refusal.status);
            EXPECT_EQ(r.out, "");
            // rfind with position 0 matches only at the start, so this is a test for a prefix.
            EXPECT_EQ(r.err.rfind(refusal.message, 0), 0u) << r.err;
            EXPECT_NE(r.err.find("; nothing was merged\n"), std::string::npos) << r.err;
            EXPECT_EQ(ReadFile(path), before);
        }
    }
    // Nothing beside the diary was made either: no copy, no lock.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "base.dat" || name == "other.dat" || name == "folder" || name == "fifo")
            << name;
    }
}

TEST_F(MergeCliTest, ADiaryNotReadWholeIsNotMergedInto) {
    Save(path, "Work=50 | 1:a |");
    Save(other, "Work=50 | 2:b |");
    // The damage is in our own diary this time: four bytes after its end, with the other diary
    // left whole.
    const std::string damaged = ReadFile(path) + "junk";
    WriteFile(path, damaged);
    for (bool dryRun : {true, false}) {
        std::vector<std::string> args = {"merge", "--data", path, other};
        // Here the option follows the operand, so both places for it are tried in this file.
        if (dryRun) args.push_back("--dry-run");
        const CliRun r = Cli(args);
        // Damage in our own diary exits with 1; kExitDamagedDiary is what the tests expect for a
        // damaged other.
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("zorvan-cli: cannot merge into " + path + ": ", 0), 0u) << r.err;
        EXPECT_EQ(ReadFile(path), damaged);
    }
}

TEST_F(MergeCliTest, ADiaryThatCannotBeWrittenIsNotMergedInto) {
    Save(other, "Work=50 | 2:b |");
    // The folder itself is absent, not just the diary. A missing diary alone is no error, as
    // AMissingDiaryBecomesTheOther shows.
    const std::string missing = (dir / "missing" / "base.dat").string();
    const CliRun r = Cli({"merge", "--data", missing, other});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("zorvan-cli: cannot write " + missing + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("; nothing was merged\n"), std::string::npos) << r.err;
    // The command must not make the folder in order to write into it.
    EXPECT_FALSE(testsupport::FileExists((dir / "missing").string()));
}

TEST_F(MergeCliTest, UsageErrorsExitWithTwo) {
    // In turn: no operand, an option but still no operand, two operands, an option merge does not
    // have, and a value given to a switch that takes none.
    const std::vector<std::vector<std::string>> cases = {
        {"merge"},
        {"merge", "--data", "x.dat"},
        {"merge", "a.dat", "b.dat"},
        {"merge", "--from", "csv", "a.dat"},
        {"merge", "--dry-run=yes", "a.dat"},
    };
    for (const auto& args : cases) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "");
        // One line, no usage: the usage would push it off the screen.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        // This also makes sure there is a message at all. With an empty stderr the check above
        // would hold too, since npos equals size() - 1 when size() is 0.
        EXPECT_NE(r.err.find(" See zorvan-cli --help.\n"), std::string::npos) << r.err;
    }
    const CliRun help = Cli({"merge", "--help"});
    EXPECT_EQ(help.status, 0);
    // Help that was asked for goes to stdout with status 0, unlike the errors above.
    EXPECT_EQ(help.out.rfind("usage: zorvan-cli merge   [--data FILE] [--dry-run] OTHER\n", 0), 0u)
        << help.out;
}

TEST_F(MergeCliTest, TheProgramMergesAndExitsAsTheCommandDoes) {
    Save(path, "Work=50 | 1:a |");
    Save(other, "Work=50 | 1:x, 2:b |");
    // Goes through Process instead of Cli, so that the output and the status are checked as the
    // program itself gives them.
    const CliRun r = testsupport::Process("", {"merge", "--data", path, other}, "/dev/null", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "day: 2026-12-01\nday: 2026-12-02\nmerged: 2 days, 0 conflicts\nsaved: " +
                         path + "\n");
    EXPECT_EQ(Text(path), NormalText("Work=50 | 1:a / x, 2:b |"));

    // Replaces the other diary after the good merge; the second run must hand on the command's own
    // status for damage, not a general failure.
    WriteFile(other, "not a diary at all, a few bytes of text");
    const CliRun damaged =
        testsupport::Process("", {"merge", "--data", path, other}, "/dev/null", dir);
    EXPECT_EQ(damaged.status, kExitDamagedDiary) << damaged.err;
}

// Two versions of one day, as the command merges them: a record never comes
// to be in a date twice.
struct RecordCase {
    const char* name;
    // A star after the day's number marks it closed, commas divide its records and a semicolon
    // divides days, so one date may be given twice.
    const char* diary; // days with records (support/record_days.h)
    const char* other;
    const char* result;
    const char* lines; // what it prints before its last line
};

// A closed day beside an open one with the same records ends closed, and counts as a change only
// when ours was the open one. When the records differ, equal ones are kept once: Work 08:00-09:00
// stays single, both versions of Play remain in order of start, and the day ends open although
// ours was closed.
const RecordCase kRecordCases[] = {
    {"a day the other holds twice", "1: Work 08:00-09:00",
     "1: Work 08:00-09:00 ; 1: Work 08:00-09:00", "1: Work 08:00-09:00",
     "merged: 0 days, 0 conflicts\n"},
    {"an older copy's open day beside the closed one", "1*: Work 08:00-09:00, Play 09:00-10:00",
     "1: Work 08:00-09:00, Play 09:00-10:00", "1*: Work 08:00-09:00, Play 09:00-10:00",
     "merged: 0 days, 0 conflicts\n"},
    {"the copy's closed day beside the open one", "1: Work 08:00-09:00, Play 09:00-10:00",
     "1*: Work 08:00-09:00, Play 09:00-10:00", "1*: Work 08:00-09:00, Play 09:00-10:00",
     "day: 2026-12-01\nmerged: 1 days, 0 conflicts\n"},
    {"records of both, one of them edited", "1*: Work 08:00-09:00, Play 09:00-10:00",
     "1: Work 08:00-09:00, Play 08:30-09:30",
     "1: Work 08:00-09:00, Play 08:30-09:30, Play 09:00-10:00",
     "day: 2026-12-01\nconflict: day 2026-12-01\nmerged: 1 days, 1 conflicts\n"},
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class MergeCliRecords : public MergeCliTest, public testing::WithParamInterface<RecordCase> {
  protected:
    static void SaveDays(const std::string& file, const std::string& days) {
        Diary diary;
        // Fills in the categories alone; the days part stays empty because AddRecordDays adds the
        // days with their times.
        FillDiary(diary, "Work=50, Play=-20 | |");
        testsupport::AddRecordDays(diary, days);
        ASSERT_TRUE(WriteFileAtomically(file, SaveTablesToBytes(diary)).Ok);
    }
    static std::string Days(const std::string& file) {
        Diary diary;
        EXPECT_EQ(LoadTables(file, diary).Status, LoadStatus::Complete) << file;
        return testsupport::RecordDaysText(diary);
    }
};

TEST_P(MergeCliRecords, KeepsEachRecordOnce) {
    const RecordCase& c = GetParam();
    SaveDays(path, c.diary);
    SaveDays(other, c.other);
    const std::string before = ReadFile(path);
    // Worked out from the case instead of stored in it: the diary changes exactly when the
    // expected result differs from what ours held. Both are normalised first, so spelling does not
    // count.
    const bool changed =
        testsupport::NormalRecordDays(c.result) != testsupport::NormalRecordDays(c.diary);

    const CliRun r = Cli({"merge", "--data", path, other});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.lines + ((changed ? "saved: " : "unchanged: ") + path + "\n"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Days(path), testsupport::NormalRecordDays(c.result));
    if (!changed) {
        EXPECT_EQ(ReadFile(path), before);
    }

    const CliRun again = Cli({"merge", "--data", path, other});
    // The second run finds the joined records already there, so even the edited Play brings
    // neither a day nor a conflict.
    EXPECT_EQ(again.out, "merged: 0 days, 0 conflicts\nunchanged: " + path + "\n");
    // The merged diary reads back whole, without a warning.
    const CliRun dump = Cli({"dump", "--data", path});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
}

INSTANTIATE_TEST_SUITE_P(MergeRules, MergeCliRecords, testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

// An OTHER holding what no writer of the program makes is damaged: nothing
// of it is taken, and the first such day is named.
struct Unwritable {
    const char* name;
    double date;
    // Both must lie within 00:00-23:59: -500 and 99999 are refused, 60 and 120 pass.
    int32_t start, stop;
    const char* category;
    const char* reason; // empty: taken
};

// A day whose date is no calendar date is named by its place, counted from 1, and any other by its
// date. An empty category is damage, while a name the table lacks is taken. Sleep is not in the
// table either, but the reason given is the start or end out of range.
const Unwritable kUnwritable[] = {
    {"dated NaN", std::numeric_limits<double>::quiet_NaN(), 60, 120, "Work",
     "day 2 of the diary has no calendar date (it is dated NaN)"},
    {"dated 1e300", 1e300, 60, 120, "Work",
     "day 2 of the diary has no calendar date (it is dated 1e+300)"},
    {"dated before the year 1", -700000, 60, 120, "Work",
     "day 2 of the diary has no calendar date (it is dated -7e+05)"},
    {"a start of -500", testsupport::December(3), -500, 120, "Sleep",
     "day 2026-12-03, record 1: its start -500 lies outside 00:00-23:59"},
    {"an end of 99999", testsupport::December(3), 60, 99999, "Sleep",
     "day 2026-12-03, record 1: its end 99999 lies outside 00:00-23:59"},
    {"an empty category", testsupport::December(3), 60, 120, "",
     "day 2026-12-03, record 1: it has no category"},
    {"a category the table lacks", testsupport::December(3), 60, 120, "Gone", ""},
};

void PrintTo(const Unwritable& c, std::ostream* os) {
    *os << c.name;
}

class MergeCliUnwritable : public MergeCliTest, public testing::WithParamInterface<Unwritable> {};

TEST_P(MergeCliUnwritable, RefusesWhatNoWriterMakes) {
    const Unwritable& c = GetParam();
    Save(path, "Work=50 | 1:a[Work] |");
    // The copy opens with a good day, which makes the bad one added next "day 2" in the messages.
    Diary copy;
    FillDiary(copy, "Work=50 | 2:b[Work] |");
    auto* day = copy.days.At<TTimeArray>(copy.days.Add());
    day->Date = c.date;
    auto* record = day->At<TRecord>(day->Add());
    record->Name = c.category;
    record->Start = c.start;
    record->Stop = c.stop;
    // A later damaged day is not the one named.
    copy.days.At<TTimeArray>(copy.days.Add())->Date = std::numeric_limits<double>::infinity();
    // For the case that is to be taken, the infinite date has to go again, or the copy would be
    // refused because of it.
    if (*c.reason == '\0') copy.days.Delete(copy.days.Count() - 1);
    ASSERT_TRUE(WriteFileAtomically(other, SaveTablesToBytes(copy)).Ok);
    const std::string before = ReadFile(path);

    // The dry run comes first, so for the copy that is taken it still sees the diary before the
    // real merge changes it.
    for (bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "merge");
        std::vector<std::string> args = {"merge", "--data", path, other};
        if (dryRun) args.insert(args.begin() + 1, "--dry-run");
        const CliRun r = Cli(args);
        if (*c.reason == '\0') {
            EXPECT_EQ(r.status, 0) << r.err;
            // Skips the checks for a refusal; the real run is free to change the diary here, so
            // its old bytes prove nothing.
            continue;
        }
        EXPECT_EQ(r.status, kExitDamagedDiary);
        EXPECT_EQ(r.out, "");
        // The whole of stderr is compared, so a second reason for the later infinite date would
        // fail the test.
        EXPECT_EQ(r.err,
                  "zorvan-cli: " + other + " is damaged: " + c.reason + "; nothing was merged\n");
        EXPECT_EQ(ReadFile(path), before);
    }
    if (*c.reason != '\0') {
        // Nothing beside the diary was made either: no copy, no lock.
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "base.dat" || name == "other.dat") << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MergeRules, MergeCliUnwritable, testing::ValuesIn(kUnwritable),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

// A dry run fails where the real run would, with the same status and the
// same reason.
TEST_F(MergeCliTest, ADryRunRefusesWhatTheRealRunRefuses) {
    Save(other, "Work=50 | 2:b |");
    Save(path, "Work=50 | 1:a |");
    // Makes the diary read-only for everyone but leaves it readable, so its bytes can still be
    // compared before and after.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string missing = (dir / "missing" / "base.dat").string();
    struct Refusal {
        const char* name;
        std::string diary;
        std::string message; // how stderr starts
    };
    const Refusal refusals[] = {
        {"a diary you may not write", path,
         "zorvan-cli: cannot merge into " + path +
             ": you may not write it (its permissions are 0444); nothing was merged\n"},
        {"a folder that is not there", missing,
         "zorvan-cli: cannot write " + missing + ": the folder " + (dir / "missing").string() +
             " does not exist; nothing was merged\n"},
    };
    const std::string before = ReadFile(path);
    // The dry run goes before the real one on the same diary. Both are held to the full message,
    // not just its start, so the two cannot drift apart in wording.
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const CliRun dry = Cli({"merge", "--dry-run", "--data", refusal.diary, other});
        const CliRun real = Cli({"merge", "--data", refusal.diary, other});
        EXPECT_EQ(dry.status, 1) << dry.out;
        EXPECT_EQ(real.status, 1) << real.out;
        EXPECT_EQ(dry.out, "");
        EXPECT_EQ(real.out, "");
        EXPECT_EQ(dry.err, refusal.message);
        EXPECT_EQ(real.err, refusal.message);
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(testsupport::FileExists((dir / "missing").string()));
}

} // namespace
} // namespace zorvan

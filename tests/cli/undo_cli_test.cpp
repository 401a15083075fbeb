// zorvan-cli undo: each change a command made is taken back, the latest
// first, while the diary and the running record are what it left; undoing a
// stop makes its record run again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "cli_with.h"
#include "data/datafile.h"
#include "data/textforms.h"
#include "support/folder_test.h"
#include "support/track_diary.h"
#include "track/running.h"
#include "undo/steps.h"

namespace zorvan {
namespace {

using testsupport::CliRun;
using testsupport::DaysText;
using testsupport::InZone;
using testsupport::Local;
using testsupport::ReadFile;
using testsupport::SmallDiary;
using testsupport::WriteFile;

double Dec(int day) {
    return DateToSerial(2026, 12, day);
}

// What an undo has to bring back: the days of the diary as text, and the running record as its
// category and start. Equality is of this content, not of the bytes on disk.
struct Files {
    std::string diary, running;
    bool operator==(const Files& other) const {
        return diary == other.diary && running == other.running;
    }
};

// Each test starts with one open day, 16 December 2026, which holds 08:00-09:00 Work, and with no
// step to undo yet.
class UndoCli : public testsupport::FolderTest {
  protected:
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        if (HasFatalFailure()) return;
        WriteFile(path, SaveTablesToBytes(SmallDiary({{"Work", 50}, {"Lunch", 0}},
                                                     {{Dec(16), false, {"08:00-09:00 Work"}}})));
    }

    // --data goes right behind the command word, so words must not be empty. The command takes now
    // as the present, which gives a tracked record its start and end.
    CliRun Run(std::vector<std::string> words, std::time_t now) {
        words.insert(words.begin() + 1, {"--data", path});
        return testsupport::CliWith(testsupport::At(now), words);
    }

    // Reads both from disk, so it shows what a command left there. Work begun at 10:00 gives "Work
    // 600"; the comment of the running record is not part of the text.
    Files Now() {
        Diary diary;
        LoadTables(path, diary);
        const RunningState running = ReadRunning(path);
        return {DaysText(diary), running.Record.category + " " + std::to_string(running.Record.start)};
    }

    // Holds the zone for as long as the fixture lives, so that Local and the commands agree on
    // which moment a clock time means.
    InZone berlin_{"Europe/Berlin"};
};

struct UndoCase {
    const char* name;
    std::vector<std::vector<std::string>> commands; // each run a minute after the one before
};

class UndoSteps : public UndoCli, public ::testing::WithParamInterface<UndoCase> {};

// Every command, then as many undos: after each undo the files are as they
// were before the command it took back; one more undo finds nothing.
TEST_P(UndoSteps, TakeBackEachCommandTheLatestFirst) {
    const UndoCase& c = GetParam();
    std::time_t now = Local(2026, 12, 16, 10, 0);
    std::vector<Files> before;
    for (const auto& command : c.commands) {
        // Taken before the command runs, so before[i] is the state that undoing commands[i] has to
        // restore.
        before.push_back(Now());
        const CliRun r = Run(command, now += 60);
        ASSERT_EQ(r.status, 0) << command[0] << ": " << r.err;
        EXPECT_EQ(r.err, "") << command[0];
    }
    // Counts down without wrapping below zero: for three commands the body sees 2, 1 and 0.
    for (size_t i = c.commands.size(); i-- > 0;) {
        const CliRun r = Run({"undo"}, now += 60);
        ASSERT_EQ(r.status, 0) << r.err;
        // With position 0, rfind can match at the start alone, which makes this a prefix test.
        EXPECT_EQ(r.out.rfind("undone: " + c.commands[i][0], 0), 0u) << r.out;
        EXPECT_TRUE(Now() == before[i]) << "after undoing " << c.commands[i][0] << ": "
                                        << Now().diary << " / " << Now().running;
    }
    // An undo adds no step of its own, so after as many undos as commands none is left.
    const CliRun none = Run({"undo"}, now += 60);
    EXPECT_EQ(none.status, 3);
    EXPECT_EQ(none.err, "zorvan-cli: there is nothing to undo in " + path + "\n");
}

// GoogleTest builds test names from these, so they have to differ and keep to letters, digits and
// underscores. Order matters within a case: the second start finds work still running, so its undo
// has to bring that record back too, and reopen needs the day that calculate closed.
INSTANTIATE_TEST_SUITE_P(
    Commands, UndoSteps,
    ::testing::Values(
        UndoCase{"Add", {{"add", "11:00", "12:00", "Lunch"}}},
        UndoCase{"StartAndStop", {{"start", "work"}, {"stop"}}},
        UndoCase{"StartOverARunningOne", {{"start", "work"}, {"start", "lunch"}}},
        UndoCase{"CancelAndContinue", {{"start", "lunch"}, {"cancel"}, {"continue"}}},
        UndoCase{"RecordCommands",
                 {{"add", "11:00", "12:00", "Lunch"}, {"modify", "@1", "end", "11:30"},
                  {"comment", "@1", "soup"}, {"delete", "@2"}}},
        UndoCase{"CalculateAndReopen",
                 {{"calculate", "--before", "2026-12-17"}, {"reopen", "2026-12-16", "--yes"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoCli, UndoingAStopMakesItsRecordRunAgain) {
    ASSERT_EQ(Run({"start", "work", "report"}, Local(2026, 12, 16, 10, 0)).status, 0);
    ASSERT_EQ(Run({"stop"}, Local(2026, 12, 16, 11, 0)).status, 0);
    EXPECT_EQ(ReadRunning(path).Status, RunningState::Status::None);
    const CliRun r = Run({"undo"}, Local(2026, 12, 16, 11, 5));
    EXPECT_EQ(r.out, "undone: stop\n");
    const RunningState running = ReadRunning(path);
    ASSERT_EQ(running.Status, RunningState::Status::Running);
    EXPECT_EQ(running.Record.category, "Work");
    EXPECT_EQ(running.Record.comment, "report");
    // 600 minutes is the start at 10:00; the time of the undo, 11:05, plays no part.
    EXPECT_EQ(running.Record.start, 10 * 60);
    // The record from 10:00 to 11:00 that stop wrote is out of the diary again, or that hour would
    // stand both there and in the running record.
    EXPECT_EQ(Now().diary, "2026-12-16 open: 08:00-09:00 Work");
}

TEST_F(UndoCli, AChangeMadeSinceIsNeverUndone) {
    ASSERT_EQ(Run({"add", "11:00", "12:00", "Lunch"}, Local(2026, 12, 16, 13, 0)).status, 0);
    // Another program (the window, a sync tool) writes the diary.
    Diary diary;
    LoadTables(path, diary);
    // A change made without any command, so no undo step covers it.
    diary.days.At<TTimeArray>(0)->Name = "changed elsewhere";
    ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(diary)).Ok);
    const std::string changed = ReadFile(path);
    const CliRun r = Run({"undo"}, Local(2026, 12, 16, 13, 5));
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "zorvan-cli: the diary or its running record changed since \"add 11:00 "
                     "12:00 Lunch\"; nothing was undone\n");
    EXPECT_EQ(ReadFile(path), changed);
}

TEST_F(UndoCli, KeepsTenStepsAndNothingForADryRun) {
    std::time_t now = Local(2026, 12, 16, 10, 0);
    // Ten adds fill the hours from 10:00 to 19:30 on the 16th. The last two go to the 15th,
    // because i % 10 starts over at 10:00 and would meet the first two.
    for (int i = 0; i < 12; ++i) {
        char start[8], end[8];
        std::snprintf(start, sizeof start, "1%d:00", i % 10);
        std::snprintf(end, sizeof end, "1%d:30", i % 10);
        const std::string date = i < 10 ? "2026-12-16" : "2026-12-15";
        ASSERT_EQ(Run({"add", "--date", date, start, end, "Lunch"}, now += 60).status, 0);
    }
    // Were this run kept as a step, it would use up one of the ten undos, and three adds would be
    // left at the end, not two.
    ASSERT_EQ(Run({"calculate", "--dry-run"}, now += 60).status, 0);
    int undone = 0;
    while (Run({"undo"}, now += 60).status == 0)
        ++undone;
    EXPECT_EQ(undone, kUndoSteps);
    // The two oldest adds stay.
    EXPECT_EQ(Now().diary, "2026-12-16 open: 08:00-09:00 Work, 10:00-10:30 Lunch, 11:00-11:30 Lunch");
}

TEST_F(UndoCli, TheStepsLiveInTheStateFolderNeverBesideTheDiary) {
    ASSERT_EQ(Run({"add", "11:00", "12:00", "Lunch"}, Local(2026, 12, 16, 13, 0)).status, 0);
    const std::string folder = UndoFolder(path);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.rfind(std::getenv("XDG_STATE_HOME"), 0), 0u) << folder;
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // 077 masks the rights of group and others; none may be set, as the steps hold the content of
    // the diary.
    EXPECT_EQ(st.st_mode & 077, 0u);
    // The diary as it was is the replaced file itself, as base.bak is, not
    // a copy.
    ASSERT_EQ(::stat((folder + "0000000001/diary").c_str(), &st), 0);
    struct stat backup;
    ASSERT_EQ(::stat((dir / "base.bak").c_str(), &backup), 0);
    // One inode under two names is one file with two hard links, so the step takes no second copy
    // of the bytes.
    EXPECT_EQ(st.st_ino, backup.st_ino);
}

} // namespace
} // namespace zorvan

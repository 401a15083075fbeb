// What the running record's commands do with files left by a writer that
// was cut short, files from another machine and temporaries left beside the
// diary: each record is booked once, a record nothing can stop is named with
// the way out (cancel, stop --as), "\r\n" files are read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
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
#include "track/track.h"
#include "track/transaction.h"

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

double Dec(int day) {
    return DateToSerial(2026, 12, day);
}

class TrackSettleTest : public testsupport::FolderTest {
  protected:
    void SetUp() override {
        testsupport::FolderTest::SetUp();
        if (HasFatalFailure()) return;
        running = RunningPath(path);
    }

    void Save(const std::vector<DayPlan>& days) {
        WriteFile(path, SaveTablesToBytes(SmallDiary({{"Work", 50}, {"Sport", 20}}, days)));
    }

    std::string Days() {
        Diary diary;
        LoadTables(path, diary);
        return DaysText(diary);
    }

    CliRun Run(std::vector<std::string> words, std::time_t now) {
        words.insert(words.begin() + 1, {"--data", path});
        return testsupport::CliWith(testsupport::At(now), words);
    }

    // Work since 09:00 on 16.12., as start writes it.
    RunningRecord Work() {
        return StartRecord(Local(2026, 12, 16, 9, 0), "Work", "");
    }

    InZone berlin_{"Europe/Berlin"};
    std::string running;
};

// ---- a change cut short between its writes ----

struct CutCase {
    const char* name;
    // The state a killed writer left: the diary's records, and whether the
    // running file names a record that runs after the change.
    std::vector<std::string> diary;
    bool next;
    // The next command, and what it leaves.
    std::vector<std::string> command;
    int status;
    const char* days;
    const char* settled; // part of the note on stderr
};

class CutShort : public TrackSettleTest, public testing::WithParamInterface<CutCase> {};

TEST_P(CutShort, TheNextWriterFinishesOrTakesItBack) {
    const CutCase& c = GetParam();
    Save({{Dec(16), false, c.diary}});
    // A stop at 09:40 (and a start of Sport then) that marked the running
    // record and was killed.
    RunningChange change;
    change.book = {{Dec(16), 9 * 60, 9 * 60 + 40, "Work", ""}};
    if (c.next) change.next = StartRecord(Local(2026, 12, 16, 9, 40), "Sport", "");
    WriteFile(running, RunningText(Work(), &change));

    const CliRun r = Run(c.command, Local(2026, 12, 16, 9, 50));
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.settled), std::string::npos) << r.err;
    EXPECT_EQ(Days(), c.days);
    const RunningState state = ReadRunning(path);
    EXPECT_EQ(state.Status, RunningState::Status::None);
    EXPECT_FALSE(state.Change.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutShort,
    testing::Values(
        // Killed before the diary was written: the stop is taken back, and
        // the next stop books the record once, to its own end.
        CutCase{"StopBeforeTheDiary", {"08:00-09:00 Sport"}, false, {"stop"}, 0,
                "2026-12-16 open: 08:00-09:00 Sport, 09:00-09:50 Work", "taken back"},
        // Killed after the diary was written: the stop is finished, and
        // nothing runs for the next stop.
        CutCase{"StopAfterTheDiary", {"08:00-09:00 Sport", "09:00-09:40 Work"}, false, {"stop"},
                3, "2026-12-16 open: 08:00-09:00 Sport, 09:00-09:40 Work", "finished"},
        // A start killed after the diary: the record it started runs.
        CutCase{"StartAfterTheDiary", {"09:00-09:40 Work"}, true, {"stop"}, 0,
                "2026-12-16 open: 09:00-09:40 Work, 09:40-09:50 Sport", "finished"},
        CutCase{"StartBeforeTheDiary", {}, true, {"stop"}, 0,
                "2026-12-16 open: 09:00-09:50 Work", "taken back"},
        // add settles it too, before its own record.
        CutCase{"AddAfterTheDiary", {"09:00-09:40 Work"}, false,
                {"add", "--date", "2026-12-16", "10:00", "11:00", "Sport"}, 0,
                "2026-12-16 open: 09:00-09:40 Work, 10:00-11:00 Sport", "finished"},
        // cancel too: a record the diary holds is not cancelled again.
        CutCase{"CancelAfterTheDiary", {"09:00-09:40 Work"}, false, {"cancel"}, 3,
                "2026-12-16 open: 09:00-09:40 Work", "finished"}),
    [](const auto& info) { return std::string(info.param.name); });

// The real stop, cut where a kill would cut it.
class CutStop : public TrackSettleTest, public testing::WithParamInterface<bool> {
  protected:
    void TearDown() override { RunningTransaction::CutShortAfterDiary.reset(); }
};

TEST_P(CutStop, IsBookedOnceByTheNextStop) {
    Save({{Dec(16), false, {}}});
    ASSERT_EQ(Run({"start", "Work"}, Local(2026, 12, 16, 9, 0)).status, 0);
    RunningTransaction::CutShortAfterDiary = GetParam();
    EXPECT_NE(Run({"stop"}, Local(2026, 12, 16, 9, 40)).status, 0);
    RunningTransaction::CutShortAfterDiary.reset();
    EXPECT_TRUE(ReadRunning(path).Change.has_value());

    const CliRun r = Run({"stop"}, Local(2026, 12, 16, 9, 50));
    EXPECT_EQ(r.status, GetParam() ? 3 : 0) << r.err;
    EXPECT_EQ(Days(), GetParam() ? "2026-12-16 open: 09:00-09:40 Work"
                                 : "2026-12-16 open: 09:00-09:50 Work");
    EXPECT_FALSE(FileExists(running));
}

INSTANTIATE_TEST_SUITE_P(Cases, CutStop, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "AfterTheDiary" : "BeforeTheDiary");
});

// ---- a running record the programs cannot use ----

struct HostileCase {
    const char* name;
    std::string file;   // the running file
    const char* stop;   // part of what stop says
    const char* cancel; // what cancel prints
};

class UnusableRunning : public TrackSettleTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(UnusableRunning, StopNamesTheWayOutAndCancelRemovesIt) {
    const HostileCase& c = GetParam();
    Save({{Dec(16), false, {"08:00-09:00 Sport"}}});
    const std::string before = ReadFile(path);
    WriteFile(running, c.file);
    const std::time_t now = Local(2026, 12, 16, 10, 0);

    for (const char* command : {"stop", "start"}) {
        std::vector<std::string> words = {command};
        if (std::string(command) == "start") words.push_back("Sport");
        const CliRun r = Run(words, now);
        EXPECT_EQ(r.status, 3) << command;
        EXPECT_NE(r.err.find(c.stop), std::string::npos) << command << ": " << r.err;
        EXPECT_NE(r.err.find("\"zorvan-cli cancel\" removes it"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFile(path), before);

    const CliRun r = Run({"cancel"}, now);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.cancel);
    EXPECT_FALSE(FileExists(running));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Run({"cancel"}, now).err, "zorvan-cli: nothing is running\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableRunning,
    testing::Values(
        HostileCase{"FutureEpoch",
                    "zorvan-running 1\ndate=2030-01-01\nstart=01:00\nepoch=1893456000\n"
                    "category=Work\n",
                    "is later than now", "cancelled: Work since 2030-01-01 01:00\n"},
        HostileCase{"EpochOf1900",
                    "zorvan-running 1\ndate=1900-01-01\nstart=01:00\nepoch=-2208985200\n"
                    "category=Work\n",
                    "ran over more than 400 dates", "cancelled: Work since 1900-01-01 01:00\n"},
        HostileCase{"UnknownCategory",
                    "zorvan-running 1\ndate=2026-12-16\nstart=09:00\ncategory=Chess\x1b[2J\n"
                    "comment=bell\x07 \xff\n",
                    "\"zorvan-cli stop --as CATEGORY\" books it",
                    "cancelled: Chess\\x1b[2J since 2026-12-16 09:00 - bell\\x07 \\xff\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackSettleTest, StopAsBooksARecordOfAnUnknownCategoryUnderOneOfTheTable) {
    Save({{Dec(16), false, {}}});
    WriteFile(running, "zorvan-running 1\ndate=2026-12-16\nstart=09:00\ncategory=Chess\n");
    CliRun r = Run({"stop", "--as", "Chess"}, Local(2026, 12, 16, 10, 0));
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("no category \"Chess\""), std::string::npos) << r.err;
    r = Run({"stop", "--as", "sport"}, Local(2026, 12, 16, 10, 0));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "stopped: Sport 09:00 .. 10:00 (1:00) into 2026-12-16\n");
    EXPECT_EQ(Days(), "2026-12-16 open: 09:00-10:00 Sport");
    EXPECT_FALSE(FileExists(running));
}

// ---- files from another machine and temporaries left behind ----

TEST_F(TrackSettleTest, RunningAndGoalsFilesWithWindowsLineEndsAreRead) {
    Save({{Dec(16), false, {}}});
    WriteFile(running,
              "zorvan-running 1\r\ndate=2026-12-16\r\nstart=09:00\r\ncategory=Work\r\n"
              "comment=Report\r\n");
    WriteFile((dir / "base.goals").string(),
              "zorvan-goals 1\r\ngoal=at-least 60 Sport\r\n");
    CliRun r = Run({"goals"}, Local(2026, 12, 16, 10, 0));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Sport: at least 1:00 a week\n");
    r = Run({"stop"}, Local(2026, 12, 16, 10, 0));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Days(), "2026-12-16 open: 09:00-10:00 Work (Report)");
}

TEST_F(TrackSettleTest, TemporariesAKilledWriterLeftAreRemovedOnceAMinuteOld) {
    Save({{Dec(16), false, {}}});
    const std::time_t now = std::time(nullptr);
    struct Temporary {
        std::string name;
        std::time_t changed;
        bool stays;
    } temporaries[] = {
        {"base.running.tmp-Ab12Cd", now - 120, false},
        {"base.goals.tmp-xY98zW", now - 3600, false},
        {"base.running.tmp-Young1", now, true},        // another writer's, on its way
        {"other.running.tmp-Ab12Cd", now - 3600, true}, // another diary's
        {"base.running.tmp-toolong7", now - 3600, true}, // no name a writer gives
    };
    for (const Temporary& t : temporaries) {
        const std::string file = (dir / t.name).string();
        WriteFile(file, "zorvan-running 1\n");
        const struct utimbuf times = {t.changed, t.changed};
        ASSERT_EQ(::utime(file.c_str(), &times), 0);
    }
    ASSERT_EQ(Run({"start", "Work"}, Local(2026, 12, 16, 9, 0)).status, 0);
    for (const Temporary& t : temporaries)
        EXPECT_EQ(FileExists((dir / t.name).string()), t.stays) << t.name;
}

} // namespace
} // namespace zorvan

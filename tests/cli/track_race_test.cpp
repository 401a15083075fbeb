// start and stop run by several zorvan-cli processes at the same instant:
// no running record is booked twice or lost. The processes are the built
// program, started together by a shell.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "data/clock.h"
#include "data/datafile.h"
#include "support/cli_run.h"
#include "support/folder_test.h"
#include "support/tempdir.h"
#include "support/track_diary.h"
#include "track/running.h"
#include "track/track.h"

namespace zorvan {
namespace {

using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::SmallDiary;
using testsupport::WriteFile;

struct RaceCase {
    const char* name;
    const char* command; // "start" or "stop"
    int processes;
    // Processes started by one shell do not always meet: the race is run
    // again from the start, so that they meet at least once.
    int rounds;
};

class TrackRace : public testsupport::FolderTest, public testing::WithParamInterface<RaceCase> {};

// Each process gets a category of its own, so that what it started can be
// told from what the others did: C1, C2, ...
std::string Category(int i) {
    return "C" + std::to_string(i);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t to; (to = text.find('\n', from)) != std::string::npos; from = to + 1)
        lines.push_back(text.substr(from, to - from));
    return lines;
}

void RunRace(const RaceCase& c, const std::string& path, const std::filesystem::path& dir) {
    std::vector<std::pair<std::string, int32_t>> categories = {{"Work", 10}};
    for (int i = 1; i <= c.processes; ++i)
        categories.push_back({Category(i), 10});
    WriteFile(path, SaveTablesToBytes(SmallDiary(categories, {})));
    // A record of some minutes today, so that its stop books something
    // whichever process makes it.
    const std::time_t now = std::time(nullptr);
    const LocalMoment local = LocalMomentOf(now);
    if (local.minute < 3) return; // too close to midnight for a record of today
    const std::time_t start = now - std::min<int32_t>(30, local.minute - 1) * 60;
    std::string error;
    ASSERT_TRUE(WriteRunning(path, StartRecord(start, "Work", "first"), 1000, &error)) << error;

    // Every process at once, each with its own output and status.
    std::string line;
    for (int i = 1; i <= c.processes; ++i) {
        const std::string out = (dir / ("out" + std::to_string(i))).string();
        std::string words = std::string(" ") + c.command + " --data " + Quote(path);
        if (std::string(c.command) == "start") words += " " + Category(i);
        line += "( " + testsupport::Program() + words + " >" + Quote(out) + " 2>&1; echo $? >" +
                Quote(out + ".status") + " ) & ";
    }
    testsupport::Shell(line + "wait", dir);

    std::map<std::string, int> stopped; // category -> how many processes said they stopped it
    std::vector<std::string> started;
    int succeeded = 0, nothingRunning = 0;
    for (int i = 1; i <= c.processes; ++i) {
        const std::string out = ReadFile(dir / ("out" + std::to_string(i)));
        const std::string status = ReadFile(dir / ("out" + std::to_string(i) + ".status"));
        if (status == "0\n") ++succeeded;
        if (status == "3\n" && out == "zorvan-cli: nothing is running\n") ++nothingRunning;
        for (const std::string& l : Lines(out)) {
            if (l.rfind("stopped: ", 0) == 0) ++stopped[l.substr(9, l.find(' ', 9) - 9)];
            // A start in the minute of the one it stops books no record of
            // length 0, and says so.
            if (l.rfind("nothing to stop: ", 0) == 0) ++stopped[l.substr(17, l.find(' ', 17) - 17)];
            if (l.rfind("started: ", 0) == 0) started.push_back(l.substr(9, l.find(' ', 9) - 9));
        }
    }
    Diary diary;
    ASSERT_EQ(LoadTables(path, diary).Status, LoadStatus::Complete);
    std::map<std::string, int> booked; // category -> records in the diary
    for (int32_t d = 0; d < diary.days.Count(); ++d) {
        const auto* day = diary.days.At<TTimeArray>(d);
        for (int32_t k = 0; k < day->Count(); ++k)
            ++booked[day->At<TRecord>(k)->Name];
    }
    const RunningState running = ReadRunning(path);

    // The first record is stopped by exactly one process and is in the
    // diary once.
    EXPECT_EQ(stopped["Work"], 1);
    EXPECT_EQ(booked["Work"], 1) << testsupport::DaysText(diary);
    if (std::string(c.command) == "stop") {
        EXPECT_EQ(succeeded, 1);
        EXPECT_EQ(nothingRunning, c.processes - 1);
        EXPECT_EQ(running.Status, RunningState::Status::None);
        return;
    }
    // Every start succeeded; each record started is either the one that
    // runs now or was stopped by exactly one later start, and none is in
    // the diary twice.
    EXPECT_EQ(succeeded, c.processes);
    ASSERT_EQ(started.size(), static_cast<size_t>(c.processes));
    ASSERT_EQ(running.Status, RunningState::Status::Running);
    for (const std::string& category : started) {
        const bool runs = running.Record.category == category;
        EXPECT_EQ(stopped[category], runs ? 0 : 1) << category;
        EXPECT_LE(booked[category], runs ? 0 : 1) << category;
    }
}

TEST_P(TrackRace, EveryRecordIsBookedOnceOrRunsOn) {
    for (int round = 1; round <= GetParam().rounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        RunRace(GetParam(), path, dir);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackRace,
                         testing::Values(RaceCase{"TwoStarts", "start", 2, 12},
                                         RaceCase{"EightStarts", "start", 8, 3},
                                         RaceCase{"TwoStops", "stop", 2, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zorvan

// start, stop, add and status read only the days of their dates when the
// diary's summary says where they lie, and write the rest of the file as it
// was: they leave the same diary and say the same as when they read it
// whole, and a stop costs one write of the diary.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "cli_with.h"
#include "data/datafile.h"
#include "data/indexcache.h"
#include "data/store.h"
#include "data/textforms.h"
#include "support/tempdir.h"
#include "support/track_diary.h"

namespace zorvan {
namespace {

using testsupport::InZone;
using testsupport::Local;
using testsupport::ReadFile;
using testsupport::TempDir;

// Two years of closed days before December 2026, and open ones after.
void History(Diary& d) {
    for (const char* name : {"Work", "Play", "Sleep"}) {
        auto* c = d.categories.At<TCategory>(d.categories.Add());
        c->Name = name;
        c->Weight = name[0] == 'W' ? 50 : 0;
    }
    const double first = DateToSerial(2024, 12, 1), last = DateToSerial(2026, 12, 16);
    for (double date = first; date <= last; ++date) {
        auto* day = d.days.At<TTimeArray>(d.days.Add());
        day->Date = date;
        day->Closed = date < DateToSerial(2026, 12, 1);
        for (int k = 0; k < 3; ++k) {
            auto* r = day->At<TRecord>(day->Add());
            r->Name = k == 1 ? "Play" : "Work";
            r->Start = 480 + k * 120;
            r->Stop = 540 + k * 120;
            r->Duration = 60;
        }
        if (day->Closed) {
            auto* item = day->Totals->At<TCategoryData>(day->Totals->Add());
            item->Name = "Work";
            item->Duration = 120;
            day->Totals->Duration = 180;
        }
    }
    auto* compound = d.compounds.At<TCombined>(d.compounds.Add());
    compound->Name = "All";
    compound->Members = {"Work", "Play"};
}

struct Step {
    std::vector<std::string> words;
    std::time_t now;
};

std::vector<Step> Steps() {
    return {
        {{"add", "12:00", "13:00", "Play", "lunch"}, Local(2026, 12, 16, 14, 0)},
        {{"start", "work", "Report"}, Local(2026, 12, 16, 14, 5)},
        {{"status"}, Local(2026, 12, 16, 15, 0)},
        {{"stop"}, Local(2026, 12, 16, 15, 30)},
        {{"start", "sleep"}, Local(2026, 12, 16, 23, 30)},
        {{"start", "work"}, Local(2026, 12, 17, 0, 45)}, // stops Sleep over midnight
        {{"stop", "--at", "01:00"}, Local(2026, 12, 17, 1, 10)},
        {{"add", "--date", "2026-12-18", "22:00", "02:00", "Play"}, Local(2026, 12, 19, 9, 0)},
        {{"status"}, Local(2026, 12, 19, 9, 5)},
        {{"add", "--date", "2026-11-20", "10:00", "11:00", "Work"}, Local(2026, 12, 19, 9, 6)},
        {{"continue"}, Local(2026, 12, 19, 9, 10)}, // yesterday's last record
        {{"stop"}, Local(2026, 12, 19, 9, 20)},
        {{"continue", "sleep"}, Local(2026, 12, 19, 9, 30)}, // a category's latest record
        {{"stop"}, Local(2026, 12, 19, 9, 40)},
    };
}

TEST(CaptureByParts, LeavesTheDiaryAndTheOutputOfAWholeReading) {
    InZone berlin("Europe/Berlin");
    TempDir parts, whole;
    const std::string a = parts.Path() + "/base.dat", b = whole.Path() + "/base.dat";
    Diary history;
    History(history);
    for (const std::string& path : {a, b}) {
        DiaryStore store(path);
        ASSERT_TRUE(store.Save(history).Ok);
    }
    for (const Step& step : Steps()) {
        SCOPED_TRACE(step.words[0] + " at " + std::to_string(step.now));
        std::vector<std::string> byParts = step.words, byWhole = step.words;
        byParts.insert(byParts.begin() + 1, {"--data", a});
        byWhole.insert(byWhole.begin() + 1, {"--data", b});
        // Without its summary, the diary is read whole.
        ::unlink(IndexCachePath(b).c_str());
        const testsupport::CliRun x = testsupport::CliWith(testsupport::At(step.now), byParts);
        ::unlink(IndexCachePath(b).c_str());
        const testsupport::CliRun y = testsupport::CliWith(testsupport::At(step.now), byWhole);
        EXPECT_EQ(x.status, y.status);
        EXPECT_EQ(x.out, y.out);
        EXPECT_EQ(x.err, y.err);
        EXPECT_EQ(ReadFile(a), ReadFile(b));
        // The summary told after a write by parts is the one a reading of
        // the new file makes.
        struct stat st;
        ASSERT_EQ(::stat(a.c_str(), &st), 0);
        const auto told = ReadIndexCacheWhole(IndexCachePath(a), FileStamp::Of(st));
        if (told) {
            const std::string fresh = parts.Path() + "/fresh-summary";
            ASSERT_TRUE(KeepSummaryOfWritten(fresh, ReadFile(a), FileStamp::Of(st)));
            EXPECT_EQ(ReadFile(IndexCachePath(a)), ReadFile(fresh));
        }
    }
}

TEST(CaptureByParts, AStopWritesTheDiaryOnceAndFlushesFourTimes) {
    InZone berlin("Europe/Berlin");
    TempDir temp;
    const std::string path = temp.Path() + "/base.dat";
    Diary history;
    History(history);
    {
        DiaryStore store(path);
        ASSERT_TRUE(store.Save(history).Ok);
    }
    // The first command of the day made the day's copy.
    auto run = [&](std::vector<std::string> words, std::time_t now) {
        words.insert(words.begin() + 1, {"--data", path});
        return testsupport::CliWith(testsupport::At(now), words);
    };
    ASSERT_EQ(run({"add", "07:00", "07:30", "Sleep"}, Local(2026, 12, 16, 8, 0)).status, 0);
    ASSERT_EQ(run({"start", "work"}, Local(2026, 12, 16, 9, 0)).status, 0);

    const SaveTally before = SavesSoFar();
    const testsupport::CliRun stopped = run({"stop"}, Local(2026, 12, 16, 10, 0));
    ASSERT_EQ(stopped.status, 0) << stopped.err;
    const uint64_t written = SavesSoFar().BytesWritten - before.BytesWritten;
    const int flushes = SavesSoFar().Flushes - before.Flushes;
    struct stat diary, summary;
    ASSERT_EQ(::stat(path.c_str(), &diary), 0);
    ASSERT_EQ(::stat(IndexCachePath(path).c_str(), &summary), 0);
    EXPECT_GE(written, static_cast<uint64_t>(diary.st_size));
    EXPECT_LE(written, static_cast<uint64_t>(diary.st_size + summary.st_size) + 64 * 1024);
    // The mark of the running file, the diary, each with its folder.
    EXPECT_LE(flushes, 4);
}

} // namespace
} // namespace zorvan

// base.bak and the day's copy are the file a save replaces, kept under a
// second name where the file system allows it and copied where it does not,
// and a save writes the diary once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "data/backups.h"
#include "data/store.h"
#include "data/textforms.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

ino_t InodeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string DiaryWith(int days) {
    Diary d;
    for (int i = 0; i < days; ++i) {
        auto* day = d.days.At<TTimeArray>(d.days.Add());
        day->Date = DateToSerial(2026, 1, 1) + i;
        day->Name = "day " + std::to_string(i);
    }
    return SaveTablesToBytes(d);
}

struct CopyCase {
    const char* name;
    bool otherName;     // someone linked the diary: it has two names
    int linkError;      // the file system's answer to a link; 0: it makes one
    bool linked;        // the copies are the replaced file itself
};

class CopiesTest : public ::testing::TestWithParam<CopyCase> {
  protected:
    void TearDown() override { SaveSystemCalls() = SaveCalls(); }
    static int linkError_;
};
int CopiesTest::linkError_ = 0;

TEST_P(CopiesTest, HoldTheDiaryAsFound) {
    const CopyCase& c = GetParam();
    TempDir temp;
    const std::string data = temp.Path() + "/base.dat";
    const std::string old = DiaryWith(3);
    WriteFile(data, old);
    if (c.otherName) {
        ASSERT_EQ(::link(data.c_str(), (temp.Path() + "/elsewhere").c_str()), 0);
    }
    if (c.linkError) {
        linkError_ = c.linkError;
        SaveSystemCalls().Link = [](const char*, const char*) {
            errno = linkError_;
            return -1;
        };
    }
    const ino_t oldInode = InodeOf(data);

    DiaryStore store(data);
    store.Now = [] { return std::time_t(1781784000); }; // 2026-06-18
    Diary diary;
    ASSERT_EQ(store.Open(diary).Status, LoadStatus::Complete);
    diary.days.At<TTimeArray>(diary.days.Add())->Name = "new";
    const SaveOutcome saved = store.Save(diary);
    ASSERT_TRUE(saved.Ok) << saved.Message;
    EXPECT_TRUE(saved.Warnings.empty());

    const std::tm local = [] {
        std::time_t t = 1781784000;
        std::tm tm{};
        localtime_r(&t, &tm);
        return tm;
    }();
    const std::string daily =
        DailyBackupPath(data, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    EXPECT_EQ(ReadFile(store.BackupPath()), old);
    EXPECT_EQ(ReadFile(daily), old);
    EXPECT_EQ(ReadFile(data), SaveTablesToBytes(diary));
    EXPECT_NE(InodeOf(data), oldInode);
    EXPECT_EQ(InodeOf(store.BackupPath()) == oldInode, c.linked);
    EXPECT_EQ(InodeOf(daily) == oldInode, c.linked);
    // A file someone else linked is left to them as it was.
    if (c.otherName) {
        EXPECT_EQ(ReadFile(temp.Path() + "/elsewhere"), old);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, CopiesTest,
    ::testing::Values(CopyCase{"HardLinks", false, 0, true},
                      CopyCase{"TheDiaryHasAnotherName", true, 0, false},
                      CopyCase{"NoHardLinksHere", false, EPERM, false},
                      CopyCase{"BackupsOnAnotherMount", false, EXDEV, false},
                      CopyCase{"TooManyLinks", false, EMLINK, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveCost, TheDayAlreadyCopiedCostsNoWriteAndASaveWritesTheDiaryOnce) {
    TempDir temp;
    const std::string data = temp.Path() + "/base.dat";
    const std::string old = DiaryWith(2000);
    WriteFile(data, old);
    DiaryStore first(data);
    Diary diary;
    ASSERT_EQ(first.Open(diary).Status, LoadStatus::Complete);
    diary.days.At<TTimeArray>(0)->Name = "changed";
    ASSERT_TRUE(first.Save(diary).Ok);

    // A second run of the same day: base.bak and the day's copy are made
    // without a byte copied, the diary is read once and written once.
    DiaryStore second(data);
    ASSERT_EQ(second.Open(diary).Status, LoadStatus::Complete);
    diary.days.At<TTimeArray>(1)->Name = "changed too";
    const std::string bytes = SaveTablesToBytes(diary);
    const SaveTally before = SavesSoFar();
    ASSERT_TRUE(second.Save(diary).Ok);
    const uint64_t written = SavesSoFar().BytesWritten - before.BytesWritten;
    const int flushes = SavesSoFar().Flushes - before.Flushes;
    // The diary and the reports' summary of it (a cache, not flushed).
    struct stat summary;
    ASSERT_EQ(::stat(IndexCachePath(data).c_str(), &summary), 0);
    EXPECT_GE(written, bytes.size());
    EXPECT_LE(written, bytes.size() + static_cast<uint64_t>(summary.st_size) + 64 * 1024);
    EXPECT_EQ(flushes, 2); // the new file and its folder
}

} // namespace
} // namespace zorvan

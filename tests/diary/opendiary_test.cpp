// The open diary on its own, without a window: the owner's thread is the
// test's, and what the saving thread posts waits in a queue the test runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/background_save.h"
#include "data/datafile.h"
#include "data/lock.h"
#include "data/textforms.h"
#include "diary/opendiary.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string DiaryBytes(const std::vector<std::string>& comments) {
    Diary diary;
    auto* work = diary.categories.At<TCategory>(diary.categories.Add());
    work->Name = "Work";
    int day = 14;
    for (const std::string& comment : comments) {
        auto* d = diary.days.At<TTimeArray>(diary.days.Add());
        d->Date = DateToSerial(2026, 12, day++);
        d->Name = comment;
    }
    return SaveTablesToBytes(diary);
}

std::vector<std::string> Comments(const TDays& days) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < days.Count(); ++i)
        names.push_back(days.At<TTimeArray>(i)->Name);
    return names;
}

// The days of the file at path, and whether it read whole.
std::vector<std::string> OnDisk(const std::string& path, bool* whole = nullptr) {
    Diary diary;
    const LoadResult read = LoadTables(path, diary);
    if (whole) *whole = read.Status == LoadStatus::Complete;
    return Comments(diary.days);
}

// Another writer: the new contents are renamed over the diary.
void ReplaceByRename(const std::string& path, const std::string& bytes) {
    WriteFile(path + ".other", bytes);
    ASSERT_EQ(std::rename((path + ".other").c_str(), path.c_str()), 0);
}

class OpenDiaryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = dir_.File("base.dat");
        WriteFile(path_, DiaryBytes({"a"}));
    }

    OpenDiary& Open() {
        diary_ = std::make_unique<OpenDiary>(path_, [this](OpenDiary::Task task) {
            const std::lock_guard<std::mutex> lock(mutex_);
            posted_.push_back(std::move(task));
        });
        diary_->ScheduleSave = [this](int ms) { scheduled_.push_back(ms); };
        diary_->SaveFinished = [this](const SaveOutcome& outcome) { finished_.push_back(outcome); };
        diary_->Reloaded = [this](const MergeReport& report) { reloaded_.push_back(report); };
        EXPECT_EQ(diary_->Open().Status, LoadStatus::Complete);
        return *diary_;
    }

    // Runs what the saving thread posted, until pred holds (or 5 s pass).
    template <typename Pred> bool RunUntil(Pred pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            std::deque<OpenDiary::Task> tasks;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                tasks.swap(posted_);
            }
            for (auto& task : tasks)
                task();
            if (pred()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void AddDay(const std::string& comment) {
        diary_->Editor().AddDay(DateToSerial(2026, 12, 20 + diary_->Days().Count()), comment);
    }

    TempDir dir_;
    std::string path_;
    std::unique_ptr<OpenDiary> diary_;
    std::mutex mutex_;
    std::deque<OpenDiary::Task> posted_;
    std::vector<int> scheduled_;
    std::vector<SaveOutcome> finished_;
    std::vector<MergeReport> reloaded_;
};

TEST_F(OpenDiaryTest, AChangeAsksForOneSaveAfterTheDelayAndTheSaveWritesIt) {
    OpenDiary& d = Open();
    EXPECT_TRUE(d.CanFollowDisk());
    AddDay("b");
    AddDay("c");
    // One save asked for, however many changes come before it.
    EXPECT_EQ(scheduled_, std::vector<int>{OpenDiary::kSaveDelayMs});
    EXPECT_TRUE(d.Unsaved());
    EXPECT_TRUE(d.Saving());
    EXPECT_FALSE(d.CanFollowDisk());

    d.SaveDue();
    ASSERT_TRUE(RunUntil([&] { return !finished_.empty(); }));
    EXPECT_TRUE(finished_.back().Ok);
    EXPECT_FALSE(d.SaveFailing());
    EXPECT_EQ(OnDisk(path_), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(d.CanFollowDisk());
    // The next change asks again.
    AddDay("d");
    EXPECT_EQ(scheduled_.size(), 2u);
}

TEST_F(OpenDiaryTest, ASaveThatFailsIsToldAndTheNextOneThatSucceedsClearsIt) {
    OpenDiary& d = Open();
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    AddDay("b");
    d.SaveDue();
    ASSERT_TRUE(RunUntil([&] { return !finished_.empty(); }));
    EXPECT_FALSE(finished_.back().Ok);
    EXPECT_TRUE(d.SaveFailing());
    // What failed is not on disk: the disk is not followed until it is.
    EXPECT_FALSE(d.CanFollowDisk());
    EXPECT_FALSE(d.Reload());

    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
    AddDay("c");
    d.SaveDue();
    ASSERT_TRUE(RunUntil([&] { return finished_.size() == 2; }));
    EXPECT_TRUE(finished_.back().Ok);
    EXPECT_FALSE(d.SaveFailing());
    EXPECT_EQ(OnDisk(path_), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(OpenDiaryTest, AnotherWritersChangeIsTakenInAndTheHistoryForgotten) {
    OpenDiary& d = Open();
    AddDay("b");
    d.SaveNow();
    ASSERT_TRUE(d.Editor().CanUndo());
    ReplaceByRename(path_, DiaryBytes({"a", "b", "elsewhere"}));
    ASSERT_TRUE(RunUntil([&] { return d.CanFollowDisk(); }));
    EXPECT_TRUE(d.Reload());
    EXPECT_EQ(Comments(d.Days()), (std::vector<std::string>{"a", "b", "elsewhere"}));
    EXPECT_EQ(reloaded_.size(), 1u);
    EXPECT_FALSE(d.Editor().CanUndo());
    // Nothing new: nothing taken in.
    EXPECT_FALSE(d.Reload());
    EXPECT_EQ(reloaded_.size(), 1u);
}

TEST_F(OpenDiaryTest, UnsavedChangesHoldTheReloadAndTheSaveMergesInstead) {
    OpenDiary& d = Open();
    AddDay("here");
    ReplaceByRename(path_, DiaryBytes({"a", "there"}));
    EXPECT_FALSE(d.Reload());
    EXPECT_EQ(Comments(d.Days()), (std::vector<std::string>{"a", "here"}));
    int told = 0;
    d.DiskChanged = [&] { ++told; };
    d.SaveDue();
    ASSERT_TRUE(RunUntil([&] { return !finished_.empty(); }));
    EXPECT_TRUE(finished_.back().Merged);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(d.Reload());
    EXPECT_EQ(Comments(d.Days()), (std::vector<std::string>{"a", "there", "here"}));
}

// The copy goes into the diary as it is on disk now, together with what was
// changed here and not saved yet: one write, and the tables follow it.
TEST_F(OpenDiaryTest, AConflictCopyIsMergedIntoTheFileAsItIsNowAndThenPutAway) {
    OpenDiary& d = Open();
    const std::string copy = dir_.File("base.sync-conflict-20261215-101010-ABCDEF7.dat");
    WriteFile(copy, DiaryBytes({"a", "copy"}));
    AddDay("here");
    ReplaceByRename(path_, DiaryBytes({"a", "x", "there"}));
    const CopyMergeOutcome merged = d.MergeCopy(copy);
    ASSERT_EQ(merged.failure, CopyMergeOutcome::Failure::None) << merged.Why;
    EXPECT_TRUE(merged.Merged());
    // The copy's second day and the file's are one date's two versions of the
    // same records: one day, its comments joined.
    const std::vector<std::string> all = {"a", "x / copy", "there", "here"};
    EXPECT_EQ(OnDisk(path_), all);
    EXPECT_EQ(Comments(d.Days()), all);
    EXPECT_FALSE(d.Unsaved());
    EXPECT_TRUE(d.CanFollowDisk());
    EXPECT_EQ(reloaded_.size(), 1u);
    EXPECT_EQ(merged.MovedTo, dir_.File("backups/base.sync-conflict-20261215-101010-ABCDEF7.dat"));
    EXPECT_EQ(ReadFile(merged.MovedTo), DiaryBytes({"a", "copy"}));
    EXPECT_FALSE(testsupport::FileExists(copy));
    // The save asked for before is done: nothing more is written.
    const std::string bytes = ReadFile(path_);
    d.SaveDue();
    d.SaveNow();
    EXPECT_EQ(ReadFile(path_), bytes);
}

TEST_F(OpenDiaryTest, AConflictCopyThatCannotBeMergedStaysAndNothingChanges) {
    using Failure = CopyMergeOutcome::Failure;
    OpenDiary& d = Open();
    const std::string copy = dir_.File("base (conflicted copy 2026-12-15 101010).dat");
    const std::string other = dir_.File("other.dat");
    struct Case {
        const char* what;
        std::string copyBytes;
        bool locked; // another writer holds the diary's write lock
        Failure failure;
        const char* why;
    };
    const Case cases[] = {
        {"a damaged copy", "damaged", false, Failure::NotRead, ""},
        {"a diary that cannot be written now", DiaryBytes({"a", "copy"}), true, Failure::NotSaved,
         "is being written by "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(copy, c.copyBytes);
        AddDay("here");
        DiaryLock lock(DiaryLock::Role::Write);
        if (c.locked) {
            ASSERT_TRUE(lock.TryLock(path_));
        }
        d.Store().WriteLockWaitMs = 50;
        const std::vector<std::string> before = Comments(d.Days());
        const std::string file = ReadFile(path_);
        const CopyMergeOutcome merged = d.MergeCopy(copy);
        EXPECT_EQ(merged.failure, c.failure);
        EXPECT_FALSE(merged.Merged());
        EXPECT_FALSE(merged.Why.empty());
        EXPECT_NE(merged.Why.find(c.why), std::string::npos) << merged.Why;
        EXPECT_EQ(ReadFile(copy), c.copyBytes);
        EXPECT_EQ(ReadFile(path_), file);
        EXPECT_EQ(Comments(d.Days()), before);
        // The change made here is still to be saved, and its save is due.
        EXPECT_TRUE(d.Unsaved());
        EXPECT_TRUE(d.Saving());
        lock.Unlock();
        d.SaveNow();
        EXPECT_EQ(OnDisk(path_), before);
    }
    EXPECT_FALSE(
        testsupport::FileExists(dir_.File("backups/base (conflicted copy 2026-12-15 101010).dat")));
}

// Writing on the owner's thread lets the owner's events run (a window shows
// its progress): a reload or a merge asked for then is refused, so that the
// bytes written are those of one diary.
class ReloadWhileWriting : public ProgressSink {
  public:
    ReloadWhileWriting(OpenDiary& diary, const std::string& path, const std::string& copy)
        : diary_(diary), path_(path), copy_(copy) {}
    void Begin(int32_t) override {
        ReplaceByRename(path_, DiaryBytes({"a", "b", "c"}));
        reloaded = diary_.Reload();
        merged = diary_.MergeCopy(copy_).Merged();
        saving = diary_.Saving();
    }
    void Step(int32_t) override {}
    bool reloaded = true, merged = true, saving = false;

  private:
    OpenDiary& diary_;
    std::string path_, copy_;
};

TEST_F(OpenDiaryTest, NothingReplacesTheTablesWhileTheyAreWritten) {
    WriteFile(path_, DiaryBytes({"a", "b"}));
    OpenDiary& d = Open();
    const std::string copy = dir_.File("base (conflicted copy 2026-12-15 101010).dat");
    WriteFile(copy, DiaryBytes({"a", "b", "d", "e"}));
    ReloadWhileWriting progress(d, path_, copy);
    const SaveOutcome saved = d.SaveForClose(&progress);
    EXPECT_TRUE(saved.Ok) << saved.Message;
    EXPECT_TRUE(progress.saving);
    EXPECT_FALSE(progress.reloaded);
    EXPECT_FALSE(progress.merged);
    bool whole = false;
    EXPECT_EQ(OnDisk(path_, &whole), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(whole);
    EXPECT_FALSE(d.Saving());
}

// A file system that takes no permissions (vfat) and a folder that cannot
// be flushed after the rename: the save happened, and says what it could not do.
TEST_F(OpenDiaryTest, AModeNotSetOrAFolderNotFlushedIsAWarningOfASaveThatHappened) {
    struct Case {
        const char* name;
        bool failMode, failFolder;
        std::vector<std::string> starts;
    };
    const Case cases[] = {
        {"mode", true, false, {"the permissions 0644 could not be given to "}},
        {"folder", false, true, {"the folder "}},
        {"both", true, true, {"the permissions 0644", "the folder "}},
    };
    const SaveCalls real = SaveSystemCalls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(path_.c_str(), 0644);
        OpenDiary& d = Open();
        if (c.failMode)
            SaveSystemCalls().Fchmod = [](int, mode_t) {
                errno = EPERM;
                return -1;
            };
        if (c.failFolder)
            SaveSystemCalls().FsyncFolder = [](int) {
                errno = EIO;
                return -1;
            };
        AddDay(c.name);
        d.SaveDue();
        ASSERT_TRUE(RunUntil([&] { return !finished_.empty(); }));
        SaveSystemCalls() = real;
        const SaveOutcome outcome = finished_.back();
        finished_.clear();
        EXPECT_TRUE(outcome.Ok) << outcome.Message;
        EXPECT_FALSE(d.SaveFailing());
        ASSERT_EQ(outcome.Warnings.size(), c.starts.size());
        for (size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(outcome.Warnings[i].rfind(c.starts[i], 0), 0u) << outcome.Warnings[i];
        EXPECT_EQ(OnDisk(path_).back(), c.name);
    }
}

// Whatever the write throws on the saving thread (no memory for a large
// merge) ends as a failed save with its reason, not as the end of the
// program.
TEST(BackgroundSaveTest, AThrowingWriteIsAFailedSave) {
    const std::pair<std::function<SaveOutcome(const std::string&)>, std::string> cases[] = {
        {[](const std::string&) -> SaveOutcome { throw std::bad_alloc(); },
         "there was not enough memory to save it"},
        {[](const std::string&) -> SaveOutcome { throw std::runtime_error("disk on fire"); },
         "saving it failed: disk on fire"},
    };
    for (const auto& [write, message] : cases) {
        std::mutex mutex;
        std::vector<SaveOutcome> outcomes;
        {
            BackgroundSave saver(write, [&](const SaveOutcome& outcome, uint64_t) {
                const std::lock_guard<std::mutex> lock(mutex);
                outcomes.push_back(outcome);
            });
            saver.Submit("bytes");
            saver.Wait();
        }
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_FALSE(outcomes[0].Ok);
        EXPECT_EQ(outcomes[0].Message, message);
    }
}

} // namespace
} // namespace zorvan

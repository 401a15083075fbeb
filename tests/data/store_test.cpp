// The diary's life on disk: what opening finds and keeps, what each save
// writes and copies, and saving from a thread of its own.
#include "data/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "data/background_save.h"
#include "data/backups.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// The bytes of a diary with one category and `days` open days.
std::string DiaryBytes(int days, const std::string& category = "Work") {
    Diary d;
    d.categories.At<TCategory>(d.categories.Add())->Name = category;
    for (int i = 0; i < days; ++i) {
        auto* day = d.days.At<TTimeArray>(d.days.Add());
        day->Date = 45000 + i;
        auto* record = day->At<TRecord>(day->Add());
        record->Name = category;
        record->Stop = 60;
    }
    return SaveTablesToBytes(d);
}

std::time_t LocalNoon(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.Valid()); }
    std::string Data() const { return dir_.File("base.dat"); }
    TempDir dir_;
};

TEST_F(StoreTest, BaseBakKeepsTheDiaryAsTheRunFoundItThroughEverySave) {
    const std::string found = DiaryBytes(1);
    WriteFile(Data(), found);
    WriteFile(dir_.File("base.bak"), "the run before");
    DiaryStore store(Data());
    Diary d;
    ASSERT_EQ(store.Open(d).Status, LoadStatus::Complete);

    for (int generation = 2; generation <= 4; ++generation) {
        const SaveOutcome saved = store.Write(DiaryBytes(generation));
        ASSERT_TRUE(saved.Ok) << saved.Message;
        EXPECT_TRUE(saved.Warnings.empty());
        EXPECT_EQ(ReadFile(Data()), DiaryBytes(generation));
        EXPECT_EQ(ReadFile(dir_.File("base.bak")), found) << "after save " << generation;
    }
    // The next run finds the last state, and keeps that.
    DiaryStore next(Data());
    ASSERT_TRUE(next.Write(DiaryBytes(5)).Ok);
    EXPECT_EQ(ReadFile(dir_.File("base.bak")), DiaryBytes(4));
}

TEST_F(StoreTest, TheDailyCopyIsTheDiaryBeforeTheDaysFirstSave) {
    WriteFile(Data(), DiaryBytes(1));
    DiaryStore store(Data());
    std::time_t now = LocalNoon(2026, 12, 14);
    store.Now = [&now] { return now; };
    const std::string monday = DailyBackupPath(Data(), 2026, 12, 14);
    const std::string tuesday = DailyBackupPath(Data(), 2026, 12, 15);

    ASSERT_TRUE(store.Write(DiaryBytes(2)).Ok);
    ASSERT_TRUE(store.Write(DiaryBytes(3)).Ok);
    EXPECT_EQ(ReadFile(monday), DiaryBytes(1)); // not replaced by the second save
    EXPECT_FALSE(FileExists(tuesday));

    now = LocalNoon(2026, 12, 15); // the program stays open past midnight
    ASSERT_TRUE(store.Write(DiaryBytes(4)).Ok);
    ASSERT_TRUE(store.Write(DiaryBytes(5)).Ok);
    EXPECT_EQ(ReadFile(monday), DiaryBytes(1));
    EXPECT_EQ(ReadFile(tuesday), DiaryBytes(3));
}

TEST_F(StoreTest, AFailedSaveLeavesTheDiaryAndSaysWhy) {
    WriteFile(Data(), DiaryBytes(1));
    DiaryStore store(Data());
    ASSERT_TRUE(store.Write(DiaryBytes(2)).Ok);
    // The folder is gone (a removed stick, a deleted folder): nothing can be
    // written, and the outcome says so instead of claiming success.
    DiaryStore gone(dir_.File("missing/base.dat"));
    const SaveOutcome failed = gone.Write(DiaryBytes(3));
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.Message, "the folder " + dir_.File("missing") + " does not exist");
    EXPECT_EQ(ReadFile(Data()), DiaryBytes(2));
}

TEST_F(StoreTest, ADiaryItsOwnerCannotReadIsReplacedByOneTheOwnerCan) {
    WriteFile(Data(), DiaryBytes(1));
    // The owner may still write it: a diary without that right is not written.
    ASSERT_EQ(::chmod(Data().c_str(), 0244), 0);
    DiaryStore store(Data());
    ASSERT_TRUE(store.Write(DiaryBytes(2)).Ok);
    struct stat st;
    ASSERT_EQ(::stat(Data().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << std::oct << (st.st_mode & 0777);
}

// What opening makes of files that are not whole: the status, and a copy of
// the file as found beside it, so that saving over it loses nothing.
struct DamageCase {
    const char* name;
    std::string bytes;
    LoadStatus status;
    const char* message; // a part of the reason
};

std::string Zeros(size_t n) {
    return std::string(n, '\0');
}

// One compound that claims four billion member names, followed by a run of
// zero bytes: every byte reads as an empty name.
std::string ClaimsMoreThanItHolds(size_t zeros) {
    // Each table: its own (empty) name, then its count.
    std::string bytes = Zeros(5) + Zeros(5); // no categories, no days
    // One compound: name "C", empty comment, weight and duration 0.
    const char compound[] = {0, 1, 0, 0, 0, 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes.append(compound, sizeof compound);
    bytes.append("\xff\xff\xff\xff", 4);
    return bytes + Zeros(zeros);
}

TEST_F(StoreTest, ADamagedFileIsCopiedAsFoundAndReported) {
    const std::string whole = DiaryBytes(3);
    const DamageCase cases[] = {
        {"cut", whole.substr(0, whole.size() - 7), LoadStatus::EndedEarly, "ends after"},
        {"extra bytes", whole + "junk", LoadStatus::ExtraBytes, "4 bytes follow"},
        {"claims more", ClaimsMoreThanItHolds(2 << 20), LoadStatus::EndedEarly, "claims far more"},
        {"empty", "", LoadStatus::EndedEarly, "empty"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string data = dir.File("base.dat");
        WriteFile(data, c.bytes);
        DiaryStore store(data);
        store.Now = [] { return LocalNoon(2026, 12, 15); };
        Diary d;
        const OpenResult opened = store.Open(d);
        EXPECT_EQ(opened.Status, c.status);
        EXPECT_TRUE(opened.Damaged());
        EXPECT_NE(opened.Message.find(c.message), std::string::npos) << opened.Message;
        ASSERT_EQ(opened.DamagedCopyPath.substr(0, dir.File("base.damaged-20261215-").size()),
                  dir.File("base.damaged-20261215-"));
        EXPECT_EQ(ReadFile(opened.DamagedCopyPath), c.bytes);
    }
}

TEST_F(StoreTest, AFileThatClaimsMoreThanItHoldsStopsWithinASmallMultipleOfItsSize) {
    const size_t zeros = 4 << 20;
    const std::string bytes = ClaimsMoreThanItHolds(zeros);
    Diary d;
    const LoadResult r = LoadTablesFromBytes(bytes.data(), bytes.size(), d);
    EXPECT_EQ(r.Status, LoadStatus::EndedEarly);
    ASSERT_EQ(d.compounds.Count(), 1);
    // Without a bound every one of the zero bytes became a name.
    const size_t names = d.compounds.At<TCombined>(0)->Members.size();
    EXPECT_GT(names, 0u);
    EXPECT_LT(names * sizeof(std::string), 40 * bytes.size());
    EXPECT_LT(names, zeros);
}

TEST_F(StoreTest, SnapshotsSavedInTheBackgroundReachTheDiskLatestLast) {
    WriteFile(Data(), DiaryBytes(1));
    DiaryStore store(Data());
    std::mutex mutex;
    std::vector<uint64_t> written;
    std::atomic<int> failures{0};
    {
        BackgroundSave saver(store, [&](const SaveOutcome& outcome, uint64_t snapshot) {
            if (!outcome.Ok) ++failures;
            std::lock_guard<std::mutex> lock(mutex);
            written.push_back(snapshot);
        });
        uint64_t last = 0;
        for (int generation = 2; generation <= 40; ++generation)
            last = saver.Submit(DiaryBytes(generation));
        saver.Wait();
        EXPECT_EQ(ReadFile(Data()), DiaryBytes(40));
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back(), last);
        // Never out of order; snapshots that waited behind a newer one were
        // replaced, not written later.
        for (size_t i = 1; i < written.size(); ++i)
            EXPECT_LT(written[i - 1], written[i]);
        // One last snapshot, handed over just before the end, is still written.
        saver.Submit(DiaryBytes(41));
    }
    EXPECT_EQ(ReadFile(Data()), DiaryBytes(41));
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ReadFile(dir_.File("base.bak")), DiaryBytes(1));
}

// A diary not named base.dat has copies of its own name, and a damaged-file
// copy never replaces one made in the same second.
TEST_F(StoreTest, CopiesAreNamedAfterTheirDiaryAndNeverReplaceEachOther) {
    WriteFile(dir_.File("base.bak"), "base.dat as it was");
    WriteFile(dir_.File("other.dat"), DiaryBytes(1));
    DiaryStore other(dir_.File("other.dat"));
    other.Now = [] { return LocalNoon(2026, 12, 15); };
    EXPECT_EQ(other.BackupPath(), dir_.File("other.bak"));
    ASSERT_TRUE(other.Write(DiaryBytes(2)).Ok);
    EXPECT_EQ(ReadFile(dir_.File("base.bak")), "base.dat as it was");
    EXPECT_EQ(ReadFile(dir_.File("other.bak")), DiaryBytes(1));
    EXPECT_EQ(ReadFile(dir_.File("backups/other-20261215.dat")), DiaryBytes(1));

    // Two damaged diaries opened in one second.
    const std::string cut = DiaryBytes(3).substr(0, 30);
    WriteFile(dir_.File("other.damaged-20261215-120000.dat"), "the first copy");
    std::vector<std::string> copies;
    for (const std::string& damaged : {cut, cut + "x", cut + "y"}) {
        WriteFile(dir_.File("other.dat"), damaged);
        DiaryStore store(dir_.File("other.dat"));
        store.Now = [] { return LocalNoon(2026, 12, 15); };
        Diary d;
        const OpenResult opened = store.Open(d);
        ASSERT_TRUE(opened.Damaged());
        EXPECT_EQ(opened.CopyError, "");
        EXPECT_EQ(ReadFile(opened.DamagedCopyPath), damaged);
        copies.push_back(opened.DamagedCopyPath);
    }
    EXPECT_EQ(copies, (std::vector<std::string>{dir_.File("other.damaged-20261215-120000-2.dat"),
                                                dir_.File("other.damaged-20261215-120000-3.dat"),
                                                dir_.File("other.damaged-20261215-120000-4.dat")}));
    EXPECT_EQ(ReadFile(dir_.File("other.damaged-20261215-120000.dat")), "the first copy");
}

mode_t Mode(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every copy is at most as open as the diary it copies; a new diary is the
// user's alone.
TEST_F(StoreTest, CopiesAreNoMoreOpenThanTheDiary) {
    for (const mode_t mode : {0600, 0640, 0604}) {
        SCOPED_TRACE(std::to_string(mode));
        TempDir dir;
        const std::string data = dir.File("base.dat");
        WriteFile(data, DiaryBytes(1));
        ASSERT_EQ(::chmod(data.c_str(), mode), 0);
        DiaryStore store(data);
        store.Now = [] { return LocalNoon(2026, 12, 15); };
        ASSERT_TRUE(store.Write(DiaryBytes(2)).Ok);
        EXPECT_EQ(Mode(data), mode);
        EXPECT_EQ(Mode(dir.File("base.bak")), mode);
        EXPECT_EQ(Mode(dir.File("backups/base-20261215.dat")), mode);
        EXPECT_EQ(Mode(dir.File("backups")), 0700u);

        WriteFile(data, "damaged");
        Diary d;
        const OpenResult opened = store.Open(d);
        ASSERT_FALSE(opened.DamagedCopyPath.empty()) << opened.CopyError;
        EXPECT_EQ(Mode(opened.DamagedCopyPath), mode);
    }
    DiaryStore fresh(dir_.File("new.dat"));
    ASSERT_TRUE(fresh.Write(DiaryBytes(1)).Ok);
    EXPECT_EQ(Mode(dir_.File("new.dat")), 0600u);
}

// A diary reached through a link is saved where the link points, with its
// copies beside it; the link stays a link.
TEST_F(StoreTest, SavingThroughALinkWritesTheFileItPointsTo) {
    ASSERT_EQ(::mkdir(dir_.File("store").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir_.File("app").c_str(), 0700), 0);
    WriteFile(dir_.File("store/diary.dat"), DiaryBytes(1));
    ASSERT_EQ(::symlink("../store/diary.dat", dir_.File("app/base.dat").c_str()), 0);
    // A link to a diary yet to be made leads there as well.
    ASSERT_EQ(::symlink("../store/new.dat", dir_.File("app/new.dat").c_str()), 0);

    DiaryStore store(dir_.File("app/base.dat"));
    EXPECT_EQ(store.DataPath(), dir_.File("store/diary.dat"));
    ASSERT_TRUE(store.Write(DiaryBytes(2)).Ok);
    struct stat link;
    ASSERT_EQ(::lstat(dir_.File("app/base.dat").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(ReadFile(dir_.File("store/diary.dat")), DiaryBytes(2));
    EXPECT_EQ(ReadFile(dir_.File("store/diary.bak")), DiaryBytes(1));
    EXPECT_FALSE(FileExists(dir_.File("app/base.bak")));

    DiaryStore fresh(dir_.File("app/new.dat"));
    ASSERT_TRUE(fresh.Write(DiaryBytes(3)).Ok);
    ASSERT_EQ(::lstat(dir_.File("app/new.dat").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(ReadFile(dir_.File("store/new.dat")), DiaryBytes(3));
}

// Only a regular file is read or written as the diary: a FIFO is refused at
// once, never waited on, and never replaced.
TEST_F(StoreTest, AFifoAtTheDiarysPlaceIsNeitherWaitedOnNorReplaced) {
    ASSERT_EQ(::mkfifo(Data().c_str(), 0600), 0);
    DiaryStore store(Data());
    Diary d;
    const OpenResult opened = store.Open(d);
    EXPECT_EQ(opened.Status, LoadStatus::CannotOpen);
    EXPECT_EQ(opened.Message, "it is a FIFO, not a regular file");
    EXPECT_TRUE(opened.DamagedCopyPath.empty());
    EXPECT_EQ(opened.CopyError, "it is a FIFO, not a regular file");
    const SaveOutcome saved = store.Write(DiaryBytes(1));
    EXPECT_FALSE(saved.Ok);
    EXPECT_NE(saved.Message.find("it is a FIFO, not a regular file"), std::string::npos)
        << saved.Message;
    struct stat st;
    ASSERT_EQ(::lstat(Data().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
} // namespace zorvan

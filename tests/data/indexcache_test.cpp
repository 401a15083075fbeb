// A reading through the kept summary of a diary gives exactly what a reading
// of the whole file gives, and the summary is used only while the file is
// the one it was made from.
#include "data/indexcache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "bench/generator.h"
#include "data/diaryindex.h"
#include "data/store.h"
#include "support/tempdir.h"
#include "support/test_environment.h"

namespace zorvan {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Everything a report reads of an index, names as texts.
std::string Contents(const DiaryIndex& index) {
    std::ostringstream out;
    out.precision(17);
    for (const IndexedDay& day : index.Days()) {
        out << "day " << day.Date << ' ' << day.Closed << ' ' << day.Duration << ' ' << day.Value
            << ':';
        for (uint32_t k = 0; k < day.ItemCount; ++k) {
            const IndexedItem& item = index.ItemsOf(day)[k];
            out << ' ' << index.Names().Name(item.NameId) << '/' << item.Weight << '/'
                << item.Duration;
        }
        out << '\n';
    }
    for (const ReportCategory& c : index.ReportCategories())
        out << "category " << index.Names().Name(c.NameId) << ' ' << c.Weight << ' ' << c.Duration
            << " '" << c.Comment << "'\n";
    out << "closed " << index.Closed().First().value_or(-1) << ".."
        << index.Closed().Last().value_or(-1) << '\n';
    for (int32_t i = 0; i < index.Compounds().Count(); ++i) {
        const auto* compound = static_cast<const TCombined*>(index.Compounds().Get(i));
        out << "compound " << compound->Name << ' ' << compound->Weight;
        for (const std::string& member : compound->Members)
            out << ' ' << member;
        out << '\n';
    }
    for (const UndatedDay& u : index.UndatedDays())
        out << "undated " << u.Number << ' ' << u.Date << '\n';
    out << "undated days " << index.UndatedCount() << '\n';
    return out.str();
}

// A day with its totals, closed or not.
void AddDay(Diary& diary, double date, bool closed,
            const std::vector<std::pair<std::string, int32_t>>& totals) {
    auto* day = diary.days.At<TTimeArray>(diary.days.Add());
    day->Date = date;
    day->Closed = closed;
    auto* record = day->At<TRecord>(day->Add());
    record->Name = "Work";
    record->Comment = std::string(200, 'r');
    int32_t sum = 0;
    for (const auto& [name, minutes] : totals) {
        auto* item = day->Totals->At<TCategoryData>(day->Totals->Add());
        item->Name = name;
        item->Weight = minutes % 100;
        item->Duration = minutes;
        sum += minutes;
    }
    day->Totals->Duration = sum;
    day->Totals->Value = 0.25f;
}

class IndexCache : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Valid());
        data = dir.File("base.dat");
        cache = dir.File("index");
    }

    // Seconds since 1970 at which the diary counts as settled.
    int64_t Later() const {
        struct stat status;
        EXPECT_EQ(::stat(data.c_str(), &status), 0);
        return std::max(status.st_mtim.tv_sec, status.st_ctim.tv_sec) + kSettledSeconds;
    }

    // The index of the kept weeks read whole, and through the cache: once to
    // make the summary, once by it. Returns whether the last went by it.
    bool ExpectSameReadings(int64_t first, int64_t last) {
        DiaryIndex whole;
        whole.KeepOnly(first, last);
        const LoadResult wholeRead = whole.ReadFile(data);
        for (int pass = 0; pass < 2; ++pass) {
            DiaryIndex cached;
            cached.KeepOnly(first, last);
            const SummaryReading read = ReadWithSummary(cached, data, cache, Later());
            EXPECT_EQ(read.Result.Status, wholeRead.Status);
            EXPECT_EQ(read.Result.BytesRead, wholeRead.BytesRead);
            EXPECT_EQ(Contents(cached), Contents(whole)) << "pass " << pass;
            if (pass == 1) return read.BySummary;
        }
        return false;
    }

    TempDir dir;
    std::string data, cache;
};

// Dates out of order, a date held twice (only its first day counts for the
// categories), days not closed, dates no calendar shows, and a category
// whose latest figures come from a day before others in the file.
void FillMixed(Diary& diary) {
    AddDay(diary, 40000, true, {{"A", 30}, {"B", 45}});
    AddDay(diary, 40002, true, {{"B", 50}, {"C", 10}, {"B", 5}});
    AddDay(diary, 39990, true, {{"D", 70}});
    AddDay(diary, 40002, true, {{"E", 99}});
    AddDay(diary, 40001, false, {{"F", 20}});
    AddDay(diary, std::numeric_limits<double>::quiet_NaN(), true, {{"G", 1}});
    AddDay(diary, std::numeric_limits<double>::infinity(), true, {{"H", 2}});
    AddDay(diary, 40003.5, true, {{"I", 3}});
    AddDay(diary, -700000, true, {{"J", 4}});
    AddDay(diary, 40010, true, {{"A", 60}});
    auto* compound = diary.compounds.At<TCombined>(diary.compounds.Add());
    compound->Name = "Both";
    compound->Members = {"A", "B", "Nope"};
}

std::string MixedBytes() {
    Diary diary;
    FillMixed(diary);
    return SaveTablesToBytes(diary);
}

TEST_F(IndexCache, ReadingsThroughTheSummaryGiveWhatTheWholeFileGives) {
    WriteFile(data, MixedBytes());
    const std::pair<int64_t, int64_t> spans[] = {
        {39995, 40001}, // one week
        {39990, 40010}, // every whole-number date
        {40003, 40003}, // a day whose only date is not a whole number
        {1, 0},         // no days at all: the week list
        {50000, 50006}, // after every day
        {-700000, -699994},
    };
    for (const auto& [first, last] : spans) {
        SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
        EXPECT_TRUE(ExpectSameReadings(first, last));
    }
    // What the diary holds is the user's alone, in the cache too.
    struct stat status;
    ASSERT_EQ(::stat(cache.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// The days no calendar can show are named by their place in the day table,
// whether the file was read whole or by its summary, and whatever days are
// kept.
TEST_F(IndexCache, DaysWithoutACalendarDateAreNamedByEveryReading) {
    WriteFile(data, MixedBytes());
    const std::string expected = "6 nan|7 inf|9 -700000|of 3";
    const auto undated = [](const DiaryIndex& index) {
        std::ostringstream out;
        for (const UndatedDay& u : index.UndatedDays())
            out << u.Number << ' ' << u.Date << '|';
        out << "of " << index.UndatedCount();
        return out.str();
    };
    DiaryIndex whole;
    ASSERT_EQ(whole.ReadFile(data).Status, LoadStatus::Complete);
    EXPECT_EQ(undated(whole), expected);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        DiaryIndex week;
        week.KeepOnly(39995, 40001);
        EXPECT_EQ(ReadWithSummary(week, data, cache, Later()).BySummary, pass == 1);
        EXPECT_EQ(undated(week), expected);
    }
    // An index of the tables in memory, as the window makes.
    Diary diary;
    FillMixed(diary);
    DiaryIndex tables;
    tables.Index(diary.days);
    EXPECT_EQ(undated(tables), expected);
}

TEST_F(IndexCache, ALongDiaryReadsAWeekAndAYearByTheSummary) {
    Diary diary;
    DiaryShape shape;
    shape.days = 2000;
    shape.recordsPerDay = 12;
    GenerateDiary(shape, diary.categories, diary.days, diary.compounds);
    ASSERT_TRUE(WriteFileAtomically(data, SaveTablesToBytes(diary)).Ok);
    const auto first = static_cast<int64_t>(static_cast<TTimeArray*>(diary.days.Get(0))->Date);
    // A week in the middle, a year across the middle, and the whole diary.
    EXPECT_TRUE(ExpectSameReadings(first + 1001, first + 1007));
    EXPECT_TRUE(ExpectSameReadings(first + 700, first + 1065));
    EXPECT_TRUE(ExpectSameReadings(first, first + 2000));
}

// Hundreds of categories with long names make a head larger than a reading
// takes at first.
TEST_F(IndexCache, ManyCategoriesAreReadBackWhole) {
    Diary diary;
    for (int d = 0; d < 30; ++d) {
        std::vector<std::pair<std::string, int32_t>> totals;
        for (int c = 0; c < 20; ++c)
            totals.push_back({"category " + std::to_string(d * 20 + c) + std::string(40, '.'), c});
        AddDay(diary, 40000 + d, true, totals);
    }
    WriteFile(data, SaveTablesToBytes(diary));
    EXPECT_TRUE(ExpectSameReadings(40010, 40016));
    EXPECT_GT(ReadFile(cache).size(), 30000u);
}

TEST_F(IndexCache, AFileThatChangedInPlaceIsReadWhole) {
    Diary diary;
    FillMixed(diary);
    ASSERT_TRUE(WriteFileAtomically(data, SaveTablesToBytes(diary)).Ok);
    ASSERT_TRUE(ExpectSameReadings(39995, 40001));
    struct stat before;
    ASSERT_EQ(::stat(data.c_str(), &before), 0);

    // The same size, and the old modification time put back: only the
    // change time tells.
    static_cast<TCategoryData*>(static_cast<TTimeArray*>(diary.days.Get(0))->Totals->Get(0))
        ->Duration = 31;
    std::string bytes = SaveTablesToBytes(diary);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(before.st_size));
    {
        const int fd = ::open(data.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }
    DiaryIndex index;
    index.KeepOnly(39995, 40001);
    EXPECT_FALSE(ReadWithSummary(index, data, cache, Later()).BySummary);
    EXPECT_NE(Contents(index).find("A/30/31"), std::string::npos);
    // The summary made again from the changed file serves the next reading.
    EXPECT_TRUE(ExpectSameReadings(39995, 40001));
}

// Whatever saves the diary leaves the summary of what it wrote, so that the
// first report after a change reads only its weeks, at once; a file written
// by anything else is read whole first.
TEST_F(IndexCache, TheFirstReadingAfterASaveGoesByTheWritersSummary) {
    Diary diary;
    FillMixed(diary);
    ASSERT_TRUE(WriteFileAtomically(data, SaveTablesToBytes(diary)).Ok);
    const std::string kept = IndexCachePath(data);
    ASSERT_NE(kept, "");
    std::filesystem::remove(kept);
    const auto firstReading = [&] {
        DiaryIndex index;
        index.KeepOnly(39995, 40001);
        const SummaryReading read = ReadWithSummary(index, data, kept, std::time(nullptr));
        DiaryIndex whole;
        whole.KeepOnly(39995, 40001);
        whole.ReadFile(data);
        EXPECT_EQ(Contents(index), Contents(whole));
        return read.BySummary;
    };
    EXPECT_FALSE(firstReading()) << "written by another program";

    for (int change = 0; change < 2; ++change) {
        DiaryStore store(data);
        Diary opened;
        ASSERT_EQ(store.Open(opened).Status, LoadStatus::Complete);
        static_cast<TCategoryData*>(static_cast<TTimeArray*>(opened.days.Get(0))->Totals->Get(0))
            ->Duration = 100 + change;
        ASSERT_TRUE(store.Save(opened).Written);
        EXPECT_TRUE(firstReading()) << "change " << change;
        DiaryIndex index;
        index.KeepOnly(39995, 40001);
        ReadWithSummary(index, data, kept, std::time(nullptr));
        EXPECT_NE(Contents(index).find("A/30/" + std::to_string(100 + change)), std::string::npos);
    }
    std::filesystem::remove(kept);
}

TEST_F(IndexCache, NoSummaryIsKeptOfAFileThatJustChanged) {
    WriteFile(data, MixedBytes());
    DiaryIndex index;
    index.KeepOnly(39995, 40001);
    ReadWithSummary(index, data, cache, Later() - 1);
    EXPECT_FALSE(std::filesystem::exists(cache));
}

TEST_F(IndexCache, ADamagedSummaryIsNotUsedAndIsMadeAgain) {
    WriteFile(data, MixedBytes());
    ASSERT_TRUE(ExpectSameReadings(39995, 40001));
    const std::string good = ReadFile(cache);
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::vector<Damage> damages = {
        {"empty", ""},
        {"cut in its head", good.substr(0, 40)},
        {"cut in its days", good.substr(0, good.size() - 5)},
        {"longer", good + "x"},
    };
    for (size_t at : {size_t(9), size_t(60), good.size() / 2, good.size() - 3}) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        damages.push_back({"a byte changed", flipped});
    }
    for (const Damage& damage : damages) {
        SCOPED_TRACE(std::string(damage.what));
        WriteFile(cache, damage.bytes);
        DiaryIndex index;
        index.KeepOnly(39995, 40001);
        EXPECT_FALSE(ReadWithSummary(index, data, cache, Later()).BySummary);
        EXPECT_EQ(ReadFile(cache), good);
    }
}

TEST_F(IndexCache, ASummaryOfAnotherFileIsNotUsed) {
    WriteFile(data, MixedBytes());
    ASSERT_TRUE(ExpectSameReadings(39995, 40001));
    const std::string other = dir.File("other.dat");
    std::filesystem::copy_file(data, other);
    DiaryIndex index;
    index.KeepOnly(39995, 40001);
    EXPECT_FALSE(ReadWithSummary(index, other, cache, Later()).BySummary);
}

TEST_F(IndexCache, WithoutACacheFolderTheReadingStillWorks) {
    WriteFile(data, MixedBytes());
    DiaryIndex whole, index;
    whole.KeepOnly(39995, 40001);
    index.KeepOnly(39995, 40001);
    whole.ReadFile(data);
    EXPECT_EQ(ReadWithSummary(index, data, dir.File("missing/index"), Later()).Result.Status,
              LoadStatus::Complete);
    EXPECT_EQ(Contents(index), Contents(whole));
}

TEST_F(IndexCache, AFileNotReadWholeIsNotSummarized) {
    const std::string bytes = MixedBytes();
    for (const std::string& damaged : {bytes.substr(0, bytes.size() - 3), bytes + "extra"}) {
        WriteFile(data, damaged);
        DiaryIndex index;
        index.KeepOnly(39995, 40001);
        EXPECT_NE(ReadWithSummary(index, data, cache, Later()).Result.Status, LoadStatus::Complete);
        EXPECT_FALSE(std::filesystem::exists(cache));
    }
}

TEST(IndexCachePathTest, IsInTheUsersCacheFolderNamedAfterTheFullPath) {
    TempDir dir;
    const std::string data = dir.File("base.dat");
    WriteFile(data, "x");
    testsupport::ScopedEnvironment cacheHome("XDG_CACHE_HOME", dir.File("cache"));
    const std::string path = IndexCachePath(data);
    EXPECT_EQ(path.rfind(dir.File("cache/zorvan/index-"), 0), 0u) << path;
    EXPECT_EQ(IndexCachePath(dir.Path() + "/./base.dat"), path);
    EXPECT_NE(IndexCachePath(dir.File("cache")), path);
    struct stat folder;
    ASSERT_EQ(::stat(dir.File("cache/zorvan").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(IndexCachePath(dir.File("missing.dat")), "");
}

// A summary is taken only as the user wrote it: a summary another user
// wrote, or could have changed, is read past; a FIFO at its place is never
// waited on; and a link there passes nothing on to the summary, nor is it
// written through.
TEST_F(IndexCache, OnlyTheUsersOwnPlainSummaryIsUsedOrWritten) {
    Diary diary;
    FillMixed(diary);
    ASSERT_TRUE(WriteFileAtomically(data, SaveTablesToBytes(diary)).Ok);
    ASSERT_TRUE(ExpectSameReadings(39995, 40001));
    struct stat st;
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    const FileStamp stamp = FileStamp::Of(st);
    ASSERT_TRUE(ReadIndexCache(cache, stamp, 39995, 40002));

    ASSERT_EQ(::chmod(cache.c_str(), 0620), 0);
    EXPECT_FALSE(ReadIndexCache(cache, stamp, 39995, 40002)) << "writable by the group";
    ASSERT_EQ(::chmod(cache.c_str(), 0600), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(ReadIndexCache(cache, stamp, 39995, 40002)) << "another user's";
    }

    ASSERT_EQ(::unlink(cache.c_str()), 0);
    ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0);
    EXPECT_FALSE(ReadIndexCache(cache, stamp, 39995, 40002)) << "a FIFO";
    EXPECT_FALSE(ExpectSameReadings(39995, 40001));

    // A link to a file of the user's that others may run as the user.
    const std::string target = dir.File("target");
    WriteFile(target, "kept");
    ASSERT_EQ(::chmod(target.c_str(), 04777), 0);
    ASSERT_EQ(::unlink(cache.c_str()), 0);
    ASSERT_EQ(::symlink(target.c_str(), cache.c_str()), 0);
    EXPECT_FALSE(ExpectSameReadings(39995, 40001));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 04777u);
    EXPECT_EQ(ReadFile(target), "kept");
    ASSERT_EQ(::lstat(cache.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// The cache folder is used only when it is the user's own and nobody else
// may write into it.
TEST(IndexCachePathTest, AFolderOthersMayWriteIntoIsNoCache) {
    TempDir dir;
    const std::string data = dir.File("base.dat");
    WriteFile(data, "x");
    testsupport::ScopedEnvironment cacheHome("XDG_CACHE_HOME", dir.File("cache"));
    ASSERT_NE(IndexCachePath(data), "");
    for (const mode_t open : {0770, 0707, 0777, 0720}) {
        ASSERT_EQ(::chmod(dir.File("cache/zorvan").c_str(), open), 0);
        EXPECT_EQ(IndexCachePath(data), "") << std::oct << open;
    }
    ASSERT_EQ(::chmod(dir.File("cache/zorvan").c_str(), 0750), 0);
    EXPECT_NE(IndexCachePath(data), "");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.File("cache/zorvan").c_str(), 65534, 65534), 0);
        EXPECT_EQ(IndexCachePath(data), "") << "another user's";
    }
    // A link at the folder's place is not followed.
    ASSERT_EQ(::mkdir(dir.File("elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(::rename(dir.File("cache/zorvan").c_str(), dir.File("cache/old").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("cache/zorvan").c_str()), 0);
    EXPECT_EQ(IndexCachePath(data), "");
}

// A reading of every day keeps a summary that is already whole for the file
// as it is, instead of writing it anew at every run.
TEST_F(IndexCache, AReadingOfEveryDayKeepsAWholeSummary) {
    Diary diary;
    FillMixed(diary);
    ASSERT_TRUE(WriteFileAtomically(data, SaveTablesToBytes(diary)).Ok);
    struct stat first, second;
    for (struct stat* status : {&first, &second}) {
        DiaryIndex all;
        ASSERT_EQ(ReadWithSummary(all, data, cache, Later()).Result.Status, LoadStatus::Complete);
        ASSERT_EQ(::stat(cache.c_str(), status), 0);
    }
    EXPECT_EQ(second.st_ino, first.st_ino);
    EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    // A damaged one is made again.
    std::string bytes = ReadFile(cache);
    bytes.back() ^= 1;
    WriteFile(cache, bytes);
    DiaryIndex all;
    ASSERT_EQ(ReadWithSummary(all, data, cache, Later()).Result.Status, LoadStatus::Complete);
    EXPECT_NE(ReadFile(cache), bytes);
}

// What a summary holds of a fixed diary. When the rules a summary follows
// change, this changes: then kIndexCacheVersion must be raised with it, or
// summaries written by the older program would be taken by the newer one.
TEST_F(IndexCache, TheSummaryOfAFixedDiaryChangesOnlyWithTheVersion) {
    Diary diary;
    FillMixed(diary);
    ASSERT_TRUE(WriteFileAtomically(data, SaveTablesToBytes(diary)).Ok);
    DiaryIndex all;
    ASSERT_EQ(ReadWithSummary(all, data, cache, Later()).Result.Status, LoadStatus::Complete);
    struct stat st;
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    const double every = std::numeric_limits<double>::infinity();
    const auto summary = ReadIndexCache(cache, FileStamp::Of(st), -every, every);
    ASSERT_TRUE(summary);
    std::ostringstream text;
    text.precision(17);
    for (const IndexSummary::Category& c : summary->Categories)
        text << c.Name << ' ' << c.Weight << ' ' << c.Duration << "; ";
    text << "closed " << summary->ClosedFirst.value_or(-1) << ".."
         << summary->ClosedLast.value_or(-1) << "; days";
    for (const IndexSummary::Day& d : summary->Days)
        text << ' ' << d.Date << '@' << d.TailAt;
    text << "; compounds @" << summary->CompoundsAt << "; undated";
    for (const UndatedDay& u : summary->Undated)
        text << ' ' << u.Number << ':' << u.Date;
    text << " of " << summary->UndatedCount;
    EXPECT_EQ(kIndexCacheVersion, 3u);
    EXPECT_EQ(text.str(),
              "J 4 4; D 70 70; A 60 60; B 5 5; C 10 10; E 99 99; closed 39990..40010; days "
              "40000@237 40002@511 39990@796 40002@1059 40001@1322 40003.5@2111 -700000@2374 "
              "40010@2637; compounds @2673; undated 6:nan 7:inf 9:-700000 of 3")
        << "The summary of this diary changed. Raise kIndexCacheVersion, then record the new "
           "summary and version here.";
}

} // namespace
} // namespace zorvan

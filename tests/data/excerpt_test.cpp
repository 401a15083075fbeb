// A change written by parts (the days of a few dates put into the old
// file's bytes) gives byte for byte the file a change of the whole diary
// gives, and the summary told of it is the one a reading of the new file
// makes.
#include "data/excerpt.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/diaryedit.h"
#include "data/indexcache.h"
#include "data/store.h"
#include "data/textforms.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

double Dec(int day) {
    return DateToSerial(2026, 12, day);
}

void AddRecord(TTimeArray& day, const std::string& category, int32_t start, int32_t stop) {
    auto* r = day.At<TRecord>(day.Add());
    r->Name = category;
    r->Start = start;
    r->Stop = stop;
    r->Duration = stop - start;
}

// Closed and open days of several dates, an undated one among them, days of
// one date apart in the table, a compound.
void Sample(Diary& d) {
    for (const char* name : {"Work", "Play", "Sleep"}) {
        auto* c = d.categories.At<TCategory>(d.categories.Add());
        c->Name = name;
        c->Weight = 10;
    }
    d.days.Name = "days";
    auto day = [&](double date, bool closed, const std::string& name) {
        auto* t = d.days.At<TTimeArray>(d.days.Add());
        t->Date = date;
        t->Closed = closed;
        t->Name = name;
        AddRecord(*t, "Work", 480, 540);
        if (closed) {
            auto* item = t->Totals->At<TCategoryData>(t->Totals->Add());
            item->Name = "Work";
            item->Duration = 60;
            t->Totals->Duration = 60;
        }
        return t;
    };
    day(Dec(14), true, "closed 14");
    day(Dec(15), false, "open 15");
    day(Dec(16), true, "closed 16");
    day(std::nan(""), false, "undated");
    day(Dec(16), false, "open 16");
    day(Dec(15), false, "second open 15");
    day(Dec(17), false, "open 17");
    auto* compound = d.compounds.At<TCombined>(d.compounds.Add());
    compound->Name = "All";
    compound->Members = {"Work", "Play"};
}

std::string SampleBytes() {
    Diary d;
    Sample(d);
    return SaveTablesToBytes(d);
}

int LastOpenDay(const Diary& d, double date) {
    for (int i = d.days.Count() - 1; i >= 0; --i) {
        const auto* day = d.days.At<TTimeArray>(i);
        if (!day->Closed && day->Date == date) return i;
    }
    return -1;
}

struct SpliceCase {
    const char* name;
    double first, last; // the dates read
    // Made alike to the whole diary and to the part read.
    std::function<void(Diary&)> change;
    bool summaryHolds; // the new summary follows without a reading
};

// The sample diary in a file, and a summary of it beside.
struct SampleOnDisk {
    SampleOnDisk() : path(temp.Path() + "/base.dat"), cache(temp.Path() + "/summary") {
        old = SampleBytes();
        WriteFile(path, old);
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) stamp = FileStamp::Of(st);
        summarized = KeepSummaryOfWritten(cache, old, stamp);
    }
    std::optional<DiaryExcerpt> Read(double first, double last, Diary& part) const {
        const std::optional<IndexSummary> summary = ReadIndexCacheWhole(cache, stamp);
        if (!summary) return std::nullopt;
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::optional<DiaryExcerpt> excerpt = ReadExcerpt(fd, *summary, first, last, true, part);
        ::close(fd);
        return excerpt;
    }
    TempDir temp;
    std::string path, cache, old;
    FileStamp stamp;
    bool summarized = false;
};

class SpliceTest : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(SpliceTest, WritesTheBytesOfTheWholeChange) {
    const SpliceCase& c = GetParam();
    const SampleOnDisk sample;
    ASSERT_TRUE(sample.summarized);
    const TempDir& temp = sample.temp;
    const std::string& path = sample.path;
    const std::string& cache = sample.cache;
    const std::string& old = sample.old;
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const std::optional<IndexSummary> summary = ReadIndexCacheWhole(cache, FileStamp::Of(st));
    ASSERT_TRUE(summary);

    Diary part;
    const std::optional<DiaryExcerpt> excerpt = sample.Read(c.first, c.last, part);
    ASSERT_TRUE(excerpt);
    // Only the days of those dates were read, in table order.
    for (int i = 0; i < part.days.Count(); ++i) {
        const double date = part.days.At<TTimeArray>(i)->Date;
        EXPECT_TRUE(date >= c.first && date <= c.last) << date;
    }
    EXPECT_EQ(part.categories.Count(), 3);
    EXPECT_EQ(part.compounds.Count(), 1);
    // A reader's summary, with those dates and their neighbours alone, reads
    // the same.
    {
        const auto near = ReadIndexCacheNear(cache, FileStamp::Of(st), c.first, c.last);
        ASSERT_TRUE(near);
        EXPECT_LT(near->Days.size(), summary->Days.size());
        Diary alike;
        const int again = ::open(path.c_str(), O_RDONLY);
        EXPECT_TRUE(ReadExcerpt(again, *near, c.first, c.last, true, alike));
        ::close(again);
        EXPECT_EQ(SaveTablesToBytes(alike), SaveTablesToBytes(part));
    }

    Diary whole;
    LoadTablesFromBytes(old.data(), old.size(), whole);
    c.change(whole);
    c.change(part);
    const SplicePlan plan = PlanSplice(*excerpt, part);
    ASSERT_TRUE(plan.Ok) << plan.Why;
    const std::string expected = SaveTablesToBytes(whole);
    const std::string spliced = SplicedBytes(old, plan);
    EXPECT_EQ(spliced, expected);
    EXPECT_EQ(plan.Size, expected.size());
    EXPECT_EQ(plan.Changed, expected != old);
    EXPECT_EQ(plan.Summary.has_value(), c.summaryHolds);

    // Written through a file, as the store writes it.
    const std::string out = temp.Path() + "/new.dat";
    const int in = ::open(path.c_str(), O_RDONLY);
    const int to = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int error = 0;
    EXPECT_TRUE(WriteSplice(in, plan, to, &error)) << error;
    ::close(in);
    ::close(to);
    EXPECT_EQ(ReadFile(out), expected);

    if (plan.Summary) {
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        const std::string fresh = temp.Path() + "/fresh";
        ASSERT_TRUE(KeepSummaryOfWritten(fresh, expected, FileStamp::Of(st)));
        const std::optional<IndexSummary> read = ReadIndexCacheWhole(fresh, FileStamp::Of(st));
        ASSERT_TRUE(read);
        IndexSummary told = *plan.Summary;
        told.Stamp = FileStamp::Of(st);
        const std::string toldPath = temp.Path() + "/told";
        ASSERT_TRUE(WriteIndexCache(toldPath, told));
        EXPECT_EQ(ReadFile(toldPath), ReadFile(fresh));
    }
}

const SpliceCase kSpliceCases[] = {
    {"NothingChanged", Dec(15), Dec(15), [](Diary&) {}, true},
    {"ARecordIntoTheLastOpenDayOfItsDate", Dec(15), Dec(15),
     [](Diary& d) { AddRecord(*d.days.At<TTimeArray>(LastOpenDay(d, Dec(15))), "Play", 600, 660); },
     true},
    {"ARecordIntoADayBeforeAnUndatedOne", Dec(16), Dec(16),
     [](Diary& d) { AddRecord(*d.days.At<TTimeArray>(LastOpenDay(d, Dec(16))), "Play", 60, 61); },
     true},
    {"ANewDayAtTheEnd", Dec(18), Dec(18),
     [](Diary& d) {
         DiaryEditor editor(d);
         const int32_t day = editor.AddDay(Dec(18), "");
         TRecord r;
         r.Name = "Sleep";
         r.Start = 0;
         r.Stop = 420;
         editor.AddRecord(day, r);
     },
     true},
    {"RecordsOverMidnightIntoTwoDates", Dec(17), Dec(18),
     [](Diary& d) {
         AddRecord(*d.days.At<TTimeArray>(LastOpenDay(d, Dec(17))), "Play", 1380, 0);
         DiaryEditor editor(d);
         TRecord r;
         r.Name = "Play";
         r.Start = 0;
         r.Stop = 30;
         editor.AddRecord(editor.AddDay(Dec(18), ""), r);
     },
     true},
    {"TheFirstDayChanged", Dec(14), Dec(14),
     [](Diary& d) { d.days.At<TTimeArray>(0)->Name = "a longer comment of the first day"; },
     false},
    {"ADayRemoved", Dec(17), Dec(17), [](Diary& d) { d.days.Delete(LastOpenDay(d, Dec(17))); },
     true},
    {"ADayClosed", Dec(15), Dec(15),
     [](Diary& d) { d.days.At<TTimeArray>(LastOpenDay(d, Dec(15)))->Closed = true; }, false},
    {"ACategoryAdded", Dec(15), Dec(15),
     [](Diary& d) { d.categories.At<TCategory>(d.categories.Add())->Name = "New"; }, true},
};

INSTANTIATE_TEST_SUITE_P(Changes, SpliceTest, ::testing::ValuesIn(kSpliceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpliceTest, DaysPutInAnotherOrderAreNotSpliced) {
    const SampleOnDisk sample;
    Diary part;
    const auto excerpt = sample.Read(Dec(15), Dec(15), part);
    ASSERT_TRUE(excerpt);
    ASSERT_EQ(part.days.Count(), 2);
    part.days.Exchange(0, 1);
    EXPECT_FALSE(PlanSplice(*excerpt, part).Ok);
}

TEST(SpliceTest, ASummaryOfAnotherFileIsNotTaken) {
    const SampleOnDisk sample;
    // A summary made of other bytes, given this file's stamp: the days are
    // not where it says, and nothing is read by it.
    Diary other;
    Sample(other);
    other.days.At<TTimeArray>(0)->Name = "much longer than the first day's comment is";
    const std::string otherBytes = SaveTablesToBytes(other);
    FileStamp otherStamp = sample.stamp;
    otherStamp.Size = otherBytes.size();
    const std::string cache = sample.temp.Path() + "/other-summary";
    ASSERT_TRUE(KeepSummaryOfWritten(cache, otherBytes, otherStamp));
    IndexSummary summary = *ReadIndexCacheWhole(cache, otherStamp);
    summary.Stamp = sample.stamp;
    Diary part;
    const int fd = ::open(sample.path.c_str(), O_RDONLY);
    EXPECT_FALSE(ReadExcerpt(fd, summary, Dec(15), Dec(16), false, part));
    // Nor one that puts the compound table, before which new days go,
    // anywhere but where it is.
    IndexSummary moved = *ReadIndexCacheWhole(sample.cache, sample.stamp);
    moved.CompoundsAt -= 4;
    EXPECT_FALSE(ReadExcerpt(fd, moved, Dec(15), Dec(15), false, part));
    ::close(fd);
}

} // namespace
} // namespace zorvan

namespace zorvan {
namespace {

// A store that read a few dates and writes after another program replaced
// the file: the change goes into the file as it is now, as any write does.
TEST(SpliceTest, AFileReplacedSinceTheReadingIsMergedNotOverwritten) {
    TempDir temp;
    const std::string path = temp.Path() + "/base.dat";
    Diary whole;
    Sample(whole);
    {
        DiaryStore first(path);
        ASSERT_TRUE(first.Save(whole).Ok); // keeps the summary the next store reads by
    }
    DiaryStore store(path);
    Diary part;
    ASSERT_EQ(store.OpenDates(part, Dec(17), Dec(17), false).Status, LoadStatus::Complete);
    ASSERT_TRUE(store.ReadPart());
    AddRecord(*part.days.At<TTimeArray>(LastOpenDay(part, Dec(17))), "Play", 600, 660);

    // Meanwhile a sync tool puts another machine's version in place.
    Diary theirs;
    Sample(theirs);
    theirs.days.At<TTimeArray>(LastOpenDay(theirs, Dec(15)))->Name = "from the laptop";
    ASSERT_TRUE(WriteFileAtomically(path, SaveTablesToBytes(theirs)).Ok);

    const SaveOutcome saved = store.Save(part);
    ASSERT_TRUE(saved.Ok) << saved.Message;
    EXPECT_TRUE(saved.Merged);
    Diary after;
    ASSERT_EQ(LoadTables(path, after).Status, LoadStatus::Complete);
    EXPECT_EQ(after.days.At<TTimeArray>(LastOpenDay(after, Dec(15)))->Name, "from the laptop");
    EXPECT_EQ(after.days.At<TTimeArray>(LastOpenDay(after, Dec(17)))->Count(), 2);
}

} // namespace
} // namespace zorvan

/*
 * Checks that a diary survives the trip to bytes and back exactly, and that damaged or shortened
 * data still gives up all it can. Most tests build a small diary in memory, turn it into one byte
 * string of categories, days and compounds in that order, then cut or alter that string, load it
 * again and compare. Comparisons mostly go through saving again, so two diaries count as equal
 * when their bytes are. The last tests use real files in a temporary folder, where a store must
 * open an existing diary before it saves over it.
 */
#include "data/datafile.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "data/diaryindex.h"
#include "data/store.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

// Taking the bytes as unsigned char matters: a negative char would give a negative index into
// digits. The byte 0x57 picks digits[5] and digits[7] and comes out as "57".
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

using testsupport::ReadFile;
using testsupport::WriteFile;

// Fills a small diary that uses every kind of field.
void FillSample(Diary& d) {
    auto* work = d.categories.At<TCategory>(d.categories.Add());
    work->Name = "Work";
    work->Comment = "paid";
    work->Weight = 50;
    auto* sleep = d.categories.At<TCategory>(d.categories.Add());
    sleep->Name = "Sleep";
    sleep->Weight = -20;
    for (int i = 0; i < 3; ++i) {
        auto* day = d.days.At<TTimeArray>(d.days.Add());
        day->Name = "day " + std::to_string(i);
        day->Date = 37316 + i;
        // Only the middle day is open, so both values of the flag are written, with an open day
        // between two closed ones.
        day->Closed = i != 1;
        for (int r = 0; r < 2; ++r) {
            auto* rec = day->At<TRecord>(day->Add());
            rec->Name = r ? "Work" : "Sleep";
            // The records run from 0 to 45 and from 60 to 105, leaving a gap between them. Their
            // two durations of 45 make the 90 stored in the totals below.
            rec->Start = 60 * r;
            rec->Stop = 60 * r + 45;
            rec->Comment = "c";
            rec->Duration = 45;
            rec->Weight = r ? 50 : -20;
        }
        auto* total = day->Totals->At<TCategoryData>(day->Totals->Add());
        total->Name = "Work";
        total->Duration = 45;
        total->Weight = 50;
        day->Totals->Duration = 90;
        day->Totals->Value = 26.666666f;
    }
    auto* body = d.compounds.At<TCombined>(d.compounds.Add());
    body->Name = "Body";
    // Members are stored as plain names. No category called Sport exists in this diary, and the
    // compound must still load with it.
    body->Members = {"Sleep", "Sport"};
}

// Compares the saved form, so a difference in any saved field shows, while anything that is not
// saved goes unnoticed.
void ExpectSameDiary(Diary& a, Diary& b) {
    EXPECT_EQ(SaveTablesToBytes(a), SaveTablesToBytes(b));
}

// Fixes the format itself. The round-trip tests would still pass if saving and loading changed in
// the same way, but existing files would no longer be readable; the literal bytes here catch that.
TEST(DataFile, WorkedExamplesComeOutByteForByte) {
    Diary empty;
    // Three tables of five bytes each: a zero byte ending the empty name, then a four-byte count
    // of 0.
    EXPECT_EQ(Hex(SaveTablesToBytes(empty)), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");

    TArray categories(&TCategory::Class);
    auto* work = categories.At<TCategory>(categories.Add());
    work->Name = "Work";
    work->Weight = 50;
    std::string out;
    {
        Writer w(&out);
        categories.Save(&w);
    }
    // Empty table name, count 1 with the low byte first, "Work" and its ending zero, an empty
    // comment, then the weight 50 as 32 00 00 00.
    EXPECT_EQ(Hex(out), "00 01 00 00 00 57 6F 72 6B 00 00 32 00 00 00");

    TTimeArray day;
    day.Name = "x";
    day.Date = 37316;
    out.clear();
    {
        Writer w(&out);
        day.Save(&w);
    }
    // After "x" and its zero come four bytes of record count, four of the closed flag and the
    // eight-byte date, where 37316.0 is 00 00 00 00 80 38 E2 40. The last 13 zeros are the totals:
    // empty name, count, duration and value.
    EXPECT_EQ(Hex(out), "78 00 00 00 00 00 00 00 00 00 00 00 00 00 80 38 E2 40 00 00 00 00 00 "
                        "00 00 00 00 00 00 00 00");
}

TEST(DataFile, SaveThenLoadKeepsEveryByteAndBit) {
    Diary d;
    FillSample(d);
    std::string all;
    // Starts at 1 because a zero byte ends a stored string. Every other byte value must pass
    // through unchanged, whatever the character set.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    d.categories.Get(0)->Name = all;
    d.categories.At<TCategory>(1)->Comment = all;
    auto* day = d.days.At<TTimeArray>(0);
    day->Name = all;
    day->Date = 37316.000000001; // bits, not the calendar, are what must survive
    // The very next float above the sample's value, so a loss of even the lowest bit would show.
    day->Totals->Value = std::nextafter(26.666666f, 100.0f);
    day->ClosedRest[0] = 0xAB;
    d.compounds.At<TCombined>(0)->Members.push_back(all);

    std::string bytes = SaveTablesToBytes(d);
    Diary back;
    LoadResult r = LoadTablesFromBytes(bytes.data(), bytes.size(), back);
    EXPECT_EQ(r.Status, LoadStatus::Complete);
    EXPECT_EQ(r.BytesRead, bytes.size());
    EXPECT_EQ(back.categories.Get(0)->Name, all);
    EXPECT_EQ(back.categories.At<TCategory>(1)->Comment, all);
    auto* loaded = back.days.At<TTimeArray>(0);
    EXPECT_EQ(loaded->Name, all);
    // memcmp compares bits, which is stricter than comparing the numbers: 0.0 and -0.0 are equal
    // as numbers but not as bytes.
    EXPECT_EQ(std::memcmp(&loaded->Date, &day->Date, 8), 0);
    EXPECT_EQ(std::memcmp(&loaded->Totals->Value, &day->Totals->Value, 4), 0);
    EXPECT_EQ(back.compounds.At<TCombined>(0)->Members.back(), all);
    // Saving once more covers the fields not looked at one by one above, among them the 0xAB put
    // in ClosedRest.
    EXPECT_EQ(SaveTablesToBytes(back), bytes);
}

TEST(DataFile, ClosedFlagIsAnyNonZeroFirstByteAndKeepsItsOtherBytes) {
    Diary d;
    d.days.At<TTimeArray>(d.days.Add())->Date = 5;
    std::string bytes = SaveTablesToBytes(d);
    // The flag follows the day table header (5), the day's comment (1) and record count (4).
    const size_t flag = 5 + 5 + 1 + 4;
    // The first 5 in the sum is the empty category table, so the flag starts at byte 15. Its first
    // byte becomes 2, which must load as closed and be saved as 1; the 0x7F two bytes further on
    // must come back as it was.
    bytes[flag] = 2;
    bytes[flag + 2] = 0x7F;
    Diary back;
    LoadTablesFromBytes(bytes.data(), bytes.size(), back);
    EXPECT_TRUE(back.days.At<TTimeArray>(0)->Closed);
    std::string again = SaveTablesToBytes(back);
    EXPECT_EQ(static_cast<unsigned char>(again[flag]), 1);
    EXPECT_EQ(static_cast<unsigned char>(again[flag + 2]), 0x7F);
}

// The byte ranges [start, end) that the items of each table occupy.
struct Layout {
    // Each start is the position of a table's header, so its first item begins five bytes later.
    // total is the length of the whole file.
    size_t categoriesStart, daysStart, compoundsStart, total;
    std::vector<std::pair<size_t, size_t>> categories, days, compounds;
};

// Finds the ranges by saving each item alone and adding up the sizes. In the sample the categories
// occupy [5, 19) and [19, 30), so the day table starts at 30. This holds only while the tables
// have empty names.
Layout LayoutOf(Diary& d) {
    auto sizeOf = [](const TField& f) {
        std::string s;
        Writer w(&s);
        f.Save(&w);
        return s.size();
    };
    Layout l{};
    size_t pos = 0;
    auto table = [&](const TArray& a, std::vector<std::pair<size_t, size_t>>& items) {
        pos += 5; // empty name and count
        for (int32_t i = 0; i < a.Count(); ++i) {
            size_t n = sizeOf(*a.Get(i));
            items.push_back({pos, pos + n});
            pos += n;
        }
    };
    l.categoriesStart = pos;
    table(d.categories, l.categories);
    l.daysStart = pos;
    table(d.days, l.days);
    l.compoundsStart = pos;
    table(d.compounds, l.compounds);
    l.total = pos;
    return l;
}

// Tries every possible length of the file. At each one the loader must keep all items that are
// whole, keep the one the cut goes through with the fields it got, and create nothing for items
// whose first byte is missing.
TEST(DataFile, ACutAtEveryByteLoadsTheCompletePrefixAndTheObjectCutThrough) {
    Diary d;
    FillSample(d);
    const std::string bytes = SaveTablesToBytes(d);
    const Layout l = LayoutOf(d);
    ASSERT_EQ(l.total, bytes.size());

    auto expectedCount = [](const std::vector<std::pair<size_t, size_t>>& items, size_t tableStart,
                            size_t cut) {
        if (cut < tableStart + 5) return 0; // the count itself was cut
        // An item counts as soon as one of its bytes is there. With the sample's categories at 5
        // and 19, a cut at 5 gives none, at 6 one, at 19 still one and at 20 two.
        int n = 0;
        for (auto& [start, end] : items)
            if (start < cut) ++n;
        return n;
    };
    auto expectItems = [&](const TArray& original, const TArray& loaded,
                           const std::vector<std::pair<size_t, size_t>>& items, size_t cut) {
        for (int32_t i = 0; i < loaded.Count(); ++i) {
            std::string a, b;
            {
                Writer wa(&a), wb(&b);
                original.Get(i)->Save(&wa);
                loaded.Get(i)->Save(&wb);
            }
            // An end equal to the cut means the item's last byte was read, so it must match in
            // full.
            if (items[i].second <= cut) {
                EXPECT_EQ(a, b) << "complete item " << i << " at cut " << cut;
            } else {
                // The object cut through holds what was read before the cut.
                EXPECT_EQ(original.Get(i)->Name.rfind(loaded.Get(i)->Name, 0), 0u)
                    << "cut item " << i << " at cut " << cut;
            }
        }
    };

    // The upper bound is included: the uncut file is the one length that must load as Complete.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        Diary back;
        LoadResult r = LoadTablesFromBytes(bytes.data(), cut, back);
        EXPECT_EQ(r.Status, cut == bytes.size() ? LoadStatus::Complete : LoadStatus::EndedEarly)
            << cut;
        // The counts are asserted, not just expected, because expectItems uses the loaded index to
        // reach into the original table and the ranges.
        ASSERT_EQ(back.categories.Count(), expectedCount(l.categories, l.categoriesStart, cut))
            << cut;
        ASSERT_EQ(back.days.Count(), expectedCount(l.days, l.daysStart, cut)) << cut;
        ASSERT_EQ(back.compounds.Count(), expectedCount(l.compounds, l.compoundsStart, cut)) << cut;
        expectItems(d.categories, back.categories, l.categories, cut);
        expectItems(d.days, back.days, l.days, cut);
        expectItems(d.compounds, back.compounds, l.compounds, cut);
    }
}

TEST(DataFile, ACutThroughADayKeepsTheFieldsReadBeforeIt) {
    Diary d;
    FillSample(d);
    const std::string bytes = SaveTablesToBytes(d);
    const Layout l = LayoutOf(d);
    // Cut the second day in the middle of its date: records and flag are read, the date is not.
    std::string totalsBytes;
    {
        Writer w(&totalsBytes);
        d.days.At<TTimeArray>(1)->Totals->Save(&w);
    }
    // The date is the eight bytes right before the totals, so it is found by counting back from
    // the day's end. Cutting four bytes into it leaves half a number.
    const size_t dateStart = l.days[1].second - totalsBytes.size() - 8;
    Diary back;
    LoadTablesFromBytes(bytes.data(), dateStart + 4, back);
    ASSERT_EQ(back.days.Count(), 2);
    auto* cut = back.days.At<TTimeArray>(1);
    EXPECT_EQ(cut->Name, "day 1");
    EXPECT_EQ(cut->Count(), 2);
    EXPECT_EQ(cut->Date, 0.0); // a number cut in half keeps the cleared value
    EXPECT_EQ(cut->Totals->Count(), 0);
    EXPECT_EQ(back.compounds.Count(), 0);
}

// A count read from a file cannot be believed. The loader must stop when the bytes run out, not
// reserve room for the claimed number or go round that many times.
TEST(DataFile, HugeCountsInAShortFileNeitherAllocateNorLoop) {
    // Category table claiming 4,294,967,295 items, holding one.
    std::string bytes("\0\xFF\xFF\xFF\xFF"
                      "A\0\0\x05\0\0\0",
                      12);
    // The item takes seven bytes: "A" and its zero, an empty comment and the weight 5. It is
    // whole, so it must be kept although the file then ends.
    Diary back;
    LoadResult r = LoadTablesFromBytes(bytes.data(), bytes.size(), back);
    EXPECT_EQ(r.Status, LoadStatus::EndedEarly);
    ASSERT_EQ(back.categories.Count(), 1);
    EXPECT_EQ(back.categories.At<TCategory>(0)->Weight, 5);
    EXPECT_EQ(back.days.Count(), 0);

    // A compound with a huge member count.
    Diary d;
    d.compounds.At<TCombined>(d.compounds.Add())->Members = {"a"};
    std::string c = SaveTablesToBytes(d);
    // Member count sits after name, comment, weight, duration of the compound.
    const size_t countAt = 15 + 1 + 1 + 4 + 4 - 5 + 5;
    // Makes sure the sum above really lands on the count, at byte 25. Setting its highest byte to
    // 0x7F turns 1 into 0x7F000001, or 2,130,706,433, with still only one name behind it.
    ASSERT_EQ(c[countAt], 1);
    c[countAt + 3] = '\x7F';
    LoadTablesFromBytes(c.data(), c.size(), back);
    ASSERT_EQ(back.compounds.Count(), 1);
    EXPECT_EQ(back.compounds.At<TCombined>(0)->Members, std::vector<std::string>{"a"});
}

// The reports read the file in one pass that builds no objects; cut at any
// byte, it reads the same days and totals as loading does, and says the same
// of the file.
TEST(DataFile, TheOnePassReadingCutsEveryByteAsLoadingDoes) {
    Diary d;
    FillSample(d);
    const std::string bytes = SaveTablesToBytes(d);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        Diary full;
        const LoadResult a = LoadTablesFromBytes(bytes.data(), cut, full);
        DiaryIndex index;
        // Refilled a few bytes at a time, so that the cut falls anywhere in
        // its buffer as well.
        const LoadResult b = index.ReadBytes(bytes.data(), cut, 7);
        // Status, bytes read and message must all agree, so a user is told the same about a
        // damaged file whichever way it was read.
        ASSERT_EQ(a.Status, b.Status) << cut;
        ASSERT_EQ(a.BytesRead, b.BytesRead) << cut;
        ASSERT_EQ(a.Message, b.Message) << cut;
        ASSERT_EQ(static_cast<size_t>(full.days.Count()), index.Days().size()) << cut;
        ASSERT_EQ(full.compounds.Count(), index.Compounds().Count()) << cut;
        for (int32_t i = 0; i < full.days.Count(); ++i) {
            const auto* f = full.days.At<TTimeArray>(i);
            const IndexedDay& day = index.Days()[static_cast<size_t>(i)];
            EXPECT_EQ(day.Closed, f->Closed);
            EXPECT_EQ(day.Date, f->Date);
            EXPECT_EQ(day.Duration, f->Totals->Duration);
            // Checked before the loop, which uses the loaded day's item count to index the items
            // of the other reading.
            ASSERT_EQ(static_cast<int32_t>(day.ItemCount), f->Totals->Count());
            for (int32_t t = 0; t < f->Totals->Count(); ++t) {
                const IndexedItem& item = index.ItemsOf(day)[t];
                // Indexed items carry a number in place of the name, so the name has to be looked
                // up before it can be compared.
                EXPECT_EQ(index.Names().Name(item.NameId), f->Totals->Get(t)->Name);
                EXPECT_EQ(item.Duration, f->Totals->At<TCategoryData>(t)->Duration);
            }
        }
    }
}

TEST(DataFile, AnEmptyFileLoadsAsThreeEmptyTables) {
    Diary back;
    LoadResult r = LoadTablesFromBytes("", 0, back);
    EXPECT_EQ(back.categories.Count() + back.days.Count() + back.compounds.Count(), 0);
    // Not even the first table's header is there, so the file counts as cut short, unlike the 15
    // bytes of a saved empty diary, which load as complete.
    EXPECT_EQ(r.Status, LoadStatus::EndedEarly);
}

// Puts both kinds of call in one list so that their order is checked too. Begin is stored as -1000
// minus the count, which cannot be mistaken for a step: three days give -1003 and none gives
// -1000.
struct Recorder : ProgressSink {
    std::vector<int> calls;
    void Begin(int32_t count) override { calls.push_back(-1000 - count); }
    void Step(int32_t done) override { calls.push_back(done); }
};

TEST(DataFile, TheDayTableReportsItsProgress) {
    Diary d;
    FillSample(d);
    Recorder saving;
    std::string bytes = SaveTablesToBytes(d, &saving);
    // The sample also has two categories and a compound, but only the three days appear. Each step
    // gives the number of days done so far, counted from 1.
    EXPECT_EQ(saving.calls, (std::vector<int>{-1003, 1, 2, 3}));
    Recorder loading;
    Diary back;
    LoadTablesFromBytes(bytes.data(), bytes.size(), back, &loading);
    EXPECT_EQ(loading.calls, (std::vector<int>{-1003, 1, 2, 3}));

    // An empty day table: loading still announces it, saving does not.
    Diary empty;
    Recorder emptySave, emptyLoad;
    std::string e = SaveTablesToBytes(empty, &emptySave);
    EXPECT_TRUE(emptySave.calls.empty());
    LoadTablesFromBytes(e.data(), e.size(), back, &emptyLoad);
    EXPECT_EQ(emptyLoad.calls, std::vector<int>{-1000});
}

class DataFileOnDisk : public ::testing::Test {
  protected:
    testsupport::TempDir temp_;
    void SetUp() override {
        ASSERT_TRUE(temp_.Valid());
        dir = temp_.Path();
        data = (dir / "base.dat").string();
        backup = (dir / "base.bak").string();
    }
    std::vector<std::string> Entries() {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before tests compare
        // them with a fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir;
    std::string data, backup;
};

// Goes through the four outcomes with one Diary used again and again, which also shows that each
// load replaces what it held.
TEST_F(DataFileOnDisk, LoadTellsHowItWent) {
    Diary d;
    EXPECT_EQ(LoadTables(data, d).Status, LoadStatus::NoFile);

    Diary sample;
    FillSample(sample);
    std::string bytes = SaveTablesToBytes(sample);
    WriteFile(data, bytes);
    LoadResult full = LoadTables(data, d);
    EXPECT_EQ(full.Status, LoadStatus::Complete);
    ExpectSameDiary(d, sample);

    // The last three bytes belong to the last member name of the compound, so all three days are
    // still whole. The count stays 3, not 6, because the days from the load before are gone.
    WriteFile(data, bytes.substr(0, bytes.size() - 3));
    LoadResult cut = LoadTables(data, d);
    EXPECT_EQ(cut.Status, LoadStatus::EndedEarly);
    EXPECT_FALSE(cut.Message.empty());
    EXPECT_EQ(d.days.Count(), 3);

    fs::remove(data);
    fs::create_directory(data); // something that exists but cannot be read as a file
    LoadResult bad = LoadTables(data, d);
    EXPECT_EQ(bad.Status, LoadStatus::CannotOpen);
    EXPECT_FALSE(bad.Message.empty());
    // A failed load also empties the diary; the three days from the previous load must not pass
    // for the contents of this file.
    EXPECT_EQ(d.days.Count(), 0);
}

TEST_F(DataFileOnDisk, SaveKeepsTheOldFileAsBackupAndLeavesNoTemporaries) {
    Diary d;
    FillSample(d);
    SaveOutcome first = DiaryStore(data).Save(d);
    ASSERT_TRUE(first.Ok) << first.Message;
    // No data file yet: nothing to copy, and not a failure.
    EXPECT_TRUE(first.Warnings.empty());
    // The exact list shows that a first save makes no backup and no backups folder, and leaves no
    // temporary or lock file.
    EXPECT_EQ(Entries(), std::vector<std::string>{"base.dat"});
    const std::string v1 = ReadFile(data);
    EXPECT_EQ(v1, SaveTablesToBytes(d));

    // The next run reads the diary and changes it.
    DiaryStore next(data);
    // Opening fills d from the file, so the change below is made to what is on disk, and base.bak
    // must then hold exactly those earlier bytes.
    ASSERT_EQ(next.Open(d).Status, LoadStatus::Complete);
    d.categories.Get(0)->Name = "Job";
    SaveOutcome second = next.Save(d);
    ASSERT_TRUE(second.Ok) << second.Message;
    EXPECT_TRUE(second.Warnings.empty());
    EXPECT_EQ(ReadFile(backup), v1);
    EXPECT_EQ(ReadFile(data), SaveTablesToBytes(d));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"backups", "base.bak", "base.dat"}));
}

TEST_F(DataFileOnDisk, AFailedSaveIsReportedAndLeavesTheFileAsItWas) {
    Diary d;
    FillSample(d);
    const std::string old = SaveTablesToBytes(Diary());
    WriteFile(data, old);
    // A save into a folder that does not exist cannot succeed.
    SaveOutcome missing = DiaryStore((dir / "nowhere" / "base.dat").string()).Save(d);
    EXPECT_FALSE(missing.Ok);
    EXPECT_NE(missing.Message.find("nowhere"), std::string::npos);

    // A full disk: the file size limit stops the write part way through.
    Diary big;
    // Each day takes 130 bytes, 101 of them its name, so 2000 days come to about 260,000 bytes,
    // well over the limit of 100,000 set below.
    for (int i = 0; i < 2000; ++i) {
        auto* day = big.days.At<TTimeArray>(big.days.Add());
        day->Name = std::string(100, 'x');
    }
    // The limit applies to a whole process, and a lowered hard limit cannot normally be raised
    // again, so it is set in a child. The child leaves through _exit, which skips the cleanup that
    // belongs to the parent, such as removing the temporary folder.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit sends SIGXFSZ, which would end the child. With the signal ignored
        // the write fails with an error instead, as it would on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        DiaryStore store(data);
        Diary found;
        if (store.Open(found).Status != LoadStatus::Complete) ::_exit(3);
        SaveOutcome r = store.Save(big);
        ::_exit(r.Ok ? 1 : (r.Message.find("File too large") != std::string::npos ? 0 : 2));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // 0 means the save failed with the expected message, 1 that it claimed to work, 2 that it
    // failed with some other message and 3 that the old diary did not open.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(data), old);
    // The old diary is only 15 bytes, so copying it stays within the limit. The backup is
    // therefore in place even though the save itself failed.
    EXPECT_EQ(ReadFile(backup), old);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"backups", "base.bak", "base.dat"}));
}

} // namespace
} // namespace zorvan

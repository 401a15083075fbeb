/*
 * Writes a diary to a temporary file and scans it back, checking that the handler gets each text
 * unbroken and in file order. The recorder turns each callback into one string, so a test can
 * compare the whole sequence by position. The fixture only picks the path, and a test that needs a
 * file writes it first. The failing scans must give distinct statuses and call the handler for
 * nothing.
 */
#include "data/diaryscan.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/diaryindex.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

// What the scan hands out of the days, one text per event.
struct DayRecorder : DiaryHandler {
    std::vector<std::string> events;
    bool WantsRecords() const override { return true; }
    // The view is copied into a string of its own, so the event does not depend on the scan's
    // memory after the callback returns.
    void BeginDay(std::string_view comment) override { events.emplace_back(comment); }
    void Record(const RecordFields& r) override {
        events.push_back(std::string(r.Category) + "|" + std::string(r.Comment));
    }
    void TotalsItem(const CategoryFields& item) override {
        events.push_back(std::string(item.Name) + "=" + std::to_string(item.Duration));
    }
};

class DiaryScan : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time off each other's
        // file.
        path = fs::temp_directory_path() /
               ("zorvan-scan-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat");
    }
    // Removing a path that was never created is no error, so a test may leave the file unwritten.
    void TearDown() override { fs::remove(path); }
    fs::path path;
    Diary diary;
};

// Texts far longer than the buffer the file is read through, and items cut
// by its refills anywhere: every text arrives whole.
TEST_F(DiaryScan, TextsLongerThanItsBufferArriveWhole) {
    const std::string longComment(700000, 'c');
    const std::string longName(300000, 'n');
    auto* day = diary.days.At<TTimeArray>(diary.days.Add());
    day->Name = longComment;
    day->Closed = true;
    for (int i = 0; i < 2000; ++i) {
        auto* record = day->At<TRecord>(day->Add());
        // Only record 1000 gets the long name, so short records must still be read correctly on
        // both sides of it.
        record->Name = i == 1000 ? longName : "Work";
        record->Comment = "note " + std::to_string(i);
    }
    auto* item = day->Totals->At<TCategoryData>(day->Totals->Add());
    item->Name = longName;
    item->Duration = 42;
    ASSERT_TRUE(WriteFileAtomically(path.string(), SaveTablesToBytes(diary)).Ok);

    DayRecorder recorder;
    const LoadResult r = ScanDiaryFile(path.string(), recorder);
    EXPECT_EQ(r.Status, LoadStatus::Complete);
    EXPECT_EQ(r.BytesRead, fs::file_size(path));
    // One day comment, 2000 records and one totals item make 2002; record i is therefore at index
    // 1 + i.
    ASSERT_EQ(recorder.events.size(), 2002u);
    EXPECT_EQ(recorder.events.front(), longComment);
    EXPECT_EQ(recorder.events[1 + 1000], longName + "|note 1000");
    EXPECT_EQ(recorder.events[1 + 1999], "Work|note 1999");
    EXPECT_EQ(recorder.events.back(), longName + "=42");

    DiaryIndex index;
    ASSERT_EQ(index.ReadFile(path.string()).Status, LoadStatus::Complete);
    ASSERT_EQ(index.Days().size(), 1u);
    EXPECT_EQ(index.Names().Name(index.ItemsOf(index.Days()[0])[0].NameId), longName);
}

TEST_F(DiaryScan, AFileThatCannotBeReadIsToldApart) {
    DayRecorder recorder;
    EXPECT_EQ(ScanDiaryFile(path.string(), recorder).Status, LoadStatus::NoFile);
    const LoadResult folder = ScanDiaryFile(fs::temp_directory_path().string(), recorder);
    EXPECT_EQ(folder.Status, LoadStatus::CannotOpen);
    EXPECT_EQ(folder.Message, "it is a folder, not a regular file");
    // Both scans shared this recorder, so one check covers the two failures.
    EXPECT_TRUE(recorder.events.empty());
}

} // namespace
} // namespace zorvan

/*
 * Runs the daily copy of a diary and the removal of leftover temporaries against real files in a
 * temporary folder. The fixture supplies only a path for base.dat, so a test writes the diary
 * itself when it needs one. KeepDailyBackup gets the date as arguments, which keeps the results
 * independent of the machine's clock. The tests then read the folder back, by file name to see
 * what was kept or pruned and by content to see which version a copy holds.
 */
#include "data/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/tempdir.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// GoogleTest builds a new fixture object for each test, so temp_ and the paths derived from it are
// not shared between tests.
class DailyBackupTest : public ::testing::Test {
  protected:
    testsupport::TempDir temp_;
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // built on an invalid folder.
        ASSERT_TRUE(temp_.Valid());
        dir_ = temp_.Path();
        // Only the path is set and no file is written; the test without a diary depends on that.
        data_ = dir_ + "/base.dat";
    }

    // Lists the direct entries of a folder, subfolders included. A set makes the comparison
    // independent of the order in which the file system returns them. The folder must exist, or
    // directory_iterator throws.
    std::set<std::string> Names(const std::string& dir) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::string Backups() const { return dir_ + "/backups"; }

    std::string dir_;
    std::string data_;
};

TEST_F(DailyBackupTest, PathsFollowTheDiarysName) {
    EXPECT_EQ(DailyBackupFolder("/x/y/base.dat"), "/x/y/backups");
    EXPECT_EQ(DailyBackupPath("/x/y/base.dat", 2026, 3, 4), "/x/y/backups/base-20260304.dat");
    // A name without a folder part belongs to the current folder, hence the leading "./", and the
    // year 999 is padded to four digits.
    EXPECT_EQ(DailyBackupPath("diary.dat", 999, 12, 31), "./backups/diary-09991231.dat");
}

TEST_F(DailyBackupTest, WithoutADiaryNothingIsCopiedAndNoFolderMade) {
    DailyBackupResult r = KeepDailyBackup(data_, 2026, 3, 4);
    // A diary that does not exist yet counts as success with an empty message, not as a failure to
    // report.
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Message, "");
    EXPECT_FALSE(fs::exists(Backups()));
}

TEST_F(DailyBackupTest, CopiesTheDiaryBytesIntoTheDaysFileAndKeepsItAllDay) {
    // The length is given because the text starts with zero bytes: five zeros, the five letters of
    // "first" and two high bytes make 12. Without it the string would be empty.
    std::string bytes("\0\0\0\0\0first\xff\x80", 12);
    WriteFile(data_, bytes);
    DailyBackupResult r = KeepDailyBackup(data_, 2026, 3, 4);
    ASSERT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(ReadFile(Backups() + "/base-20260304.dat"), bytes);
    EXPECT_EQ(ReadFile(data_), bytes);

    // A later save the same day, by any program, leaves the diary as the
    // day began.
    WriteFile(data_, "second");
    ASSERT_TRUE(KeepDailyBackup(data_, 2026, 3, 4).Ok);
    EXPECT_EQ(ReadFile(Backups() + "/base-20260304.dat"), bytes);
    EXPECT_EQ(Names(Backups()), std::set<std::string>{"base-20260304.dat"});
}

TEST_F(DailyBackupTest, KeepsOnlyTheNewestCopiesAndLeavesOtherFilesAlone) {
    struct Case {
        int keep;
        int days; // saves on days 1, 2, ... of January and February
        size_t expectCopies;
    };
    // With 35 saves and 30 to keep, five copies must go; with 30 and 30, none. A keep of 0 still
    // leaves one copy, the same as a keep of 1.
    const Case cases[] = {{30, 35, 30}, {30, 30, 30}, {30, 5, 5}, {3, 10, 3}, {1, 4, 1}, {0, 4, 1}};
    for (const Case& c : cases) {
        // Each case starts from an empty folder, so copies left by the case before cannot change
        // the count.
        fs::remove_all(Backups());
        fs::create_directory(Backups());
        // Look-alikes that are not daily copies must survive every pruning.
        const std::set<std::string> strangers = {"notes.txt", "base-2026.dat", "base-2026010.dat",
                                                 "other-20000101.dat", "base-20000101.bak",
                                                 "base-0000000x.dat",
                                                 // Conflict copies put away after a merge.
                                                 "base.sync-conflict-20261201-101010-ABCDEF7.dat",
                                                 "base (conflicted copy 2026-12-01 101010).dat",
                                                 "base (Quen's conflicted copy 2026-12-01).dat",
                                                 "base (conflicted copy 2026-12-01 101010)-2.dat"};
        for (const std::string& s : strangers)
            WriteFile(Backups() + "/" + s, "keep me");
        for (int i = 0; i < c.days; ++i) {
            WriteFile(data_, "version " + std::to_string(i));
            // Months are cut to 28 days so that each date exists: i = 27 gives January 28 and i =
            // 28 gives February 1.
            const int month = 1 + i / 28, day = 1 + i % 28;
            DailyBackupResult r = KeepDailyBackup(data_, 2026, month, day, c.keep);
            ASSERT_TRUE(r.Ok) << r.Message;
        }
        std::set<std::string> names = Names(Backups());
        std::vector<std::string> copies;
        for (const std::string& n : names)
            if (!strangers.count(n)) copies.push_back(n);
        for (const std::string& s : strangers)
            EXPECT_TRUE(names.count(s)) << s << " keep " << c.keep;
        ASSERT_EQ(copies.size(), c.expectCopies) << "keep " << c.keep << " days " << c.days;
        // The newest survive: the last one holds the last version.
        std::sort(copies.begin(), copies.end());
        EXPECT_EQ(ReadFile(Backups() + "/" + copies.back()),
                  "version " + std::to_string(c.days - 1));
        // Versions count from 0, so 35 saves with 30 copies kept make version 5 the oldest
        // survivor.
        const int firstKept = c.days - static_cast<int>(c.expectCopies);
        EXPECT_EQ(ReadFile(Backups() + "/" + copies.front()),
                  "version " + std::to_string(firstKept));
    }
}

TEST_F(DailyBackupTest, TheCopyJustMadeStaysWhenTheClockWentBack) {
    WriteFile(data_, "old");
    // Three copies with a keep of 3 fill the folder exactly, so the next one forces a removal.
    for (int day = 10; day < 13; ++day)
        ASSERT_TRUE(KeepDailyBackup(data_, 2026, 5, day, 3).Ok);
    WriteFile(data_, "after clock change");
    // By date alone the copy of 2020 would be the oldest and the first to go. The copy of May 10
    // must go in its place.
    ASSERT_TRUE(KeepDailyBackup(data_, 2020, 1, 1, 3).Ok);
    EXPECT_EQ(ReadFile(Backups() + "/base-20200101.dat"), "after clock change");
    EXPECT_EQ(Names(Backups()), (std::set<std::string>{"base-20200101.dat", "base-20260511.dat",
                                                       "base-20260512.dat"}));
}

TEST_F(DailyBackupTest, FailuresAreToldAndLeaveTheDiaryAlone) {
    WriteFile(data_, "diary");
    // A file where the folder should be: neither the folder nor the copy can be made.
    WriteFile(Backups(), "in the way");
    DailyBackupResult r = KeepDailyBackup(data_, 2026, 3, 4);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Message.find("base-20260304.dat"), std::string::npos) << r.Message;
    EXPECT_EQ(ReadFile(data_), "diary");
    EXPECT_EQ(ReadFile(Backups()), "in the way");

    // The first element spells out std::tuple because the bare braces after it give the compiler
    // no type to deduce.
    for (auto [y, m, d] : {std::tuple{0, 1, 1},
                           {2026, 13, 1},
                           {2026, 0, 1},
                           {2026, 1, 0},
                           {2026, 1, 32},
                           {10000, 1, 1},
                           {-5, 1, 1}}) {
        DailyBackupResult bad = KeepDailyBackup(data_, y, m, d);
        EXPECT_FALSE(bad.Ok) << y << "-" << m << "-" << d;
        EXPECT_FALSE(bad.Message.empty());
    }
}

TEST_F(DailyBackupTest, StaleTemporariesAreRemovedAndNothingElse) {
    fs::create_directory(Backups());
    // A temporary carries the name of the diary or its .bak, then ".tmp-" and exactly six letters
    // or digits. In the set below "ab" is too short, "abc1234" too long, and "ab.c12" has six
    // characters but one is a dot.
    const std::set<std::string> stale = {"base.dat.tmp-abc123", "base.bak.tmp-XYZ789"};
    const std::set<std::string> keep = {"base.dat",
                                        "base.bak",
                                        "base.dat.tmp-ab",
                                        "base.dat.tmp-abc1234",
                                        "base.dat.tmp-ab.c12",
                                        "other.dat.tmp-abc123",
                                        "base.dat.tmp-",
                                        "xbase.dat.tmp-abc123"};
    for (const std::string& n : stale)
        WriteFile(dir_ + "/" + n, "x");
    for (const std::string& n : keep)
        WriteFile(dir_ + "/" + n, "x");
    WriteFile(Backups() + "/base-20260101.dat.tmp-Q1w2E3", "x");
    WriteFile(Backups() + "/base-20260101.dat", "x");
    WriteFile(Backups() + "/notes.txt.tmp-Q1w2E3", "x");
    // A folder with a temporary's name is not a file of ours.
    fs::create_directory(dir_ + "/base.dat.tmp-dir123");

    // Two files beside the diary and the one of a daily copy inside backups make three.
    EXPECT_EQ(RemoveStaleTemporaries(data_), 3);
    std::set<std::string> expect = keep;
    expect.insert("backups");
    expect.insert("base.dat.tmp-dir123");
    EXPECT_EQ(Names(dir_), expect);
    EXPECT_EQ(Names(Backups()),
              (std::set<std::string>{"base-20260101.dat", "notes.txt.tmp-Q1w2E3"}));
    // A second run finds nothing more, so the names left in place are not counted either.
    EXPECT_EQ(RemoveStaleTemporaries(data_), 0);
}

} // namespace
} // namespace zorvan

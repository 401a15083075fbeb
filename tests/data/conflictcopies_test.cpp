/*
 * Checks how conflict copies of a diary are recognised by name, moved into the backups folder and
 * compared with the diary itself. FindConflictCopies takes a diary's path and returns the paths of
 * its copies; MoveIntoBackups takes the diary and one such path and answers with Ok, Path and
 * Message. KeepDailyBackup runs here too, because both write into the same folder: pruning must
 * spare the moved copies, and both must refuse the same folders. RecordMissingFrom is tested apart
 * from the file system, on diaries built in memory.
 */
#include "data/conflictcopies.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/backups.h"
#include "data/textforms.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Each test starts with base.dat written but without a backups folder. Tests that need that place
// taken by a file, a link or a folder with other rights set it up themselves.
class ConflictCopiesTest : public ::testing::Test {
  protected:
    testsupport::TempDir temp_;
    void SetUp() override {
        ASSERT_TRUE(temp_.Valid());
        dir_ = temp_.Path();
        data_ = dir_ + "/base.dat";
        WriteFile(data_, "the diary");
    }
    std::string Backups() const { return dir_ + "/backups"; }
    std::set<std::string> Names(const std::string& dir) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string dir_;
    std::string data_;
};

TEST_F(ConflictCopiesTest, FindsEachDiarysOwnCopiesAndNothingElse) {
    // Only a regular file counts as a copy. The rows of the other kinds have well-formed names, so
    // their type alone must rule them out.
    enum Kind { File, Link, Fifo, Folder };
    struct Case {
        const char* name;
        const char* diary; // the diary that finds it, or nullptr
        Kind kind;
    };
    // The bracketed names come in two forms: without a person's name a six-digit time follows the
    // date, with one the date ends the bracket. Rows that mix the two, such as "Quen's" with a
    // time, belong to no diary. A name may be a single blank but not empty. In the sync-conflict
    // form the date has eight digits, the time six, and the last part needs at least one letter or
    // digit and nothing else.
    const Case cases[] = {
        {"base.sync-conflict-20261201-101010-ABCDEF7.dat", "base.dat", File},
        {"base.sync-conflict-20261301-996699-z.dat", "base.dat", File}, // only the shape counts
        {"base.sync-conflict-20261201-101010-12345678.dat", "base.dat", File},
        {"base (conflicted copy 2026-12-01 101010).dat", "base.dat", File},
        {"base (Quen's conflicted copy 2026-12-01).dat", "base.dat", File},
        {"base (Mary O'Neil Jr.'s conflicted copy 2026-12-01).dat", "base.dat", File},
        {"base ( 's conflicted copy 2026-12-01).dat", "base.dat", File},
        {"work.sync-conflict-20261201-101010-ABCDEF7.dat", "work.dat", File},
        {"work (conflicted copy 2026-12-01 101010).dat", "work.dat", File},
        {"work (Quen's conflicted copy 2026-12-01).dat", "work.dat", File},
        // Fits base.dat with the name "x) (Quen", but "base (x).dat" is there.
        {"base (x) (Quen's conflicted copy 2026-12-01).dat", "base (x).dat", File},
        {"base (x).sync-conflict-20261201-101010-ABCDEF7.dat", "base (x).dat", File},
        // Another diary's, or none at all.
        {"other (conflicted copy 2026-12-01 101010).dat", nullptr, File},
        {"xbase (conflicted copy 2026-12-01 101010).dat", nullptr, File},
        {"base.dat", nullptr, File},
        {"base-20261201.dat", nullptr, File},
        {"base.bak", nullptr, File},
        // Near misses.
        {"base.sync-conflict-20261201-101010-ABCDEF7.txt", nullptr, File},
        {"base.sync-conflict-20261201-101010-ABCDEF7", nullptr, File},
        {"base.sync-conflict-20261201-101010-ABCDEF7.dat.tmp-abc123", nullptr, File},
        {"base.sync-conflict-20261201-101010.dat", nullptr, File},
        {"base.sync-conflict-20261201-101010-.dat", nullptr, File},
        {"base.sync-conflict-20261201-101010-ABC_EF7.dat", nullptr, File},
        {"base.sync-conflict-2026120-101010-ABCDEF7.dat", nullptr, File},
        {"base.sync-conflict-2026120a-101010-ABCDEF7.dat", nullptr, File},
        {"base.sync-conflict-20261201-10101x-ABCDEF7.dat", nullptr, File},
        {"base.sync-conflict-20261201101010-ABCDEF7.dat", nullptr, File},
        {"base (conflicted copy 2026-12-01 10101).dat", nullptr, File},
        {"base (conflicted copy 2026-12-O1 101010).dat", nullptr, File},
        {"base (conflicted copy 2026-12-01).dat", nullptr, File},
        {"base (conflicted copy 2026-12-01 101010)", nullptr, File},
        {"base(conflicted copy 2026-12-01 101010).dat", nullptr, File},
        {"base ('s conflicted copy 2026-12-01).dat", nullptr, File},
        {"base (Quen's conflicted copy 2026-12-01 101010).dat", nullptr, File},
        {"base (Quen's conflicted copy 2026-12-01) (1).dat", nullptr, File},
        {"base (Quen's conflicted copy 26-12-01).dat", nullptr, File},
        {"base (Quen's conflicted copy 2026-12-01.dat", nullptr, File},
        {"base (Quen's copy 2026-12-01).dat", nullptr, File},
        // A matching name that is not a file.
        {"base.sync-conflict-20261202-101010-LINK.dat", nullptr, Link},
        {"base (conflicted copy 2026-12-02 101010).dat", nullptr, Fifo},
        {"base (Dir's conflicted copy 2026-12-02).dat", nullptr, Folder},
    };
    const char* diaries[] = {"base.dat", "work.dat", "base (x).dat"};
    // The diaries must be in place before the first search, since the owner of a copy can depend
    // on which diaries lie beside it.
    for (const char* diary : diaries)
        WriteFile(temp_.File(diary), "a diary");
    std::map<std::string, std::vector<std::string>> expected;
    for (const Case& c : cases) {
        const std::string path = temp_.File(c.name);
        switch (c.kind) {
        case File:
            WriteFile(path, "a copy");
            break;
        case Link:
            // The link leads to the real diary, a regular file, so a check that followed it would
            // wrongly accept this row.
            ASSERT_EQ(::symlink(data_.c_str(), path.c_str()), 0);
            break;
        case Fifo:
            // Opening a FIFO for reading normally blocks until a writer appears, so a search that
            // opened its candidates could hang here.
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Folder:
            ASSERT_TRUE(fs::create_directory(path));
            break;
        }
        if (c.diary) expected[c.diary].push_back(path);
    }
    for (const char* diary : diaries) {
        std::vector<std::string> want = expected[diary];
        // The search is expected to return its paths in sorted order, while the wanted ones were
        // gathered in the order of the table.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(FindConflictCopies(temp_.File(diary)), want) << diary;
    }
    // A diary without an extension has copies without one.
    WriteFile(temp_.File("plain"), "a diary");
    WriteFile(temp_.File("plain.sync-conflict-20261201-101010-ABCDEF7"), "a copy");
    EXPECT_EQ(FindConflictCopies(temp_.File("plain")),
              std::vector<std::string>{temp_.File("plain.sync-conflict-20261201-101010-ABCDEF7")});
    // A folder that does not exist yields an empty list, not an error.
    EXPECT_EQ(FindConflictCopies(temp_.File("nowhere/base.dat")), std::vector<std::string>{});
}

TEST_F(ConflictCopiesTest, MovesACopyWithItsBytesIntoAFolderForTheUserAlone) {
    const std::string name = "base (Quen's conflicted copy 2026-12-01).dat";
    // The ten bytes written out and the literal's closing zero make 11, so the content has zeros
    // at both ends that must survive the move.
    const std::string bytes("\0\0\x01 copy\xff\x80", 11);
    WriteFile(temp_.File(name), bytes);
    const MoveResult moved = MoveIntoBackups(data_, temp_.File(name));
    ASSERT_TRUE(moved.Ok) << moved.Message;
    EXPECT_EQ(moved.Path, Backups() + "/" + name);
    EXPECT_EQ(moved.Message, "");
    EXPECT_EQ(ReadFile(moved.Path), bytes);
    EXPECT_FALSE(FileExists(temp_.File(name)));
    EXPECT_EQ(ReadFile(data_), "the diary");
    struct stat st;
    ASSERT_EQ(::stat(Backups().c_str(), &st), 0);
    // st_mode also holds the file type; the mask 07777 leaves the permission, set-id and sticky
    // bits. SetUp made no such folder, so this is the mode that the move gave it.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // The copy now lies in backups under its old name, so an empty result also shows that the
    // search does not look in there.
    EXPECT_EQ(FindConflictCopies(data_), std::vector<std::string>{});
}

TEST_F(ConflictCopiesTest, ATakenNameGetsANumberAndNoFileIsReplaced) {
    const std::string names[] = {"base.sync-conflict-20261201-101010-ABCDEF7.dat",
                                 "base (conflicted copy 2026-12-01 101010).dat", "plain-copy"};
    for (const std::string& name : names) {
        const fs::path p(name);
        // Only the last extension is split off: a sync-conflict name keeps its inner dot in the
        // stem, and the number goes before ".dat". The name "plain-copy" has no extension, so its
        // number goes at the very end.
        const std::string stem = p.has_extension() ? p.stem().string() : name;
        const std::string ext = p.extension().string();
        std::vector<std::string> want;
        for (int round = 1; round <= 3; ++round) {
            WriteFile(temp_.File(name), name + " version " + std::to_string(round));
            const MoveResult moved = MoveIntoBackups(data_, temp_.File(name));
            ASSERT_TRUE(moved.Ok) << moved.Message;
            // The first move keeps the name and numbering starts at 2: "plain-copy",
            // "plain-copy-2", "plain-copy-3".
            const std::string target = round == 1 ? name : stem + "-" + std::to_string(round) + ext;
            EXPECT_EQ(moved.Path, Backups() + "/" + target);
            EXPECT_FALSE(FileExists(temp_.File(name)));
            want.push_back(target);
        }
        // The files are read only after the last round, so a later move that replaced an earlier
        // copy would show up here. Entry i holds version i + 1.
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(ReadFile(Backups() + "/" + want[i]),
                      name + " version " + std::to_string(i + 1));
    }
}

TEST_F(ConflictCopiesTest, TheDailyCleanUpNeverRemovesAMovedCopy) {
    // The folder holds the copies of every diary beside it. An eight-digit
    // device would end the name like a daily copy of the diary
    // "base.sync-conflict-20261201-101010.dat": it gets a number instead.
    const std::string odd = "base.sync-conflict-20261201-101010-12345678.dat";
    const std::string other = temp_.File("base.sync-conflict-20261201-101010.dat");
    const std::string names[] = {odd, "base.sync-conflict-20261201-101010-ABCDEF7.dat",
                                 "base (conflicted copy 2026-12-01 101010).dat",
                                 "base (Quen's conflicted copy 2026-12-01).dat"};
    std::set<std::string> moved;
    for (const std::string& name : names) {
        WriteFile(temp_.File(name), name);
        const MoveResult r = MoveIntoBackups(data_, temp_.File(name));
        ASSERT_TRUE(r.Ok) << r.Message;
        // The extra 1 skips the slash between the folder and the file name.
        moved.insert(r.Path.substr(Backups().size() + 1));
    }
    // This copy was the first to be moved, into a folder without any files, so the number comes
    // from the shape of its name and not from a name already taken.
    EXPECT_TRUE(moved.count("base.sync-conflict-20261201-101010-12345678-2.dat"));
    WriteFile(other, "another diary");
    // With a keep of 1 each diary has to drop its previous daily copy on days 2 to 5, and the
    // moved copies lie beside them each time.
    for (int day = 1; day <= 5; ++day) {
        ASSERT_TRUE(KeepDailyBackup(data_, 2026, 12, day, 1).Ok);
        ASSERT_TRUE(KeepDailyBackup(other, 2026, 12, day, 1).Ok);
    }
    std::set<std::string> want = moved;
    want.insert("base-20261205.dat");
    // This is the other diary's daily copy: its stem "base.sync-conflict-20261201-101010" followed
    // by the date. It has exactly the shape of a conflict copy with an eight-digit device, which
    // is why the two kinds could be confused.
    want.insert("base.sync-conflict-20261201-101010-20261205.dat");
    EXPECT_EQ(Names(Backups()), want);
}

TEST_F(ConflictCopiesTest, FailuresAreToldAndLeaveTheCopyWhereItWas) {
    const std::string copy = temp_.File("base (conflicted copy 2026-12-01 101010).dat");
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. An ASSERT inside
        // one returns from the lambda only, so the case itself still goes on.
        void (*setUp)(const std::string& dir, const std::string& copy);
        const char* reason;
    };
    const Case cases[] = {
        {"no copy", [](const std::string&, const std::string&) {}, "No such file or directory"},
        {"a link",
         [](const std::string& dir, const std::string& copy) {
             WriteFile(dir + "/target", "x");
             ASSERT_EQ(::symlink((dir + "/target").c_str(), copy.c_str()), 0);
         },
         "symbolic link"},
        {"a file where the folder goes",
         [](const std::string& dir, const std::string& copy) {
             WriteFile(copy, "copy");
             WriteFile(dir + "/backups", "in the way");
         },
         "not a folder"},
    };
    for (const Case& c : cases) {
        // The backups path may be a file here, and remove_all deletes that as well as a folder.
        // The next call removes a link itself and leaves its target.
        fs::remove_all(Backups());
        fs::remove(copy);
        c.setUp(dir_, copy);
        struct stat before {};
        // lstat describes the link itself, where stat would report on the target. In the case
        // without a copy it fails, so had is false.
        const bool had = ::lstat(copy.c_str(), &before) == 0;
        const MoveResult r = MoveIntoBackups(data_, copy);
        EXPECT_FALSE(r.Ok) << c.what;
        EXPECT_EQ(r.Path, "") << c.what;
        // The message has to name the copy concerned as well as the reason, so the user can tell
        // which file is still waiting.
        EXPECT_NE(r.Message.find(copy), std::string::npos) << r.Message;
        EXPECT_NE(r.Message.find(c.reason), std::string::npos) << r.Message;
        struct stat after {};
        // A copy that was there must still be there, and one that was not must not have appeared.
        EXPECT_EQ(::lstat(copy.c_str(), &after) == 0, had) << c.what;
        if (had) {
            // The same inode number speaks for the original file being left in place, not moved
            // away and written anew.
            EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
        }
        fs::remove_all(Backups());
    }
    // The diary is never taken for a copy of itself.
    const MoveResult self = MoveIntoBackups(data_, data_);
    EXPECT_FALSE(self.Ok);
    EXPECT_EQ(ReadFile(data_), "the diary");
}

TEST_F(ConflictCopiesTest, AFolderThatCannotBeWrittenFailsAndKeepsTheCopy) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
    const std::string copy = temp_.File("base.sync-conflict-20261201-101010-ABCDEF7.dat");
    WriteFile(copy, "copy");
    ASSERT_TRUE(fs::create_directory(Backups()));
    // Read and execute rights still let the folder be entered and listed, so the failure comes
    // from creating a file in it.
    fs::permissions(Backups(), fs::perms::owner_read | fs::perms::owner_exec);
    const MoveResult r = MoveIntoBackups(data_, copy);
    // The rights come back before the checks, so that the folder can be listed and cleared
    // whatever the outcome.
    fs::permissions(Backups(), fs::perms::owner_all);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Message.find(copy), std::string::npos) << r.Message;
    EXPECT_NE(r.Message.find("Permission denied"), std::string::npos) << r.Message;
    EXPECT_EQ(ReadFile(copy), "copy");
    // An empty folder shows that the failed move left no partial file behind.
    EXPECT_EQ(Names(Backups()), std::set<std::string>{});
}

// The copies go where the daily copies may go, and nowhere else: a backups
// folder reached through a link, another user's, or one that others may write
// into is not used, and the copy stays where it was.
TEST_F(ConflictCopiesTest, ABackupsFolderThatIsNotTheUsersOwnIsNotUsed) {
    struct Case {
        const char* what;
        // Receives the backups path to create and a second path that can serve as the target of a
        // link.
        std::function<void(const std::string& backups, const std::string& elsewhere)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a link to a folder anyone may write",
         [](const std::string& backups, const std::string& elsewhere) {
             ASSERT_TRUE(fs::create_directory(elsewhere));
             // The mode is set by a separate call because the umask takes bits away from a folder
             // as it is created.
             ASSERT_EQ(::chmod(elsewhere.c_str(), 0777), 0);
             ASSERT_EQ(::symlink(elsewhere.c_str(), backups.c_str()), 0);
         },
         "it is a symbolic link"},
        {"a link to a folder of the user's own",
         [](const std::string& backups, const std::string& elsewhere) {
             // The target is private to the user, so this refusal can only rest on the link and
             // not on the rights of the folder behind it.
             ASSERT_TRUE(fs::create_directory(elsewhere));
             ASSERT_EQ(::chmod(elsewhere.c_str(), 0700), 0);
             ASSERT_EQ(::symlink(elsewhere.c_str(), backups.c_str()), 0);
         },
         "it is a symbolic link"},
        {"a folder anyone may write",
         [](const std::string& backups, const std::string&) {
             ASSERT_TRUE(fs::create_directory(backups));
             ASSERT_EQ(::chmod(backups.c_str(), 0777), 0);
         },
         "others may write into it"},
        {"a folder the group may write",
         [](const std::string& backups, const std::string&) {
             ASSERT_TRUE(fs::create_directory(backups));
             // Mode 0770 gives others nothing, so this row tests the group's write bit by itself.
             ASSERT_EQ(::chmod(backups.c_str(), 0770), 0);
         },
         "others may write into it"},
    };
    const std::string copy = temp_.File("base.sync-conflict-20261201-101010-ABCDEF7.dat");
    const std::string elsewhere = temp_.File("elsewhere");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all deletes a link without following it, so the folder behind it needs its own
        // removal.
        fs::remove_all(Backups());
        fs::remove_all(elsewhere);
        c.make(Backups(), elsewhere);
        WriteFile(copy, "copy");
        struct stat before {};
        ASSERT_EQ(::lstat(copy.c_str(), &before), 0);
        const MoveResult r = MoveIntoBackups(data_, copy);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Path, "");
        // The whole text is compared, so the copy, the folder, the reason and the rule in brackets
        // must all be there. A change of wording has to be made here too.
        EXPECT_EQ(r.Message, "The conflict copy " + copy + " was not moved into " + Backups() +
                                 ": the folder is not used, because " + c.reason +
                                 " (it must be the user's own, and nobody else may write into "
                                 "it)");
        struct stat after {};
        ASSERT_EQ(::lstat(copy.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(ReadFile(copy), "copy");
        // When backups is a link, this lists the folder behind it, so it also shows that nothing
        // was written through the link.
        EXPECT_EQ(Names(Backups()), std::set<std::string>{});
        // The daily copies keep the same rule.
        EXPECT_NE(UnsafeBackupFolder(Backups()).find(c.reason), std::string::npos);
        EXPECT_FALSE(KeepDailyBackup(data_, 2026, 12, 1).Ok);
    }
    // Another user's folder, where the test may make one.
    if (::geteuid() == 0) {
        // Only root may give a folder to another user, so this part runs for root alone.
        fs::remove_all(Backups());
        ASSERT_TRUE(fs::create_directory(Backups()));
        // With mode 0700 nobody but the owner can write, which leaves the ownership as the only
        // ground for refusal.
        ASSERT_EQ(::chmod(Backups().c_str(), 0700), 0);
        ASSERT_EQ(::chown(Backups().c_str(), 65534, 65534), 0);
        // The copy is still in place from the last round of the loop, as that move was refused.
        const MoveResult r = MoveIntoBackups(data_, copy);
        EXPECT_FALSE(r.Ok);
        EXPECT_NE(r.Message.find("it belongs to another user (uid 65534)"), std::string::npos)
            << r.Message;
        EXPECT_EQ(ReadFile(copy), "copy");
    }
}

// A copy is put away only once the diary holds each of its records: its
// category, start, end and comment, on a day of its date.
TEST(RecordMissingFrom, NamesTheFirstRecordOfTheCopyTheDiaryLacks) {
    // Times are minutes since midnight: 540 is 09:00 and 600 is 10:00, as the expected messages
    // show.
    struct Rec {
        int day;
        const char* category;
        int32_t start, stop;
        const char* comment;
    };
    // Fills a diary with one stored day for each inner list. The day takes its date from the first
    // record, so the records of one list must share a day number.
    auto make = [](const std::vector<std::vector<Rec>>& days, Diary& diary) {
        for (const auto& records : days) {
            auto* day = diary.days.At<TTimeArray>(diary.days.Add());
            day->Date = records.empty() ? 0 : DateToSerial(2026, 12, records[0].day);
            for (const Rec& r : records) {
                auto* record = day->At<TRecord>(day->Add());
                // A record keeps its category in Name.
                record->Name = r.category;
                record->Start = r.start;
                record->Stop = r.stop;
                record->Comment = r.comment;
            }
        }
    };
    const Rec work{15, "Work", 540, 600, "x"};
    struct Case {
        const char* what;
        std::vector<std::vector<Rec>> diary;
        std::string missing;
    };
    // Each row with a message changes one thing about the record, or has no days at all. The
    // message describes the copy's record, not the diary's near match: with an end of 601 in the
    // diary it still says 09:00-10:00. The second row has two stored days for December 15, so a
    // search that stopped at the first would miss the record.
    const Case cases[] = {
        {"the same record on its date", {{work}}, ""},
        {"in the second day of its date", {{{15, "Sport", 0, 60, ""}}, {work}}, ""},
        {"beside others in a closed version", {{{15, "Sport", 0, 60, ""}, work}}, ""},
        {"on another date", {{{16, "Work", 540, 600, "x"}}}, "day 2026-12-15, Work 09:00-10:00"},
        {"another end", {{{15, "Work", 540, 601, "x"}}}, "day 2026-12-15, Work 09:00-10:00"},
        {"another comment", {{{15, "Work", 540, 600, "y"}}}, "day 2026-12-15, Work 09:00-10:00"},
        {"another category", {{{15, "Play", 540, 600, "x"}}}, "day 2026-12-15, Work 09:00-10:00"},
        {"no days", {}, "day 2026-12-15, Work 09:00-10:00"},
    };
    Diary copy, none;
    make({{work}}, copy);
    for (const Case& c : cases) {
        Diary diary;
        make(c.diary, diary);
        EXPECT_EQ(RecordMissingFrom(copy, diary), c.missing) << c.what;
    }
    // An empty copy has no record that could be missing, so the answer is empty even for an empty
    // diary.
    EXPECT_EQ(RecordMissingFrom(none, none), "");
}

} // namespace
} // namespace zorvan

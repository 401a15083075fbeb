// Where a diary's files are and who may write them: the home without HOME,
// the names of the copies and locks of diaries not named *.dat, the folder of
// the daily copies, diaries the user may not write, and diaries in folders
// that do not exist.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/backups.h"
#include "data/datafile.h"
#include "data/lock.h"
#include "data/paths.h"
#include "data/store.h"
#include "support/tempdir.h"
#include "support/test_environment.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Each day count gives different bytes, so the tests use the count as a mark: DiaryBytes(1) is the
// old content and DiaryBytes(2) the new, and a comparison tells which one a file or copy holds.
std::string DiaryBytes(int days) {
    Diary d;
    d.categories.At<TCategory>(d.categories.Add())->Name = "Work";
    for (int i = 0; i < days; ++i) {
        auto* day = d.days.At<TTimeArray>(d.days.Add());
        day->Date = 45000 + i;
        auto* record = day->At<TRecord>(day->Add());
        record->Name = "Work";
        record->Stop = 60;
    }
    return SaveTablesToBytes(d);
}

// Local noon on 15 December 2026, used as the clock of a DiaryStore so that the names of daily
// copies end in 20261215. Months count from 0, hence 11, and years from 1900. The -1 lets mktime
// find out whether summer time applies.
std::time_t Noon20261215() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 15;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The file names directly inside a folder, sorted because directory_iterator promises no order.
// With the error code, a folder that cannot be opened gives an empty list and no exception.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// lstat looks at the path itself and not at what a link points to. The mask drops the file type
// and keeps the permission, set-id and sticky bits. A path that cannot be read gives 0, the same
// as a file with no permissions.
mode_t Mode(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Another user's files can be made only with root's rights.
bool IsRoot() {
    return ::geteuid() == 0;
}

// Sets a variable, or unsets it (nullopt), for the life of the object.
class Variable {
  public:
    Variable(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied into a string before the variable changes, because a later
        // setenv or unsetenv may invalidate the pointer from getenv. An unset variable leaves old_
        // empty, which is not the same as one set to an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Runs also when an ASSERT leaves the test early, so a changed HOME does not reach the tests
    // that follow.
    ~Variable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The home that getpwuid gives for the effective user, as the value to compare with. The text is
// copied into the returned string because getpwuid may reuse its storage on the next call. No
// entry gives an empty string.
std::string DatabaseHome() {
    const struct passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// ---- the home ----

struct HomeCase {
    // Becomes part of the test's name through the lambda at the end of the instantiation, so it
    // may hold only letters, digits and underscores and must differ from the others in the suite.
    const char* name;
    std::optional<std::string> home; // nullopt: HOME is not set
};

class HomeTest : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeTest, WithoutAnAbsoluteHomeTheUserDatabaseGivesIt) {
    const HomeCase& c = GetParam();
    // Without an entry for the user there is nothing to compare with, so the test stops here.
    ASSERT_FALSE(DatabaseHome().empty());
    Variable home("HOME", c.home);
    // Unset so that the data folder is worked out from the home; a value from the tester's own
    // session could change the result.
    Variable data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(HomeDirectory(), DatabaseHome());
    EXPECT_EQ(UserDataDirectory(), JoinPath(DatabaseHome(), ".local/share/zorvan/"));
}

INSTANTIATE_TEST_SUITE_P(Cases, HomeTest,
                         ::testing::Values(HomeCase{"unset", std::nullopt}, HomeCase{"empty", ""},
                                           HomeCase{"relative", "somewhere"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The static zorvan-cli reads /etc/passwd itself, and finds the same home.
TEST(HomeTest, ThePasswordFileAloneGivesTheSameHome) {
    ASSERT_FALSE(DatabaseHome().empty());
    Variable home("HOME", std::nullopt);
    // The choice outlasts this call, so it is set back to System right after the one lookup,
    // before a check can report anything. Later tests then get the usual lookup again.
    UseUserDatabase(UserDatabase::LocalFile);
    const std::string found = HomeDirectory();
    UseUserDatabase(UserDatabase::System);
    EXPECT_EQ(found, DatabaseHome());
}

// ---- the names of a diary's files ----

struct NameCase {
    const char* name;
    // Works out one kind of file name from the diary's full path, so that one test body covers the
    // backup, both locks and the daily copy.
    std::function<std::string(const std::string& data)> file;
    const char* diary;    // in the test's folder
    const char* expected; // in the test's folder
};

class DiaryNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DiaryNamesTest, ADiaryNotNamedDatKeepsItsWholeName) {
    const NameCase& c = GetParam();
    // Diary and expected name get the same folder in front, so the comparison also covers where
    // the file lies: "/d/work.old" must give "/d/backups/work.old-20261215.dat".
    EXPECT_EQ(c.file(std::string("/d/") + c.diary), std::string("/d/") + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiaryNamesTest,
    ::testing::Values(
        NameCase{"bak", [](const std::string& d) { return DiaryStore(d).BackupPath(); }, "work.old",
                 "work.old.bak"},
        NameCase{"lock", [](const std::string& d) { return DiaryLock::LockPath(d); }, "work.old",
                 "work.old.lock"},
        NameCase{
            "windowlock",
            [](const std::string& d) { return DiaryLock::LockPath(d, DiaryLock::Role::Window); },
            "work.old", "work.old.window-lock"},
        NameCase{"daily", [](const std::string& d) { return DailyBackupPath(d, 2026, 12, 15); },
                 "work.old", "backups/work.old-20261215.dat"},
        NameCase{"dailyofatxt",
                 [](const std::string& d) { return DailyBackupPath(d, 2026, 12, 15); }, "x.txt",
                 "backups/x.txt-20261215.dat"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two diaries of one name before their extensions, written one after the
// other: each keeps its own copies.
TEST(DiaryNamesTest, WritingOneDiaryLeavesTheCopiesOfItsNamesakeAlone) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    // Four different day counts, 1 and 2 on disk and 3 and 4 to be written, so each copy shows
    // which diary it came from and whether it was taken before or after the write.
    WriteFile(dir.File("work.dat"), DiaryBytes(1));
    WriteFile(dir.File("work.old"), DiaryBytes(2));
    DiaryStore work(dir.File("work.dat")), old(dir.File("work.old"));
    // Both stores get the same date. If both names were cut to "work", the two daily copies would
    // meet in backups/work-20261215.dat.
    work.Now = old.Now = Noon20261215;
    ASSERT_TRUE(work.Write(DiaryBytes(3)).Ok);
    ASSERT_TRUE(old.Write(DiaryBytes(4)).Ok);
    // The copies hold what each diary contained before its write: one day for work.dat, two for
    // work.old.
    EXPECT_EQ(ReadFile(dir.File("work.bak")), DiaryBytes(1));
    EXPECT_EQ(ReadFile(dir.File("work.old.bak")), DiaryBytes(2));
    EXPECT_EQ(ReadFile(dir.File("backups/work-20261215.dat")), DiaryBytes(1));
    EXPECT_EQ(ReadFile(dir.File("backups/work.old-20261215.dat")), DiaryBytes(2));
}

// ---- the folder of the daily copies ----

struct BackupFolderCase {
    const char* name;
    std::function<void(const TempDir&)> setUp; // makes backups/ in the folder
    // Giving a folder to another user takes root's rights, so without them such a case is skipped
    // and not failed.
    bool needsRoot;
};

class BackupFolderTest : public ::testing::TestWithParam<BackupFolderCase> {};

TEST_P(BackupFolderTest, AFolderNotTheUsersAloneIsNotUsed) {
    const BackupFolderCase& c = GetParam();
    if (c.needsRoot && !IsRoot()) {
        GTEST_SKIP() << "another user's folder needs root's rights";
    }
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    WriteFile(dir.File("base.dat"), DiaryBytes(1));
    c.setUp(dir);
    // The slash at the end makes the listing go through a link, so in the "link" case it shows the
    // content of the folder behind it. The same listing is taken after each attempt to show that
    // nothing was put there.
    const std::vector<std::string> before = Names(dir.File("backups/"));

    // The daily copy is first tried directly, to see its own refusal and message. After that the
    // same folder is met through DiaryStore::Write.
    const DailyBackupResult daily = KeepDailyBackup(dir.File("base.dat"), 2026, 12, 15);
    EXPECT_FALSE(daily.Ok);
    EXPECT_NE(daily.Message.find("the folder " + dir.File("backups") + " is not used"),
              std::string::npos)
        << daily.Message;
    EXPECT_EQ(Names(dir.File("backups/")), before);

    // The save goes on, and tells.
    DiaryStore store(dir.File("base.dat"));
    store.Now = Noon20261215;
    const SaveOutcome saved = store.Write(DiaryBytes(2));
    EXPECT_TRUE(saved.Ok) << saved.Message;
    // The refusal costs the daily copy and not the save: the write succeeds, the new bytes are in
    // place, and the one warning tells what was left out.
    ASSERT_EQ(saved.Warnings.size(), 1u);
    EXPECT_NE(saved.Warnings[0].find("The daily copy of the diary was not made"),
              std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("base.dat")), DiaryBytes(2));
    EXPECT_EQ(Names(dir.File("backups/")), before);
}

// The umask can take bits away from the mode given to mkdir, so chmod sets the exact mode
// afterwards. With a umask of 022, mkdir alone would turn 0777 into 0755 and the case would no
// longer test a folder that others may write.
void OwnFolder(const TempDir& dir, mode_t mode) {
    ASSERT_EQ(::mkdir(dir.File("backups").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(dir.File("backups").c_str(), mode), 0);
}

void ForeignFolder(const TempDir& dir, mode_t mode) {
    OwnFolder(dir, mode);
    // Root runs these cases, so any id other than root's makes the folder a stranger's. With mode
    // 0700 the owner is then the only thing wrong with it.
    ASSERT_EQ(::chown(dir.File("backups").c_str(), 65534, 65534), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupFolderTest,
    ::testing::Values(
        BackupFolderCase{"othersmaywrite", [](const TempDir& d) { OwnFolder(d, 0777); }, false},
        BackupFolderCase{"groupmaywrite", [](const TempDir& d) { OwnFolder(d, 0770); }, false},
        BackupFolderCase{"link",
                         [](const TempDir& d) {
                             // The folder behind the link belongs to the user and has mode 0700,
                             // so the link itself is the only reason left to refuse it.
                             ASSERT_EQ(::mkdir(d.File("elsewhere").c_str(), 0700), 0);
                             fs::create_symlink("elsewhere", d.File("backups"));
                         },
                         false},
        BackupFolderCase{"anotherusers", [](const TempDir& d) { ForeignFolder(d, 0700); }, true},
        BackupFolderCase{"anotherusersopentoall", [](const TempDir& d) { ForeignFolder(d, 0777); },
                         true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- diaries the user may not write ----

struct ReadOnlyCase {
    const char* name;
    mode_t mode;
    bool foreign; // owned by another user
};

class ReadOnlyDiaryTest : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyDiaryTest, IsReadButNeverWritten) {
    const ReadOnlyCase& c = GetParam();
    if (c.foreign && !IsRoot()) {
        GTEST_SKIP() << "another user's file needs root's rights";
    }
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string data = dir.File("base.dat");
    WriteFile(data, DiaryBytes(1));
    // Root may write a file whatever its mode, so under root these cases pass only if the store
    // judges by the permissions and not by whether a write would succeed.
    ASSERT_EQ(::chmod(data.c_str(), c.mode), 0);
    if (c.foreign) {
        ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
    }

    DiaryStore store(data);
    Diary diary;
    const OpenResult opened = store.Open(diary);
    EXPECT_EQ(opened.Status, LoadStatus::Complete);
    EXPECT_EQ(diary.days.Items.size(), 1u);
    EXPECT_TRUE(opened.ReadOnly);
    EXPECT_TRUE(store.ReadOnly());
    char mode[8];
    // Four octal digits with a leading zero, as the message shows them: mode 0440 gives "0440".
    // With the closing null that takes 5 of the 8 bytes.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
    EXPECT_EQ(store.ReadOnlyReason(),
              std::string("you may not write it (its permissions are ") + mode + ")");

    const SaveOutcome saved = store.Write(DiaryBytes(2));
    EXPECT_FALSE(saved.Ok);
    EXPECT_NE(saved.Message.find(store.ReadOnlyReason()), std::string::npos) << saved.Message;
    // A refused write leaves no trace: the bytes and the mode stay, and the folder holds no lock,
    // backup or backups folder beside the diary.
    EXPECT_EQ(ReadFile(data), DiaryBytes(1));
    EXPECT_EQ(Mode(data), c.mode);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"base.dat"});
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyDiaryTest,
                         ::testing::Values(ReadOnlyCase{"readable0444", 0444, false},
                                           ReadOnlyCase{"private0400", 0400, false},
                                           ReadOnlyCase{"group0440", 0440, false},
                                           ReadOnlyCase{"anotherusers0444", 0444, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Made read-only after it was read: the write still looks.
TEST(ReadOnlyDiaryTest, ADiaryMadeReadOnlyAfterItWasReadIsNotWritten) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string data = dir.File("base.dat");
    WriteFile(data, DiaryBytes(1));
    DiaryStore store(data);
    Diary diary;
    store.Open(diary);
    // The diary has to be writable when opened, or the refusal below could come from what Open
    // found and not from a fresh look by Write.
    ASSERT_FALSE(store.ReadOnly());
    ASSERT_EQ(::chmod(data.c_str(), 0444), 0);
    const SaveOutcome saved = store.Write(DiaryBytes(2));
    EXPECT_FALSE(saved.Ok);
    EXPECT_EQ(saved.Message, "you may not write it (its permissions are 0444)");
    EXPECT_EQ(ReadFile(data), DiaryBytes(1));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"base.dat"});
}

// ---- folders that do not exist ----

struct MissingFolderCase {
    const char* name;
    std::function<void(const TempDir&)> setUp;
    const char* diary;   // in the test's folder
    // The folder the message must name. For a link it is the folder of the link's target and not
    // the one that holds the link.
    const char* missing; // in the test's folder
};

class MissingFolderTest : public ::testing::TestWithParam<MissingFolderCase> {};

TEST_P(MissingFolderTest, TheMissingFolderIsNamed) {
    const MissingFolderCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    c.setUp(dir);
    // Taken after setUp, so the links and folders it made count as already there.
    const std::vector<std::string> before = Names(dir.Path());
    const std::string said = "the folder " + dir.File(c.missing) + " does not exist";

    std::string bytes;
    // The read reports NoFile, but its message names the folder as the cause, in the same words
    // that the write uses below.
    const LoadResult read = ReadFileBytes(dir.File(c.diary), bytes);
    EXPECT_EQ(read.Status, LoadStatus::NoFile);
    EXPECT_EQ(read.Message, said);

    DiaryStore store(dir.File(c.diary));
    Diary diary;
    store.Open(diary);
    const SaveOutcome saved = store.Write(DiaryBytes(1));
    EXPECT_FALSE(saved.Ok);
    EXPECT_EQ(saved.Message, said);
    // The write stops before it tries a daily copy, so there is no warning about one on top of the
    // error.
    EXPECT_TRUE(saved.Warnings.empty());
    // Nothing is made beside a link either: no lock, no copy.
    EXPECT_EQ(Names(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingFolderTest,
    ::testing::Values(MissingFolderCase{"linkintoamissingfolder",
                                        [](const TempDir& d) {
                                            // A relative target is resolved from the link's own
                                            // folder, so base.dat leads to missing/diary.dat in
                                            // the test's folder, which itself exists.
                                            fs::create_symlink("missing/diary.dat",
                                                               d.File("base.dat"));
                                        },
                                        "base.dat", "missing"},
                      MissingFolderCase{"linkintoamissingfolderfromanother",
                                        [](const TempDir& d) {
                                            fs::create_directories(d.File("app"));
                                            // An absolute target, since a relative "gone/deeper"
                                            // would be looked for below app/. Neither gone nor
                                            // deeper exists, and the message must name the deeper
                                            // one, which would hold the diary.
                                            fs::create_symlink(d.File("gone/deeper/diary.dat"),
                                                               d.File("app/base.dat"));
                                        },
                                        "app/base.dat", "gone/deeper"},
                      MissingFolderCase{"mistypedfolder", [](const TempDir&) {},
                                        "mistyped/base.dat", "mistyped"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zorvan

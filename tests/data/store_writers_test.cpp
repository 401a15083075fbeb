// One diary, many writers: what the store reads is never lost to what it
// writes, a store that changed nothing writes nothing, and a file that
// another writer replaced is merged instead of overwritten.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "data/backups.h"
#include "data/store.h"
#include "data/textforms.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

void AddDay(Diary& d, double date, const std::string& name) {
    auto* day = d.days.At<TTimeArray>(d.days.Add());
    day->Date = date;
    day->Name = name;
}

std::string Bytes(std::initializer_list<const char*> dayNames) {
    Diary d;
    d.categories.At<TCategory>(d.categories.Add())->Name = "Work";
    double date = 46000;
    for (const char* name : dayNames)
        AddDay(d, date++, name);
    return SaveTablesToBytes(d);
}

std::vector<std::string> DayNames(const std::string& bytes) {
    Diary d;
    EXPECT_EQ(LoadTablesFromBytes(bytes.data(), bytes.size(), d).Status, LoadStatus::Complete);
    std::vector<std::string> names;
    for (int32_t i = 0; i < d.days.Count(); ++i)
        names.push_back(d.days.At<TTimeArray>(i)->Name);
    return names;
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_ino;
}

// What a sync tool does: the new contents go to a file of its own, which is
// then renamed over the diary. It never takes the diary's lock.
void ReplaceByRename(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".syncthing.tmp";
    WriteFile(temporary, bytes);
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

class StoreWriters : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.Valid()); }
    std::string Data() const { return dir_.File("base.dat"); }
    TempDir dir_;
};

// A diary that could not be read, or was read in part and kept nowhere
// else, is opened read-only: every write is refused and the file stays as it
// was found.
TEST_F(StoreWriters, WhatCouldNotBeReadIsNeverWritten) {
    const std::string whole = Bytes({"a", "b", "c"});
    struct Case {
        const char* name;
        std::function<void(const std::string& data)> make;
        // Runs Open and Write with a limit on file sizes that the copy aside
        // cannot stay under, as a full disk would.
        bool fullDisk;
        const char* reason;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& d) { ASSERT_EQ(::mkfifo(d.c_str(), 0600), 0); }, false,
         "it could not be read: it is a FIFO, not a regular file"},
        {"folder", [](const std::string& d) { fs::create_directory(d); }, false,
         "it could not be read"},
        {"damaged, copy failed",
         [&](const std::string& d) { WriteFile(d, whole + std::string(200000, 'x')); }, true,
         "it is damaged and could not be copied aside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string data = dir.File("base.dat");
        c.make(data);
        struct stat before {};
        ASSERT_EQ(::lstat(data.c_str(), &before), 0);
        const std::string found = S_ISREG(before.st_mode) ? ReadFile(data) : "";

        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (c.fullDisk) {
                ::signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit = {100000, 100000};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            DiaryStore store(data);
            Diary d;
            const OpenResult opened = store.Open(d);
            AddDay(d, 46100, "typed after the warning");
            const SaveOutcome saved = store.Save(d);
            const std::string text = std::string(opened.ReadOnly && store.ReadOnly() ? "R" : "W") +
                                     (saved.Ok ? "S" : "F") + saved.Message;
            if (::write(report[1], text.data(), text.size()) < 0) ::_exit(2);
            ::_exit(0);
        }
        ::close(report[1]);
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        ::close(report[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(0, 2), "RF") << text;
        EXPECT_NE(text.find("the diary is open read-only: " + std::string(c.reason)),
                  std::string::npos)
            << text;

        struct stat after {};
        ASSERT_EQ(::lstat(data.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(ReadFile(data), found);
        }
        EXPECT_FALSE(FileExists(dir.File("base.bak")));
        EXPECT_FALSE(fs::exists(DailyBackupFolder(data)));
    }
}

TEST_F(StoreWriters, AStoreThatChangedNothingWritesNothing) {
    const std::string found = Bytes({"a", "b"});
    WriteFile(Data(), found);
    const ino_t inode = Inode(Data());
    DiaryStore store(Data());
    Diary d;
    ASSERT_EQ(store.Open(d).Status, LoadStatus::Complete);
    const SaveOutcome saved = store.Save(d);
    EXPECT_TRUE(saved.Ok) << saved.Message;
    EXPECT_FALSE(saved.Written);
    EXPECT_FALSE(saved.Merged);
    EXPECT_EQ(Inode(Data()), inode);
    EXPECT_EQ(ReadFile(Data()), found);
    EXPECT_FALSE(FileExists(dir_.File("base.bak")));
    EXPECT_FALSE(fs::exists(DailyBackupFolder(Data())));

    // Without a diary, an empty one is not written where there was none.
    TempDir empty;
    DiaryStore none(empty.File("base.dat"));
    Diary nothing;
    ASSERT_EQ(none.Open(nothing).Status, LoadStatus::NoFile);
    EXPECT_TRUE(none.Save(nothing).Ok);
    EXPECT_FALSE(FileExists(empty.File("base.dat")));
}

// Two runs on one day (the window twice, or zorvan-cli import twice): the
// day's copy is the diary as the day began, and base.bak the diary as each
// run found it.
TEST_F(StoreWriters, TheDaysFirstCopyOutlivesEveryLaterRunThatDay) {
    const std::string morning = Bytes({"a"});
    WriteFile(Data(), morning);
    std::string previous = morning;
    for (const char* day : {"b", "c", "d"}) {
        SCOPED_TRACE(day);
        DiaryStore run(Data());
        Diary d;
        ASSERT_EQ(run.Open(d).Status, LoadStatus::Complete);
        AddDay(d, 46200, day);
        ASSERT_TRUE(run.Save(d).Ok);
        EXPECT_EQ(ReadFile(dir_.File("base.bak")), previous);
        previous = ReadFile(Data());
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(
        ReadFile(DailyBackupPath(Data(), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)),
        morning);
}

// The window has the diary open; a sync tool replaces the file with another
// machine's copy; the window saves its own change: both are in the file, and
// stay there through the window's later saves.
TEST_F(StoreWriters, AFileReplacedBesideTheStoreIsMergedAndStaysMerged) {
    WriteFile(Data(), Bytes({"a"}));
    DiaryStore window(Data());
    Diary tables;
    ASSERT_EQ(window.Open(tables).Status, LoadStatus::Complete);

    ReplaceByRename(Data(), Bytes({"a", "from the other machine"}));
    AddDay(tables, 47000, "typed here");
    SaveOutcome saved = window.Save(tables);
    ASSERT_TRUE(saved.Ok) << saved.Message;
    EXPECT_TRUE(saved.Merged);
    EXPECT_TRUE(saved.Written);
    EXPECT_TRUE(saved.Report.conflicts.empty());
    ASSERT_EQ(saved.Report.daysIn.size(), 1u);
    const std::vector<std::string> both = {"a", "from the other machine", "typed here"};
    EXPECT_EQ(DayNames(ReadFile(Data())), both);
    EXPECT_EQ(DayNames(saved.MergedBytes), both);
    // The tables still lack the other machine's day (the window had more
    // changes to make before it took the merge in): the next save keeps it.
    AddDay(tables, 47001, "typed later");
    saved = window.Save(tables);
    ASSERT_TRUE(saved.Ok) << saved.Message;
    EXPECT_EQ(DayNames(ReadFile(Data())), (std::vector<std::string>{"a", "from the other machine",
                                                                    "typed here", "typed later"}));
}

TEST_F(StoreWriters, ReloadTakesWhatAnotherWriterSavedAndOnlyThat) {
    WriteFile(Data(), Bytes({"a"}));
    DiaryStore window(Data());
    Diary tables;
    ASSERT_EQ(window.Open(tables).Status, LoadStatus::Complete);
    TArray* days = &tables.days;

    EXPECT_FALSE(window.Reload(tables).Changed); // nothing happened
    ReplaceByRename(Data(), Bytes({"a", "b"}));
    const ReloadOutcome reloaded = window.Reload(tables);
    EXPECT_TRUE(reloaded.Changed);
    EXPECT_EQ(reloaded.Status, LoadStatus::Complete);
    EXPECT_EQ(&tables.days, days); // read in place
    EXPECT_EQ(tables.days.Count(), 2);
    EXPECT_FALSE(window.Reload(tables).Changed);

    // A damaged file is not taken: the tables stay as they are.
    const std::string cut = Bytes({"a", "b", "c"});
    ReplaceByRename(Data(), cut.substr(0, cut.size() - 3));
    const ReloadOutcome damaged = window.Reload(tables);
    EXPECT_TRUE(damaged.Changed);
    EXPECT_EQ(damaged.Status, LoadStatus::EndedEarly);
    EXPECT_EQ(tables.days.Count(), 2);

    // Nor is a file that went away: the next save puts the diary back.
    fs::remove(Data());
    EXPECT_FALSE(window.Reload(tables).Changed);
    AddDay(tables, 47000, "typed here");
    ASSERT_TRUE(window.Save(tables).Ok);
    EXPECT_EQ(DayNames(ReadFile(Data())), (std::vector<std::string>{"a", "b", "typed here"}));
}

TEST_F(StoreWriters, ADamagedFileFromAnotherWriterIsCopiedAsideBeforeItIsMerged) {
    WriteFile(Data(), Bytes({"a"}));
    DiaryStore window(Data());
    Diary tables;
    ASSERT_EQ(window.Open(tables).Status, LoadStatus::Complete);
    const std::string other = Bytes({"a", "b"}) + "junk";
    ReplaceByRename(Data(), other);
    AddDay(tables, 47000, "typed here");
    const SaveOutcome saved = window.Save(tables);
    ASSERT_TRUE(saved.Ok) << saved.Message;
    ASSERT_EQ(saved.Warnings.size(), 1u);
    EXPECT_NE(saved.Warnings[0].find("is damaged"), std::string::npos) << saved.Warnings[0];
    EXPECT_EQ(DayNames(ReadFile(Data())), (std::vector<std::string>{"a", "b", "typed here"}));
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(dir_.Path()))
        if (entry.path().filename().string().rfind("base.damaged-", 0) == 0) {
            ++copies;
            EXPECT_EQ(ReadFile(entry.path().string()), other);
        }
    EXPECT_EQ(copies, 1);
}

} // namespace
} // namespace zorvan

// The diary's files as a hostile or odd file system offers them: links and
// foreign files at the lock's place, a diary reached through a link, diaries
// not named base.dat, private diaries, FIFOs where files are expected, and
// summaries that the user did not write. Each case is a set-up of the folder
// and a command of the real zorvan-cli, bounded in time, so that a program
// that waits for ever fails the case instead of hanging the tests.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli_with.h"
#include "data/datafile.h"
#include "data/diaryindex.h"
#include "data/indexcache.h"
#include "data/lock.h"
#include "data/textforms.h"
#include "support/cli_run.h"
#include "support/tempdir.h"
#include "support/test_environment.h"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

using testsupport::CliRun;
using testsupport::FileExists;
using testsupport::Process;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::WriteFile;

// What the cases share: a folder with a diary of one closed day (week of
// 1 January 2001) and a CSV source with one record of another day.
struct Folder {
    // The temporary folder's path without a slash at its end. The test puts it in place of a
    // leading DIR in the arguments, so "DIR/base.dat" and Data() name the same file.
    std::string dir;
    // Taken by a set-up and kept here, because a lock local to the set-up would be released before
    // the command runs. The test also looks at this pointer to choose how the command is started:
    // a held lock means the run with the short wait.
    std::unique_ptr<DiaryLock> held; // a lock another program holds
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::string Data() const { return Path("base.dat"); }
    std::string Source() const { return Path("source.csv"); }
};

// The checks compare files with a fresh call of this function, so it has to build the same bytes
// at each call: fixed date, fixed names, nothing taken from the clock. Its one category is Work,
// which lets the word Sport serve as the mark of an import.
std::string DiaryBytes() {
    Diary diary;
    auto* work = diary.categories.At<TCategory>(diary.categories.Add());
    work->Name = "Work";
    work->Weight = 50;
    auto* day = diary.days.At<TTimeArray>(diary.days.Add());
    day->Date = DateToSerial(2001, 1, 1);
    // The day is closed, so its totals are filled in by hand to agree with its record: 540 - 480 =
    // 60 minutes of Work, and a value of 60 * 50 / 60 = 50.
    day->Closed = true;
    auto* r = day->At<TRecord>(day->Add());
    r->Name = "Work";
    r->Start = 480;
    r->Stop = 540;
    r->Duration = 60;
    r->Weight = 50;
    auto* t = day->Totals->At<TCategoryData>(day->Totals->Add());
    // Add gives the index of the new item and At takes it, as with the categories, days and
    // records above; the totals are a list of their own inside the day.
    t->Name = "Work";
    t->Weight = 50;
    t->Duration = 60;
    day->Totals->Duration = 60;
    day->Totals->Value = 50;
    return SaveTablesToBytes(diary);
}

// lstat looks at the link itself, not at what it points to, which IsLink depends on. A path that
// cannot be examined gives 0, which is neither a link nor a FIFO and has no permission bits, so
// the checks on a type or on bits such as 0600 fail for a missing file.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

bool IsLink(const std::string& path) {
    return S_ISLNK(ModeOf(path));
}

// std::system gives the shell's wait status, which is 0 just when the command ended normally with
// exit status 0. A shell that could not be started counts as a failure too.
bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Another user (nobody) can be played only with root's rights.
bool CanPlayAnotherUser() {
    // The user id is asked first, so without root's rights no shell is started. Both are needed:
    // root to take on another uid or give files away, setpriv to run a command as that uid.
    return ::geteuid() == 0 && Run("command -v setpriv >/dev/null 2>&1");
}

// Lets cat really open the file as uid 65534 without any supplementary groups, so the folders on
// the way count as well as the file's own mode. A closed folder would give false whatever the
// file's mode is, so a case that is about file modes has to open the folder first.
bool AnotherUserCanRead(const std::string& path) {
    return Run("setpriv --reuid=65534 --regid=65534 --clear-groups cat " + Quote(path) +
               " >/dev/null 2>&1");
}

// The names are sorted, because a directory is listed in no promised order and the checks compare
// whole lists. An error ends in an empty list instead of an exception, so a folder that does not
// exist reads like an empty one.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The local time's stamp that names a damaged-file copy.
std::string Stamp(std::time_t t) {
    // Eight digits of date, a dash and six of time make 15 characters, for example
    // 20010101-080000, which fit the buffer of 32 with the closing zero.
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A summary of the diary at data as the reports keep it, but listing a
// category the diary does not hold: what a forger would write.
void ForgeSummary(const std::string& data, const std::string& cachePath) {
    // One stat of the diary serves both the time handed to the genuine read and the stamp by which
    // the summary is looked up again, so the two speak of the same state of the file.
    struct stat st;
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    DiaryIndex genuine;
    // The genuine read has to leave a summary at cachePath, since the next step reads it from
    // there. The time passed in lies one minute after the diary's last status change.
    ASSERT_EQ(ReadWithSummary(genuine, data, cachePath, st.st_ctim.tv_sec + 60).Result.Status,
              LoadStatus::Complete);
    // Minus and plus infinity are the widest bounds a double can give, so no date lies outside
    // them.
    const double all = std::numeric_limits<double>::infinity();
    // The summary is asked for with the stamp of the diary as it stands. An empty optional ends
    // the helper at the next line, before it is dereferenced.
    std::optional<IndexSummary> summary = ReadIndexCache(cachePath, FileStamp::Of(st), -all, all);
    ASSERT_TRUE(summary);
    ASSERT_EQ(summary->Categories.size(), 1u);
    // One name is changed and the rest, the stamp included, stays genuine. The forgery therefore
    // still fits the diary, and what is left to turn it down is who owns the file or who may write
    // into its folder, which the cases change afterwards.
    summary->Categories[0].Name = "HACKED";
    ASSERT_TRUE(WriteIndexCache(cachePath, *summary));
}

// One row of the table. setUp gets the folder as something it may change, because two cases store
// a lock in it; check sees it as const. needsAnotherUser comes last and has a default, so rows
// that do not need root leave it out.
struct HostileCase {
    // Shown in the trace of a failure, and its letters and digits, cut to 40, become part of the
    // test's name.
    const char* name;
    std::function<void(Folder&)> setUp;
    std::vector<std::string> args; // "DIR" stands for the folder
    int status;
    const char* err;                          // a part of what is printed on stderr
    std::function<void(const Folder&)> check; // what must hold afterwards
    bool needsAnotherUser = false;
};

// A day the diary does not have, in a category it does not have. A successful import must
// therefore add both, and the word Sport in a data file shows that the import was written.
const std::string kNewRecord = "date,start,end,category,comment\n2026-12-14,08:00,09:00,Sport,x\n";

// The usual start of a set-up. It writes regular files with the helper's default modes, so cases
// about permissions change the mode after calling it.
void PlainDiary(const Folder& f) {
    WriteFile(f.Data(), DiaryBytes());
    WriteFile(f.Source(), kNewRecord);
}

// Making a FIFO does not open it. A plain open for reading would wait until a writer comes, and
// here none does, which is why the commands run under a time limit. The ASSERT leaves just this
// helper; the test looks for the failure after the set-up.
void Fifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// The diary's folder store/ and a link app/base.dat -> ../store/diary.dat.
void LinkedDiary(const Folder& f) {
    // The diary and the link get folders of their own, so that a check can tell files made beside
    // the diary from files made beside the link.
    fs::create_directories(f.Path("store"));
    fs::create_directories(f.Path("app"));
    WriteFile(f.Path("store/diary.dat"), DiaryBytes());
    // A relative target is resolved from the link's own folder, here app/, and not from the folder
    // the command runs in: app/../store/diary.dat.
    fs::create_symlink("../store/diary.dat", f.Path("app/base.dat"));
    WriteFile(f.Source(), kNewRecord);
}

// Looks for the category's name in the raw bytes of the data file. DiaryBytes has Work alone, so
// Sport can have come from nowhere but the source.
void ExpectImported(const std::string& data) {
    EXPECT_NE(ReadFile(data).find("Sport"), std::string::npos) << data;
}

// Runs when the suite is instantiated, before a test has its folder. The rows therefore hold
// functions to be called later and the word DIR in place of a path. Loops add one row per command,
// so one failing command does not hide the others.
std::vector<HostileCase> Cases() {
    std::vector<HostileCase> cases;
    const std::vector<std::string> import = {"import", "--data", "DIR/base.dat",
                                             "--from", "csv",    "DIR/source.csv"};

    // The lock's place.
    cases.push_back({"a link at the lock's place is neither followed nor replaced",
                     [](const Folder& f) {
                         // The diary and source are in order, so the link at base.lock is the one
                         // thing that can stop the import.
                         PlainDiary(f);
                         WriteFile(f.Path("victim"), "precious\n");
                         fs::create_symlink(f.Path("victim"), f.Path("base.lock"));
                     },
                     import, 1, "is not a plain file (it is a symbolic link)",
                     [](const Folder& f) {
                         // Three things must hold: the link's target keeps its text, the link is
                         // still a link and has not been replaced by a lock file, and the diary
                         // was not written without a lock.
                         EXPECT_EQ(ReadFile(f.Path("victim")), "precious\n");
                         EXPECT_TRUE(IsLink(f.Path("base.lock")));
                         EXPECT_EQ(ReadFile(f.Data()), DiaryBytes());
                     }});
    cases.push_back({"a file this program did not make at the lock's place is left alone",
                     [](const Folder& f) {
                         PlainDiary(f);
                         // A regular file this time, so its content is what tells it from a lock
                         // of this program.
                         WriteFile(f.Path("base.lock"), "ssh-ed25519 AAAA user@host\n");
                     },
                     import, 1, "was not made by this program",
                     [](const Folder& f) {
                         EXPECT_EQ(ReadFile(f.Path("base.lock")), "ssh-ed25519 AAAA user@host\n");
                     }});

    // One diary, one lock, however it is reached: a writer waits for the
    // write that holds it, and gives up after a while.
    cases.push_back({"the lock held through the real path holds the link's import off",
                     [](Folder& f) {
                         // The test's own process takes the lock by the diary's real path while
                         // the command comes by the link. They meet just when both paths lead to
                         // one lock beside store/diary.dat; a lock named after the path as given
                         // would let the import through.
                         LinkedDiary(f);
                         f.held = std::make_unique<DiaryLock>();
                         ASSERT_TRUE(f.held->TryLock(f.Path("store/diary.dat")));
                     },
                     {"import", "--data", "DIR/app/base.dat", "--from", "csv", "DIR/source.csv"},
                     1,
                     "is being written by ",
                     [](const Folder& f) {
                         EXPECT_EQ(ReadFile(f.Path("store/diary.dat")), DiaryBytes());
                         EXPECT_TRUE(IsLink(f.Path("app/base.dat")));
                     }});
    cases.push_back(
        {"the lock held through the link holds the real path's import off",
         [](Folder& f) {
             // The same the other way round: the lock is taken by the link and the command names
             // the real file, so TryLock has to follow the link just as the command does.
             LinkedDiary(f);
             f.held = std::make_unique<DiaryLock>();
             ASSERT_TRUE(f.held->TryLock(f.Path("app/base.dat")));
         },
         {"import", "--data", "DIR/store/diary.dat", "--from", "csv", "DIR/source.csv"},
         1,
         "is being written by ",
         [](const Folder& f) { EXPECT_EQ(ReadFile(f.Path("store/diary.dat")), DiaryBytes()); }});
    cases.push_back({"saving through a link writes its target and keeps the link",
                     LinkedDiary,
                     {"import", "--data", "DIR/app/base.dat", "--from", "csv", "DIR/source.csv"},
                     0,
                     "",
                     [](const Folder& f) {
                         // A save that renames a new file over the path as given would put a
                         // regular file in the link's place and leave the old diary in store/
                         // unchanged. This check and the next one catch the two halves of that.
                         EXPECT_TRUE(IsLink(f.Path("app/base.dat")));
                         ExpectImported(f.Path("store/diary.dat"));
                         // The copies are the diary's, beside it.
                         EXPECT_EQ(ReadFile(f.Path("store/diary.bak")), DiaryBytes());
                         // The link is alone in app/: no copy, no backups folder and no lock was
                         // left beside it.
                         EXPECT_EQ(Names(f.Path("app")), std::vector<std::string>{"base.dat"});
                     }});

    // Copies named after their diary.
    cases.push_back({"a diary beside base.dat keeps its copies under its own name",
                     [](const Folder& f) {
                         PlainDiary(f);
                         // The marker text stands for the copy of another diary in the same
                         // folder. If the copies of other.dat were given a fixed name, it would be
                         // overwritten.
                         WriteFile(f.Path("base.bak"), "base.dat as it was");
                         WriteFile(f.Path("other.dat"), DiaryBytes());
                     },
                     {"import", "--data", "DIR/other.dat", "--from", "csv", "DIR/source.csv"},
                     0,
                     "",
                     [](const Folder& f) {
                         EXPECT_EQ(ReadFile(f.Path("base.bak")), "base.dat as it was");
                         EXPECT_EQ(ReadFile(f.Path("other.bak")), DiaryBytes());
                         ExpectImported(f.Path("other.dat"));
                         // rfind from position 0 can match just at the start, so it is a test for
                         // a prefix. A daily copy named base-... would belong to the wrong diary.
                         for (const std::string& name : Names(f.Path("backups")))
                             EXPECT_EQ(name.rfind("other-", 0), 0u) << name;
                         EXPECT_FALSE(FileExists(f.Path("base.lock")));
                     }});
    cases.push_back({"a damaged-file copy never replaces one made in the same second",
                     [](const Folder& f) {
                         // Twenty bytes are less than the whole tables, so the diary is damaged
                         // and the import has to copy it away and stop.
                         WriteFile(f.Data(), DiaryBytes().substr(0, 20));
                         WriteFile(f.Source(), kNewRecord);
                         // Copies of every second the command can run in.
                         const std::time_t now = std::time(nullptr);
                         // From now - 1 to now + 30, both included, makes 32 files. They take the
                         // plain name of whichever of these seconds the command runs in, so its
                         // own copy has to find another name.
                         for (std::time_t t = now - 1; t <= now + 30; ++t)
                             WriteFile(f.Path("base.damaged-" + Stamp(t) + ".dat"), "older copy");
                     },
                     import, 1, "the file as found was copied to",
                     [](const Folder& f) {
                         // The copies are sorted by content and not by name, because the new one's
                         // name is not known beforehand. One with other bytes is counted in
                         // neither group and shows up as a wrong sum.
                         int older = 0, made = 0;
                         for (const std::string& name : Names(f.dir)) {
                             if (name.rfind("base.damaged-", 0) != 0) continue;
                             const std::string bytes = ReadFile(f.Path(name));
                             if (bytes == "older copy")
                                 ++older;
                             else if (bytes == DiaryBytes().substr(0, 20))
                                 ++made;
                         }
                         // 32 older copies as written above, and beside them exactly one with the
                         // damaged bytes: nothing was replaced and the new copy was made.
                         EXPECT_EQ(older, 32);
                         EXPECT_EQ(made, 1);
                     }});

    // A diary not named .dat keeps its whole name in its copies.
    cases.push_back({"a diary not named .dat never takes the copies of its namesake",
                     [](const Folder& f) {
                         // work.dat and work.old differ just in their ending. Cutting any ending
                         // off would give both the copy work.bak, which the marker text below
                         // would show.
                         WriteFile(f.Path("work.dat"), DiaryBytes());
                         WriteFile(f.Path("work.bak"), "work.dat as it was");
                         WriteFile(f.Path("work.old"), DiaryBytes());
                         WriteFile(f.Source(), kNewRecord);
                     },
                     {"import", "--data", "DIR/work.old", "--from", "csv", "DIR/source.csv"},
                     0,
                     "",
                     [](const Folder& f) {
                         ExpectImported(f.Path("work.old"));
                         EXPECT_EQ(ReadFile(f.Path("work.bak")), "work.dat as it was");
                         // The whole name is kept before .bak, while a diary named other.dat gets
                         // other.bak.
                         EXPECT_EQ(ReadFile(f.Path("work.old.bak")), DiaryBytes());
                         EXPECT_EQ(ReadFile(f.Path("work.dat")), DiaryBytes());
                         const std::vector<std::string> copies = Names(f.Path("backups"));
                         // ASSERT, because the next line reads copies[0].
                         ASSERT_EQ(copies.size(), 1u);
                         EXPECT_EQ(copies[0].rfind("work.old-", 0), 0u) << copies[0];
                     }});

    // The daily copies only in a folder of the user's alone.
    cases.push_back({"a backups folder of another user open to all is not used",
                     [](const Folder& f) {
                         PlainDiary(f);
                         // mkdir takes the umask off the mode it is given, for example 0777
                         // becomes 0755 under 022, so chmod sets the mode again. The chown needs
                         // root, hence the flag at the end of the row.
                         ASSERT_EQ(::mkdir(f.Path("backups").c_str(), 0777), 0);
                         ASSERT_EQ(::chmod(f.Path("backups").c_str(), 0777), 0);
                         ASSERT_EQ(::chown(f.Path("backups").c_str(), 65534, 65534), 0);
                     },
                     import, 0, "warning: The daily copy of the diary was not made",
                     [](const Folder& f) {
                         // The daily copy is an extra: without it the import still saves and exits
                         // with 0, and says so in a warning.
                         ExpectImported(f.Data());
                         EXPECT_EQ(Names(f.Path("backups")), std::vector<std::string>{});
                     },
                     true});
    cases.push_back({"a backups folder that is a link is not used",
                     [](const Folder& f) {
                         PlainDiary(f);
                         // The target is a good folder of the user's own, so the link alone is the
                         // reason not to use it. The check looks into the target, where a copy
                         // made through the link would appear.
                         fs::create_directories(f.Path("elsewhere"));
                         fs::create_symlink(f.Path("elsewhere"), f.Path("backups"));
                     },
                     import, 0, "is not used, because it is a symbolic link",
                     [](const Folder& f) {
                         ExpectImported(f.Data());
                         EXPECT_EQ(Names(f.Path("elsewhere")), std::vector<std::string>{});
                     }});

    // A diary the user made read-only stays as it is.
    const std::vector<std::vector<std::string>> writers = {
        import,
        {"add", "--data", "DIR/base.dat", "--date", "2001-01-02", "08:00", "09:00", "Work"},
        {"start", "--data", "DIR/base.dat", "--at", "00:00", "Work"},
        {"calculate", "--data", "DIR/base.dat"},
    };
    // The same set-up and the same expectations for four commands that write in different ways, so
    // that the refusal holds for each of them.
    for (const auto& args : writers)
        cases.push_back(
            {"a diary the user made read-only is not written",
             [](const Folder& f) {
                 // With root's rights the system would let a write to a 0444 file through, so the
                 // refusal has to come from the program looking at the mode.
                 PlainDiary(f);
                 ASSERT_EQ(::chmod(f.Data().c_str(), 0444), 0);
             },
             args, 1, "you may not write it (its permissions are 0444)",
             [](const Folder& f) {
                 EXPECT_EQ(ReadFile(f.Data()), DiaryBytes());
                 // The mask 07777 drops the file type and keeps the permission bits with setuid,
                 // setgid and sticky, so the mode must be exactly what it was before the command.
                 EXPECT_EQ(ModeOf(f.Data()) & 07777, 0444u);
                 // The refusal has to come before the first side effect: no copy, no folder and no
                 // file beside the diary may be left by a command that wrote nothing.
                 for (const char* made : {"base.bak", "backups", "base.lock", "base.running"})
                     EXPECT_FALSE(FileExists(f.Path(made))) << made;
             }});

    // A link into a folder that does not exist is named as such.
    const std::vector<std::vector<std::string>> throughLink = {
        {"import", "--data", "DIR/app/base.dat", "--from", "csv", "DIR/source.csv"},
        {"dump", "--data", "DIR/app/base.dat"},
    };
    for (const auto& args : throughLink)
        cases.push_back({"a link into a folder that does not exist",
                         [](const Folder& f) {
                             fs::create_directories(f.Path("app"));
                             // The link exists but its target's folder does not. The command must
                             // name that folder, found by resolving the link, and not make it.
                             fs::create_symlink("../missing/diary.dat", f.Path("app/base.dat"));
                             WriteFile(f.Source(), kNewRecord);
                         },
                         args, 1, "/missing does not exist",
                         [](const Folder& f) {
                             EXPECT_EQ(Names(f.Path("app")), std::vector<std::string>{"base.dat"});
                             EXPECT_FALSE(FileExists(f.Path("missing")));
                             // The check is handed the folder but not the run's result, so it
                             // reads stderr from run/err, a file in the folder that was given to
                             // Process.
                             const std::string err = ReadFile(f.Path("run/err"));
                             EXPECT_NE(
                                 err.find("the folder " + f.Path("missing") + " does not exist"),
                                 std::string::npos)
                                 << err;
                             // The message is to be about the missing folder and nothing else;
                             // talk of a backup or of the link would send the user to the wrong
                             // place.
                             EXPECT_EQ(err.find("backup"), std::string::npos) << err;
                             EXPECT_EQ(err.find("symbolic link"), std::string::npos) << err;
                         }});

    // Copies no more open than the diary.
    cases.push_back({"the copies of a private diary are private",
                     [](const Folder& f) {
                         PlainDiary(f);
                         ASSERT_EQ(::chmod(f.Data().c_str(), 0600), 0);
                         // Others may look into the folder; only the modes keep them out.
                         ASSERT_EQ(::chmod(f.dir.c_str(), 0755), 0);
                     },
                     import, 0, "",
                     [](const Folder& f) {
                         // The diary is in the list too, since saving writes it anew and could
                         // widen its mode.
                         std::vector<std::string> files = {f.Data(), f.Path("base.bak")};
                         for (const std::string& name : Names(f.Path("backups")))
                             files.push_back(f.Path("backups/" + name));
                         // The diary, base.bak and one daily copy. Without this count, a backups
                         // folder left empty would go unnoticed by the loop below.
                         ASSERT_EQ(files.size(), 3u);
                         for (const std::string& file : files) {
                             // The mode is compared, and then nobody really tries to read the
                             // file; the folder was opened to others in the set-up, so a refusal
                             // is the file's own.
                             EXPECT_EQ(ModeOf(file) & 0777, 0600u) << file;
                             EXPECT_FALSE(AnotherUserCanRead(file)) << file;
                         }
                     },
                     true});
    cases.push_back({"the damaged-file copy of a private diary is private",
                     [](const Folder& f) {
                         // The tables are whole but four bytes follow them, which also counts as
                         // damage: the import exits with 1 and keeps a copy of the file as found.
                         WriteFile(f.Data(), DiaryBytes() + "tail");
                         WriteFile(f.Source(), kNewRecord);
                         ASSERT_EQ(::chmod(f.Data().c_str(), 0600), 0);
                     },
                     import, 1, "the file as found was copied to",
                     [](const Folder& f) {
                         // Counted as well as checked, since a loop that met no copy would pass
                         // without having looked at a mode.
                         int copies = 0;
                         for (const std::string& name : Names(f.dir))
                             if (name.rfind("base.damaged-", 0) == 0) {
                                 ++copies;
                                 EXPECT_EQ(ModeOf(f.Path(name)) & 0777, 0600u) << name;
                             }
                         EXPECT_EQ(copies, 1);
                     }});

    // A FIFO as the diary: refused at once by every command.
    const std::vector<std::vector<std::string>> readers = {
        {"dump", "--data", "DIR/base.dat"},
        {"weeks", "--data", "DIR/base.dat"},
        {"report", "--data", "DIR/base.dat", "--all"},
        {"records", "--data", "DIR/base.dat"},
        import,
        {"import", "--data", "DIR/base.dat", "--from", "csv", "--dry-run", "DIR/source.csv"},
    };
    // Six commands, readers and writers alike. One that opened the FIFO in the plain way would
    // wait until the time limit and fail the case by its status.
    for (const auto& args : readers)
        cases.push_back({"a FIFO as the diary",
                         [](const Folder& f) {
                             Fifo(f.Data());
                             WriteFile(f.Source(), kNewRecord);
                         },
                         args, 1, "it is a FIFO, not a regular file",
                         [](const Folder& f) {
                             // Still a FIFO, so it was neither replaced by a regular file nor
                             // moved away to base.bak.
                             EXPECT_TRUE(S_ISFIFO(ModeOf(f.Data())));
                             EXPECT_FALSE(FileExists(f.Path("base.bak")));
                         }});

    // The summaries in the cache folder.
    const std::vector<std::vector<std::string>> reports = {
        {"weeks", "--data", "DIR/base.dat"},
        {"report", "--data", "DIR/base.dat", "--format", "tsv", "1.1.2001"},
    };
    for (const auto& args : reports)
        cases.push_back(
            {"a FIFO at the summary's place",
             [](const Folder& f) {
                 PlainDiary(f);
                 // IndexCachePath is worked out in the test's process and again in the command.
                 // Both find the same place because the test sets XDG_CACHE_HOME before it calls
                 // the set-up. The summary is just a help, so the report must succeed without it.
                 Fifo(IndexCachePath(f.Data()));
             },
             args, 0, "",
             [](const Folder& f) { EXPECT_TRUE(S_ISFIFO(ModeOf(IndexCachePath(f.Data())))); }});
    // The report on 1.1.2001, the diary's one day, so the output has a line for its category,
    // where a forged name would show.
    const std::vector<std::string> week = reports[1];
    // Shared by the rows with a forged summary. The second check is needed beside the first: a
    // report with no output would also be free of the forged name.
    auto noForgery = [](const Folder& f) {
        EXPECT_EQ(ReadFile(f.Path("run/out")).find("HACKED"), std::string::npos);
        EXPECT_NE(ReadFile(f.Path("run/out")).find("Work"), std::string::npos);
    };
    cases.push_back({"a summary of another owner is not used",
                     [](const Folder& f) {
                         PlainDiary(f);
                         const std::string cache = IndexCachePath(f.Data());
                         ForgeSummary(f.Data(), cache);
                         // Done last, after the forgery was written, so that the owner is the one
                         // thing wrong with the file.
                         ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
                     },
                     week, 0, "", noForgery, true});
    // Write permission for the group alone and for everyone. The mode is captured by value,
    // because the function runs long after the loop's variable is gone.
    for (const mode_t open : {0770, 0777})
        cases.push_back({"a cache folder that others may write into is not used",
                         [open](const Folder& f) {
                             PlainDiary(f);
                             const std::string cache = IndexCachePath(f.Data());
                             ForgeSummary(f.Data(), cache);
                             // The folder is opened after the summary is in it, so the file itself
                             // is the user's own and just its surroundings speak against it.
                             ASSERT_EQ(::chmod(f.Path("cache/zorvan").c_str(), open), 0);
                         },
                         week, 0, "", noForgery});
    return cases;
}

class HostileFilesTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFilesTest, TheCommandHoldsAgainstTheSetUp) {
    const HostileCase& c = GetParam();
    // Several rows share one name, so the arguments are added to tell them apart in a failure.
    SCOPED_TRACE(c.name + (" / " + testing::PrintToString(c.args)));
    // Asked before a folder is made or a lock is taken, so a skipped case leaves nothing to undo.
    if (c.needsAnotherUser && !CanPlayAnotherUser())
        GTEST_SKIP() << "another user is played with root's rights and setpriv";
    testsupport::TempDir temp;
    ASSERT_TRUE(temp.Valid());
    Folder f;
    f.dir = temp.Path();
    // Has to come before the set-up, which asks IndexCachePath for places under this folder, and
    // it lasts until the test ends, so the command started below inherits it. The user's own cache
    // stays out of the test.
    testsupport::ScopedEnvironment cacheHome("XDG_CACHE_HOME", f.Path("cache"));
    fs::create_directories(f.Path("run"));
    c.setUp(f);
    // An ASSERT that fails inside the set-up returns from that function alone. Without this line
    // the command would run on a half-made folder.
    if (HasFatalFailure()) return;
    std::vector<std::string> args;
    for (std::string arg : c.args) {
        // Just a leading DIR is replaced: "DIR/base.dat" becomes the folder's path and
        // "/base.dat". The loop works on a copy of the argument, since the row itself is shared
        // and const.
        if (arg.rfind("DIR", 0) == 0) arg = f.dir + arg.substr(3);
        args.push_back(arg);
    }
    // A command that waits on a FIFO is ended, and the case fails. One that
    // meets the lock this process holds meets it as another program would,
    // and gives up after a moment rather than the program's ten seconds.
    const CliRun r = f.held ? testsupport::CliWith(testsupport::ShortWait(), args)
                            : Process("timeout 60", args, "/dev/null", f.Path("run"));
    // When the time is up, timeout exits with 124, a status no row expects, so a command that
    // hangs fails here.
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // Runs even when the status or message was wrong, so one run shows the state of the files too.
    // A held lock is still held at this point.
    c.check(f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFilesTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             // A test name may hold letters, digits and underscores and must be
                             // unique. The other characters are dropped from the row's name, the
                             // index in front keeps rows of equal names apart, and the command's
                             // name at the end shows which one failed.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return std::to_string(info.index) + "_" + name.substr(0, 40) + "_" +
                                    info.param.args[0];
                         });

} // namespace
} // namespace zorvan

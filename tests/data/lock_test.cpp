/*
 * Runs DiaryLock against forked processes and real files, and checks who gets a lock, who is
 * refused and what the refused side is told. LockHolder supplies the foreign holder: its child
 * takes the lock, reports the outcome over one pipe and then blocks on a second one until the
 * parent ends it. The test process then tries a DiaryLock of its own on the same path and looks at
 * LastFailure, Message and the lock file. Other tests put something at the lock's place by hand,
 * to stand for an older holder or for a thing that is no lock.
 */
#include "data/lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <memory>
#include <thread>

#include "support/tempdir.h"

namespace zorvan {
namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Another process that takes the diary's lock the way the program does and
// holds it until told to end. It ends with _exit, so it never unlocks: when
// it is gone, its lock file stays behind as after a crash.
class LockHolder {
  public:
    // Returns only after the child has reported or gone, so a test can rely on the lock being held
    // as soon as Locked() says so. A failed pipe or fork leaves locked_ false.
    explicit LockHolder(const std::string& dataPath, DiaryLock::Role role = DiaryLock::Role::Write,
                        const std::string& name = "") {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            // Set after the fork, so the name changes in the child only and the test process keeps
            // its own. An empty name leaves the default in place.
            if (!name.empty()) DiaryLock::SetHolderName(name);
            DiaryLock lock(role);
            const char ok = lock.TryLock(dataPath) ? 'L' : 'F';
            if (::write(up[1], &ok, 1) != 1) ::_exit(2);
            // An interrupted read gives a negative value and is tried again. A byte or the end of
            // the pipe ends the wait. The child closed its own copy of down[1] above, because an
            // open write end would keep that end of pipe from ever arriving.
            char c;
            while (::read(down[0], &c, 1) < 0) {
            }
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        toChild_ = down[1];
        char c = 0;
        // The parent closed its copy of up[1], so a child that dies before reporting makes this
        // read return 0 instead of blocking, and locked_ stays false.
        if (::read(up[0], &c, 1) == 1) locked_ = c == 'L';
        ::close(up[0]);
    }
    // Ends the child also when a failed ASSERT leaves the test early.
    ~LockHolder() { End(); }

    bool Locked() const { return locked_; }
    // Holds the child's id until End(), which puts it back to -1, so an expected message must be
    // built while the holder still lives.
    pid_t Pid() const { return pid_; }
    // Lets the process end and waits for it, so that its id is free.
    void End() {
        // Makes a second call harmless: a test may call End() itself and the destructor calls it
        // again. It also covers a fork that failed.
        if (pid_ <= 0) return;
        const char c = 'x';
        // If the byte is not delivered the child is killed, since waitpid would otherwise wait for
        // a process that nobody told to end.
        if (::write(toChild_, &c, 1) != 1) ::kill(pid_, SIGKILL);
        ::close(toChild_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Once waited for, the id may go to another process, so it must not be kept for a later
        // kill.
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    bool locked_ = false;
};

TEST(DiaryLockTest, ASecondWindowOnTheSameDiaryIsRefusedUntilTheFirstEnds) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string data = dir.File("base.dat");
    // The lock's name replaces the diary's extension, and each role has its own file: base.dat
    // gives base.lock for writing and base.window-lock for a window. That is why the two roles can
    // be held side by side.
    EXPECT_EQ(DiaryLock::LockPath(data), dir.File("base.lock"));
    EXPECT_EQ(DiaryLock::LockPath(data, DiaryLock::Role::Window), dir.File("base.window-lock"));

    LockHolder first(data, DiaryLock::Role::Window, "zorvan");
    ASSERT_TRUE(first.Locked());
    ASSERT_TRUE(FileExists(dir.File("base.window-lock")));
    // The file holds the name, a space, the process id and a newline. This is where a refused lock
    // can learn whom to name.
    EXPECT_EQ(ReadFile(dir.File("base.window-lock")),
              "zorvan " + std::to_string(first.Pid()) + "\n");
    // A window does not keep writers out: they take the write lock.
    DiaryLock writer;
    EXPECT_TRUE(writer.TryLock(data));
    writer.Unlock();

    DiaryLock second(DiaryLock::Role::Window);
    EXPECT_FALSE(second.TryLock(data));
    EXPECT_FALSE(second.IsLocked());
    EXPECT_EQ(second.LastFailure(), DiaryLock::Failure::AlreadyOpen);
    // The holder name "zorvan" is not quoted as it stands but worded as another calculator window.
    EXPECT_EQ(second.Message(data),
              "The diary " + data +
                  " is already open in another Zorvan calculator window (process " +
                  std::to_string(first.Pid()) + ").");
    // A program runs for hours: an old lock file of a live holder still holds.
    struct utimbuf times;
    // Puts the file's times 24 * 3600 = 86400 seconds, one day, into the past. Age alone must not
    // make a lock count as left behind.
    times.actime = times.modtime = std::time(nullptr) - 24 * 3600;
    ASSERT_EQ(::utime(dir.File("base.window-lock").c_str(), &times), 0);
    EXPECT_FALSE(second.TryLock(data));
    EXPECT_FALSE(FileExists(data)); // the diary was never touched

    first.End();
    // End() has waited for the child, so the system has already dropped its lock. The same object
    // is used again: a refusal leaves it able to lock later, and success clears both the failure
    // and the message.
    EXPECT_TRUE(second.TryLock(data));
    EXPECT_TRUE(second.IsLocked());
    EXPECT_EQ(second.LastFailure(), DiaryLock::Failure::None);
    EXPECT_EQ(second.Message(data), "");
}

TEST(DiaryLockTest, AWriterWaitsForTheWriterBeforeItAndGivesUpAfterItsTime) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string data = dir.File("base.dat");
    // Held by pointer so that the thread below can end the holder at a chosen moment with reset().
    auto first = std::make_unique<LockHolder>(data, DiaryLock::Role::Write, "zorvan-cli import");
    ASSERT_TRUE(first->Locked());
    DiaryLock second;
    // The holder does not end by itself, so this call can only return by running out of its limit.
    EXPECT_FALSE(second.Lock(data, 50));
    EXPECT_EQ(second.LastFailure(), DiaryLock::Failure::AlreadyOpen);
    EXPECT_EQ(second.Message(data),
              "The diary " + data + " is being written by zorvan-cli import (process " +
                  std::to_string(first->Pid()) + "), and it has not finished.");
    // The first writer finishes while the second waits.
    std::thread finish([&first] {
        ::usleep(100 * 1000);
        // Runs End() through the destructor, on this thread, while the main thread is inside Lock
        // and has to notice the release unaided.
        first.reset();
    });
    // EXPECT and not ASSERT: an ASSERT would return before the join, and destroying a thread that
    // is still joinable terminates the program.
    EXPECT_TRUE(second.Lock(data, 10000));
    finish.join();
    EXPECT_TRUE(second.IsLocked());
}

TEST(DiaryLockTest, TwoDiariesInDifferentFoldersLockSideBySide) {
    TempDir a, b;
    ASSERT_TRUE(a.Valid() && b.Valid());
    LockHolder other(a.File("base.dat"));
    ASSERT_TRUE(other.Locked());
    DiaryLock mine;
    EXPECT_TRUE(mine.TryLock(b.File("base.dat")));
    EXPECT_TRUE(mine.TryLock(b.File("base.dat"))); // held already

    // Within one process as well: a second lock on a held diary fails.
    DiaryLock again;
    // The lock belongs to the object and not to the process: mine may ask again for what it holds,
    // but another object is refused.
    EXPECT_FALSE(again.TryLock(b.File("base.dat")));
    mine.Unlock();
    // Unlock removes the lock file, unlike a holder that dies and leaves it behind.
    EXPECT_FALSE(FileExists(b.File("base.lock")));
    EXPECT_TRUE(again.TryLock(b.File("base.dat")));
}

TEST(DiaryLockTest, TheLockOfAProgramThatDiedIsTakenOver) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string data = dir.File("base.dat");
    {
        LockHolder dead(data);
        ASSERT_TRUE(dead.Locked());
    } // ended without unlocking
    // Makes sure there is a leftover to take over; without it the next step would only test a
    // fresh lock.
    ASSERT_TRUE(FileExists(dir.File("base.lock")));

    DiaryLock lock;
    ASSERT_TRUE(lock.TryLock(data));
    // The whole text is compared, so nothing of the dead holder's name or id may remain in the
    // file.
    EXPECT_EQ(ReadFile(dir.File("base.lock")),
              DiaryLock::HolderName() + " " + std::to_string(::getpid()) + "\n");
}

// Whoever holds a lock is named to the one it refuses: the window, or a
// zorvan-cli command, with its process id; a lock file of an older version,
// which holds only a process id or nothing, keeps the general message.
TEST(DiaryLockTest, ARefusedLockNamesItsHolder) {
    struct Case {
        const char* name;
        DiaryLock::Role role;
        const char* holder;   // the name the holder writes; null: an older version's file
        const char* fileText; // the older version's file
        const char* message;  // after "The diary DATA "; PID stands for the holder's id
    };
    // Only the name "zorvan" is worded as a calculator window; other names appear in the message
    // themselves. In the cleaned name the newline and the semicolon each become a space and the
    // outer spaces go, so "  a\nb;c  " is reported as "a b c" and the message stays on one line.
    const Case cases[] = {
        {"the window holds the window lock", DiaryLock::Role::Window, "zorvan", nullptr,
         "is already open in another Zorvan calculator window (process PID)."},
        {"the window writes", DiaryLock::Role::Write, "zorvan", nullptr,
         "is being written by a Zorvan calculator window (process PID), and it has not "
         "finished."},
        {"zorvan-cli import writes", DiaryLock::Role::Write, "zorvan-cli import", nullptr,
         "is being written by zorvan-cli import (process PID), and it has not finished."},
        {"zorvan-cli holds the window lock", DiaryLock::Role::Window, "zorvan-cli add", nullptr,
         "is already open in zorvan-cli add (process PID)."},
        {"a name cleaned", DiaryLock::Role::Write, "  a\nb;c  ", nullptr,
         "is being written by a b c (process PID), and it has not finished."},
        {"an older version's window", DiaryLock::Role::Window, nullptr, "4242\n",
         "is already open in another Zorvan calculator window."},
        {"an older version's writer", DiaryLock::Role::Write, nullptr, "4242\n",
         "is being written by another program, and it has not finished."},
        {"a holder that has not written yet", DiaryLock::Role::Write, nullptr, "",
         "is being written by another program, and it has not finished."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(dir.Valid());
        const std::string data = dir.File("base.dat");
        // Declared after dir, so it is destroyed first and the child has ended before the folder's
        // object goes.
        std::unique_ptr<LockHolder> holder;
        int held = -1;
        std::string pid;
        if (c.holder) {
            holder = std::make_unique<LockHolder>(data, c.role, c.holder);
            ASSERT_TRUE(holder->Locked());
            pid = std::to_string(holder->Pid());
        } else {
            // An older version's lock: its file, locked by the system.
            WriteFile(DiaryLock::LockPath(data, c.role), c.fileText);
            // flock ties the lock to this one opening of the file, so an attempt through another
            // opening is refused even within the same process. The descriptor must stay open until
            // the checks are done.
            held = ::open(DiaryLock::LockPath(data, c.role).c_str(), O_RDWR);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        DiaryLock refused(c.role);
        EXPECT_FALSE(refused.TryLock(data));
        EXPECT_EQ(refused.LastFailure(), DiaryLock::Failure::AlreadyOpen);
        std::string message = c.message;
        // The id is known only at run time, so it is put in here. The messages for older files
        // have no PID and stay as they are.
        if (const size_t at = message.find("PID"); at != std::string::npos)
            message.replace(at, 3, pid);
        EXPECT_EQ(refused.Message(data), "The diary " + data + " " + message);
        if (held >= 0) ::close(held);
    }
}

TEST(DiaryLockTest, ALockFileThatCannotBeMadeIsReportedAsSuch) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    // The folder does not exist, so no lock file can be created in it. This must not be mistaken
    // for a diary that is already open.
    const std::string data = dir.File("missing-folder/base.dat");
    DiaryLock lock;
    EXPECT_FALSE(lock.TryLock(data));
    EXPECT_EQ(lock.LastFailure(), DiaryLock::Failure::CannotLock);
    EXPECT_NE(lock.Message(data).find("cannot be written"), std::string::npos)
        << lock.Message(data);
}

// What may stand at the lock's place besides a lock: the lock is refused,
// and the thing is left exactly as it was, never followed or truncated.
TEST(DiaryLockTest, WhatIsNotItsOwnLockFileIsNeverWrittenTo) {
    struct Case {
        const char* name;
        void (*plant)(const TempDir&);
        DiaryLock::Failure failure;
        const char* message;
    };
    // The last row's "1234" has the form of an older version's lock, a bare process id, which is
    // otherwise accepted. It is refused here because the file has a second name, and writing a
    // holder into it would overwrite the victim too.
    const Case cases[] = {
        {"a link to a file of the user's",
         [](const TempDir& d) {
             WriteFile(d.File("victim"), "precious\n");
             ::symlink(d.File("victim").c_str(), d.File("base.lock").c_str());
         },
         DiaryLock::Failure::NotPlainFile, "is not a plain file (it is a symbolic link)"},
        {"a link to a file yet to be made",
         [](const TempDir& d) { ::symlink(d.File("victim").c_str(), d.File("base.lock").c_str()); },
         DiaryLock::Failure::NotPlainFile, "is not a plain file (it is a symbolic link)"},
        {"a FIFO", [](const TempDir& d) { ::mkfifo(d.File("base.lock").c_str(), 0600); },
         DiaryLock::Failure::NotPlainFile, "is not a plain file (it is a FIFO)"},
        {"a file this program did not write",
         [](const TempDir& d) { WriteFile(d.File("base.lock"), "precious\n"); },
         DiaryLock::Failure::NotALock, "was not made by this program"},
        {"a file of words that names no process",
         [](const TempDir& d) { WriteFile(d.File("base.lock"), "zorvan-cli import\n"); },
         DiaryLock::Failure::NotALock, "was not made by this program"},
        {"a second name of a file of the user's",
         [](const TempDir& d) {
             WriteFile(d.File("victim"), "1234\n");
             ::link(d.File("victim").c_str(), d.File("base.lock").c_str());
         },
         DiaryLock::Failure::NotALock, "was not made by this program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(dir.Valid());
        c.plant(dir);
        struct stat before;
        // lstat looks at the link itself; stat would follow it, and would fail for the link whose
        // target does not exist.
        ASSERT_EQ(::lstat(dir.File("base.lock").c_str(), &before), 0);
        // Some rows make no victim. For those the reading before and the reading after only have
        // to agree.
        const std::string victim = ReadFile(dir.File("victim"));
        const std::string data = dir.File("base.dat");

        DiaryLock lock;
        EXPECT_FALSE(lock.TryLock(data));
        EXPECT_EQ(lock.LastFailure(), c.failure);
        EXPECT_NE(lock.Message(data).find(c.message), std::string::npos) << lock.Message(data);
        EXPECT_NE(lock.Message(data).find(dir.File("base.lock")), std::string::npos);
        struct stat after;
        ASSERT_EQ(::lstat(dir.File("base.lock").c_str(), &after), 0);
        // The same inode means the thing was not deleted and made anew; the mode covers both its
        // type and its permissions.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(ReadFile(dir.File("victim")), victim);
    }
}

// One diary, one lock: whichever path names it, through links or "..", the
// lock lies beside the file itself.
TEST(DiaryLockTest, EveryPathToOneDiaryMeetsTheSameLock) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    ASSERT_EQ(::mkdir(dir.File("store").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.File("app").c_str(), 0700), 0);
    WriteFile(dir.File("store/diary.dat"), "");
    // A relative target is resolved from the folder of the link, so "../store" leads from app to
    // its neighbour store.
    ASSERT_EQ(::symlink("../store/diary.dat", dir.File("app/base.dat").c_str()), 0);
    ASSERT_EQ(::symlink("store", dir.File("linked-folder").c_str()), 0);
    const std::string paths[] = {dir.File("store/diary.dat"), dir.File("app/base.dat"),
                                 dir.File("app/../store/diary.dat"),
                                 dir.File("linked-folder/diary.dat")};
    // Tries all 4 * 4 = 16 pairs, a path against itself included. Each round can lock again only
    // because held gives up its lock when it goes out of scope.
    for (const std::string& holder : paths) {
        DiaryLock held;
        ASSERT_TRUE(held.TryLock(holder)) << holder;
        // The name comes from the real file, so base.dat, a link to diary.dat, is locked by
        // diary.lock in store and not by base.lock in app.
        EXPECT_TRUE(FileExists(dir.File("store/diary.lock")));
        EXPECT_FALSE(FileExists(dir.File("app/base.lock")));
        for (const std::string& other : paths) {
            DiaryLock second;
            EXPECT_FALSE(second.TryLock(other)) << holder << " held, " << other << " taken";
            EXPECT_EQ(second.LastFailure(), DiaryLock::Failure::AlreadyOpen);
        }
    }
}

} // namespace
} // namespace zorvan

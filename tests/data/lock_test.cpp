#include "data/lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>

#include "support/tempdir.h"

namespace zorvan {
namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempDir;

// Another process that takes the diary's lock the way the program does and
// holds it until told to end. It ends with _exit, so it never unlocks: when
// it is gone, its lock file stays behind as after a crash.
class LockHolder {
  public:
    explicit LockHolder(const std::string& dataPath) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            DiaryLock lock;
            const char ok = lock.TryLock(dataPath) ? 'L' : 'F';
            if (::write(up[1], &ok, 1) != 1) ::_exit(2);
            char c;
            while (::read(down[0], &c, 1) < 0) {
            }
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        toChild_ = down[1];
        char c = 0;
        if (::read(up[0], &c, 1) == 1) locked_ = c == 'L';
        ::close(up[0]);
    }
    ~LockHolder() { End(); }

    bool Locked() const { return locked_; }
    pid_t Pid() const { return pid_; }
    // Lets the process end and waits for it, so that its id is free.
    void End() {
        if (pid_ <= 0) return;
        const char c = 'x';
        if (::write(toChild_, &c, 1) != 1) ::kill(pid_, SIGKILL);
        ::close(toChild_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    bool locked_ = false;
};

TEST(DiaryLockTest, ASecondProgramOnTheSameDiaryIsRefusedUntilTheFirstEnds) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string data = dir.File("base.dat");
    EXPECT_EQ(DiaryLock::LockPath(data), dir.File("base.lock"));

    LockHolder first(data);
    ASSERT_TRUE(first.Locked());
    ASSERT_TRUE(FileExists(dir.File("base.lock")));
    EXPECT_EQ(ReadFile(dir.File("base.lock")), std::to_string(first.Pid()) + "\n");

    DiaryLock second;
    EXPECT_FALSE(second.TryLock(data));
    EXPECT_FALSE(second.IsLocked());
    EXPECT_EQ(second.LastFailure(), DiaryLock::Failure::AlreadyOpen);
    EXPECT_EQ(second.Message(data),
              "The diary " + data + " is already open in another Zorvan calculator window.");
    // A program runs for hours: an old lock file of a live holder still holds.
    struct utimbuf times;
    times.actime = times.modtime = std::time(nullptr) - 24 * 3600;
    ASSERT_EQ(::utime(dir.File("base.lock").c_str(), &times), 0);
    EXPECT_FALSE(second.TryLock(data));
    EXPECT_FALSE(FileExists(data)); // the diary was never touched

    first.End();
    EXPECT_TRUE(second.TryLock(data));
    EXPECT_TRUE(second.IsLocked());
    EXPECT_EQ(second.LastFailure(), DiaryLock::Failure::None);
    EXPECT_EQ(second.Message(data), "");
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
    EXPECT_FALSE(again.TryLock(b.File("base.dat")));
    mine.Unlock();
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
    ASSERT_TRUE(FileExists(dir.File("base.lock")));

    DiaryLock lock;
    ASSERT_TRUE(lock.TryLock(data));
    EXPECT_EQ(ReadFile(dir.File("base.lock")), std::to_string(::getpid()) + "\n");
}

TEST(DiaryLockTest, ALockFileThatCannotBeMadeIsReportedAsSuch) {
    TempDir dir;
    ASSERT_TRUE(dir.Valid());
    const std::string data = dir.File("missing-folder/base.dat");
    DiaryLock lock;
    EXPECT_FALSE(lock.TryLock(data));
    EXPECT_EQ(lock.LastFailure(), DiaryLock::Failure::CannotLock);
    EXPECT_NE(lock.Message(data).find("cannot be opened"), std::string::npos) << lock.Message(data);
}

} // namespace
} // namespace zorvan

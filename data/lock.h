#pragma once
// Locks of a diary, each a lock file beside it:
// - the write lock ("base.lock" for "base.dat", "work.old.lock" for
//   "work.old"; see DiaryStem), which every writer (the window, zorvan-cli)
//   holds only around one write: reading what is on disk, merging, writing
//   the temporary file and renaming it;
// - the window's ("base.window-lock"), held while a window has the diary
//   open, so that a second window on the same diary is refused (two windows
//   would each show the other's changes only by reloading all the time).
// The system holds a lock for the process, so a program that dies (crash,
// kill, power cut) leaves no lock behind, whatever its lock file still says.
// The lock file names its holder ("zorvan 4242", "zorvan-cli import 4243"),
// so that the one who is refused learns what to wait for or to end.
//
// The lock file is never reached through a link and never truncated unless
// this program made it: another user who can write into the diary's folder
// must not be able to make it overwrite a file of the user's.
#include <string>

namespace zorvan {

class DiaryLock {
  public:
    enum class Failure {
        None,
        AlreadyOpen,  // another running program holds the diary
        CannotLock,   // the lock file cannot be made (no rights, read-only folder)
        NotPlainFile, // something else is at the lock's place: a link, a FIFO, a folder
        NotALock,     // a file this program did not make is at the lock's place
    };

    enum class Role { Write, Window };

    explicit DiaryLock(Role role = Role::Write) : role_(role) {}
    ~DiaryLock();
    DiaryLock(const DiaryLock&) = delete;
    DiaryLock& operator=(const DiaryLock&) = delete;

    // Takes the lock of the diary at dataPath, beside the file the path leads
    // to (see ResolvePath), so that every path to one diary meets the same
    // lock. Returns at once; true when this object holds the lock, also when
    // it held it already.
    bool TryLock(const std::string& dataPath);
    // The same, but waits up to waitMs while another writer holds the lock:
    // a write takes a moment, and the next writer simply comes after it.
    bool Lock(const std::string& dataPath, int waitMs);
    // Gives the lock up; nothing when it is not held.
    void Unlock();
    bool IsLocked() const { return fd_ >= 0; }
    Failure LastFailure() const { return failure_; }
    // The lock file's path for a diary's resolved path.
    static std::string LockPath(const std::string& dataPath, Role role = Role::Write);
    // What to tell the user after TryLock failed; empty when it did not.
    std::string Message(const std::string& dataPath) const;

    // The name this process writes into the locks it takes, before its
    // process id: "zorvan-cli import", say. Unless set, the name the program
    // was started by ("zorvan" for the window). Letters, digits, '.', '_'
    // and '-' are kept, words are parted by one blank, and the name is cut
    // to 40 characters.
    static void SetHolderName(const std::string& name);
    static std::string HolderName();
    // The holder named in the lock file after TryLock was refused with
    // AlreadyOpen: its name and process id, both empty for a lock file
    // that names none (one of an older version holds only a process id).
    const std::string& RefusingHolder() const { return holder_; }
    const std::string& RefusingProcess() const { return holderPid_; }

  private:
    // " cannot be opened" (a window) or " cannot be written" (a writer).
    std::string Cannot() const;

    Role role_ = Role::Write;
    int fd_ = -1;
    std::string lockPath_;
    Failure failure_ = Failure::None;
    std::string error_;
    std::string holder_, holderPid_;
};

} // namespace zorvan

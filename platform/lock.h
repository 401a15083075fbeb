#pragma once
// One program per diary: a lock file beside the diary that a second program
// on the same diary cannot take.
//
// How the program entry uses it, before anything reads the diary:
//
//     platform::DiaryLock lock;
//     if (!lock.TryLock(dataPath)) {
//         platform::ShowError(lock.Message(dataPath));   // or ShowMessage
//         return 1;                                       // base.dat untouched
//     }
//     ... load, run the message loop, save ...
//
// The lock object must live until after the save at close; it releases the
// lock when it is destroyed. A lock left by a program that died (crash, kill,
// power cut) names a process that no longer runs and is taken over. Two
// diaries in different folders lock independently.
#include <QLockFile>
#include <QString>
#include <memory>

namespace platform {

class DiaryLock {
  public:
    enum class Failure {
        None,
        AlreadyOpen, // another running program holds the diary
        CannotLock,  // the lock file cannot be made (no rights, read-only folder)
    };

    DiaryLock();
    ~DiaryLock();
    DiaryLock(const DiaryLock&) = delete;
    DiaryLock& operator=(const DiaryLock&) = delete;

    // Takes the lock of the diary at dataPath (the diary file, such as
    // ".../base.dat"; the lock is ".../base.lock"). Returns at once; true when
    // this object holds the lock, also when it held it already.
    bool TryLock(const QString& dataPath);
    // Gives the lock up; nothing when it is not held.
    void Unlock();
    bool IsLocked() const;
    Failure LastFailure() const { return failure_; }
    // The lock file's path for a diary.
    static QString LockPath(const QString& dataPath);
    // What to tell the user after TryLock failed; empty when it did not.
    QString Message(const QString& dataPath) const;

  private:
    std::unique_ptr<QLockFile> lock_;
    Failure failure_ = Failure::None;
};

// "The diary <path> is already open in another Zorvan calculator window."
QString AlreadyOpenMessage(const QString& dataPath);

} // namespace platform

#pragma once
// One change of the running record and the diary, made as one: start, stop,
// add, cancel, the window's Track menu and the answers to the question about
// time away all go through it.
//
//   RunningTransaction change(dataPath);
//   if (!change.Begin(waitMs)) ... change.Error() ...
//   ... change.Running(): the running record as it is now ...
//   ... read the diary (the lock is held: nobody writes it meanwhile) ...
//   change.Commit(records, next, [&](std::string* error) { ... write the diary ... });
//
// The diary's write lock is held from Begin until the object goes, so that
// two commands at the same instant come one after the other: the second
// stop finds nothing running, the second start stops what the first one
// started. The diary is written under that lock (DiaryStore::WriteLocked).
//
// Two files cannot be replaced at once, so a change that books records and
// changes the running record goes in three steps:
//   1. the running file is marked: it keeps the record and says what the
//      change books and what runs afterwards (flushed, with its folder);
//   2. the diary is written (flushed, with its folder);
//   3. the running file becomes what runs afterwards, or goes.
// A writer killed between them leaves the mark. The next one that holds the
// lock (Begin) looks whether the diary holds every record the mark books: if
// it does, the diary was written and step 3 is made; if not, the mark is
// taken off and the record runs as before the change. Either way each record
// is booked once. Step 3 needs no flush of its own when it removes the file:
// should a power cut lose the removal, the mark is still there to be seen.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/lock.h"
#include "data/util.h"
#include "track/running.h"

namespace zorvan {

class RunningTransaction {
  public:
    explicit RunningTransaction(const std::string& dataPath);
    RunningTransaction(const RunningTransaction&) = delete;
    RunningTransaction& operator=(const RunningTransaction&) = delete;

    // Takes the diary's write lock (waiting up to waitMs for another
    // writer), removes the temporary files killed writers left beside the
    // diary, settles a change another writer was cut short in, and reads the
    // running record. False, with Error(), when the lock cannot be taken or
    // a change cut short cannot be settled (the diary cannot be read).
    bool Begin(int waitMs);
    const std::string& Error() const { return error_; }
    // What Begin did with a change cut short, for the user: "a stop that was
    // cut short was finished: ..." or "...taken back: ...", or empty.
    const std::string& Settled() const { return settled_; }

    // The running record as it is under the lock (Unreadable with its
    // Message when the file is not one).
    const RunningState& Running() const { return running_; }

    // Writes the diary (true, or false with *error set), under the lock
    // held here.
    using DiaryWrite = std::function<bool(std::string* error)>;

    // Books records into the diary through write and leaves next running
    // (none: nothing runs), in the steps above. The records must be in the
    // tables write saves. False with Error() when it failed: when the diary
    // could not be written, the running record is as it was (DiaryWritten()
    // false); when only the last step failed, the diary holds the records
    // and the mark stays for the next writer to finish.
    bool Commit(const std::vector<DatedRecord>& book, const std::optional<RunningRecord>& next,
                const DiaryWrite& write);
    // Only the running record changes (a start with nothing running, a
    // cancel): next is put in (flushed), or the file removed.
    bool SetRunning(const std::optional<RunningRecord>& next);
    bool DiaryWritten() const { return diaryWritten_; }

    // For tests: a writer killed after step 1 (false) or 2 (true) of the
    // next Commit, which then returns false at once, leaving the files as a
    // kill would.
    static std::optional<bool> CutShortAfterDiary;

  private:
    bool Settle();
    bool PutRunning(const std::optional<RunningRecord>& next, bool sync);

    std::string dataPath_;
    DiaryLock lock_;
    RunningState running_;
    std::string error_, settled_;
    bool diaryWritten_ = false;
};

// Whether the diary holds every one of the records: each in a day of its
// date, with its category, times and comment.
bool DiaryHolds(const Diary& diary, const std::vector<DatedRecord>& records);

} // namespace zorvan

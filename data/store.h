#pragma once
// The diary on disk: the one place that opens, locks and saves base.dat. The
// program, zorvan-cli and the tests all go through it; the windows only turn
// its results into messages.
//
//   DiaryStore store(path);
//   OpenResult opened = store.Open(diary);
//   ... change the tables ...
//   SaveOutcome saved = store.Save(diary);
//
// Many writers may share one diary: the window, zorvan-cli, a sync tool that
// replaces the file with another machine's copy. A store therefore holds the
// write lock only around a write, and before it replaces the file it looks
// whether the file is still what it last read or wrote; when it is not, it
// merges three ways (see data/merge.h) and writes the merge. A diary that
// could not be read is never written, and nothing is written when nothing
// changed.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <mutex>
#include <optional>

#include "data/datafile.h"
#include "data/excerpt.h"
#include "data/indexcache.h"
#include "data/lock.h"
#include "data/merge.h"

namespace zorvan {

struct OpenResult {
    LoadStatus Status = LoadStatus::NoFile;
    std::string Message; // the reason, for every status but NoFile and Complete
    // A file that could not be read whole is copied aside before anything can
    // write over it: the copy's path, or, when that failed, why.
    std::string DamagedCopyPath;
    std::string CopyError;
    // True when the file was there but not read as a whole: the user must be
    // told, and the file as found has been copied (or CopyError says why not).
    bool Damaged() const {
        return Status == LoadStatus::CannotOpen || Status == LoadStatus::EndedEarly ||
               Status == LoadStatus::ExtraBytes;
    }
    // The file is there but was not read (CannotOpen), or was read only in
    // part and could not be copied aside: the store never writes it, since
    // saving would lose what it was not able to read. Also set for a file
    // the user may not write.
    bool ReadOnly = false;
};

struct SaveOutcome {
    bool Ok = false;
    std::string Message; // why the save failed
    // What went wrong while the save went on: copies not made, the file's
    // mode not set, the folder not flushed.
    std::vector<std::string> Warnings;
    // False when there was nothing to write: the file already held it.
    bool Written = false;
    // The file had been changed by another writer since this store read it:
    // what was written is the merge of both, in MergedBytes (stream form).
    bool Merged = false;
    std::string MergedBytes;
    MergeReport Report;
};

// What Reload found.
struct ReloadOutcome {
    // The file is no longer what this store last read or wrote.
    bool Changed = false;
    // Of reading the changed file: Complete when the tables now hold it;
    // otherwise Message says why they were left as they were.
    LoadStatus Status = LoadStatus::Complete;
    std::string Message;
};

class DiaryStore {
  public:
    // The store of the file that dataPath leads to (see ResolvePath): through
    // a link, the diary is saved where the link points, and the link stays.
    explicit DiaryStore(const std::string& dataPath);
    ~DiaryStore();
    DiaryStore(const DiaryStore&) = delete;
    DiaryStore& operator=(const DiaryStore&) = delete;

    // The diary's resolved path; its copies are named after it.
    const std::string& DataPath() const { return dataPath_; }
    // "<dir>/NAME.bak" for "<dir>/NAME.dat" ("<dir>/work.old.bak" for
    // "<dir>/work.old": see DiaryStem): the diary as this store found it,
    // made at its first save.
    std::string BackupPath() const;

    // Reads the diary (its tables cleared first). A file that is there but
    // cannot be read whole is first copied to
    // "NAME.damaged-YYYYMMDD-HHMMSS.dat" beside it ("...-HHMMSS-2.dat" and on
    // when that name is taken), so that nothing it holds is lost when the
    // diary is saved. Every copy is no more open than the diary. A file the
    // user may not write is read, and the store is read-only.
    OpenResult Open(Diary& diary, ProgressSink* progress = nullptr);
    // Open, reading only what a command of a few dates needs when the
    // reports' summary of the file as it is now says where it lies: the
    // category table, the days dated from first to last (whole-day serials)
    // and, when compounds, the compound table (see data/excerpt.h). Without
    // such a summary the whole diary is read, as Open does, and summarized
    // for the next command. The tables may then have days of those dates
    // changed and new days added at the end; Save writes the file as it was
    // with those days put in, copying the rest without reading it. Such a
    // store saves once: it has read part of the diary, and the part it wrote
    // is no longer what a second save would start from.
    OpenResult OpenDates(Diary& diary, double first, double last, bool compounds);
    // Whether OpenDates read part of the diary.
    bool ReadPart() const { return excerpt_.has_value(); }
    // Set by Open (see OpenResult::ReadOnly): every write is refused.
    bool ReadOnly() const { return readOnly_; }
    // Why: "it could not be read: ...", "it is damaged and could not be
    // copied aside: ...", "you may not write it (its permissions are 0444)".
    const std::string& ReadOnlyReason() const { return readOnlyReason_; }

    // The stream form of the diary: a snapshot that Write can put on disk
    // later, from another thread, while the tables go on changing.
    static std::string Snapshot(const Diary& diary, ProgressSink* progress = nullptr);

    // Puts a snapshot on disk as base.dat, whole or not at all, under the
    // write lock (waiting up to WriteLockWaitMs for another writer): the file
    // is read; when another writer changed it since this store last read or
    // wrote it, the snapshot is merged with it three ways (the file keeps a
    // damaged version's copy aside first); when the result is what the file
    // holds, nothing is written. Otherwise, at this store's first write,
    // temporaries left by an interrupted save are removed and the file as
    // found goes to base.bak; the first write of each day (of any program)
    // leaves that day's copy in backups/; then the bytes go to a temporary
    // file that is flushed and renamed over base.dat.
    SaveOutcome Write(const std::string& bytes);
    // Write, with other (a diary without a common ancestor: a conflict copy)
    // merged into it two ways after the snapshot was merged with the file as
    // it is now: one write that holds the caller's tables, what other writers
    // saved and the copy. Merged and MergedBytes tell whenever what was
    // written is not the snapshot; Report holds what came in from both.
    SaveOutcome WriteWith(const std::string& bytes, const Diary& other);
    // Snapshot and Write in one, for callers that save and wait.
    SaveOutcome Save(const Diary& diary, ProgressSink* progress = nullptr);
    // Write and Save for a caller that holds the diary's write lock already
    // (a DiaryLock of Role::Write on this diary): the running record and the
    // diary are changed under one lock, read and written as one change (see
    // track/transaction.h). The lock is not taken again, which on the same
    // diary would wait for the caller itself.
    SaveOutcome WriteLocked(const std::string& bytes);
    SaveOutcome SaveLocked(const Diary& diary, ProgressSink* progress = nullptr);

    // For a window with nothing unsaved (its tables are the snapshot last
    // written, or the diary as read): when the file holds something else, and
    // it is a whole diary, the tables become what it holds (cleared and read
    // in place, so that references to them stay good).
    ReloadOutcome Reload(Diary& diary);

    // How long a write waits for another writer to finish.
    int WriteLockWaitMs = 10000;

    // The local time that names the daily copies and the damaged-file copy;
    // tests replace it.
    std::function<std::time_t()> Now = [] { return std::time(nullptr); };

  private:
    // Copies the file as found to "NAME.damaged-YYYYMMDD-HHMMSS.dat"; its
    // path, or empty with *error set.
    std::string CopyAside(std::string* error) const;
    // Whether the file's bytes are still those the caller's tables came from.
    bool IsBase(const std::string& fileBytes) const;
    // Why nothing may be written now, or empty.
    std::string CannotWrite() const;
    // CannotWrite, then the write lock taken with lock (unless the caller
    // holds it): empty, or why it cannot be written.
    std::string ReadyToWrite(DiaryLock& lock, bool lockHeld) const;
    // Puts the new file in place (filled by fill), with base.bak and the
    // day's copy made of the file it replaces, by a second name where the
    // file system allows it.
    SaveResult PutOnDisk(SaveOutcome& outcome, const FileFiller& fill);
    SaveOutcome WriteMerging(const std::string& bytes, const Diary* other, bool lockHeld);
    // WriteMerging with mutex_ held and, when lockTaken, the write lock too.
    SaveOutcome WriteMergingHeld(const std::string& bytes, const Diary* other, bool lockHeld);
    SaveOutcome WritePart(const Diary& diary, bool lockHeld);
    // Forgets what OpenDates read and lets its file go; written: it has been
    // saved, and a second save must read the diary again.
    void DropExcerpt(bool written);

    // Reload runs on the window's thread, Write on the saving thread.
    std::mutex mutex_;
    std::string dataPath_;
    bool readOnly_ = false;
    std::string readOnlyReason_;
    bool temporariesRemoved_ = false;
    bool backupMade_ = false;
    int dailyCopyDay_ = -1; // yyyymmdd of the last daily copy this store looked after
    // The stream form the caller's tables came from: the diary as read, the
    // snapshot last written, or the file as reloaded. A file that still
    // holds it was changed by nobody else; otherwise it is the common
    // ancestor of a three-way merge. After a merge it stays the caller's
    // snapshot, since the tables hold that and not the merge: the next write
    // merges again and so brings the other writer's changes in for good.
    std::string base_;
    // A damaged file as it was found: it is what the first write replaces,
    // not a change of another writer.
    std::string damagedFile_;
    // The file base_ was read from or written as, while it is known: a file
    // that still has this stamp holds base_ and need not be read again to
    // be sure. Only a program that writes the file in place, within one tick
    // of the clock and without changing its size, could change it unseen;
    // every writer of ours and the sync tools replace it with a new file.
    std::optional<FileStamp> baseStamp_;
    // What OpenDates read, and the file it read it from, kept open so that
    // the new file can take the rest of its bytes.
    std::optional<DiaryExcerpt> excerpt_;
    int excerptFd_ = -1;
    bool partWritten_ = false;
};

} // namespace zorvan

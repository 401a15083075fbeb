#pragma once
// The diary on disk: the one place that opens, locks and saves base.dat. The
// program, zorvan-cli and the tests all go through it; the windows only turn
// its results into messages.
//
//   DiaryLock lock;                      // one program per diary
//   if (!lock.TryLock(path)) ...         // lock.Message(path) for the user
//   DiaryStore store(path);
//   OpenResult opened = store.Open(diary);
//   ... change the tables ...
//   SaveOutcome saved = store.Save(diary);
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "data/datafile.h"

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
};

struct SaveOutcome {
    bool Ok = false;
    std::string Message;               // why the save failed
    std::vector<std::string> Warnings; // copies that were not made; the save went on
};

class DiaryStore {
  public:
    // The store of the file that dataPath leads to (see ResolvePath): through
    // a link, the diary is saved where the link points, and the link stays.
    explicit DiaryStore(const std::string& dataPath);

    // The diary's resolved path; its copies are named after it.
    const std::string& DataPath() const { return dataPath_; }
    // "<dir>/NAME.bak" for "<dir>/NAME.dat": the diary as this store found
    // it, made at its first save.
    std::string BackupPath() const;

    // Reads the diary (its tables cleared first). A file that is there but
    // cannot be read whole is first copied to
    // "NAME.damaged-YYYYMMDD-HHMMSS.dat" beside it ("...-HHMMSS-2.dat" and on
    // when that name is taken), so that nothing it holds is lost when the
    // diary is saved. Every copy is no more open than the diary.
    OpenResult Open(Diary& diary, ProgressSink* progress = nullptr);

    // The stream form of the diary: a snapshot that Write can put on disk
    // later, from another thread, while the tables go on changing.
    static std::string Snapshot(const Diary& diary, ProgressSink* progress = nullptr);

    // Puts a snapshot on disk as base.dat, whole or not at all: at this
    // store's first save, temporaries left by an interrupted save are removed
    // and the file as found goes to base.bak; at its first save of each day
    // it goes to that day's copy in backups/; then the bytes go to a
    // temporary file that is flushed and renamed over base.dat. Calls must
    // not overlap.
    SaveOutcome Write(const std::string& bytes);
    // Snapshot and Write in one, for callers that save and wait.
    SaveOutcome Save(const Diary& diary, ProgressSink* progress = nullptr);

    // The local time that names the daily copies and the damaged-file copy;
    // tests replace it.
    std::function<std::time_t()> Now = [] { return std::time(nullptr); };

  private:
    std::string dataPath_;
    bool temporariesRemoved_ = false;
    bool backupMade_ = false;
    int dailyCopyDay_ = -1; // yyyymmdd of the last daily copy this store made
};

} // namespace zorvan

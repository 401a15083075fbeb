#pragma once
// The open diary: the three tables, the store they are read from and saved
// through, the editor every window changes them with, the saving thread and
// the delay before a save, taking in what another writer saved, and the
// running record beside it. A document in the way KeePassXC's Database is
// one: the window asks it and shows what it says, and so could zorvan-cli,
// since nothing here needs a window.
//
// It is the one owner of "a save is running" and of "the tables may follow
// the file on disk now". Nothing replaces the tables while they are turned
// into bytes: a reload or a merge asked for meanwhile is refused, and the
// caller asks again later.
//
// Threads: everything here is called on one thread, the owner's. The saving
// thread's results come back through the post function the owner hands in,
// which must run its task later on the owner's thread (a window posts an
// event to itself; a test keeps a queue).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/diaryedit.h"
#include "data/merge.h"
#include "data/store.h"
#include "data/util.h"
#include "track/running.h"
#include "track/track.h"

namespace zorvan {

class BackgroundSave;

// What became of a conflict copy the user said Yes to.
struct CopyMergeOutcome {
    enum class Failure {
        None,
        NotRead,  // the copy could not be read whole: nothing merged
        Damaged,  // the copy holds what no writer makes: nothing merged
        Busy,     // the diary is being written here: nothing merged
        NotSaved, // the merge could not be saved: nothing merged
        NotWhole, // saved, but a record of the copy is not in the file
        NotMoved, // merged and saved, but the copy could not be put away
    };
    Failure failure = Failure::None;
    std::string Why;     // for every failure, for the user
    std::string MovedTo; // where the copy is now, when it was put away
    // Of the save: copies of the diary not made and the like.
    std::vector<std::string> Warnings;
    // True when the copy's records are in the saved diary.
    bool Merged() const { return failure == Failure::None || failure == Failure::NotMoved; }
};

class OpenDiary {
  public:
    using Task = std::function<void()>;
    // Runs a task later on the owner's thread.
    using Post = std::function<void(Task)>;

    // How long after a committed change the diary is written: changes made
    // in quick succession go to disk together.
    static constexpr int kSaveDelayMs = 1000;

    OpenDiary(const std::string& dataPath, Post postToOwner);
    // Writes a snapshot still on its way before anything goes.
    ~OpenDiary();
    OpenDiary(const OpenDiary&) = delete;
    OpenDiary& operator=(const OpenDiary&) = delete;

    // ---- what the owner hears (each told on the owner's thread) ----
    // Asks the owner to call SaveDue after ms; asked once per change that
    // finds no save due yet, so that nothing the user confirmed waits longer
    // than the delay and one write. Without it, SaveNow is the only save.
    std::function<void(int ms)> ScheduleSave;
    // After every change made through Editor().
    std::function<void()> Changed;
    // After a save on the saving thread ended, when it was the latest one:
    // SaveFailing() tells how.
    std::function<void(const SaveOutcome&)> SaveFinished;
    // A save found another writer's change and wrote both: the file now
    // holds more than the tables, which should follow it soon (see Reload).
    std::function<void()> DiskChanged;
    // After the tables were replaced by what another writer saved, or merged
    // with a conflict copy; the report names what both sides changed. The
    // history of changes is already forgotten.
    std::function<void(const MergeReport&)> Reloaded;

    // ---- the diary ----
    // The path as given (for messages), and the file it leads to.
    const std::string& DataPath() const { return dataPath_; }
    const std::string& FilePath() const { return store_->DataPath(); }
    Diary& Tables() { return *tables_; }
    TArray& Categories() { return tables_->categories; }
    TDays& Days() { return tables_->days; }
    TArray& Compounds() { return tables_->compounds; }
    DiaryEditor& Editor() { return *editor_; }
    DiaryStore& Store() { return *store_; }

    // True when there is a file to open (a missing file is an empty diary).
    bool FileExists() const;
    // Reads the diary (see DiaryStore::Open).
    OpenResult Open(ProgressSink* progress = nullptr);
    bool ReadOnly() const { return store_->ReadOnly(); }
    const std::string& ReadOnlyReason() const { return store_->ReadOnlyReason(); }

    // ---- saving ----
    // The delay asked for through ScheduleSave has passed: a snapshot of the
    // tables goes to the saving thread.
    void SaveDue();
    // Writes what is not saved yet, now, and waits for it.
    void SaveNow();
    // The save of a close: waits for the saving thread, then writes the
    // tables on this thread, progress told to progress. Nothing replaces the
    // tables meanwhile, whatever progress lets run.
    SaveOutcome SaveForClose(ProgressSink* progress = nullptr);
    // True while the latest save failed.
    bool SaveFailing() const { return saveFailing_; }
    // True while a save is on its way: waiting for its delay, on the saving
    // thread, or being written here.
    bool Saving() const;
    // A change was made that no save holds yet.
    bool Unsaved() const { return unsaved_; }

    // ---- the diary beside others ----
    // True when what another writer saved can be taken in now: everything
    // done here is on disk, no save is on its way and none failed.
    bool CanFollowDisk() const;
    // Takes in what another writer saved, if anything; true when the tables
    // were replaced (Reloaded was told). Refused (false) unless
    // CanFollowDisk.
    bool Reload();
    // Merges the diary at path (a conflict copy a sync tool left) into the
    // diary as it is on disk now, and puts the copy away (see
    // CopyMergeOutcome). Waits for a save on its way, then writes once, on
    // this thread: the tables' changes not saved yet merged three ways with
    // the file now, the copy merged two ways into that; the tables then
    // follow the file. The copy is moved into the backups folder only when
    // every record it holds is in what was saved; on any failure it stays
    // where it was, and the tables and the file are as they were.
    CopyMergeOutcome MergeCopy(const std::string& path);

    // ---- the running record beside the diary ----
    RunningState ReadRunning() const;

    // What a change of the running record does, decided on the record as
    // it is under the diary's write lock: refused (Go false, Message why,
    // empty when there is nothing to say), or the records booked into the
    // days and the record that runs afterwards (none: nothing runs).
    struct RunningStep {
        bool Go = false;
        std::string Message;
        std::vector<DatedRecord> Book;
        std::optional<RunningRecord> Next;
    };
    struct RunningOutcome {
        bool Ok = false;
        std::string Message;    // why it failed or was refused
        std::string Settled;    // a change another writer was cut short in, settled first
        RunningState Running;   // the running record afterwards
        std::vector<int32_t> Into; // the days the records went into
    };
    // One change of the running record and the diary (see
    // track/transaction.h), the same as zorvan-cli's start and stop: what is
    // unsaved is written first; then, under the write lock, decide sees the
    // running record as it is now and the tables; the records go into the
    // days as changes that can be undone, and the tables and the running
    // record are written before the lock goes. When the diary cannot be
    // written, the records are taken out again and the record runs on.
    RunningOutcome ChangeRunning(
        const std::function<RunningStep(const RunningState& now, const Diary& tables)>& decide);

  private:
    void MarkChanged();
    void Submit();
    void Finished(const SaveOutcome& outcome, uint64_t snapshot);
    void TakenIn(const MergeReport& report);

    std::string dataPath_;
    Post post_;
    std::unique_ptr<Diary> tables_;
    std::unique_ptr<DiaryEditor> editor_;
    std::unique_ptr<DiaryStore> store_;
    // Declared after the store, so it is gone before the store it writes
    // through.
    std::unique_ptr<BackgroundSave> saver_;
    uint64_t lastSnapshot_ = 0;
    bool unsaved_ = false;
    bool saveDue_ = false;
    bool saveFailing_ = false;
    // The tables are being turned into bytes and written on this thread.
    bool writingHere_ = false;
    // Conflicts of a merge a save made, told once the tables take it in.
    MergeReport pendingReport_;
    // A snapshot of the saving thread that a write here came after: it
    // holds the snapshot's changes, so the snapshot's failure is old news.
    uint64_t writtenOver_ = 0;
};

} // namespace zorvan

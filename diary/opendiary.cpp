#include "diary/opendiary.h"

#include <sys/stat.h>

#include <utility>

#include "data/background_save.h"
#include "data/conflictcopies.h"
#include "data/datafile.h"
#include "data/merge.h"
#include "track/transaction.h"

namespace zorvan {

namespace {

// How long the running record's writes wait for another writer.
constexpr int kRunningWaitMs = 10000;

} // namespace

OpenDiary::OpenDiary(const std::string& dataPath, Post postToOwner)
    : dataPath_(dataPath), post_(std::move(postToOwner)), tables_(std::make_unique<Diary>()),
      editor_(std::make_unique<DiaryEditor>(*tables_)),
      store_(std::make_unique<DiaryStore>(dataPath)) {
    editor_->Changed = [this] {
        MarkChanged();
        if (Changed) Changed();
    };
    // The outcome comes from the saving thread; it is looked at on the
    // owner's thread, where the tables are.
    saver_ = std::make_unique<BackgroundSave>(
        *store_, [this](const SaveOutcome& outcome, uint64_t snapshot) {
            if (post_) post_([this, outcome, snapshot] { Finished(outcome, snapshot); });
        });
}

OpenDiary::~OpenDiary() {
    // A snapshot still on its way is written before the tables and the store go.
    saver_.reset();
}

bool OpenDiary::FileExists() const {
    struct stat st;
    return ::stat(dataPath_.c_str(), &st) == 0;
}

OpenResult OpenDiary::Open(ProgressSink* progress) {
    return store_->Open(*tables_, progress);
}

// ---- saving ----

void OpenDiary::MarkChanged() {
    unsaved_ = true;
    if (saveDue_) return;
    saveDue_ = true;
    if (ScheduleSave) ScheduleSave(kSaveDelayMs);
}

void OpenDiary::Submit() {
    // The snapshot is taken here, on the owner's thread, where the tables are
    // not changing; writing it is the saving thread's work.
    lastSnapshot_ = saver_->Submit(DiaryStore::Snapshot(*tables_));
    unsaved_ = false;
}

void OpenDiary::SaveDue() {
    // A SaveNow in between may have written it already.
    if (!saveDue_) return;
    saveDue_ = false;
    if (unsaved_) Submit();
}

void OpenDiary::SaveNow() {
    saveDue_ = false;
    if (unsaved_) Submit();
    saver_->Wait();
}

SaveOutcome OpenDiary::SaveForClose(ProgressSink* progress) {
    // The close writes the tables as they are now, after anything still on
    // its way, so the two saves never overlap. The store writes nothing when
    // nothing changed, and never a diary it could not read.
    saveDue_ = false;
    saver_->Wait();
    writingHere_ = true;
    SaveOutcome outcome = GuardedWrite([&] { return store_->Save(*tables_, progress); });
    writingHere_ = false;
    // What was written holds every change; a failed write leaves them unsaved.
    unsaved_ = !outcome.Ok;
    saveFailing_ = !outcome.Ok;
    return outcome;
}

bool OpenDiary::Saving() const {
    return writingHere_ || saveDue_ || !saver_->Idle();
}

void OpenDiary::Finished(const SaveOutcome& outcome, uint64_t snapshot) {
    // An older snapshot's result says nothing about the diary as it is now.
    if (snapshot != lastSnapshot_) return;
    if (outcome.Merged) {
        // Another writer saved in between: the file holds both. The tables
        // take the merge in as soon as nothing of the user's is on its way.
        pendingReport_.conflicts.insert(pendingReport_.conflicts.end(),
                                        outcome.Report.conflicts.begin(),
                                        outcome.Report.conflicts.end());
    }
    // A write here (a conflict copy merged) came after it, and told its own.
    if (snapshot == writtenOver_) return;
    saveFailing_ = !outcome.Ok;
    if (SaveFinished) SaveFinished(outcome);
    if (outcome.Merged && DiskChanged) DiskChanged();
}

// ---- the diary beside others ----

bool OpenDiary::CanFollowDisk() const {
    return !unsaved_ && !saveFailing_ && !Saving();
}

bool OpenDiary::Reload() {
    // With anything of this side's not on disk, the tables are not what the
    // store last read or wrote; the next save merges instead.
    if (!CanFollowDisk()) return false;
    const ReloadOutcome reloaded = store_->Reload(*tables_);
    // Nothing new (this side's own save, most often), or a file that is not
    // whole: the tables stay as they are.
    if (!reloaded.Changed || reloaded.Status != LoadStatus::Complete) return false;
    MergeReport report = std::move(pendingReport_);
    pendingReport_ = MergeReport();
    TakenIn(report);
    return true;
}

CopyMergeOutcome OpenDiary::MergeCopy(const std::string& path) {
    using Failure = CopyMergeOutcome::Failure;
    CopyMergeOutcome outcome;
    auto fail = [&](Failure failure, const std::string& why) {
        outcome.failure = failure;
        outcome.Why = why;
        return outcome;
    };
    if (writingHere_) return fail(Failure::Busy, "the diary is being saved");
    Diary copy;
    const LoadResult read = LoadTables(path, copy);
    if (read.Status != LoadStatus::Complete)
        return fail(Failure::NotRead,
                    read.Message.empty() ? std::string("there is no such file") : read.Message);
    // A day without a date or a record outside the day would be taken in
    // for good and spoil every report after: such a copy is no diary of ours.
    if (const std::optional<std::string> why = UnwritableDay(copy))
        return fail(Failure::Damaged, *why);

    // The save on its way comes first; this write holds what it held and
    // what changed since.
    saveDue_ = false;
    saver_->Wait();
    writingHere_ = true;
    const std::string ours = DiaryStore::Snapshot(*tables_);
    const SaveOutcome saved = GuardedWrite([&] { return store_->WriteWith(ours, copy); });
    writingHere_ = false;
    outcome.Warnings = saved.Warnings;
    if (!saved.Ok) {
        // The copy is in neither the tables nor the file. Changes made here
        // wait for the next save as before.
        if (unsaved_) {
            saveDue_ = true;
            if (ScheduleSave) ScheduleSave(kSaveDelayMs);
        }
        return fail(Failure::NotSaved, saved.Message);
    }
    unsaved_ = false;
    saveFailing_ = false;
    writtenOver_ = lastSnapshot_;

    // The tables follow the file, which holds the merge; what the merge
    // found is told as they take it in.
    pendingReport_.conflicts.insert(pendingReport_.conflicts.end(), saved.Report.conflicts.begin(),
                                    saved.Report.conflicts.end());
    Reload();

    // Put away only what the saved diary holds whole: a copy moved aside
    // with a record the diary lacks would be that record lost.
    Diary written;
    const std::string& bytes = saved.Merged ? saved.MergedBytes : ours;
    LoadTablesFromBytes(bytes.data(), bytes.size(), written);
    const std::string missing = RecordMissingFrom(copy, written);
    if (!missing.empty())
        return fail(Failure::NotWhole, "the saved diary does not hold its record of " + missing);
    const MoveResult moved = MoveIntoBackups(FilePath(), path);
    if (!moved.Ok) return fail(Failure::NotMoved, moved.Message);
    outcome.MovedTo = moved.Path;
    return outcome;
}

void OpenDiary::TakenIn(const MergeReport& report) {
    // Steps recorded before would act on days that may have moved or changed.
    editor_->ClearHistory();
    if (Reloaded) Reloaded(report);
}

// ---- the running record ----

RunningState OpenDiary::ReadRunning() const {
    return zorvan::ReadRunning(FilePath());
}

OpenDiary::RunningOutcome OpenDiary::ChangeRunning(
    const std::function<RunningStep(const RunningState& now, const Diary& tables)>& decide) {
    RunningOutcome outcome;
    if (writingHere_) {
        outcome.Message = "the diary is being saved";
        return outcome;
    }
    // The saving thread takes the lock for itself: what it still has to
    // write goes first, before the lock is taken here.
    SaveNow();
    RunningTransaction change(FilePath());
    if (!change.Begin(kRunningWaitMs)) {
        outcome.Message = change.Error();
        outcome.Running = zorvan::ReadRunning(FilePath());
        return outcome;
    }
    outcome.Settled = change.Settled();
    const RunningStep step = decide(change.Running(), *tables_);
    if (!step.Go) {
        outcome.Message = step.Message;
        outcome.Running = change.Running();
        return outcome;
    }
    const int32_t daysBefore = tables_->days.Count();
    outcome.Into = zorvan::PlaceRecords(tables_->days, *editor_, step.Book);
    // Each record is one step, and so is each day it made.
    const size_t steps = step.Book.size() + static_cast<size_t>(tables_->days.Count() - daysBefore);
    SaveOutcome saved;
    saved.Ok = true;
    const bool ok = change.Commit(step.Book, step.Next, [&](std::string* error) {
        writingHere_ = true;
        saved = store_->SaveLocked(*tables_);
        writingHere_ = false;
        if (!saved.Ok) *error = saved.Message;
        return saved.Ok;
    });
    if (change.DiaryWritten()) {
        // Written with everything before it: nothing is left to save.
        unsaved_ = false;
        saveDue_ = false;
        saveFailing_ = false;
        if (saved.Merged)
            pendingReport_.conflicts.insert(pendingReport_.conflicts.end(),
                                            saved.Report.conflicts.begin(),
                                            saved.Report.conflicts.end());
    } else {
        // Booked in the tables but not on disk, while the record still runs:
        // a later save would book it once more.
        for (size_t i = 0; i < steps && editor_->CanUndo(); ++i)
            editor_->Undo();
        outcome.Into.clear();
    }
    outcome.Ok = ok;
    if (!ok) outcome.Message = change.Error();
    outcome.Running = ok ? change.Running() : zorvan::ReadRunning(FilePath());
    if (change.DiaryWritten()) {
        if (SaveFinished) SaveFinished(saved);
        if (saved.Merged && DiskChanged) DiskChanged();
    }
    return outcome;
}

} // namespace zorvan

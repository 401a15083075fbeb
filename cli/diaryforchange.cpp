#include "cli/diaryforchange.h"

#include "cli/stdout.h"
#include "data/merge.h"
#include "data/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvan {

namespace {

bool Readable(LoadStatus status) {
    return status == LoadStatus::NoFile || status == LoadStatus::Complete;
}

struct DryRunRefusal {
    std::string why; // empty: the real run may write
    bool ofFile = false;
};

// Why the real run would refuse to write the diary at path, or nothing: the
// file is one the user may not write (the store's own test, for a diary read
// whole: a damaged one is refused before), or its folder is not there (and
// is not one the real run makes) or not writable, so that the save could not
// put the file in place.
DryRunRefusal RefusedWrite(const std::string& path, bool found, bool folderMadeOnWrite) {
    DryRunRefusal refusal;
    DiaryStore store(path);
    if (found) {
        Diary scratch;
        store.Open(scratch);
        if (store.ReadOnly()) {
            refusal.why = store.ReadOnlyReason();
            refusal.ofFile = true;
            return refusal;
        }
    }
    if (folderMadeOnWrite) return refusal;
    const std::string folder = SplitPath(store.DataPath()).Dir;
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        refusal.why = "the folder " + folder + " does not exist";
    else if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        refusal.why = "you may not write the folder " + folder;
    return refusal;
}

} // namespace

int DiaryForChange::Open(bool dryRun, std::ostream& err) {
    if (dryRun) {
        // Reading only, so without any copy of a damaged file.
        LoadResult loaded = LoadTables(path_, diary_);
        if (!Readable(loaded.Status)) {
            err << "zorvan-cli: cannot " << doing_ << " " << path_ << ": " << loaded.Message
                << "\n";
            return 1;
        }
        found_ = loaded.Status == LoadStatus::Complete;
        return 0;
    }
    // No lock yet: the store takes the write lock only for the write, and
    // merges what another writer (the window, say) saved in between.
    store_ = std::make_unique<DiaryStore>(path_);
    store_->WriteLockWaitMs = waitMs_;
    return Opened(store_->Open(diary_), err);
}

int DiaryForChange::OpenDates(double first, double last, bool compounds, std::ostream& err) {
    store_ = std::make_unique<DiaryStore>(path_);
    store_->WriteLockWaitMs = waitMs_;
    return Opened(store_->OpenDates(diary_, first, last, compounds), err);
}

int DiaryForChange::Opened(const OpenResult& opened, std::ostream& err) {
    if (!Readable(opened.Status)) {
        // Saving over a diary that was not read whole would lose the rest of
        // it.
        err << "zorvan-cli: cannot " << doing_ << " " << path_ << ": " << opened.Message << "; "
            << nothing_ << "\n";
        if (!opened.DamagedCopyPath.empty())
            err << "zorvan-cli: the file as found was copied to " << opened.DamagedCopyPath << "\n";
        return 1;
    }
    // Refused before anything is changed, or a command would do its work
    // and only then find that it cannot keep it.
    if (store_->ReadOnly()) {
        err << "zorvan-cli: cannot " << doing_ << " " << path_ << ": " << store_->ReadOnlyReason()
            << "; " << nothing_ << "\n";
        return 1;
    }
    found_ = opened.Status == LoadStatus::Complete;
    return 0;
}

int DiaryForChange::CheckDryRun(bool folderMadeOnWrite, std::ostream& err) const {
    const DryRunRefusal refusal = RefusedWrite(path_, found_, folderMadeOnWrite);
    if (refusal.why.empty()) return 0;
    err << "zorvan-cli: cannot " << (refusal.ofFile ? doing_ : "write") << " " << path_ << ": "
        << refusal.why << "; " << nothing_ << "\n";
    return 1;
}

int DiaryForChange::Save(std::ostream& err) {
    SaveOutcome saved = lockHeld_ ? store_->SaveLocked(diary_) : store_->Save(diary_);
    for (const std::string& warning : saved.Warnings)
        err << "zorvan-cli: warning: " << warning << "\n";
    if (!saved.Ok) {
        err << "zorvan-cli: cannot write " << path_ << ": " << saved.Message << "; " << nothing_
            << "\n";
        return 1;
    }
    if (saved.Merged) {
        // Another writer saved the diary meanwhile: both are kept. A day
        // named holds the records of both sides and is open again.
        for (const MergeConflict& conflict : saved.Report.conflicts)
            err << "zorvan-cli: merged with a change made meanwhile; conflict: "
                << ConflictText(conflict)
                << (conflict.part == MergeConflict::Part::Day
                        ? " (both versions kept in it; it is open again)\n"
                        : " (both versions kept)\n");
    }
    NoteSavedDiary(path_);
    return 0;
}

int PrepareToWrite(const CommandLine& line, std::ostream& err) {
    if (!line.defaultData || line.dryRun) return 0;
    const std::string why = CreateDataDirectory();
    if (why.empty()) return 0;
    err << "zorvan-cli: cannot write " << line.data << ": " << why << "\n";
    return 1;
}

void PrintWhatWasWritten(std::ostream& out, const std::string& path, bool dryRun, bool changed) {
    if (dryRun)
        out << "dry run: nothing was written to " << path << "\n";
    else if (!changed)
        out << "unchanged: " << path << "\n";
    else
        out << "saved: " << path << "\n";
}

} // namespace zorvan

#include "data/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "data/backups.h"
#include "data/besidefile.h"
#include "data/indexcache.h"
#include "data/lock.h"
#include "data/paths.h"

namespace zorvan {

namespace {

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Why the user may not write the diary at path, or empty (also when there is
// no file yet). On the user's own file its owner's write bit decides, even
// for root, who may write anything: a diary its owner made read-only is
// meant to stay as it is. Other files are the system's to judge.
std::string NotWritable(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const bool may = st.st_uid == ::geteuid()
                         ? (st.st_mode & S_IWUSR) != 0
                         : (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
                               ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    if (may) return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("you may not write it (its permissions are ") + mode + ")";
}

} // namespace

// Until it has read the diary, a store knows only the empty one: it is what
// a missing file stands for.
DiaryStore::DiaryStore(const std::string& dataPath)
    : dataPath_(ResolvePath(dataPath)), base_(SaveTablesToBytes(Diary())) {}

std::string DiaryStore::BackupPath() const {
    return DiaryFile(dataPath_, ".bak");
}

std::string DiaryStore::CopyAside(std::string* error) const {
    const std::tm now = LocalTime(Now());
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    const std::string name = DiaryStem(dataPath_) + ".damaged-" + stamp;
    // A copy made in the same second, of this diary or of another one, is
    // never replaced: the next free number is added to the name.
    for (int number = 1; number <= 1000; ++number) {
        const std::string copy =
            JoinPath(SplitPath(dataPath_).Dir,
                     name + (number == 1 ? "" : "-" + std::to_string(number)) + ".dat");
        bool taken = false;
        if (CopyFileAsNew(dataPath_, copy, error, &taken)) {
            error->clear();
            return copy;
        }
        if (!taken) break;
    }
    return std::string();
}

bool DiaryStore::IsBase(const std::string& fileBytes) const {
    return fileBytes == base_ || (!damagedFile_.empty() && fileBytes == damagedFile_);
}

OpenResult DiaryStore::Open(Diary& diary, ProgressSink* progress) {
    const std::lock_guard<std::mutex> guard(mutex_);
    std::string bytes;
    LoadResult loaded = ReadFileBytes(dataPath_, bytes);
    if (loaded.Status == LoadStatus::Complete)
        loaded = LoadTablesFromBytes(bytes.data(), bytes.size(), diary, progress);
    else
        LoadTablesFromBytes("", 0, diary); // the tables cleared: nothing was read
    OpenResult result;
    result.Status = loaded.Status;
    result.Message = loaded.Message;
    readOnly_ = false;
    damagedFile_.clear();
    // A whole file is byte for byte the stream form of its tables.
    base_ = loaded.Status == LoadStatus::Complete ? bytes : SaveTablesToBytes(diary);
    // Read as usual, but never written: the user has said so with the file's
    // permissions, and a save would replace the file with a writable one.
    const std::string notWritable = NotWritable(dataPath_);
    if (!notWritable.empty()) {
        readOnly_ = true;
        readOnlyReason_ = notWritable;
        result.ReadOnly = true;
    }
    if (!result.Damaged()) return result;
    if (result.Status != LoadStatus::CannotOpen) damagedFile_ = bytes;

    // Keep the file as it was found before anything can write over it, so
    // that whatever it still holds can be recovered by hand.
    result.DamagedCopyPath = CopyAside(&result.CopyError);
    // Saving what was read would lose the rest for good: a file not read at
    // all, or read in part and kept nowhere else, is never written.
    if (result.Status == LoadStatus::CannotOpen || result.DamagedCopyPath.empty()) {
        readOnly_ = true;
        readOnlyReason_ = result.Status == LoadStatus::CannotOpen
                              ? "it could not be read: " + result.Message
                              : "it is damaged and could not be copied aside: " + result.CopyError;
    }
    result.ReadOnly = readOnly_;
    return result;
}

std::string DiaryStore::Snapshot(const Diary& diary, ProgressSink* progress) {
    return SaveTablesToBytes(diary, progress);
}

void DiaryStore::KeepCopies(SaveOutcome& outcome) {
    // Every write happens under the write lock, so temporaries found then are
    // left over from a write that a crash or a kill interrupted; this
    // store's own writes remove theirs whatever happens, so once is enough.
    if (!temporariesRemoved_) {
        RemoveStaleTemporaries(dataPath_);
        // Those of the files beside the diary (the running record, the
        // goals) too; the lock holds only among the programs of this
        // machine, so only what has not changed for a minute is taken for
        // left over.
        RemoveStaleBesideTemporaries(dataPath_, std::time(nullptr));
        temporariesRemoved_ = true;
    }

    // base.bak is the diary as this run found it: taken once, before the first
    // write replaces it. Taken at every write, it would only undo the last click.
    if (!backupMade_) {
        std::string why;
        if (!Exists(dataPath_) || CopyFileAtomically(dataPath_, BackupPath(), &why))
            backupMade_ = true;
        else
            outcome.Warnings.push_back("The backup " + BackupPath() + " was not made: " + why);
    }
    // One copy a day in backups/, the diary as it stood before that day's
    // first write by any program, lets a run that went wrong be undone days
    // later as well.
    const std::tm today = LocalTime(Now());
    const int day = (today.tm_year + 1900) * 10000 + (today.tm_mon + 1) * 100 + today.tm_mday;
    if (dailyCopyDay_ != day) {
        const DailyBackupResult daily =
            KeepDailyBackup(dataPath_, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
        if (daily.Ok)
            dailyCopyDay_ = day;
        else
            outcome.Warnings.push_back("The daily copy of the diary was not made: " +
                                       daily.Message);
    }
}

SaveOutcome DiaryStore::Write(const std::string& bytes) {
    return WriteMerging(bytes, nullptr, false);
}

SaveOutcome DiaryStore::WriteWith(const std::string& bytes, const Diary& other) {
    return WriteMerging(bytes, &other, false);
}

SaveOutcome DiaryStore::WriteLocked(const std::string& bytes) {
    return WriteMerging(bytes, nullptr, true);
}

SaveOutcome DiaryStore::WriteMerging(const std::string& bytes, const Diary* other, bool lockHeld) {
    const std::lock_guard<std::mutex> guard(mutex_);
    SaveOutcome outcome;
    if (readOnly_) {
        outcome.Message = "the diary is open read-only: " + readOnlyReason_;
        return outcome;
    }
    // Said before the lock is tried: the lock would only speak of itself.
    const std::string missing = MissingFolder(dataPath_);
    if (!missing.empty()) {
        outcome.Message = "the folder " + missing + " does not exist";
        return outcome;
    }
    // The permissions may have changed since the diary was read.
    const std::string notWritable = NotWritable(dataPath_);
    if (!notWritable.empty()) {
        outcome.Message = notWritable;
        return outcome;
    }
    DiaryLock lock(DiaryLock::Role::Write);
    if (!lockHeld && !lock.Lock(dataPath_, WriteLockWaitMs)) {
        outcome.Message = lock.Message(dataPath_);
        if (!outcome.Message.empty() && outcome.Message.back() == '.') outcome.Message.pop_back();
        return outcome;
    }

    std::string onDisk;
    const LoadResult read = ReadFileBytes(dataPath_, onDisk);
    if (read.Status == LoadStatus::CannotOpen) {
        // What cannot be read now may hold another writer's work.
        outcome.Message = "the diary on disk cannot be read now: " + read.Message;
        return outcome;
    }
    const bool exists = read.Status == LoadStatus::Complete;
    std::string result = bytes;
    // A file that went away since it was read is written anew with these
    // tables: its removal is not taken as the removal of every day.
    if (exists && !IsBase(onDisk)) {
        // Another writer replaced the file: its changes and these are merged.
        Diary theirs;
        const LoadResult parsed = LoadTablesFromBytes(onDisk.data(), onDisk.size(), theirs);
        if (parsed.Status != LoadStatus::Complete) {
            std::string why;
            const std::string copy = CopyAside(&why);
            if (copy.empty()) {
                outcome.Message = "the diary on disk was changed by another program and is "
                                  "damaged (" +
                                  parsed.Message + "), and it could not be copied aside: " + why;
                return outcome;
            }
            outcome.Warnings.push_back("The diary on disk was changed by another program and "
                                       "is damaged (" +
                                       parsed.Message + "); it was copied to " + copy +
                                       " and what could be read of it was merged");
        }
        Diary base, ours, merged;
        LoadTablesFromBytes(base_.data(), base_.size(), base);
        LoadTablesFromBytes(bytes.data(), bytes.size(), ours);
        outcome.Report = MergeDiaries(base, ours, theirs, merged);
        result = SaveTablesToBytes(merged);
        outcome.Merged = true;
        outcome.MergedBytes = result;
    }
    if (other) {
        // The copy goes into the diary as it is now, under the lock: merged
        // into what the caller read, it would bring in nothing that the file
        // replaced meanwhile lacks, and lose what that file alone holds.
        Diary all;
        LoadTablesFromBytes(result.data(), result.size(), all);
        const MergeReport copied = MergeDiaryInto(all, *other);
        if (copied.changed) {
            result = SaveTablesToBytes(all);
            outcome.Merged = true;
            outcome.MergedBytes = result;
        }
        outcome.Report.daysIn.insert(outcome.Report.daysIn.end(), copied.daysIn.begin(),
                                     copied.daysIn.end());
        outcome.Report.conflicts.insert(outcome.Report.conflicts.end(), copied.conflicts.begin(),
                                        copied.conflicts.end());
        outcome.Report.changed = outcome.Report.changed || copied.changed;
    }
    // Nothing new: the file keeps its bytes, its inode and its copies.
    if (exists ? result == onDisk : result == bytes && bytes == base_) {
        base_ = bytes;
        outcome.Ok = true;
        return outcome;
    }

    KeepCopies(outcome);
    const SaveResult saved = WriteFileAtomically(dataPath_, result);
    outcome.Ok = saved.Ok;
    outcome.Message = saved.Message;
    outcome.Warnings.insert(outcome.Warnings.end(), saved.Warnings.begin(), saved.Warnings.end());
    outcome.Written = saved.Ok;
    if (saved.Ok) {
        base_ = bytes;
        damagedFile_.clear();
        // The reports' summary of what was just written, while the lock
        // keeps the file as it is.
        if (saved.Written)
            KeepSummaryOfWritten(IndexCachePath(dataPath_), result, FileStamp::Of(*saved.Written));
    }
    return outcome;
}

SaveOutcome DiaryStore::Save(const Diary& diary, ProgressSink* progress) {
    return Write(Snapshot(diary, progress));
}

SaveOutcome DiaryStore::SaveLocked(const Diary& diary, ProgressSink* progress) {
    return WriteLocked(Snapshot(diary, progress));
}

ReloadOutcome DiaryStore::Reload(Diary& diary) {
    const std::lock_guard<std::mutex> guard(mutex_);
    ReloadOutcome outcome;
    std::string onDisk;
    const LoadResult read = ReadFileBytes(dataPath_, onDisk);
    // A file that went away, or cannot be read for now, changes nothing
    // here: the tables stay, and the next write puts them back.
    if (read.Status != LoadStatus::Complete || IsBase(onDisk)) return outcome;
    outcome.Changed = true;
    Diary theirs;
    const LoadResult parsed = LoadTablesFromBytes(onDisk.data(), onDisk.size(), theirs);
    outcome.Status = parsed.Status;
    outcome.Message = parsed.Message;
    if (parsed.Status != LoadStatus::Complete) return outcome;
    // The tables take the items read, and stay the same objects, so that
    // every reference the windows hold to them stays good.
    TArray* const tables[] = {&diary.categories, &diary.days, &diary.compounds};
    TArray* const fresh[] = {&theirs.categories, &theirs.days, &theirs.compounds};
    for (int i = 0; i < 3; ++i) {
        std::swap(tables[i]->Name, fresh[i]->Name);
        tables[i]->Items.swap(fresh[i]->Items);
    }
    // The file as read is the stream form of the tables, byte for byte.
    base_ = std::move(onDisk);
    damagedFile_.clear();
    return outcome;
}

} // namespace zorvan

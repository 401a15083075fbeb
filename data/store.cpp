#include "data/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "data/backups.h"
#include "data/besidefile.h"
#include "data/diaryscan.h"
#include "data/openfile.h"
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

DiaryStore::~DiaryStore() {
    DropExcerpt(false);
}

void DiaryStore::DropExcerpt(bool written) {
    excerpt_.reset();
    if (excerptFd_ >= 0) ::close(excerptFd_);
    excerptFd_ = -1;
    partWritten_ = written;
}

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
    DropExcerpt(false);
    std::string bytes;
    struct stat status;
    LoadResult loaded = ReadFileBytes(dataPath_, bytes, &status);
    baseStamp_.reset();
    if (loaded.Status == LoadStatus::Complete) {
        baseStamp_ = FileStamp::Of(status);
        loaded = LoadTablesFromBytes(bytes.data(), bytes.size(), diary, progress);
    } else {
        LoadTablesFromBytes("", 0, diary); // the tables cleared: nothing was read
    }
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

OpenResult DiaryStore::OpenDates(Diary& diary, double first, double last, bool compounds) {
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        DropExcerpt(false);
        int fd = -1;
        excerpt_ = ReadExcerptOfFile(dataPath_, first, last, compounds, true, diary, &fd);
        if (excerpt_) {
            excerptFd_ = fd;
            readOnly_ = false;
            damagedFile_.clear();
            baseStamp_.reset();
            OpenResult result;
            result.Status = LoadStatus::Complete;
            const std::string notWritable = NotWritable(dataPath_);
            if (!notWritable.empty()) {
                readOnly_ = true;
                readOnlyReason_ = notWritable;
                result.ReadOnly = true;
            }
            return result;
        }
    }
    OpenResult result = Open(diary);
    // The next command reads only its dates: the file as read is summarized,
    // from the bytes read, when it has settled (see StampSettled).
    if (result.Status == LoadStatus::Complete && baseStamp_ &&
        StampSettled(*baseStamp_, static_cast<int64_t>(std::time(nullptr))))
        KeepSummaryOfWritten(IndexCachePath(dataPath_), base_, *baseStamp_);
    return result;
}

std::string DiaryStore::Snapshot(const Diary& diary, ProgressSink* progress) {
    return SaveTablesToBytes(diary, progress);
}

SaveResult DiaryStore::PutOnDisk(SaveOutcome& outcome, const FileFiller& fill) {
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
    const bool exists = IsRegularFile(dataPath_);
    const std::tm today = LocalTime(Now());
    const int day = (today.tm_year + 1900) * 10000 + (today.tm_mon + 1) * 100 + today.tm_mday;
    // The copies are the file about to be replaced. Every save of ours
    // writes a new file and renames it over the diary, so a second name of
    // the old file keeps its bytes as they are and costs no copy: made once
    // the new file is written and flushed, right before it takes the
    // diary's place, and in place before it (a kill in between leaves the
    // old diary with its copies). Where the file system makes no link, or
    // the diary has another name that someone may write through, the bytes
    // are copied.
    bool copiesMade = false;
    const bool byLink = HasOneName(dataPath_);
    const auto makeCopies = [&] {
        copiesMade = true;
        if (!exists) return;
        // base.bak is the diary as this run found it: taken once, before the
        // first write replaces it. Taken at every write, it would only undo
        // the last click.
        if (!backupMade_) {
            std::string why;
            const std::string link =
                byLink ? LinkBeside(dataPath_, BackupPath(), &why) : std::string();
            if (!link.empty() && ::rename(link.c_str(), BackupPath().c_str()) == 0) {
                backupMade_ = true;
            } else {
                if (!link.empty()) ::unlink(link.c_str());
                if (CopyFileAtomically(dataPath_, BackupPath(), &why))
                    backupMade_ = true;
                else
                    outcome.Warnings.push_back("The backup " + BackupPath() +
                                               " was not made: " + why);
            }
        }
        // One copy a day in backups/, the diary as it stood before that
        // day's first write by any program, lets a run that went wrong be
        // undone days later as well.
        if (dailyCopyDay_ != day) {
            const DailyBackupResult daily =
                KeepDailyBackup(dataPath_, today.tm_year + 1900, today.tm_mon + 1, today.tm_mday,
                                30, byLink);
            if (daily.Ok)
                dailyCopyDay_ = day;
            else
                outcome.Warnings.push_back("The daily copy of the diary was not made: " +
                                           daily.Message);
        }
    };
    ReplaceSteps steps;
    steps.BeforeRename = makeCopies;
    SaveResult saved = WriteFileAtomicallyWith(dataPath_, fill, true, 0600, steps);
    // A save that could not write its file (a full disk) leaves the copies
    // all the same: they hold the diary as found, which is still in place,
    // and cost no room.
    if (!saved.Ok && !copiesMade) makeCopies();
    return saved;
}

std::string DiaryStore::ReadyToWrite(DiaryLock& lock, bool lockHeld) const {
    std::string why = CannotWrite();
    if (!why.empty() || lockHeld || lock.Lock(dataPath_, WriteLockWaitMs)) return why;
    why = lock.Message(dataPath_);
    if (!why.empty() && why.back() == '.') why.pop_back();
    return why;
}

std::string DiaryStore::CannotWrite() const {
    if (readOnly_) return "the diary is open read-only: " + readOnlyReason_;
    // Said before the lock is tried: the lock would only speak of itself.
    const std::string missing = MissingFolder(dataPath_);
    if (!missing.empty()) return "the folder " + missing + " does not exist";
    // The permissions may have changed since the diary was read.
    return NotWritable(dataPath_);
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
    if (partWritten_) {
        SaveOutcome outcome;
        outcome.Message = "the diary was read in part and written; it must be read again";
        return outcome;
    }
    return WriteMergingHeld(bytes, other, lockHeld);
}

SaveOutcome DiaryStore::WriteMergingHeld(const std::string& bytes, const Diary* other,
                                         bool lockHeld) {
    SaveOutcome outcome;
    DiaryLock lock(DiaryLock::Role::Write);
    outcome.Message = ReadyToWrite(lock, lockHeld);
    if (!outcome.Message.empty()) return outcome;

    // The file still as this store read or wrote it is not read again.
    std::string onDisk;
    LoadResult read;
    struct stat now;
    if (baseStamp_ && ::lstat(dataPath_.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
        FileStamp::Of(now) == *baseStamp_) {
        onDisk = base_;
        read.Status = LoadStatus::Complete;
    } else {
        read = ReadFileBytes(dataPath_, onDisk);
    }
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

    const SaveResult saved = PutOnDisk(outcome, [&](int fd, int* error) {
        return WriteAllBytes(fd, result.data(), result.size(), error);
    });
    outcome.Ok = saved.Ok;
    outcome.Message = saved.Message;
    outcome.Warnings.insert(outcome.Warnings.end(), saved.Warnings.begin(), saved.Warnings.end());
    outcome.Written = saved.Ok;
    baseStamp_.reset();
    if (saved.Ok) {
        base_ = bytes;
        damagedFile_.clear();
        // The file holds the caller's snapshot unless it was merged.
        if (saved.Written && result == bytes) baseStamp_ = FileStamp::Of(*saved.Written);
        // The reports' summary of what was just written, while the lock
        // keeps the file as it is.
        if (saved.Written)
            KeepSummaryOfWritten(IndexCachePath(dataPath_), result, FileStamp::Of(*saved.Written));
    }
    return outcome;
}

SaveOutcome DiaryStore::Save(const Diary& diary, ProgressSink* progress) {
    if (excerpt_) return WritePart(diary, false);
    return Write(Snapshot(diary, progress));
}

SaveOutcome DiaryStore::SaveLocked(const Diary& diary, ProgressSink* progress) {
    if (excerpt_) return WritePart(diary, true);
    return WriteLocked(Snapshot(diary, progress));
}

SaveOutcome DiaryStore::WritePart(const Diary& diary, bool lockHeld) {
    const std::lock_guard<std::mutex> guard(mutex_);
    SaveOutcome outcome;
    DiaryLock lock(DiaryLock::Role::Write);
    outcome.Message = ReadyToWrite(lock, lockHeld);
    if (!outcome.Message.empty()) return outcome;
    const SplicePlan plan = PlanSplice(*excerpt_, diary);
    if (!plan.Ok) {
        outcome.Message = "the change cannot be written: " + plan.Why;
        return outcome;
    }
    if (!plan.Changed) {
        outcome.Ok = true;
        return outcome;
    }
    struct stat now;
    const bool same = ::lstat(dataPath_.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
                      FileStamp::Of(now) == excerpt_->Summary.Stamp;
    if (!same) {
        // Another program replaced the file since it was read: the change is
        // made to the file as it was read, whole, and merged with what is
        // there now, as any write of a diary read whole.
        std::string old(static_cast<size_t>(excerpt_->Size), '\0');
        errno = 0;
        if (!ReadAt(excerptFd_, old.data(), old.size(), 0)) {
            outcome.Message = "the diary as it was read cannot be read again: " +
                              std::string(errno != 0 ? std::strerror(errno) : "it ended early");
            return outcome;
        }
        std::string bytes = SplicedBytes(old, plan);
        base_ = std::move(old);
        baseStamp_.reset();
        DropExcerpt(true);
        return WriteMergingHeld(bytes, nullptr, true);
    }
    const SaveResult saved = PutOnDisk(
        outcome, [&](int fd, int* error) { return WriteSplice(excerptFd_, plan, fd, error); });
    outcome.Ok = saved.Ok;
    outcome.Message = saved.Message;
    outcome.Warnings.insert(outcome.Warnings.end(), saved.Warnings.begin(), saved.Warnings.end());
    outcome.Written = saved.Ok;
    if (saved.Ok) {
        DropExcerpt(true);
        // The summary of the new file follows from the old one's: the next
        // command reads its dates without reading the file whole.
        if (plan.Summary && saved.Written) {
            IndexSummary summary = *plan.Summary;
            summary.Stamp = FileStamp::Of(*saved.Written);
            WriteIndexCache(IndexCachePath(dataPath_), summary);
        }
    }
    return outcome;
}

ReloadOutcome DiaryStore::Reload(Diary& diary) {
    const std::lock_guard<std::mutex> guard(mutex_);
    ReloadOutcome outcome;
    std::string onDisk;
    struct stat status;
    const LoadResult read = ReadFileBytes(dataPath_, onDisk, &status);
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
    baseStamp_ = FileStamp::Of(status);
    damagedFile_.clear();
    return outcome;
}

} // namespace zorvan

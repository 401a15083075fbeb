#include "data/store.h"

#include <sys/stat.h>

#include <cstdio>
#include <utility>

#include "data/backups.h"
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

} // namespace

DiaryStore::DiaryStore(const std::string& dataPath) : dataPath_(ResolvePath(dataPath)) {}

std::string DiaryStore::BackupPath() const {
    const PathParts parts = SplitPath(dataPath_);
    return JoinPath(parts.Dir, parts.Stem + ".bak");
}

OpenResult DiaryStore::Open(Diary& diary, ProgressSink* progress) {
    const LoadResult loaded = LoadTables(dataPath_, diary, progress);
    OpenResult result;
    result.Status = loaded.Status;
    result.Message = loaded.Message;
    if (!result.Damaged()) return result;

    // Keep the file as it was found before anything can write over it, so
    // that whatever it still holds can be recovered by hand.
    const std::tm now = LocalTime(Now());
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    const PathParts parts = SplitPath(dataPath_);
    const std::string name = parts.Stem + ".damaged-" + stamp;
    // A copy made in the same second, of this diary or of another one, is
    // never replaced: the next free number is added to the name.
    for (int number = 1; number <= 1000; ++number) {
        const std::string copy = JoinPath(
            parts.Dir, name + (number == 1 ? "" : "-" + std::to_string(number)) + parts.Ext);
        bool taken = false;
        if (CopyFileAsNew(dataPath_, copy, &result.CopyError, &taken)) {
            result.DamagedCopyPath = copy;
            result.CopyError.clear();
            break;
        }
        if (!taken) break;
    }
    return result;
}

std::string DiaryStore::Snapshot(const Diary& diary, ProgressSink* progress) {
    return SaveTablesToBytes(diary, progress);
}

SaveOutcome DiaryStore::Write(const std::string& bytes) {
    SaveOutcome outcome;
    // Only one program opens a diary, so temporaries found before its first
    // save are left over from a save that a crash or a kill interrupted; its
    // own saves remove theirs whatever happens, so once is enough.
    if (!temporariesRemoved_) {
        RemoveStaleTemporaries(dataPath_);
        temporariesRemoved_ = true;
    }

    // base.bak is the diary as this run found it: taken once, before the first
    // save replaces it. Taken at every save, it would only undo the last click.
    if (!backupMade_) {
        std::string why;
        if (!Exists(dataPath_) || CopyFileAtomically(dataPath_, BackupPath(), &why))
            backupMade_ = true;
        else
            outcome.Warnings.push_back("The backup " + BackupPath() + " was not made: " + why);
    }
    // One copy a day in backups/, the diary as it stood before that day's
    // first save, lets a run that went wrong be undone days later as well.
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

    const SaveResult saved = WriteFileAtomically(dataPath_, bytes);
    outcome.Ok = saved.Ok;
    outcome.Message = saved.Message;
    return outcome;
}

SaveOutcome DiaryStore::Save(const Diary& diary, ProgressSink* progress) {
    return Write(Snapshot(diary, progress));
}

} // namespace zorvan

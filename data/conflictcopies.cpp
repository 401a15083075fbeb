#include "data/conflictcopies.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "data/backups.h"
#include "data/datafile.h"
#include "data/encoding.h"
#include "data/openfile.h"
#include "data/paths.h"
#include "data/textforms.h"
#include "data/timetext.h"

namespace zorvan {

namespace fs = std::filesystem;

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetterOrDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "YYYY-MM-DD" at from.
bool IsDashedDate(const std::string& s, size_t from) {
    return AllDigits(s, from, 4) && s.size() > from + 4 && s[from + 4] == '-' &&
           AllDigits(s, from + 5, 2) && s.size() > from + 7 && s[from + 7] == '-' &&
           AllDigits(s, from + 8, 2);
}

// What Syncthing puts between the stem and the extension:
// ".sync-conflict-YYYYMMDD-HHMMSS-DEVICE".
bool IsSyncthingMark(const std::string& mark) {
    const std::string lead = ".sync-conflict-";
    const size_t date = lead.size(), time = date + 9, device = time + 7;
    if (!StartsWith(mark, lead) || !AllDigits(mark, date, 8) || mark.size() <= device ||
        mark[date + 8] != '-' || !AllDigits(mark, time, 6) || mark[time + 6] != '-')
        return false;
    return std::all_of(mark.begin() + static_cast<std::ptrdiff_t>(device), mark.end(),
                       IsLetterOrDigit);
}

// Nextcloud's: " (conflicted copy YYYY-MM-DD HHMMSS)".
bool IsNextcloudMark(const std::string& mark) {
    const std::string lead = " (conflicted copy ";
    const size_t date = lead.size(), time = date + 11;
    return mark.size() == time + 7 && StartsWith(mark, lead) && IsDashedDate(mark, date) &&
           mark[date + 10] == ' ' && AllDigits(mark, time, 6) && mark.back() == ')';
}

// Dropbox's: " (NAME's conflicted copy YYYY-MM-DD)", where NAME is whatever
// the account is called, blanks and apostrophes included.
bool IsDropboxMark(const std::string& mark) {
    const std::string lead = " (", tail = "'s conflicted copy ";
    const size_t tailSize = tail.size() + 10 + 1; // the date and ")"
    if (mark.size() < lead.size() + 1 + tailSize || !StartsWith(mark, lead) || mark.back() != ')')
        return false;
    const size_t tailAt = mark.size() - tailSize;
    return mark.compare(tailAt, tail.size(), tail) == 0 && IsDashedDate(mark, tailAt + tail.size());
}

bool IsConflictMark(const std::string& mark) {
    return IsSyncthingMark(mark) || IsNextcloudMark(mark) || IsDropboxMark(mark);
}

// The mark between stem and ext when name is stem + mark + ext, else "".
std::string MarkOf(const std::string& name, const std::string& stem, const std::string& ext) {
    if (name.size() <= stem.size() + ext.size() || !StartsWith(name, stem) || !EndsWith(name, ext))
        return "";
    return name.substr(stem.size(), name.size() - stem.size() - ext.size());
}

// A name that the daily clean-up of some diary in the folder could take for
// one of its copies: "<anything>-YYYYMMDD" with or without an extension.
// Syncthing's device may be eight digits, and the folder is shared by all the
// diaries beside it; such a name gets a number, which no daily copy has.
bool LooksLikeADailyCopy(const std::string& name) {
    auto endsInDate = [](const std::string& s) {
        return s.size() >= 9 && s[s.size() - 9] == '-' && AllDigits(s, s.size() - 8, 8);
    };
    return endsInDate(name) || endsInDate(SplitPath(name).Stem);
}

// Renames from to to where no file is at to: 0, or the errno (EEXIST when a
// file is there, EXDEV when the two are on different file systems).
int RenameAsNew(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // A file system without an exclusive rename: a new link is exclusive too.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return 0;
        // Without the old name gone this is no move: take the new one back.
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    // Nor hard links (a FAT stick, some network shares): look first. Only the
    // holder of the diary's write lock puts files into its backup folder, so
    // nothing of ours appears between the look and the rename.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A record as a merge knows it: its category, start, end and comment.
std::string RecordKey(double date, const TRecord& record) {
    std::string key(reinterpret_cast<const char*>(&date), sizeof date);
    key += std::to_string(record.Start) + " " + std::to_string(record.Stop) + " ";
    key += std::to_string(record.Name.size()) + ":" + record.Name + record.Comment;
    return key;
}

} // namespace

std::string RecordMissingFrom(const Diary& copy, const Diary& diary) {
    std::unordered_set<std::string> held;
    for (int32_t i = 0; i < diary.days.Count(); ++i) {
        const TTimeArray* day = diary.days.At<TTimeArray>(i);
        for (int32_t j = 0; j < day->Count(); ++j)
            held.insert(RecordKey(day->Date, *day->At<TRecord>(j)));
    }
    for (int32_t i = 0; i < copy.days.Count(); ++i) {
        const TTimeArray* day = copy.days.At<TTimeArray>(i);
        for (int32_t j = 0; j < day->Count(); ++j) {
            const TRecord& record = *day->At<TRecord>(j);
            if (!held.count(RecordKey(day->Date, record)))
                return "day " + IsoDate(day->Date) + ", " + DecodeToUtf8(record.Name) + " " +
                       MinutesToText(record.Start) + "-" + MinutesToText(record.Stop);
        }
    }
    return {};
}

std::vector<std::string> FindConflictCopies(const std::string& dataPath) {
    const PathParts diary = SplitPath(dataPath);
    // One pass over the folder; only names with the diary's extension can be
    // its copies or the diaries that might claim them.
    std::unordered_set<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(diary.Dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (EndsWith(name, diary.Ext)) names.insert(std::move(name));
    }

    std::vector<std::string> copies;
    for (const std::string& name : names) {
        if (!IsConflictMark(MarkOf(name, diary.Stem, diary.Ext))) continue;
        // "base (x) (Quen's conflicted copy 2026-12-01).dat" fits base.dat
        // (NAME "x) (Quen") but is the copy of "base (x).dat" when that
        // diary is there: the longest diary name that claims a copy has it.
        bool otherDiarys = false;
        const size_t markEnd = name.size() - diary.Ext.size();
        for (size_t cut = diary.Stem.size() + 1; cut < markEnd && !otherDiarys; ++cut) {
            if (name[cut] != '.' && name[cut] != ' ') continue;
            otherDiarys = names.count(name.substr(0, cut) + diary.Ext) &&
                          IsConflictMark(name.substr(cut, markEnd - cut));
        }
        if (otherDiarys) continue;
        const std::string path = JoinPath(diary.Dir, name);
        if (IsRegularFile(path)) copies.push_back(path);
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

MoveResult MoveIntoBackups(const std::string& dataPath, const std::string& copyPath) {
    MoveResult result;
    const std::string folder = DailyBackupFolder(dataPath);
    auto fail = [&](const std::string& why) {
        result.Message =
            "The conflict copy " + copyPath + " was not moved into " + folder + ": " + why;
        return result;
    };

    struct stat copy, data;
    if (::lstat(copyPath.c_str(), &copy) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(copy.st_mode)) return fail("it is " + FileKind(copy.st_mode) + ", not a file");
    if (::lstat(dataPath.c_str(), &data) == 0 && data.st_dev == copy.st_dev &&
        data.st_ino == copy.st_ino)
        return fail("it is the diary itself");

    // The copy is a whole diary: it goes only where the daily copies may go.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
    const std::string unsafe = UnsafeBackupFolder(folder);
    if (!unsafe.empty())
        return fail("the folder is not used, because " + unsafe +
                    " (it must be the user's own, and nobody else may write into it)");

    const PathParts own = SplitPath(copyPath);
    const int tries = 1000;
    for (int n = 1; n <= tries; ++n) {
        if (n == 1 && LooksLikeADailyCopy(own.File)) continue;
        const std::string name = n == 1 ? own.File : own.Stem + "-" + std::to_string(n) + own.Ext;
        const std::string target = JoinPath(folder, name);
        int error = RenameAsNew(copyPath, target);
        if (error == EXDEV) {
            // The folder is on another file system (a mount point): copy
            // whole, and only then let go of the original.
            std::string why;
            bool taken = false;
            if (!CopyFileAsNew(copyPath, target, &why, &taken)) {
                if (taken) continue;
                return fail(why);
            }
            if (::unlink(copyPath.c_str()) != 0)
                return fail("it was copied to " + target +
                            " but cannot be removed: " + std::strerror(errno));
            error = 0;
        }
        if (error == EEXIST) continue;
        if (error != 0) return fail(std::strerror(error));
        SyncDirectory(folder);
        SyncDirectory(own.Dir);
        result.Ok = true;
        result.Path = target;
        return result;
    }
    return fail("the names " + own.File + " to " + own.Stem + "-" + std::to_string(tries) +
                own.Ext + " are all taken");
}

} // namespace zorvan

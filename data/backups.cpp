#include "data/backups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "data/datafile.h"
#include "data/openfile.h"
#include "data/paths.h"
#include "data/textforms.h"

namespace zorvan {

namespace fs = std::filesystem;

namespace {

// Every daily copy ends so, whatever its diary's name, so that a copy opens
// as a diary does.
const char kCopyExtension[] = ".dat";

// "<stem>-YYYYMMDD.dat" and nothing else.
bool IsDailyCopyName(const std::string& name, const std::string& stem) {
    const std::string prefix = stem + "-";
    const std::string ext = kCopyExtension;
    return name.size() == prefix.size() + 8 + ext.size() &&
           name.compare(0, prefix.size(), prefix) == 0 && AllDigits(name, prefix.size(), 8) &&
           name.compare(prefix.size() + 8, std::string::npos, ext) == 0;
}

// "<target>.tmp-XXXXXX", the names that the atomic writes give their
// temporary files (six letters or digits).
bool IsTemporaryOf(const std::string& name, const std::string& target) {
    const std::string prefix = target + ".tmp-";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

std::vector<std::string> FileNames(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

} // namespace

std::string UnsafeBackupFolder(const std::string& folder) {
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return "it is " + FileKind(st.st_mode) + ", not a folder";
    if (st.st_uid != ::geteuid())
        return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others may write into it";
    return {};
}

std::string DailyBackupFolder(const std::string& dataPath) {
    return JoinPath(SplitPath(dataPath).Dir, "backups");
}

std::string DailyBackupPath(const std::string& dataPath, int year, int month, int day) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
    return JoinPath(DailyBackupFolder(dataPath), DiaryStem(dataPath) + "-" + date + kCopyExtension);
}

DailyBackupResult KeepDailyBackup(const std::string& dataPath, int year, int month, int day,
                                  int keep, bool byLink) {
    DailyBackupResult result;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        result.Ok = false;
        result.Message = "The daily backup was not made: the date " + std::to_string(day) + "." +
                         std::to_string(month) + "." + std::to_string(year) + " is not valid.";
        return result;
    }
    struct stat st;
    // Before the first save there is no diary yet and nothing to keep.
    if (::stat(dataPath.c_str(), &st) != 0 && errno == ENOENT) return result;

    const std::string stem = DiaryStem(dataPath);
    const std::string folder = DailyBackupFolder(dataPath);
    const std::string target = DailyBackupPath(dataPath, year, month, day);
    // The day has its copy: nothing more is written for it.
    if (::lstat(target.c_str(), &st) == 0) return result;
    // The copies are the diary's: the folder is the user's alone.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        result.Ok = false;
        result.Message = "The daily backup " + target + " was not made: the folder " + folder +
                         " cannot be created: " + std::strerror(errno);
        return result;
    }
    const std::string unsafe = UnsafeBackupFolder(folder);
    if (!unsafe.empty()) {
        result.Ok = false;
        result.Message = "The daily backup " + target + " was not made: the folder " + folder +
                         " is not used, because " + unsafe +
                         " (it must be the user's own, and nobody else may write into it)";
        return result;
    }
    // The day's first copy is the diary as the day began: a later write of
    // the same day, by this program or another, leaves it as it is.
    std::string why;
    bool taken = false;
    const bool linked = byLink && LinkAsNew(dataPath, target, &why, &taken);
    if (!linked && !taken && !CopyFileAsNew(dataPath, target, &why, &taken) && !taken) {
        result.Ok = false;
        result.Message = "The daily backup " + target + " was not made: " + why;
        return result;
    }

    // File names sort by date, so the oldest come first. The copy just made
    // stays even when the clock has gone back and it sorts first.
    const std::string made = target.substr(target.rfind('/') + 1);
    std::vector<std::string> others;
    for (const std::string& name : FileNames(folder))
        if (name != made && IsDailyCopyName(name, stem) && IsRegularFile(JoinPath(folder, name)))
            others.push_back(name);
    std::sort(others.begin(), others.end());
    const size_t limit = static_cast<size_t>(std::max(keep, 1)) - 1;
    for (size_t i = 0; i + limit < others.size(); ++i) {
        const std::string path = JoinPath(folder, others[i]);
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            result.Ok = false;
            result.Message =
                "The old daily backup " + path + " cannot be removed: " + std::strerror(errno);
        }
    }
    return result;
}

int RemoveStaleTemporaries(const std::string& dataPath) {
    const PathParts parts = SplitPath(dataPath);
    const std::string stem = DiaryStem(dataPath);
    const std::string backupName = stem + ".bak";
    int removed = 0;
    auto sweep = [&](const std::string& dir, auto isTemporary) {
        for (const std::string& name : FileNames(dir)) {
            const std::string path = JoinPath(dir, name);
            if (isTemporary(name) && IsRegularFile(path) && ::unlink(path.c_str()) == 0) ++removed;
        }
    };
    sweep(parts.Dir, [&](const std::string& name) {
        return IsTemporaryOf(name, parts.File) || IsTemporaryOf(name, backupName);
    });
    const std::string folder = DailyBackupFolder(dataPath);
    // A folder that is not the user's alone is not the program's to tidy.
    if (!UnsafeBackupFolder(folder).empty()) return removed;
    sweep(folder, [&](const std::string& name) {
        const size_t cut = name.rfind(".tmp-");
        return cut != std::string::npos && IsDailyCopyName(name.substr(0, cut), stem) &&
               IsTemporaryOf(name, name.substr(0, cut));
    });
    return removed;
}

} // namespace zorvan

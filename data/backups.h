#pragma once
// Copies of the diary beyond base.bak: one per day on which the program
// saved, kept in a folder beside the diary, and the clean-up of temporary
// files that an interrupted save leaves behind.
#include <string>

namespace zorvan {

struct DailyBackupResult {
    bool Ok = true;
    std::string Message; // why the copy was not made, for the user
};

// The folder that holds the daily copies of the diary at dataPath:
// "<dir>/backups".
std::string DailyBackupFolder(const std::string& dataPath);
// The daily copy's path for a date: "<dir>/backups/base-YYYYMMDD.dat" for
// "<dir>/base.dat", "<dir>/backups/work.old-YYYYMMDD.dat" for
// "<dir>/work.old" (DiaryStem, a dash, the date and ".dat").
std::string DailyBackupPath(const std::string& dataPath, int year, int month, int day);

// Why the folder at path may not hold copies of the diary, or empty when it
// may: the copies hold the diary's whole history, so the folder must be the
// user's own, not a link (which could send them anywhere), and nobody else
// may write into it (who can could read, replace or remove them). The daily
// copies and the conflict copies put away after a merge keep this one rule.
std::string UnsafeBackupFolder(const std::string& folder);

// Meant to be called right before the diary is saved: copies the existing
// file at dataPath (the version about to be replaced) to that day's copy,
// creating the folder; a copy made earlier the same day is kept, and when it
// is there nothing is written at all. byLink: the copy is made as a second
// name of the file (the save then replaces the diary with a new file, so the
// copy keeps the bytes as they were), and copied only where no link can be
// made. A folder
// that is a link, belongs to another user or that others may write into is
// not used: the copy is not made, as when it fails. Then it
// removes the oldest copies so that no more than keep remain (the copy just
// made always stays; files that do not follow the naming pattern are never
// touched). Without a diary file there is nothing to copy and the result is
// Ok. A failure must not stop the save: the caller goes on and tells the
// user Message.
DailyBackupResult KeepDailyBackup(const std::string& dataPath, int year, int month, int day,
                                  int keep = 30, bool byLink = false);

// Removes the temporary files that a save or a backup copy interrupted by a
// crash or a kill leaves beside the diary ("base.dat.tmp-XXXXXX",
// "base.bak.tmp-XXXXXX") and in the backup folder. Every write happens under
// the diary's write lock, so any such file found while holding it is left
// over.
// Returns the number of files removed.
int RemoveStaleTemporaries(const std::string& dataPath);

} // namespace zorvan

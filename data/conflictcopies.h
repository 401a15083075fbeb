#pragma once
// The copies that sync tools leave beside a diary when two machines changed
// it before they synced: one version keeps the diary's name, the other gets a
// name of the tool's making. The program finds them so that they can be
// merged, and afterwards puts them away with the diary's backups.
#include <string>
#include <vector>

#include "data/datafile.h"

namespace zorvan {

// The conflict copies beside the diary at dataPath (a resolved path), as full
// paths sorted by name. For "<dir>/base.dat" these are the regular files in
// <dir> named
//   base.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.dat     (Syncthing)
//   base (conflicted copy YYYY-MM-DD HHMMSS).dat      (Nextcloud)
//   base (NAME's conflicted copy YYYY-MM-DD).dat      (Dropbox)
// with digits where the forms have digits, DEVICE one or more letters or
// digits and NAME any text. Only the shape of a name is checked, not whether
// its date is one. A name that also fits as the copy of another diary in the
// folder with a longer name ("base (x).dat" beside "base.dat") is that
// diary's. Links, FIFOs and folders of such a name are not copies.
std::vector<std::string> FindConflictCopies(const std::string& dataPath);

struct MoveResult {
    bool Ok = false;
    std::string Path;    // where the copy is now, when it was moved
    std::string Message; // why it was not moved, for the user
};

// A record of copy that no day of its date in diary holds, as
// "day 2026-12-15, Work 09:00-10:00", or empty when diary holds them all: a
// copy is put away only once its every record is in the saved diary. A
// record is its category, start, end and comment.
std::string RecordMissingFrom(const Diary& copy, const Diary& diary);

// Moves a conflict copy, once merged, into the diary's backup folder
// (DailyBackupFolder(dataPath), created for the user alone when missing;
// one that is not the user's own is not used: see UnsafeBackupFolder),
// under its own name. A file already there is never replaced: the copy then
// becomes NAME-2.EXT, NAME-3.EXT ... The copy is never deleted: on any
// failure it stays where it was.
MoveResult MoveIntoBackups(const std::string& dataPath, const std::string& copyPath);

} // namespace zorvan

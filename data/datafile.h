#pragma once
// The data file: the three tables one after the other, in their exact byte
// layout. data/store.h decides when and where it is read and written.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/util.h"

namespace zorvan {

// The three tables that the data file holds, in file order: the diary as a
// whole, as the main window owns it and the tools and tests handle it.
struct Diary {
    TArray categories{&TCategory::Class}; // items TCategory
    TDays days;
    TArray compounds{&TCombined::Class}; // items TCombined
};

enum class LoadStatus {
    NoFile,     // there is no data file yet: the tables are empty
    Complete,   // every table was read to its end
    CannotOpen, // the file exists but could not be read: the tables are empty
    EndedEarly, // the file holds less than its counts claim (or claims more than
                // it could hold): what came before the damaged place was read
    ExtraBytes, // every table was read, but bytes this program never writes follow
};

struct LoadResult {
    LoadStatus Status = LoadStatus::NoFile;
    std::string Message; // the reason, for CannotOpen, EndedEarly and ExtraBytes
    size_t BytesRead = 0;
    size_t FileSize = 0;
};

// What a reading of the stream form came to, with the reason the user is
// told: every reader of the file says it alike. bytesRead is how far it got,
// extra how many bytes follow the compound table, error the errno of a read
// that failed (0: none).
LoadResult ReadingResult(size_t bytesRead, size_t extra, bool endedEarly, bool overBudget,
                         int error = 0);

// Reads the tables from bytes in memory (the stream form, from its first byte).
LoadResult LoadTablesFromBytes(const char* data, size_t size, Diary& diary,
                               ProgressSink* progress = nullptr);
// Reads the file at path whole, as the diary is read: only a regular file,
// never waiting on a FIFO. Status NoFile, CannotOpen (Message says why) or
// Complete (the bytes were read; nothing is said about what they hold).
LoadResult ReadFileBytes(const std::string& path, std::string& bytes);
// The same, with the file's status as it was opened (when it was).
LoadResult ReadFileBytes(const std::string& path, std::string& bytes, struct stat* status);
// Reads the tables from the file at path. The tables are cleared first.
LoadResult LoadTables(const std::string& path, Diary& diary, ProgressSink* progress = nullptr);

// The stream form of one stored object (a day, a table), as it stands in
// the file.
std::string StreamForm(const TField& object);

// The exact bytes of the tables' stream form.
std::string SaveTablesToBytes(const Diary& diary, ProgressSink* progress = nullptr);

struct SaveResult {
    bool Ok = false;
    std::string Message; // why the save failed
    // The file as it stood right after it was put in place, when it was
    // still the one written: what a summary of the bytes written is stamped
    // with.
    std::optional<struct stat> Written;
    // What went wrong without making the save fail: the new file's mode not
    // set (a vfat stick takes none), the folder not flushed after the rename
    // replaced the file (the file is there, a power cut may still lose it).
    std::vector<std::string> Warnings;
};

// The calls of a save that tests replace: to fail (the mode, the folder's
// flush, a link on a file system without hard links).
struct SaveCalls {
    int (*Fchmod)(int fd, mode_t mode) = ::fchmod;
    int (*FsyncFolder)(int fd) = nullptr; // null: fsync
    int (*Link)(const char* from, const char* to) = ::link;
};
SaveCalls& SaveSystemCalls();

// What this process's saves wrote and flushed to disk: every byte of a file
// written or copied by the functions here, and every flush of a file or a
// folder. Tests hold a command to its cost with it.
struct SaveTally {
    uint64_t BytesWritten = 0;
    int Flushes = 0;
};
SaveTally& SavesSoFar();

// Makes a rename in dir survive a power cut: the folder is flushed. Why it
// could not be, or empty.
std::string SyncDirectory(const std::string& dir);

// Puts bytes on disk as the file at path, whole or not at all: they go to a
// temporary file beside it, which is flushed (when sync) and renamed over it.
// Only a regular file is replaced: anything else at path (a FIFO, a device, a
// link) is refused. The file keeps the old file's permissions when it was
// this user's, and at least its owner may read and write it; a new file gets
// created less the umask. Message says why it failed.
SaveResult WriteFileAtomically(const std::string& path, const std::string& bytes, bool sync = true,
                               mode_t created = 0600);

// What a save does around putting the new file in place, for the copies of
// the file it replaces: BeforeRename once the new file is written and
// flushed, AfterRename with whether it was put in place (the folder is
// flushed after it, so that a rename made there is flushed with the file's).
struct ReplaceSteps {
    std::function<void()> BeforeRename;
    std::function<void(bool renamed)> AfterRename;
};
// Fills the new file open at fd; false with *error (an errno) when it could
// not.
using FileFiller = std::function<bool(int fd, int* error)>;
// WriteFileAtomically with the contents written by fill, and steps around
// the rename.
SaveResult WriteFileAtomicallyWith(const std::string& path, const FileFiller& fill, bool sync,
                                   mode_t created, const ReplaceSteps& steps);

// Writes size bytes to fd; false with *error set.
bool WriteAllBytes(int fd, const char* data, size_t size, int* error);
// Copies size bytes of in from offset to the end of out (in the kernel,
// where it can); false with *error set, also when in ends before them.
bool CopyFileRange(int in, uint64_t offset, uint64_t size, int out, int* error);

// Whether the regular file at path has no name but this one. A file someone
// else linked may be written in place through the other name: nothing of
// ours then shares its bytes, and copies of it are copied.
bool HasOneName(const std::string& path);
// A second name for the regular file at source, made to become target
// without a byte being copied: the link's temporary name beside target, for
// the caller to rename over target (or remove). Empty, with *error, when the
// file system makes no link here: the caller copies. The caller has made
// sure that the file had one name (HasOneName) before it linked it.
std::string LinkBeside(const std::string& source, const std::string& target, std::string* error);
// A second name for the file at source at target, which must not exist:
// false with *taken when it does, or with *error as LinkBeside.
bool LinkAsNew(const std::string& source, const std::string& target, std::string* error,
               bool* taken);

// Copies a regular file as a whole: into a temporary file beside target,
// flushed and renamed over target, so that target is never left half
// written. The copy is no more open than the file it copies.
bool CopyFileAtomically(const std::string& source, const std::string& target, std::string* error);
// The same, but a file already at target is never replaced: then false, with
// *taken set.
bool CopyFileAsNew(const std::string& source, const std::string& target, std::string* error,
                   bool* taken);

} // namespace zorvan

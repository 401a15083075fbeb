#pragma once
// The running record: the one record whose time is still being counted. It
// lives beside the diary in a small text file of its own, "NAME.running" for
// "NAME.dat", so that every program that opens the diary sees it; no record
// running means no file.
//
// The file is UTF-8 text, one "key=value" a line:
//
//   zorvan-running 1
//   date=2026-12-16
//   start=09:12
//   epoch=1797412320
//   category=Work
//   comment=Report
//
// epoch (the start in UTC seconds) is optional: it gives the exact minutes
// that passed across a clock change; without it the local date and time are
// read in the local time zone. A backslash in a value stands before "n"
// (a line break) or "\" (itself). Unknown keys are skipped.
#include <cstdint>
#include <optional>
#include <string>

namespace zorvan {

struct RunningRecord {
    double date = 0;   // local day serial of the start
    int32_t start = 0; // minute of that day, 0 to 1439
    std::optional<int64_t> epoch;
    std::string category;
    std::string comment;
};

bool operator==(const RunningRecord& a, const RunningRecord& b);

// "<dir>/NAME.running" for the diary at dataPath (NAME as in DiaryStem),
// beside the file the path leads to, as the diary's lock is.
std::string RunningPath(const std::string& dataPath);

// The text of the file.
std::string RunningText(const RunningRecord& record);
// Reads the text of the file; nothing, with *error set, when it is not one.
std::optional<RunningRecord> ParseRunning(const std::string& text, std::string* error);

// A larger file is not one this program wrote: it is refused unread.
constexpr size_t kMaxRunningFileBytes = 64 * 1024;

struct RunningState {
    enum class Status { None, Running, Unreadable };
    Status Status = Status::None;
    RunningRecord Record; // when Running
    std::string Message;  // why it is Unreadable
};

// The running record of the diary at dataPath. Only a plain file is read,
// never through a link and never waiting on a FIFO; a file over
// kMaxRunningFileBytes or one that does not read as a running record is
// Unreadable.
RunningState ReadRunning(const std::string& dataPath);

// Puts the record in the file, whole or not at all, under the diary's write
// lock (waiting up to waitMs for another writer). A new file is no more open
// than the diary. False with *error set when it failed.
bool WriteRunning(const std::string& dataPath, const RunningRecord& record, int waitMs,
                  std::string* error);
// Removes the file under the diary's write lock, when it still holds
// `expected` (another program may have stopped and started meanwhile: its
// record stays). True when there is no such file afterwards.
bool RemoveRunning(const std::string& dataPath, const RunningRecord& expected, int waitMs,
                   std::string* error);

} // namespace zorvan

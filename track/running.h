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
// (a line break) or "\" (itself). Unknown keys are skipped; lines may end in
// "\r\n" (a file edited on another machine of a synced folder).
//
// While a change of the record is being written (see track/transaction.h),
// the file also says what the change books and what runs afterwards:
//
//   changing=1
//   book=2026-12-16 09:12 10:35
//   book-category=Work
//   book-comment=Report
//   next-date=2026-12-16
//   next-start=10:35
//   next-epoch=1797417300
//   next-category=Sport
//
// ("book" once for each record the change puts into the diary, each followed
// by its category and comment; "next-..." only when a record runs after it).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvan {

struct RunningRecord {
    double date = 0;   // local day serial of the start
    int32_t start = 0; // minute of that day, 0 to 1439
    std::optional<int64_t> epoch;
    std::string category;
    std::string comment;
};

bool operator==(const RunningRecord& a, const RunningRecord& b);

// A record to put into the day table: its date and its times of day (a stop
// before the start runs over midnight; 0 ends at midnight).
struct DatedRecord {
    double date = 0;
    int32_t start = 0;
    int32_t stop = 0;
    std::string category;
    std::string comment;
};

bool operator==(const DatedRecord& a, const DatedRecord& b);

// A change of the running record on its way: the records it books into the
// diary, and the record that runs after it (none: nothing runs).
struct RunningChange {
    std::vector<DatedRecord> book;
    std::optional<RunningRecord> next;
};

// "<dir>/NAME.running" for the diary at dataPath (NAME as in DiaryStem),
// beside the file the path leads to, as the diary's lock is.
std::string RunningPath(const std::string& dataPath);

// The text of the file; with the change on its way, when there is one.
std::string RunningText(const RunningRecord& record, const RunningChange* change = nullptr);
// Reads the text of the file; nothing, with *error set, when it is not one.
// A change on its way goes to *change (reset when there is none).
std::optional<RunningRecord> ParseRunning(const std::string& text, std::string* error,
                                          std::optional<RunningChange>* change = nullptr);

// A text of the file as it may be shown on a terminal or in a message: the
// file may have come from another machine, so that a control character (an
// escape sequence, a line break) or a byte that is not UTF-8 stands as
// "\xNN", and a backslash as "\\".
std::string EscapedText(const std::string& text);

// A larger file is not one this program wrote: it is refused unread.
constexpr size_t kMaxRunningFileBytes = 64 * 1024;

struct RunningState {
    enum class Status { None, Running, Unreadable };
    Status Status = Status::None;
    RunningRecord Record; // when Running
    // When Running: a change of it that a writer began and did not end (it
    // was killed, the power went). The next writer that holds the diary's
    // write lock finishes it or takes it back.
    std::optional<RunningChange> Change;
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

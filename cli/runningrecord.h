#pragma once
// What start, stop and status share: the running record read, the moment of
// --at, and what a stopped record says.
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "data/util.h"
#include "track/running.h"
#include "track/track.h"
#include "track/transaction.h"

namespace zorvan {

// The way out of a running record the programs cannot use, for messages.
extern const char* const kCancelHint;

// The running record of the diary at path: 0 with it (or none) in record,
// or 1 when its file cannot be read (told on err).
int ReadRunningRecord(const std::string& path, std::optional<RunningRecord>& record,
                      std::ostream& err);

// Begins the change of a command that reads or writes the running record
// (see track/transaction.h): 0 with the lock held and the running record in
// record (or none), or 1 with the reason on err ("cannot DOING PATH: ...;
// NOTHING"), also when the running file cannot be read. A change another
// writer was cut short in and that Begin settled is told on err.
int BeginRunningChange(RunningTransaction& change, const std::string& path,
                       const std::string& doing, const std::string& nothing, int waitMs,
                       std::optional<RunningRecord>& record, std::ostream& err);

// The running record as it is booked: under its own category, which the
// category table must have, or under the table's category that `as` names
// (stop --as). Nothing, with the reason and the ways out on err, when it
// cannot be booked (exit status 3); `nothing` ends the message.
std::optional<RunningRecord> BookedAs(const RunningRecord& record, const TArray& categories,
                                      const std::optional<std::string>& as,
                                      const std::string& nothing, std::ostream& err);

// The running record stopped at `at`, or nothing with the reason on err
// (exit status 3); a start that no stop can follow (one later than now, or
// more than kMaxRunningDates dates ago) is named with the way out.
std::optional<Stopped> StoppedAt(const RunningRecord& record, std::time_t at, std::time_t now,
                                 const std::string& nothing, std::ostream& err);

// The moment of --at (cli/arguments.h: MomentArgument), or now; nullopt for a
// time that is none or later than now (told on err).
std::optional<std::time_t> AtOrNow(const std::optional<std::string>& at, std::time_t now,
                                   std::ostream& err);

// "Work 09:12 .. 10:35 (1:23) into 2026-12-16"
std::string StoppedText(const RunningRecord& running, const Stopped& stopped);
// What a command that stopped the running record prints: "stopped: " and
// StoppedText, or, for a stop in the minute of the start, which writes no
// record, "nothing to stop: Work since 13:00 lasted 0 minutes; no record
// was written".
std::string StoppedLine(const RunningRecord& running, const Stopped& stopped);

// What a start starts: a category of the table and a comment, or why
// nothing starts.
struct StartWhat {
    std::string category, comment;
    std::string refused; // not empty: nothing starts (exit status 3)
};
// Chooses it from the tables as they are under the lock, for a start on
// date.
using StartChoice = std::function<StartWhat(const Diary& tables, double date)>;

// start and continue: under one lock, the running record (if any) stopped
// at --at (or now) and the chosen one started there. Prints what it
// stopped and "VERB: Work at 09:12" (continue adds the comment). Returns
// the exit status.
// needsFrom: the earliest date whose days the choice looks at (the start's
// own date when it needs no other; minus infinity for the whole diary), so
// that only those days are read.
int StartRunning(const CommandLine& line, const CommandContext& context, const std::string& verb,
                 const StartChoice& choose,
                 const std::function<double(double date)>& needsFrom = nullptr);

} // namespace zorvan

/*
 * Gets the running record of a diary, settles the category and the moment it is booked with, and
 * words the result. ReadRunningRecord reads it without a transaction, while BeginRunningChange
 * takes it from one whose lock stays held for the change that follows. BookedAs and StoppedAt
 * leave the record they are given as it is and return a new value, or nothing once the reason is
 * on err, so a caller has only to return its own status.
 */
#include "cli/runningrecord.h"

#include <vector>

#include "cli/arguments.h"
#include "data/categorymatch.h"
#include "data/clock.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

// The dates of the records, each once: "2026-12-16, 2026-12-17".
std::string Dates(const std::vector<DatedRecord>& records) {
    std::string text;
    for (const DatedRecord& r : records) {
        const std::string date = IsoDate(r.date);
        // Only the end of the text is compared, so a date is dropped when it repeats the one just
        // before it; records of one date have to stand together. For the 16th, 16th and 17th the
        // second finds its date at the end and is skipped.
        if (text.size() >= date.size() &&
            text.compare(text.size() - date.size(), date.size(), date) == 0)
            continue;
        text += (text.empty() ? "" : ", ") + date;
    }
    return text;
}

} // namespace

const char* const kCancelHint = "\"zorvan-cli cancel\" removes it without booking it";

int ReadRunningRecord(const std::string& path, std::optional<RunningRecord>& record,
                      std::ostream& err) {
    const RunningState state = ReadRunning(path);
    if (state.Status == RunningState::Status::Unreadable) {
        err << "zorvan-cli: cannot read the running record " << EscapedText(state.Message) << "; "
            << kCancelHint << "\n";
        return 1;
    }
    // Without a running record the argument is left as it was, so the caller has to pass an empty
    // one; BeginRunningChange clears it itself.
    if (state.Status == RunningState::Status::Running) record = state.Record;
    return 0;
}

int BeginRunningChange(RunningTransaction& change, const std::string& path,
                       const std::string& doing, const std::string& nothing, int waitMs,
                       std::optional<RunningRecord>& record, std::ostream& err) {
    if (!change.Begin(waitMs)) {
        err << "zorvan-cli: cannot " << doing << " " << path << ": " << change.Error() << "; "
            << nothing << "\n";
        return 1;
    }
    if (!change.Settled().empty()) err << "zorvan-cli: note: " << change.Settled() << "\n";
    const RunningState& state = change.Running();
    if (state.Status == RunningState::Status::Unreadable) {
        err << "zorvan-cli: cannot read the running record " << EscapedText(state.Message) << "; "
            << kCancelHint << "; " << nothing << "\n";
        return 1;
    }
    record.reset();
    if (state.Status == RunningState::Status::Running) record = state.Record;
    return 0;
}

std::optional<RunningRecord> BookedAs(const RunningRecord& record, const TArray& categories,
                                      const std::optional<std::string>& as,
                                      const std::string& nothing, std::ostream& err) {
    RunningRecord booked = record;
    if (as) {
        // With a category named, the record's own is not looked up at all, which lets a record
        // whose category the table lacks still be booked.
        const CategoryMatch category = MatchCategory(categories, *as);
        if (!category.Ok) {
            err << "zorvan-cli: " << category.Message << "; " << nothing << "\n";
            return std::nullopt;
        }
        booked.category = category.Name;
        return booked;
    }
    if (HasCategory(categories, record.category)) return booked;
    // A record of a category the table lacks would count nowhere: the file
    // came from another machine, or the category was renamed meanwhile.
    err << "zorvan-cli: the running record's category \"" << EscapedText(record.category)
        << "\" is not in the category table; \"zorvan-cli stop --as CATEGORY\" books it under "
           "one that is, "
        << kCancelHint << "; " << nothing << "\n";
    return std::nullopt;
}

std::optional<Stopped> StoppedAt(const RunningRecord& record, std::time_t at, std::time_t now,
                                 const std::string& nothing, std::ostream& err) {
    Stopped stopped = StopRecord(record, at);
    if (stopped.Ok) return stopped;
    err << "zorvan-cli: cannot stop " << EscapedText(record.category) << ": " << stopped.Message;
    // A wrong --at is the user's to mend; a start that nothing can stop
    // (a clock that was wrong, a file from another machine) is not.
    const std::optional<std::time_t> start = StartMoment(record);
    // Whole minutes are compared, so a start at 10:35:40 is not later than a now of 10:35:10. If
    // the start is not later, stopping at now is tried as well: when that fails too, the given
    // moment is not the only obstacle and the hint to cancel is added.
    if (!start || *start / 60 > now / 60)
        err << "; its start " << IsoDate(record.date) << " " << ClockText(record.start)
            << " is later than now, " << kCancelHint;
    else if (!StopRecord(record, now).Ok)
        err << "; " << kCancelHint;
    err << "; " << nothing << "\n";
    return std::nullopt;
}

std::optional<std::time_t> AtOrNow(const std::optional<std::string>& at, std::time_t now,
                                   std::ostream& err) {
    if (!at) return now;
    return MomentArgument(*at, "--at", now, err);
}

std::string StoppedText(const RunningRecord& running, const Stopped& stopped) {
    // A stop that gives no record has no last part to take the end from, so the start stands for
    // both ends.
    const int32_t end = stopped.Records.empty() ? running.start : stopped.Records.back().stop;
    return running.category + " " + ClockText(running.start) + " .. " + ClockText(end) + " (" +
           HoursText(stopped.Minutes) + ") into " + Dates(stopped.Records);
}

std::string StoppedLine(const RunningRecord& running, const Stopped& stopped) {
    if (stopped.Minutes == 0 && stopped.Records.empty())
        return "nothing to stop: " + running.category + " since " + ClockText(running.start) +
               " lasted 0 minutes; no record was written";
    return "stopped: " + StoppedText(running, stopped);
}

} // namespace zorvan

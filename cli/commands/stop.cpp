// stop: the running record written into the open day of its date (or a new
// day), cut at midnight; the running record and the diary are read and
// written under one lock, so that of two stops at once the second finds
// nothing running.
#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "cli/runningrecord.h"
#include "data/clock.h"

#include <algorithm>

namespace zorvan {

int RunStopCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    const std::string nothing = "nothing was stopped";
    if (int status = PrepareToWrite(line, err)) return status;
    const std::optional<std::time_t> at = AtOrNow(line.at, context.settings.now(), err);
    if (!at) return 2;
    RunningTransaction change(line.data);
    std::optional<RunningRecord> running;
    if (int status = BeginRunningChange(change, line.data, "stop a record in", nothing,
                                        context.settings.waitMs, running, err))
        return status;
    if (!running) {
        err << "zorvan-cli: nothing is running\n";
        return 3;
    }
    DiaryForChange diary(line.data, "stop a record in", nothing, context.settings.waitMs);
    diary.LockHeld();
    // Only the days the record goes into are read and written anew.
    const double until = LocalMomentOf(*at).date;
    if (int status = diary.OpenDates(std::min(running->date, until), std::max(running->date, until),
                                     false, err))
        return status;
    Diary& tables = diary.Tables();
    const std::optional<RunningRecord> booked =
        BookedAs(*running, tables.categories, line.as, nothing, err);
    if (!booked) return 3;
    const std::optional<Stopped> stopped = StoppedAt(*booked, *at, context.settings.now(), nothing, err);
    if (!stopped) return 3;
    DiaryEditor editor(tables);
    PlaceRecords(tables.days, editor, stopped->Records);
    int saved = 0;
    if (!change.Commit(stopped->Records, std::nullopt, [&](std::string* error) {
            saved = diary.Save(err);
            if (saved) *error = "the diary was not written";
            return saved == 0;
        })) {
        if (saved) return saved;
        err << "zorvan-cli: the record was written, but the running record could not be "
               "removed: "
            << change.Error() << "; the next command that writes the diary removes it\n";
        return 1;
    }
    context.out << StoppedLine(*booked, *stopped) << "\n";
    return 0;
}

} // namespace zorvan

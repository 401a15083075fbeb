// stop: the running record written into the open day of its date (or a new
// day), cut at midnight.
#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "cli/runningrecord.h"

namespace zorvan {

int RunStopCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    if (int status = PrepareToWrite(line, err)) return status;
    const std::optional<std::time_t> at = AtOrNow(line.at, context.settings.now(), err);
    if (!at) return 2;
    DiaryForChange diary(line.data, "stop a record in", "nothing was stopped",
                         context.settings.waitMs);
    if (int status = diary.Open(false, err)) return status;
    std::optional<RunningRecord> running;
    if (int status = ReadRunningRecord(line.data, running, err)) return status;
    if (!running) {
        err << "zorvan-cli: nothing is running\n";
        return 3;
    }
    const Stopped stopped = StopRecord(*running, *at);
    if (!stopped.Ok) {
        err << "zorvan-cli: cannot stop " << running->category << ": " << stopped.Message
            << "; nothing was stopped\n";
        return 3;
    }
    Diary& tables = diary.Tables();
    DiaryEditor editor(tables);
    PlaceRecords(tables.days, editor, stopped.Records);
    // The diary first: a record in the diary and still running can be seen
    // and mended; one no longer running and not in the diary would be lost.
    if (int status = diary.Save(err)) return status;
    std::string error;
    if (!RemoveRunning(line.data, *running, context.settings.waitMs, &error)) {
        err << "zorvan-cli: the record was written, but the running record could not be removed: "
            << error << "\n";
        return 1;
    }
    context.out << "stopped: " << StoppedText(*running, stopped) << "\n";
    return 0;
}

} // namespace zorvan

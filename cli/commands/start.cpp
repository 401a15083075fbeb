// start: a running record of a category from now (or --at today); one that
// runs already is stopped at that minute first.
#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "cli/runningrecord.h"
#include "data/categorymatch.h"
#include "data/clock.h"
#include "data/textforms.h"

namespace zorvan {

int RunStartCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    if (int status = PrepareToWrite(line, err)) return status;
    const std::time_t now = context.settings.now();
    const std::optional<std::time_t> at = AtOrNow(line.at, now, err);
    if (!at) return 2;
    // A record that has not begun cannot run; its minutes would be counted
    // before they passed.
    if (*at / 60 > now / 60) {
        err << "zorvan-cli: the start " << *line.at << " is later than now ("
            << ClockText(LocalMomentOf(now).minute) << "); nothing was started\n";
        return 3;
    }
    DiaryForChange diary(line.data, "start a record in", "nothing was started",
                         context.settings.waitMs);
    if (int status = diary.Open(false, err)) return status;
    std::optional<RunningRecord> running;
    if (int status = ReadRunningRecord(line.data, running, err)) return status;

    Diary& tables = diary.Tables();
    const std::vector<std::string>& words = line.operands;
    const CategoryMatch category = MatchCategory(tables.categories, words[0]);
    if (!category.Ok) {
        err << "zorvan-cli: " << category.Message << "; nothing was started\n";
        return 3;
    }
    const RunningRecord started = StartRecord(*at, category.Name, words.size() > 1 ? words[1] : "");
    if (AllDaysClosed(tables.days, started.date)) {
        err << "zorvan-cli: every day of " << IsoDate(started.date)
            << " is closed; nothing was started\n";
        return 3;
    }
    // The record that runs ends where the new one begins.
    if (running) {
        const Stopped stopped = StopRecord(*running, *at);
        if (!stopped.Ok) {
            err << "zorvan-cli: cannot stop " << running->category << ": " << stopped.Message
                << "; nothing was started\n";
            return 3;
        }
        DiaryEditor editor(tables);
        PlaceRecords(tables.days, editor, stopped.Records);
        if (int status = diary.Save(err)) return status;
        out << "stopped: " << StoppedText(*running, stopped) << "\n";
    }
    std::string error;
    if (!WriteRunning(line.data, started, context.settings.waitMs, &error)) {
        err << "zorvan-cli: cannot write the running record: " << error
            << "; nothing was started\n";
        return 1;
    }
    out << "started: " << started.category << " at " << ClockText(started.start) << "\n";
    return 0;
}

} // namespace zorvan

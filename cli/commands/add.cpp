// add: a record typed in, put into the open day of its date (or a new day);
// one that runs over midnight is cut there.
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "cli/runningrecord.h"
#include "data/categorymatch.h"
#include "data/clock.h"
#include "data/textforms.h"
#include "track/track.h"

namespace zorvan {

int RunAddCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& err = context.err;
    if (int status = PrepareToWrite(line, err)) return status;
    const std::time_t now = context.settings.now();
    double date = LocalMomentOf(now).date;
    if (line.date) {
        const std::optional<double> typed = DateArgument(*line.date, "--date", now, err);
        if (!typed) return 2;
        date = *typed;
    }
    const std::vector<std::string>& words = line.operands;
    const std::optional<int32_t> start = ClockArgument(words[0], "START", err);
    if (!start) return 2;
    const std::optional<int32_t> end = ClockArgument(words[1], "END", err);
    if (!end) return 2;

    // Under the lock of a change of the running record, as start and stop
    // take it: a change one of them was cut short in is settled first, and
    // the diary is read and written as one step.
    RunningTransaction change(line.data);
    if (!change.Begin(context.settings.waitMs)) {
        err << "zorvan-cli: cannot add a record to " << line.data << ": " << change.Error()
            << "; nothing was added\n";
        return 1;
    }
    if (!change.Settled().empty()) err << "zorvan-cli: note: " << change.Settled() << "\n";
    DiaryForChange diary(line.data, "add a record to", "nothing was added",
                         context.settings.waitMs);
    diary.LockHeld();
    if (int status = diary.Open(false, err)) return status;
    Diary& tables = diary.Tables();
    const CategoryMatch category = MatchCategory(tables.categories, words[2]);
    if (!category.Ok) {
        err << "zorvan-cli: " << category.Message << "; nothing was added\n";
        return 3;
    }
    const std::vector<DatedRecord> records =
        SplitAtMidnight(date, *start, *end, category.Name, words.size() > 3 ? words[3] : "");
    for (const DatedRecord& r : records) {
        if (AllDaysClosed(tables.days, r.date)) {
            err << "zorvan-cli: every day of " << IsoDate(r.date)
                << " is closed; nothing was added\n";
            return 3;
        }
    }
    DiaryEditor editor(tables);
    PlaceRecords(tables.days, editor, records);
    if (int status = diary.Save(err)) return status;
    for (const DatedRecord& r : records)
        context.out << "added: " << IsoDate(r.date) << " " << ClockText(r.start) << " .. "
                    << ClockText(r.stop) << " " << r.category << "\n";
    return 0;
}

} // namespace zorvan

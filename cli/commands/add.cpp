// add: a record typed in, put into the open day of its date (or a new day);
// one that runs over midnight stays one record of that date.
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "cli/runningrecord.h"
#include "data/categorymatch.h"
#include "data/clock.h"
#include "data/textforms.h"
#include "edit/records.h"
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
    // A record over midnight goes into the next date as well.
    if (int status = diary.OpenDates(date, date + 1, false, err)) return status;
    Diary& tables = diary.Tables();
    const CategoryMatch category = MatchCategory(tables.categories, words[2]);
    if (!category.Ok) {
        err << "zorvan-cli: " << category.Message << "; nothing was added\n";
        return 3;
    }
    // An END before START runs over midnight: one record in the day of its
    // date, as the edit-record dialog keeps it.
    const DatedRecord r{date, *start, *end, category.Name, words.size() > 3 ? words[3] : ""};
    if (AllDaysClosed(tables.days, r.date)) {
        err << "zorvan-cli: every day of " << IsoDate(r.date) << " is closed; nothing was added\n";
        return 3;
    }
    TRecord record;
    FillRecord(record, r);
    const RecordCheck check = CheckRecord(tables.days, r.date, record);
    if (!check.Refused.empty()) {
        err << "zorvan-cli: " << check.Refused << "; nothing was added\n";
        return 3;
    }
    DiaryEditor editor(tables);
    const int32_t day = PlaceRecords(tables.days, editor, {r}).front();
    const std::vector<std::string> overlaps =
        OverlapsOf(tables.days, r.date, day, tables.days.At<TTimeArray>(day)->Count() - 1);
    if (int status = diary.Save(err)) return status;
    for (const std::string& o : overlaps)
        err << "zorvan-cli: warning: the record overlaps " << o << "\n";
    context.out << "added: " << IsoDate(r.date) << " " << ClockText(r.start) << " .. "
                << ClockText(r.stop) << " " << r.category << "\n";
    return 0;
}

} // namespace zorvan

// calculate: closes the open days before a date as Calculate! closes one.
#include "calculation/calculate.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "data/clock.h"
#include "data/textforms.h"
#include "track/track.h"

namespace zorvan {

namespace {

// "2026-01-01, 2 records, 1:30": the date as records writes dates, the time
// as import's dry run and status give it.
std::string DayLine(double date, size_t records, int64_t minutes) {
    return IsoDate(date) + ", " + std::to_string(records) +
           (records == 1 ? " record, " : " records, ") + HoursText(minutes);
}

} // namespace

int RunCalculateCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    if (int status = PrepareToWrite(line, err)) return status;
    const std::time_t now = context.settings.now();
    double before = LocalDateSerial(now);
    if (line.before) {
        const std::optional<double> typed =
            DateArgument(*line.before, "--before", YearOf(now), err);
        if (!typed) return 2;
        before = *typed;
    }

    DiaryForChange diary(line.data, "calculate the days of", "nothing was calculated",
                         context.settings.waitMs);
    if (int status = diary.Open(line.dryRun, err)) return status;
    if (!diary.Found()) {
        // Most likely a wrong --data: there is nothing to close, and an empty
        // diary is not written where none was.
        err << "zorvan-cli: cannot calculate the days of " << line.data
            << ": there is no diary; nothing was calculated\n";
        return 1;
    }
    Diary& tables = diary.Tables();
    std::vector<int32_t> closed = CalculateDaysBefore(tables.days, tables.categories, before);
    if (line.dryRun) {
        // Closed in memory only, so that each line shows the value the day
        // would get.
        for (int32_t i : closed) {
            const auto* day = tables.days.At<TTimeArray>(i);
            out << "day: " << DayLine(day->Date, day->Count(), day->Totals->Duration) << ", value "
                << PercentText(day->Totals->Value) << "\n";
        }
    } else if (!closed.empty()) {
        if (int status = diary.Save(err)) return status;
    }
    out << "calculated days: " << closed.size() << "\n";
    PrintWhatWasWritten(out, line.data, line.dryRun, !closed.empty());
    return 0;
}

} // namespace zorvan

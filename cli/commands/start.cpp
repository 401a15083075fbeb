// start: a running record of a category from now (or --at today); one that
// runs already is stopped at that minute first. The running record and the
// diary are read and written under one lock, so that of two starts at once
// the second stops the record the first one started. continue starts
// through the same change, with the record it chose.
#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "cli/runningrecord.h"
#include "data/categorymatch.h"
#include "data/clock.h"
#include "data/textforms.h"

#include <algorithm>
#include <cmath>

namespace zorvan {

int StartRunning(const CommandLine& line, const CommandContext& context, const std::string& verb,
                 const StartChoice& choose, const std::function<double(double date)>& needsFrom) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    const std::string nothing = "nothing was started";
    if (int status = PrepareToWrite(line, err)) return status;
    const std::time_t now = context.settings.now();
    const std::optional<std::time_t> at = AtOrNow(line.at, now, err);
    if (!at) return 2;
    // A record that has not begun cannot run; its minutes would be counted
    // before they passed.
    if (*at / 60 > now / 60) {
        err << "zorvan-cli: the start " << *line.at << " is later than now ("
            << ClockText(LocalMomentOf(now).minute) << "); " << nothing << "\n";
        return 3;
    }
    RunningTransaction change(line.data);
    std::optional<RunningRecord> running;
    if (int status = BeginRunningChange(change, line.data, "start a record in", nothing,
                                        context.settings.waitMs, running, err))
        return status;
    DiaryForChange diary(line.data, "start a record in", nothing, context.settings.waitMs);
    diary.LockHeld();
    // The days of the start's date tell whether it may run; a record that
    // runs is booked into the days from its start to there.
    const double startDate = LocalMomentOf(*at).date;
    double from = running ? std::min(running->date, startDate) : startDate;
    if (needsFrom) from = std::min(from, needsFrom(startDate));
    if (int status = std::isinf(from) ? diary.Open(false, err)
                                      : diary.OpenDates(from, std::max(from, startDate), false, err))
        return status;

    Diary& tables = diary.Tables();
    const StartWhat what = choose(tables, LocalMomentOf(*at).date);
    if (!what.refused.empty()) {
        err << "zorvan-cli: " << what.refused << "; " << nothing << "\n";
        return 3;
    }
    const RunningRecord started = StartRecord(*at, what.category, what.comment);
    if (AllDaysClosed(tables.days, started.date)) {
        err << "zorvan-cli: every day of " << IsoDate(started.date) << " is closed; " << nothing
            << "\n";
        return 3;
    }
    // The record that runs ends where the new one begins, in the same
    // change: booked once, and the new one running, or neither.
    std::optional<Stopped> stopped;
    std::optional<RunningRecord> booked;
    if (running) {
        booked = BookedAs(*running, tables.categories, std::nullopt, nothing, err);
        if (!booked) return 3;
        stopped = StoppedAt(*booked, *at, now, nothing, err);
        if (!stopped) return 3;
        DiaryEditor editor(tables);
        PlaceRecords(tables.days, editor, stopped->Records);
    }
    int saved = 0;
    if (!change.Commit(stopped ? stopped->Records : std::vector<DatedRecord>(), started,
                       [&](std::string* error) {
                           saved = diary.Save(err);
                           if (saved) *error = "the diary was not written";
                           return saved == 0;
                       })) {
        if (saved) return saved;
        if (change.DiaryWritten()) {
            out << StoppedLine(*booked, *stopped) << "\n";
            err << "zorvan-cli: the record was written, but the new one could not be started: "
                << change.Error() << "; the next command that writes the diary starts it\n";
        } else {
            err << "zorvan-cli: cannot write the running record: " << change.Error() << "; "
                << nothing << "\n";
        }
        return 1;
    }
    if (stopped) out << StoppedLine(*booked, *stopped) << "\n";
    out << verb << ": " << started.category << " at " << ClockText(started.start);
    if (verb != "started" && !started.comment.empty()) out << " - " << started.comment;
    out << "\n";
    return 0;
}

int RunStartCommand(const CommandLine& line, const CommandContext& context) {
    const std::vector<std::string>& words = line.operands;
    return StartRunning(line, context, "started", [&](const Diary& tables, double) {
        const CategoryMatch category = MatchCategory(tables.categories, words[0]);
        if (!category.Ok) return StartWhat{"", "", category.Message};
        return StartWhat{category.Name, words.size() > 1 ? words[1] : "", ""};
    });
}

} // namespace zorvan

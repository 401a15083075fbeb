// status: the running record, today so far, and this week against the
// goals.
#include "cli/commands.h"
#include "cli/runningrecord.h"
#include "cli/statusjson.h"
#include "data/clock.h"
#include "data/excerpt.h"
#include "goals/goals.h"
#include "goals/progress.h"

#include <algorithm>
#include <cmath>

namespace zorvan {

int RunStatusCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    const std::time_t now = context.settings.now();
    std::optional<RunningRecord> running;
    if (int status = ReadRunningRecord(line.data, running, err)) return status;
    // One day and one week: only their days are read, whatever the years
    // the diary holds (see LoadDates), and the running record's first day.
    const double todayDate = LocalMomentOf(now).date;
    const double first = std::min(todayDate - 7, running ? std::floor(running->date) : todayDate);
    Diary tables;
    const LoadResult loaded = LoadDates(line.data, first, todayDate, true, tables);
    if (loaded.Status != LoadStatus::Complete && loaded.Status != LoadStatus::NoFile) {
        err << "zorvan-cli: cannot read " << line.data << ": " << loaded.Message << "\n";
        return 1;
    }
    if (line.format == "json") {
        const GoalsState goals = ReadGoals(line.data);
        if (goals.Status == GoalsState::Status::Unreadable)
            err << "zorvan-cli: warning: cannot read the goals " << goals.Message << "\n";
        PrintStatusJson(tables, running, TodayOf(tables, running, now),
                        goals.Found, now, out);
        return 0;
    }
    out << (running ? RunningLine(*running, now) : "nothing is running") << "\n";
    const TodaySoFar today = TodayOf(tables, running, now);
    if (today.days.empty()) out << "today: no open day\n";
    for (const DaySoFar& day : today.days) {
        out << "today: " << HoursText(day.minutes) << ", value " << PercentText(day.value);
        if (!day.name.empty()) out << " (" << day.name << ")";
        out << "\n";
        for (const GapOrOverlap& item : day.gaps)
            out << GapOrOverlapText(item) << "\n";
    }
    // This week so far against the goals; without goals nothing more.
    const GoalsState goals = ReadGoals(line.data);
    if (goals.Status == GoalsState::Status::Unreadable)
        err << "zorvan-cli: warning: cannot read the goals " << goals.Message << "\n";
    if (!goals.Found.Empty()) {
        out << "this week: "
            << WeekSoFarText(goals.Found, WeekOf(tables, running, now, kGoalsFirstWeekday),
                             tables.categories, tables.compounds)
            << "\n";
    }
    return 0;
}

} // namespace zorvan

// status: the running record, today so far, and this week against the
// goals.
#include "cli/commands.h"
#include "cli/diaryforchange.h"
#include "cli/runningrecord.h"
#include "cli/statusjson.h"
#include "goals/goals.h"
#include "goals/progress.h"

namespace zorvan {

int RunStatusCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    const std::time_t now = context.settings.now();
    DiaryForChange diary(line.data, "read", "", context.settings.waitMs);
    if (int status = diary.Open(true, err)) return status;
    std::optional<RunningRecord> running;
    if (int status = ReadRunningRecord(line.data, running, err)) return status;
    if (line.format == "json") {
        const GoalsState goals = ReadGoals(line.data);
        if (goals.Status == GoalsState::Status::Unreadable)
            err << "zorvan-cli: warning: cannot read the goals " << goals.Message << "\n";
        PrintStatusJson(diary.Tables(), running, TodayOf(diary.Tables(), running, now),
                        goals.Found, now, out);
        return 0;
    }
    out << (running ? RunningLine(*running, now) : "nothing is running") << "\n";
    const TodaySoFar today = TodayOf(diary.Tables(), running, now);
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
        const Diary& tables = diary.Tables();
        out << "this week: "
            << WeekSoFarText(goals.Found, WeekOf(tables, running, now, kGoalsFirstWeekday),
                             tables.categories, tables.compounds)
            << "\n";
    }
    return 0;
}

} // namespace zorvan

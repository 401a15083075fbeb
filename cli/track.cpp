/*
 * Carries out start, stop, add and status on a diary and its running record, with RunTrack
 * choosing the handler. Each handler takes the time once, opens the diary through DiaryForChange
 * and reports on err whatever stops it. Those that change the diary do their checks first, place
 * records through a DiaryEditor on the opened tables, save, and print to out only once that has
 * succeeded. The status is 2 for an argument that cannot be read, 3 for a request that is refused,
 * and 1 or the diary's own status when a file fails.
 */
#include "cli/track.h"

#include "cli/diaryforchange.h"
#include "data/categorymatch.h"
#include "data/textforms.h"
#include "goals/goals.h"
#include "goals/progress.h"
#include "track/running.h"
#include "track/track.h"

namespace zorvan {

namespace {

// A time as typed: "09:12", or "9:12" with one digit of the hour.
std::optional<int32_t> ReadClock(const std::string& text) {
    // The missing zero is put in front, as ReadTime is given five characters in either case: 9:12
    // is read as 09:12, minute 552 of the day. Four characters without the colon in second place,
    // such as 0912, fail the length check below.
    if (text.size() == 4 && text[1] == ':') return ReadTime("0" + text);
    if (text.size() != 5) return std::nullopt;
    return ReadTime(text);
}

std::optional<int32_t> ClockArgument(const std::string& text, const std::string& what,
                                     std::ostream& err) {
    const std::optional<int32_t> minute = ReadClock(text);
    if (!minute) err << "zorvan-cli: '" << text << "' is not a time (HH:MM) for " << what << "\n";
    return minute;
}

// The moment of --at today, or now.
std::optional<std::time_t> AtOrNow(const TrackRequest& request, std::time_t now,
                                   std::ostream& err) {
    if (!request.at) return now;
    const std::optional<int32_t> minute = ClockArgument(*request.at, "--at", err);
    if (!minute) return std::nullopt;
    // The typed time belongs to the local date of now, so --at cannot reach back to yesterday;
    // just after midnight 23:50 means the evening still to come.
    const std::optional<std::time_t> moment = MomentOf(LocalMomentOf(now).date, *minute);
    if (!moment) err << "zorvan-cli: today has no time " << *request.at << " for --at\n";
    return moment;
}

// The running record of the diary: 0 with it (or none) in *record, or 1
// when its file cannot be read.
int ReadRunningRecord(const std::string& path, std::optional<RunningRecord>& record,
                      std::ostream& err) {
    const RunningState state = ReadRunning(path);
    if (state.Status == RunningState::Status::Unreadable) {
        err << "zorvan-cli: cannot read the running record " << state.Message << "\n";
        return 1;
    }
    if (state.Status == RunningState::Status::Running) record = state.Record;
    return 0;
}

std::string Dates(const std::vector<DatedRecord>& records) {
    std::string text;
    for (const DatedRecord& r : records) {
        const std::string date = IsoDate(r.date);
        if (text.size() >= date.size() &&
            text.compare(text.size() - date.size(), date.size(), date) == 0)
            continue;
        text += (text.empty() ? "" : ", ") + date;
    }
    return text;
}

// "Work 09:12 .. 10:35 (1:23) into 2026-12-16"
std::string StoppedText(const RunningRecord& running, const Stopped& stopped) {
    // When the records span dates the end is the stop of the last one; without records the start
    // is shown as the end too.
    const int32_t end = stopped.Records.empty() ? running.start : stopped.Records.back().stop;
    return running.category + " " + ClockText(running.start) + " .. " + ClockText(end) + " (" +
           HoursText(stopped.Minutes) + ") into " + Dates(stopped.Records);
}

int RunStart(const TrackRequest& request, std::ostream& out, std::ostream& err) {
    const std::time_t now = request.now();
    const std::optional<std::time_t> at = AtOrNow(request, now, err);
    if (!at) return 2;
    // A record that has not begun cannot run; its minutes would be counted
    // before they passed.
    if (*at / 60 > now / 60) {
        // Only a typed --at can get here, since the moment is otherwise now itself, so request.at
        // holds a value to print.
        err << "zorvan-cli: the start " << *request.at << " is later than now ("
            << ClockText(LocalMomentOf(now).minute) << "); nothing was started\n";
        return 3;
    }
    DiaryForChange diary(request.dataPath, "start a record in", "nothing was started", request.waitMs);
    if (int status = diary.Open(false, err)) return status;
    std::optional<RunningRecord> running;
    if (int status = ReadRunningRecord(request.dataPath, running, err)) return status;

    Diary& tables = diary.Tables();
    // words[0] is the category and words[1] the optional comment; the first has to be there, as it
    // is read without a check. From here on the name the match gives is used instead of the typed
    // one.
    const CategoryMatch category = MatchCategory(tables.categories, request.words[0]);
    if (!category.Ok) {
        err << "zorvan-cli: " << category.Message << "; nothing was started\n";
        return 3;
    }
    const RunningRecord started =
        StartRecord(*at, category.Name, request.words.size() > 1 ? request.words[1] : "");
    // Checked before the running record is stopped, so a refusal leaves both the diary and the
    // running record as they were.
    if (AllDaysClosed(tables.days, started.date)) {
        err << "zorvan-cli: every day of " << IsoDate(started.date)
            << " is closed; nothing was started\n";
        return 3;
    }
    // The record that runs ends where the new one begins.
    if (running) {
        // The old record ends and the new one starts at the same moment, which leaves neither a
        // gap nor an overlap between them.
        const Stopped stopped = StopRecord(*running, *at);
        if (!stopped.Ok) {
            err << "zorvan-cli: cannot stop " << running->category << ": " << stopped.Message
                << "; nothing was started\n";
            return 3;
        }
        DiaryEditor editor(tables);
        PlaceRecords(tables.days, editor, stopped.Records);
        // Saved before WriteRunning below: if the save fails, the old running record has not been
        // touched and goes on.
        if (int status = diary.Save(err)) return status;
        out << "stopped: " << StoppedText(*running, stopped) << "\n";
    }
    std::string error;
    if (!WriteRunning(request.dataPath, started, request.waitMs, &error)) {
        err << "zorvan-cli: cannot write the running record: " << error
            << "; nothing was started\n";
        return 1;
    }
    out << "started: " << started.category << " at " << ClockText(started.start) << "\n";
    return 0;
}

int RunStop(const TrackRequest& request, std::ostream& out, std::ostream& err) {
    const std::time_t now = request.now();
    const std::optional<std::time_t> at = AtOrNow(request, now, err);
    if (!at) return 2;
    DiaryForChange diary(request.dataPath, "stop a record in", "nothing was stopped", request.waitMs);
    if (int status = diary.Open(false, err)) return status;
    std::optional<RunningRecord> running;
    if (int status = ReadRunningRecord(request.dataPath, running, err)) return status;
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
    // The diary is saved by now, so the message has to say that the record was written: a second
    // stop would place another record from the same start.
    if (!RemoveRunning(request.dataPath, *running, request.waitMs, &error)) {
        err << "zorvan-cli: the record was written, but the running record could not be removed: "
            << error << "\n";
        return 1;
    }
    out << "stopped: " << StoppedText(*running, stopped) << "\n";
    return 0;
}

int RunStatus(const TrackRequest& request, std::ostream& out, std::ostream& err) {
    const std::time_t now = request.now();
    DiaryForChange diary(request.dataPath, "read", "", request.waitMs);
    if (int status = diary.Open(true, err)) return status;
    std::optional<RunningRecord> running;
    if (int status = ReadRunningRecord(request.dataPath, running, err)) return status;
    out << (running ? RunningLine(*running, now) : "nothing is running") << "\n";
    // The running record and the same now go into today and, below, into the week, so both are
    // taken at one moment.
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
    const GoalsState goals = ReadGoals(request.dataPath);
    // Unreadable goals are only a warning: the lines above are already printed and the status
    // stays 0.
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

int RunAdd(const TrackRequest& request, std::ostream& out, std::ostream& err) {
    const std::time_t now = request.now();
    double date = LocalMomentOf(now).date;
    if (request.date) {
        // The ISO form is tried first, and only a text it does not take goes to ReadDate, which
        // needs the current year for a year of two digits.
        std::optional<double> read = ReadIsoDate(*request.date);
        if (!read) read = ReadDate(*request.date, request.currentYear);
        if (!read) {
            err << "zorvan-cli: '" << *request.date
                << "' is not a date (dd.mm.yy or YYYY-MM-DD) for --date\n";
            return 2;
        }
        date = *read;
    }
    // The words are START, END, CATEGORY and an optional comment, so the first three have to be
    // there. Both times are read before the diary is opened, so a mistyped one returns 2 without
    // touching the file.
    const std::optional<int32_t> start = ClockArgument(request.words[0], "START", err);
    if (!start) return 2;
    const std::optional<int32_t> end = ClockArgument(request.words[1], "END", err);
    if (!end) return 2;

    DiaryForChange diary(request.dataPath, "add a record to", "nothing was added", request.waitMs);
    if (int status = diary.Open(false, err)) return status;
    Diary& tables = diary.Tables();
    const CategoryMatch category = MatchCategory(tables.categories, request.words[2]);
    if (!category.Ok) {
        err << "zorvan-cli: " << category.Message << "; nothing was added\n";
        return 3;
    }
    // One entry can give several records, each with its own date, when it runs past midnight; the
    // checks and the output below therefore go over a list.
    const std::vector<DatedRecord> records = SplitAtMidnight(
        date, *start, *end, category.Name, request.words.size() > 3 ? request.words[3] : "");
    // All dates are checked before the first record is placed; otherwise an entry from 23:30 to
    // 00:45 could be half added when just the second date is closed.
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
        out << "added: " << IsoDate(r.date) << " " << ClockText(r.start) << " .. "
            << ClockText(r.stop) << " " << r.category << "\n";
    return 0;
}

} // namespace

int RunTrack(const TrackRequest& request, std::ostream& out, std::ostream& err) {
    if (request.command == "start") return RunStart(request, out, err);
    if (request.command == "stop") return RunStop(request, out, err);
    if (request.command == "add") return RunAdd(request, out, err);
    // Any command other than the three above ends here, so a new one needs its own line before
    // this.
    return RunStatus(request, out, err);
}

} // namespace zorvan

#include "cli/runningrecord.h"

#include <vector>

#include "cli/arguments.h"
#include "data/clock.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

// The dates of the records, each once: "2026-12-16, 2026-12-17".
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

} // namespace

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

std::optional<std::time_t> AtOrNow(const std::optional<std::string>& at, std::time_t now,
                                   std::ostream& err) {
    if (!at) return now;
    const std::optional<int32_t> minute = ClockArgument(*at, "--at", err);
    if (!minute) return std::nullopt;
    const std::optional<std::time_t> moment = MomentOf(LocalMomentOf(now).date, *minute);
    if (!moment) err << "zorvan-cli: today has no time " << *at << " for --at\n";
    return moment;
}

std::string StoppedText(const RunningRecord& running, const Stopped& stopped) {
    const int32_t end = stopped.Records.empty() ? running.start : stopped.Records.back().stop;
    return running.category + " " + ClockText(running.start) + " .. " + ClockText(end) + " (" +
           HoursText(stopped.Minutes) + ") into " + Dates(stopped.Records);
}

} // namespace zorvan

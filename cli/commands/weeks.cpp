// weeks: the period list of the reports window, one period a line, or as
// JSON; with periods, only the periods that hold them.
#include <set>

#include "calculation/weeks.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/reportrequest.h"

namespace zorvan {

// A status of 1 from the read ends the command; another nonzero status still lets the list be
// printed and is then returned, so the caller sees it after the output.
int RunWeeksCommand(const CommandLine& line, const CommandContext& context) {
    ReportRequest request = ReportRequestOf(line, context.settings.now());
    DiaryIndex diary;
    const int read = ReadForReport(line.data, true, request, diary, context.err);
    if (read == 1) return read;
    // Left empty when no periods were asked for, and the filter below lets each row through while
    // it is empty. The starts are compared as exact doubles with the rows' own Start.
    std::set<double> only;
    if (!request.weeks.empty()) {
        std::vector<double> starts;
        if (int status = SelectedStarts(diary, request, starts, context.err)) return status;
        only.insert(starts.begin(), starts.end());
    }
    const std::vector<WeekRow> rows = BuildPeriodList(diary, request.period, request.firstDay);
    auto shown = [&](const WeekRow& w) { return only.empty() || only.count(w.Start) > 0; };
    if (line.format == "json") {
        Json json(context.out);
        json.Open('{');
        json.Field("version", 1);
        json.Field("by", std::string_view(PeriodWord(request.period)));
        json.Key("periods");
        json.Open('[');
        for (const WeekRow& w : rows) {
            if (!shown(w)) continue;
            const auto start = static_cast<int64_t>(w.Start);
            json.Open('{');
            json.Field("caption", std::string_view(w.Caption));
            json.Field("first", std::string_view(IsoDate(w.Start)));
            // The last day is the one before the next period starts: for a seven-day period
            // starting at serial 45000 the next starts at 45007, so the last day is 45006.
            json.Field("last", std::string_view(IsoDate(static_cast<double>(
                                   NextPeriodStart(request.period, start) - 1))));
            json.Close('}');
            json.FlushSometimes();
        }
        json.Close(']');
        json.Close('}');
        json.Raw("\n");
        return read;
    }
    for (const WeekRow& w : rows)
        if (shown(w)) context.out << w.Caption << "\n";
    return read;
}

} // namespace zorvan
